/*
 * Tests the reference counting of IntfPtr: construction, copy, move, assignment, Attach and
 * Detach, use as an out argument, conversion and use from several threads. A probe object starts
 * with a count of zero and is freed when the last reference goes. The tests keep a raw pointer
 * where they need to read RefCount, and that pointer may be used only while some IntfPtr still
 * holds the object.
 */
#include "ProbeObjects.h"

#include "ota/Interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using ota::IntfPtr;
using ota::IOTAEditReader;
using ota_test::TProbeBuffer;
using ota_test::TProbeReader;

TEST(IntfPtrTest, ANewObjectIsFreedWhenItsOnlyReferenceGoes) {
  int destroyed = 0;
  {
    IntfPtr<IOTAEditReader> reader(new TProbeReader("text", &destroyed));
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(IntfPtrTest, CopiesKeepTheObjectUntilTheLastOneGoes) {
  int destroyed = 0;
  auto* probe = new TProbeReader("text", &destroyed);
  // This pointer lives on the heap so that the test can run its destructor in mid-test, while the
  // other two are emptied with Reset.
  auto first = std::make_unique<IntfPtr<IOTAEditReader>>(probe);
  IntfPtr<IOTAEditReader> second = *first;
  IntfPtr<IOTAEditReader> third;
  third = second;
  EXPECT_EQ(probe->RefCount(), 3);

  first.reset();
  second.Reset();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(probe->RefCount(), 1);
  third.Reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(IntfPtrTest, MovingHandsOverTheReferenceWithoutCounting) {
  int destroyed = 0;
  auto* probe = new TProbeReader("text", &destroyed);
  IntfPtr<IOTAEditReader> source(probe);
  IntfPtr<IOTAEditReader> target = std::move(source);
  // The source must be empty after the move; if both kept the pointer, one reference would be
  // released twice.
  EXPECT_FALSE(source);
  EXPECT_EQ(probe->RefCount(), 1);

  IntfPtr<IOTAEditReader> other;
  other = std::move(target);
  EXPECT_EQ(probe->RefCount(), 1);
  other.Reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(IntfPtrTest, AssigningReleasesTheObjectHeldBefore) {
  int firstDestroyed = 0, secondDestroyed = 0;
  IntfPtr<IOTAEditReader> reader(new TProbeReader("one", &firstDestroyed));
  reader = IntfPtr<IOTAEditReader>(new TProbeReader("two", &secondDestroyed));
  EXPECT_EQ(firstDestroyed, 1);
  EXPECT_EQ(secondDestroyed, 0);

  IntfPtr<IOTAEditReader>& alias = reader;
  // With a count of one, an assignment that released the old object before taking the new one
  // would free it here and keep a dangling pointer.
  reader = alias;
  EXPECT_EQ(secondDestroyed, 0);
  reader = nullptr;
  EXPECT_EQ(secondDestroyed, 1);
}

TEST(IntfPtrTest, AttachAdoptsAReferenceAndDetachHandsItBack) {
  int destroyed = 0;
  auto* probe = new TProbeReader("text", &destroyed);
  probe->AddRef(); // as a QueryInterface result arrives
  IntfPtr<IOTAEditReader> reader;
  // Attach takes over the reference counted above and adds none, so the count stays at 1.
  reader.Attach(probe);
  EXPECT_EQ(probe->RefCount(), 1);

  IOTAEditReader* raw = reader.Detach();
  EXPECT_FALSE(reader);
  EXPECT_EQ(destroyed, 0);
  // After Detach the reference belongs to the caller, who has to release it by hand.
  raw->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(IntfPtrTest, AnOutArgumentReleasesWhatItHeldBeforeTheCalleeFillsIt) {
  int oldDestroyed = 0, newDestroyed = 0;
  IntfPtr<IOTAEditReader> reader(new TProbeReader("old", &oldDestroyed));
  auto* probe = new TProbeReader("new", &newDestroyed);
  IntfPtr<IOTAEditReader> keeper(probe);

  // Taking the address of reader drops the old object first. The callee just overwrites the raw
  // pointer, so the old reference would otherwise be lost.
  ASSERT_EQ(probe->QueryInterface(IOTAEditReader::IID90, reinterpret_cast<void**>(&reader)),
            ota::S_OK);
  EXPECT_EQ(oldDestroyed, 1);
  // One reference is held by keeper and one by reader, the latter taken by the query.
  EXPECT_EQ(probe->RefCount(), 2);

  // A callee that delivers nothing leaves the argument empty, not holding the old object.
  ASSERT_EQ(probe->QueryInterface(ota::IOTAModule::IID90, reinterpret_cast<void**>(&reader)),
            ota::E_NOINTERFACE);
  EXPECT_FALSE(reader);
  EXPECT_EQ(probe->RefCount(), 1);
  keeper.Reset();
  EXPECT_EQ(newDestroyed, 1);
}

TEST(IntfPtrTest, AReferenceConvertsToAnInterfaceItExtends) {
  int destroyed = 0;
  IntfPtr<ota::IOTAEditBuffer> buffer(new TProbeBuffer("Unit1.pas", &destroyed));
  IntfPtr<ota::IOTAEditor> editor = buffer;
  buffer.Reset();
  EXPECT_EQ(editor->GetFileName(), "Unit1.pas");
  // A move to a base interface also hands over the reference and empties its source, though the
  // two pointer types differ.
  IntfPtr<ota::IOTANotifier> notifier = std::move(editor);
  EXPECT_FALSE(editor);
  EXPECT_EQ(destroyed, 0);
  notifier.Reset();
  EXPECT_EQ(destroyed, 1);
}

// The search thread takes and drops references to objects the main thread also holds.
TEST(IntfPtrTest, ReferencesTakenOnSeveralThreadsFreeTheObjectOnce) {
  int destroyed = 0;
  auto* probe = new TProbeReader("text", &destroyed);
  IntfPtr<IOTAEditReader> shared(probe);
  std::vector<std::thread> threads;
  // Eight threads make 20000 copies each, 160000 pairs of taking and dropping in all. A single
  // lost update would leave the count off 1 or free the object early.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        IntfPtr<IOTAEditReader> copy = shared;
        copy.Reset();
      }
    });
  // The threads read shared by reference, so all of them must have ended before it is reset.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(probe->RefCount(), 1);
  shared.Reset();
  EXPECT_EQ(destroyed, 1);
}

} // namespace

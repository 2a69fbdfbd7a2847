/*
 * Follows a named mutex through creation, reopening and removal, and checks that unusable names
 * give a null handle.
 */
#include "rtl/NamedMutex.h"

#include <gtest/gtest.h>

#include <semaphore.h>
#include <unistd.h>

namespace {

TEST(NamedMutex, ExistsAfterCreationEvenWhenTheHandleIsDropped) {
  // The process id keeps parallel test runs from sharing a name.
  const std::string name = "TolvaneTest" + std::to_string(::getpid());
  EXPECT_FALSE(rtl::NamedMutexExists(name));

  EXPECT_NE(rtl::CreateMutex(name), nullptr);
  EXPECT_TRUE(rtl::NamedMutexExists(name));
  EXPECT_FALSE(rtl::NamedMutexExists(name + "x"));

  // Creating it again opens the same object.
  rtl::THandle again = rtl::CreateMutex(name);
  EXPECT_NE(again, nullptr);
  rtl::CloseHandle(again);
  EXPECT_TRUE(rtl::NamedMutexExists(name));

  ::sem_unlink(rtl::NamedMutexObjectName(name).c_str());
  EXPECT_FALSE(rtl::NamedMutexExists(name));
}

TEST(NamedMutex, NamesTheSystemCannotHoldFail) {
  EXPECT_EQ(rtl::CreateMutex(""), nullptr);
  EXPECT_EQ(rtl::CreateMutex("a/b"), nullptr);
  // 300 characters are more than the 255 that a file name may have on Linux.
  EXPECT_EQ(rtl::CreateMutex(std::string(300, 'a')), nullptr);
  EXPECT_FALSE(rtl::NamedMutexExists("a/b"));
}

} // namespace

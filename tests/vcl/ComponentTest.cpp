/*
 * Checks ownership and naming in vcl::TComponent. Probes write their names to a shared log when
 * they are freed, so the order of destruction can be compared as a list; the log must outlive the
 * probes.
 */
#include "vcl/Component.h"

#include "Probe.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using vcltest::TComponentProbe;
using Log = std::vector<std::string>;

TEST(TComponent, OwnerFreesItsComponentsLastAddedFirst) {
  Log freed;
  auto* owner = new TComponentProbe(nullptr, "owner", freed);
  auto* first = new TComponentProbe(owner, "first", freed);
  new TComponentProbe(owner, "second", freed);
  new TComponentProbe(first, "grandchild", freed);
  ASSERT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(0), first);
  EXPECT_EQ(first->Owner(), owner);

  delete owner;
  // The grandchild belongs to first and not to owner, so it goes right after first.
  EXPECT_EQ(freed, (Log{"owner", "second", "first", "grandchild"}));
}

TEST(TComponent, AComponentFreedFirstLeavesItsOwner) {
  Log freed;
  auto* owner = new TComponentProbe(nullptr, "owner", freed);
  auto* a = new TComponentProbe(owner, "a", freed);
  auto* b = new TComponentProbe(owner, "b", freed);
  delete a;
  ASSERT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Components(0), b);
  // A freed component must have left its owner's list by now, or it would be deleted a second time
  // here.
  delete owner;
  EXPECT_EQ(freed, (Log{"a", "owner", "b"}));
}

TEST(TComponent, NamesAreIdentifiersUniqueWithinTheOwner) {
  vcl::TComponent owner(nullptr);
  auto* a = new vcl::TComponent(&owner);
  auto* b = new vcl::TComponent(&owner);
  a->SetName("FindUnit");
  EXPECT_EQ(owner.FindComponent("findunit"), a);
  EXPECT_THROW(b->SetName("FINDUNIT"), rtl::Exception);
  // A component's own name does not count as taken.
  EXPECT_NO_THROW(a->SetName("FindUnit"));
  for (const char* bad : {"Find Unit", "1Unit", "Find.Unit", "Find&Unit"})
    EXPECT_THROW(b->SetName(bad), rtl::Exception) << bad;
  b->SetName("_Unit2");
  EXPECT_EQ(b->Name(), "_Unit2");
  b->SetName("");
  // b has an empty name at this point, yet an empty name finds nothing.
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  // With two components the valid indexes are 0 and 1.
  EXPECT_THROW(owner.Components(2), rtl::Exception);
}

} // namespace

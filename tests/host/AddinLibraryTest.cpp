/*
 * Loads real add-in libraries into an Ide and checks that nothing of their code can run after they
 * are unloaded. The add-ins report through the IDE's messages, so the list of message texts shows
 * which handlers ran and in which order. After unloading, the tests set off the same actions, keys
 * and menu items again and expect no new message. What an add-in failed to take away must be
 * listed in AddinLeftovers, under the file name of its library.
 */
#include "host/AddinLibrary.h"
#include "host/Ide.h"
#include "ota/IDEServices.h"
#include "rtl/Exceptions.h"
#include "vcl/ActionList.h"
#include "vcl/Actions.h"
#include "vcl/MenuItem.h"

#include <gtest/gtest.h>

namespace {

using host::Ide;

std::vector<std::string> MessageTexts(const Ide& ide) {
  std::vector<std::string> texts;
  for (const host::ToolMessage& message : ide.Messages()) texts.push_back(message.Text);
  return texts;
}

// Returns the message of the exception, or "loaded" when there was none. That word contains none
// of the expected texts, so a library that loads against expectation fails the checks.
std::string LoadFailure(Ide& ide, const std::string& fileName) {
  try {
    ide.LoadAddin(fileName);
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  return "loaded";
}

TEST(AddinLibrary, LoadsAnAddinRunsItAndUnloadsItWithItsTerminateProcedure) {
  Ide ide(pascal::kDottedNames);
  host::AddinLibrary& library = ide.LoadAddin(TEST_ADDIN);
  ASSERT_EQ(ide.Wizards().size(), 1u);
  EXPECT_EQ(ide.Wizards()[0]->GetIDString(), "Test.Wizard");
  vcl::TContainedAction* action = ide.ActionList().FindAction("TestAction");
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(ide.Execute(*action));
  // The library's code is gone after this call, so the action is used below only through the IDE,
  // which still owns it.
  ide.UnloadAddin(library);
  EXPECT_EQ(ide.AddinCount(), 0);
  EXPECT_TRUE(ide.Wizards().empty());
  EXPECT_EQ(MessageTexts(ide), (std::vector<std::string>{"executed", "terminated"}));
  // The action stays with the IDE, without the handler whose code is gone; the add-in that
  // left it there is named.
  ide.Execute(*action);
  // Still the two messages from before: the second Execute ran no handler.
  EXPECT_EQ(ide.Messages().size(), 2u);
  EXPECT_TRUE(ide.Errors().empty());
  EXPECT_EQ(ide.AddinLeftovers(),
            (std::vector<host::AddinLeftover>{{TEST_ADDIN, "the execute handler of the action \"TestAction\""}}));
}

// An add-in that takes nothing away when it goes: each thing that would run its unloaded
// code is named, and none of them runs it.
TEST(AddinLibrary, WhatAnUnloadedAddinLeftOfItsCodeIsNamedAndDisarmed) {
  Ide ide(pascal::kDottedNames);
  host::AddinLibrary& library = ide.LoadAddin(TEST_ADDIN_CARELESS);
  vcl::TMenuItem* item = ide.FindMenuItem("TestItem");
  ASSERT_NE(item, nullptr);
  // The key works while the add-in is loaded, which gives the false result after unloading its
  // meaning.
  EXPECT_TRUE(ide.PressKey(vcl::scCtrl | 'T'));
  ide.UnloadAddin(library);
  std::vector<std::string> left;
  for (const host::AddinLeftover& leftover : ide.AddinLeftovers()) {
    EXPECT_EQ(leftover.Library, TEST_ADDIN_CARELESS);
    left.push_back(leftover.What);
  }
  // The order counts too, as the whole list is compared.
  EXPECT_EQ(left, (std::vector<std::string>{"the wizard at index 0", "the handler of the key Ctrl+T",
                                            "the keyboard binding at index 0",
                                            "the execute handler of the action \"TestAction\"",
                                            "the click handler of the menu item \"TestItem\""}));
  EXPECT_TRUE(ide.Wizards().empty());
  EXPECT_FALSE(ide.PressKey(vcl::scCtrl | 'T'));
  // Building the key maps anew must not bring back the binding of the unloaded add-in.
  ide.BuildKeyMaps();
  EXPECT_TRUE(ide.KeyBindings().empty());
  ide.Click(*item);
  ide.Execute(*ide.ActionList().FindAction("TestAction"));
  // "pressed" comes from the key before unloading and "terminated" from the unloading itself; the
  // click and the Execute after it added nothing.
  EXPECT_EQ(MessageTexts(ide), (std::vector<std::string>{"pressed", "terminated"}));
  EXPECT_TRUE(ide.Errors().empty());
}

TEST(AddinLibrary, AnAddinStillLoadedIsUnloadedWhenTheIdeCloses) {
  { Ide ide(pascal::kDottedNames);
    ide.LoadAddin(TEST_ADDIN);
  }
  // Checked after the inner block, when the Ide has been destroyed with the add-in still loaded:
  // the global services must be empty again.
  EXPECT_FALSE(ota::BorlandIDEServices);
}

TEST(AddinLibrary, LibrariesThatCannotStartAreUnloadedWithAMessageNamingThem) {
  struct Case {
    const char* name;
    std::string fileName;
    std::string expected;
    bool startedToRegister; // the entry point added its action before it gave up
  };
  const Case cases[] = {
      {"missing file", "/nonexistent/libNothing.so", "Cannot load the add-in library \"/nonexistent/libNothing.so\"", false},
      {"no entry point", TEST_ADDIN_WITHOUT_ENTRY, "does not export INITWIZARD0001", false},
      {"entry point throws", TEST_ADDIN_THROWS, "did not start: Interface not supported", true},
      {"entry point returns false", TEST_ADDIN_RETURNS_FALSE, "returned false", true},
  };
  for (const Case& c : cases) {
    host::IdeOptions options;
    options.KeyboardServices = false;
    // A new Ide for each case keeps the leftovers of one library out of the next comparison.
    Ide ide(pascal::kDottedNames, options);
    const std::string failure = LoadFailure(ide, c.fileName);
    // The message must give both the reason and the library, so that a user with several add-ins
    // can tell which one failed.
    EXPECT_NE(failure.find(c.expected), std::string::npos) << c.name << ": " << failure;
    EXPECT_NE(failure.find(c.fileName), std::string::npos) << c.name << ": " << failure;
    EXPECT_EQ(ide.AddinCount(), 0) << c.name;
    EXPECT_TRUE(ide.Wizards().empty()) << c.name;
    // What the add-in left in the IDE runs none of its unloaded code.
    ide.UpdateActions();
    // The first two cases never reach an entry point, so there is no action to find.
    if (vcl::TContainedAction* action = ide.ActionList().FindAction("TestAction")) ide.Execute(*action);
    EXPECT_TRUE(ide.Messages().empty()) << c.name;
    std::vector<host::AddinLeftover> left;
    // A library that gave up after adding its action leaves that one handler behind; for the
    // others the expected list stays empty.
    if (c.startedToRegister) left.push_back({c.fileName, "the execute handler of the action \"TestAction\""});
    EXPECT_EQ(ide.AddinLeftovers(), left) << c.name;
  }
}

} // namespace

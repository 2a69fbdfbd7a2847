/*
 * Checks what vcl::MessageBox returns with and without an installed responder, and how the
 * clipboard keeps its text and reports a change. A ScriptedUser installs itself when constructed
 * and puts its predecessor back when destroyed, so the block it is declared in decides who
 * answers.
 */
#include "ScriptedUser.h"
#include "rtl/Exceptions.h"
#include "vcl/Clipboard.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, WithoutAResponderTheBoxIsCancelled) {
  // A responder left installed by another test would answer the boxes below, so the test stops
  // here if there is one.
  ASSERT_EQ(vcl::UserResponder(), nullptr);
  EXPECT_EQ(vcl::MessageBox("t", "c", vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION), vcl::IDCANCEL);
  // Without a Cancel button the cancelling answer is No; a box with OK alone gives IDOK.
  EXPECT_EQ(vcl::MessageBox("t", "c", vcl::MB_YESNO | vcl::MB_ICONQUESTION), vcl::IDNO);
  EXPECT_EQ(vcl::MessageBox("t", "c", vcl::MB_OKCANCEL), vcl::IDCANCEL);
  EXPECT_EQ(vcl::MessageBox("t", "c", vcl::MB_OK | vcl::MB_ICONERROR), vcl::IDOK);
}

TEST(MessageBox, TheResponderAnswersWithAnOfferedButton) {
  ScriptedUser yes;
  yes.Answer = vcl::IDYES;
  EXPECT_EQ(vcl::UserResponder(), &yes);
  EXPECT_EQ(vcl::MessageBox("Move it?", "Add Unit", vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION), vcl::IDYES);
  ASSERT_EQ(yes.Asked.size(), 1u);
  EXPECT_EQ(yes.Asked[0].Text, "Move it?");
  EXPECT_EQ(yes.Asked[0].Caption, "Add Unit");
  EXPECT_EQ(yes.Asked[0].Flags, vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION);
  {
    ScriptedUser cancel;
    cancel.Answer = vcl::IDCANCEL;
    EXPECT_EQ(vcl::UserResponder(), &cancel);
    // A Yes/No box has no Cancel: an answer it does not offer is taken as its cancelling one.
    EXPECT_EQ(vcl::MessageBox("Copy it?", "Add Unit", vcl::MB_YESNO), vcl::IDNO);
  }
  // The one before comes back.
  EXPECT_EQ(vcl::UserResponder(), &yes);
}

TEST(Clipboard, KeepsTheTextAndTellsTheWatcher) {
  std::string seen;
  // The callback holds a reference to a local, so it has to be taken off before the test returns.
  vcl::Clipboard().SetOnChange([&seen](const std::string& text) { seen = text; });
  vcl::Clipboard().SetAsText("SysUtils");
  EXPECT_EQ(vcl::Clipboard().AsText(), "SysUtils");
  EXPECT_EQ(seen, "SysUtils");
  vcl::Clipboard().SetOnChange(nullptr);
  // The text changes once more with no watcher set, so seen must keep its old value.
  vcl::Clipboard().SetAsText("");
  EXPECT_EQ(seen, "SysUtils");
}

} // namespace

/*
 * Checks that a command session hands back the user responder and clipboard watcher it replaced,
 * both when sessions nest and when a constructor throws. The responder and the clipboard are
 * shared by the whole process, so the cases read them through the vcl functions before, during and
 * after a session. Scopes set the order: a session is declared after its user and so is destroyed
 * before it.
 */
#include "CommandSession.h"

#include "ScriptedUser.h"
#include "vcl/Clipboard.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

// Sessions nest, and each puts back what it found: the user, and the clipboard's watcher
// where it set one.
TEST(CommandSession, PutsBackWhatItFound) {
  std::string seen;
  vcl::Clipboard().SetOnChange([&seen](const std::string& text) { seen += text; });
  ScriptedUser caller;
  std::ostringstream printed;
  {
    ScriptedUser first;
    tolvane::TCommandSession outer(first, &printed);
    EXPECT_EQ(vcl::UserResponder(), &first);
    {
      ScriptedUser second;
      // No stream is given here, so the outer session's watcher stays in place and also prints
      // what is copied inside this scope.
      tolvane::TCommandSession inner(second);
      EXPECT_EQ(vcl::UserResponder(), &second);
      vcl::Clipboard().SetAsText("inner ");
    }
    EXPECT_EQ(vcl::UserResponder(), &first);
    vcl::Clipboard().SetAsText("outer");
  }
  // Each copied text is printed with a line break after it, which is why the blank in "inner " is
  // still there before the break.
  EXPECT_EQ(printed.str(), "inner \nouter\n");
  EXPECT_EQ(vcl::UserResponder(), &caller);
  vcl::Clipboard().SetAsText("after");
  // The first watcher heard neither "inner " nor "outer", as it was replaced while the outer
  // session lived.
  EXPECT_EQ(seen, "after");
  // The watcher holds a reference to seen, so it must be gone before this function returns.
  vcl::Clipboard().SetOnChange(nullptr);
}

TEST(CommandSession, AnApplicationThatCannotBeMadeLeavesNothingInstalled) {
  ScriptedUser caller;
  // This responder does not install itself, so finding it in place afterwards would be the
  // session's doing.
  struct Quiet : vcl::TUserResponder {
    int AnswerMessageBox(const vcl::TMessageBoxRequest&) override { return vcl::IDOK; }
  } quiet;
  std::ostringstream printed;
  // The destructor does not run for an object whose constructor throws, so the constructor has to
  // undo its own steps when making the application fails.
  EXPECT_THROW(tolvane::TCommandSession(quiet, &printed, []() -> std::unique_ptr<QCoreApplication> {
                 throw std::runtime_error("no display");
               }),
               std::runtime_error);
  EXPECT_EQ(vcl::UserResponder(), &caller);
  vcl::Clipboard().SetAsText("after");
  EXPECT_EQ(printed.str(), "") << "the failed session still watches the clipboard";
}

} // namespace

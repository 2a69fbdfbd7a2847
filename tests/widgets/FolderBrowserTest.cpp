/*
 * Checks vcl::BrowseForFolder on both of its routes. With a ScriptedUser installed the answer
 * comes from OnBrowse, and the tests look at how it is checked and normalised. With no responder a
 * real QFileDialog opens, and a timer set beforehand finds it, reads its state and closes it while
 * the call is still blocking. Directories are made under a TempFolder, so the expected paths are
 * built from its path.
 */
#include "ScriptedUser.h"
#include "TempFolder.h"
#include "vcl/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The answer whoever sits at the browser gives, and what the caller gets for it.
TEST(FolderBrowser, GivesBackOnlyAnExistingDirectoryByItsFullPath) {
  const TempFolder temp;
  fs::create_directories(fs::path(temp.Path()) / "Projects" / "Old");
  const std::string projects = temp.Path() + "/Projects";
  temp.Write("notes.txt", "x");
  // answer is what the user picks, given what the caller must receive. An empty optional stands
  // for Cancel on the one side and for no folder on the other, so the caller cannot tell a refused
  // answer from a cancelled one.
  struct Row {
    const char* name;
    std::optional<std::string> answer;
    std::optional<std::string> given;
  };
  // "Projects/Old/.." comes back as "Projects", which is why Old has to exist as well. The root
  // keeps its slash although a trailing slash is dropped elsewhere.
  const Row rows[] = {
      {"a directory", projects, projects},
      {"its trailing slash dropped", projects + "/", projects},
      {"steps resolved", projects + "/Old/..", projects},
      {"the root", std::string("/"), std::string("/")},
      {"a file is no directory", temp.Path() + "/notes.txt", std::nullopt},
      {"a directory that is not there", temp.Path() + "/Gone", std::nullopt},
      {"an empty answer", std::string(), std::nullopt},
      {"Cancel", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    ScriptedUser user;
    user.OnBrowse = [&](const vcl::TFolderBrowseRequest&) { return row.answer; };
    EXPECT_EQ(vcl::BrowseForFolder({.Title = "Select a directory", .StartDirectory = projects}), row.given)
        << row.name;
  }
}

TEST(FolderBrowser, ARelativeAnswerIsTakenFromTheCurrentDirectory) {
  const TempFolder temp;
  fs::create_directories(fs::path(temp.Path()) / "Sub");
  // The current directory belongs to the whole process, so it is remembered here and put back
  // before the check.
  const fs::path before = fs::current_path();
  fs::current_path(temp.Path());
  ScriptedUser user;
  user.OnBrowse = [](const vcl::TFolderBrowseRequest&) { return std::optional<std::string>("Sub"); };
  const auto given = vcl::BrowseForFolder({.Title = "t", .StartDirectory = ""});
  fs::current_path(before);
  // The temporary folder may be reached through a symbolic link, while the current directory is
  // reported resolved; canonical brings the expectation to the same form.
  EXPECT_EQ(given, fs::canonical(temp.Path()).string() + "/Sub");
}

TEST(FolderBrowser, TheResponderSeesTheRequest) {
  ScriptedUser user;
  // With no OnBrowse set the scripted user picks nothing, but the request is still recorded.
  EXPECT_EQ(vcl::BrowseForFolder({.Title = "Select a directory", .StartDirectory = "/tmp"}), std::nullopt);
  ASSERT_EQ(user.Browsed.size(), 1u);
  EXPECT_EQ(user.Browsed[0].Title, "Select a directory");
  EXPECT_EQ(user.Browsed[0].StartDirectory, "/tmp");
}

// The window system's chooser, as the user meets it: it opens at the start directory with
// that directory selected, or without a selection when it is not there.
QFileDialog* OpenChooser() {
  // The chooser is created inside BrowseForFolder, so it can be reached only through the
  // application's top-level windows. Hidden ones are passed over; the result is null when none is
  // open.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog != nullptr && dialog->isVisible()) return dialog;
  return nullptr;
}

TEST(FolderBrowserWindow, OpensAtTheStartDirectoryWithItSelected) {
  // An installed responder would answer in place of the window, and the timer below would find no
  // dialog.
  ASSERT_EQ(vcl::UserResponder(), nullptr);
  const TempFolder temp;
  const std::string start = temp.Path() + "/Start";
  fs::create_directories(start);
  QString title, shownDirectory;
  QStringList selected;
  bool directoriesOnly = false;
  // BrowseForFolder does not return until the chooser closes, so the timer is set first and fires
  // in the chooser's own event loop. An ASSERT in here leaves just the lambda, not the test.
  QTimer::singleShot(0, [&] {
    QFileDialog* dialog = OpenChooser();
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    shownDirectory = dialog->directory().absolutePath();
    selected = dialog->selectedFiles();
    directoriesOnly = dialog->fileMode() == QFileDialog::Directory;
    // accept is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const auto given = vcl::BrowseForFolder({.Title = "Select a directory", .StartDirectory = start});
  EXPECT_EQ(title, "Select a directory");
  EXPECT_TRUE(directoriesOnly);
  // The chooser shows the parent folder, because a directory can be selected only from the one
  // that holds it.
  EXPECT_EQ(shownDirectory, QString::fromStdString(temp.Path()));
  EXPECT_EQ(selected, QStringList{QString::fromStdString(start)});
  EXPECT_EQ(given, start);
}

TEST(FolderBrowserWindow, CancelGivesNothing) {
  ASSERT_EQ(vcl::UserResponder(), nullptr);
  const TempFolder temp;
  QTimer::singleShot(0, [&] {
    QFileDialog* dialog = OpenChooser();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
  });
  EXPECT_EQ(vcl::BrowseForFolder({.Title = "Select a directory", .StartDirectory = temp.Path()}), std::nullopt);
}

TEST(FolderBrowserWindow, AStartDirectoryThatIsNotThereSelectsNothing) {
  ASSERT_EQ(vcl::UserResponder(), nullptr);
  const TempFolder temp;
  QStringList selected;
  QTimer::singleShot(0, [&] {
    QFileDialog* dialog = OpenChooser();
    ASSERT_NE(dialog, nullptr);
    selected = dialog->selectedFiles();
    dialog->reject();
  });
  // Neither Gone nor Deeper is created, so the start directory and its parent are both absent.
  vcl::BrowseForFolder({.Title = "Select a directory", .StartDirectory = temp.Path() + "/Gone/Deeper"});
  for (const QString& file : selected) EXPECT_FALSE(file.contains("Gone")) << file.toStdString();
}

} // namespace

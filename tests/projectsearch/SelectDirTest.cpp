/*
 * Checks a dialog for choosing a directory: its controls as the constructor leaves them, the way
 * of a directory from the box to the folder browser and back, and a rendered picture. A
 * ScriptedFormUser plays the person: OnBrowse answers the browser, OnForm receives the form shown
 * modally, and Browsed keeps the requests. The tests that open a browser or a modal form create it
 * first, so that the answer is ready when Click() or ShowModal() needs it.
 */
#include "projectsearch/uFrmSelectDir.h"

#include "ScriptedFormUser.h"
#include "TempFolder.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace vantor;
namespace fs = std::filesystem;

// The same design whether or not the dialog offers sub-directories; the box is there only
// where it does.
TEST(FrmSelectDir, Layout) {
  for (const bool offersSubDirs : {false, true}) {
    SCOPED_TRACE(offersSubDirs ? "sub-directories offered" : "no sub-directories");
    // The dialog is not shown here, so all that is checked below has to come from its
    // construction.
    const TFrmSelectDir dialog(nullptr, offersSubDirs);
    EXPECT_EQ(dialog.Caption(), "Select Directory");
    EXPECT_EQ(dialog.BorderStyle(), vcl::TFormBorderStyle::bsDialog);
    EXPECT_EQ(dialog.Position(), vcl::TPosition::poScreenCenter);
    EXPECT_EQ(dialog.ClientWidth(), 346);
    EXPECT_EQ(dialog.ClientHeight(), 84);
    struct Row {
      vcl::TControl* control;
      std::string text;
      int left, top, width, height, tabOrder;
    };
    // The numbers fit the client area of 346 by 84: Cancel ends at 266 + 75 = 341, 5 short of the
    // right edge as the box starts 5 from the left, and OK ends at 185 + 75 = 260, 6 before
    // Cancel.
    const Row rows[] = {
        {dialog.edDirectory, dialog.edDirectory->Text(), 5, 25, 311, 21, 0},
        {dialog.btnBrowse, dialog.btnBrowse->Caption(), 319, 25, 21, 20, 1},
        {dialog.btnOK, dialog.btnOK->Caption(), 185, 53, 75, 25, 2},
        {dialog.btnCancel, dialog.btnCancel->Caption(), 266, 53, 75, 25, 3},
    };
    // Runs parallel to rows, whose size bounds the loop: a control added there needs its text here
    // at the same place.
    const char* texts[] = {"", "...", "OK", "Cancel"};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      SCOPED_TRACE(texts[i]);
      EXPECT_EQ(rows[i].text, texts[i]);
      EXPECT_EQ(rows[i].control->Left(), rows[i].left);
      EXPECT_EQ(rows[i].control->Top(), rows[i].top);
      EXPECT_EQ(rows[i].control->Width(), rows[i].width);
      EXPECT_EQ(rows[i].control->Height(), rows[i].height);
      EXPECT_EQ(rows[i].control->TabOrder(), rows[i].tabOrder);
    }
    EXPECT_EQ(dialog.Label1->Caption(), "&Directory:");
    EXPECT_EQ(dialog.DefaultButton(), dialog.btnOK);
    EXPECT_EQ(dialog.CancelButton(), dialog.btnCancel);
    if (offersSubDirs) {
      // Ends the test on null, since the lines below call through the pointer.
      ASSERT_NE(dialog.chkSubDirs, nullptr);
      EXPECT_EQ(dialog.FindComponent("chkSubDirs"), dialog.chkSubDirs);
      EXPECT_EQ(dialog.chkSubDirs->Caption(), "Include &sub directories");
      EXPECT_EQ(dialog.chkSubDirs->TabOrder(), 4);
      EXPECT_FALSE(dialog.chkSubDirs->Checked());
      EXPECT_FALSE(dialog.IncludeSubDirs());
    } else {
      EXPECT_EQ(dialog.chkSubDirs, nullptr);
      EXPECT_EQ(dialog.FindComponent("chkSubDirs"), nullptr);
      EXPECT_FALSE(dialog.IncludeSubDirs());
    }
  }
}

// What the Browse button starts the browser with, and what it does with the answer.
TEST(FrmSelectDir, BrowseStartsAtTheBoxOrTheCurrentDirectoryAndCancelKeepsTheBox) {
  const TempFolder temp;
  fs::create_directories(fs::path(temp.Path()) / "Chosen");
  const std::string chosen = temp.Path() + "/Chosen";
  struct Row {
    const char* name;
    const char* typed;
    std::optional<std::string> answer;
    std::string start;
    std::string box;
  };
  // The typed text reaches the browser as it stands: "../Some where" stays relative, and
  // "/nowhere" need not exist. In the last row the answer ends in a slash, and the box has to show
  // the path without it.
  const Row rows[] = {
      {"empty box, Cancel", "", std::nullopt, fs::current_path().string(), ""},
      {"typed box, Cancel", "../Some where", std::nullopt, "../Some where", "../Some where"},
      {"typed box, chosen", "/nowhere", chosen, "/nowhere", chosen},
      {"empty box, chosen", "", chosen + "/", fs::current_path().string(), chosen},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedFormUser user;
    user.OnBrowse = [&](const vcl::TFolderBrowseRequest&) { return row.answer; };
    TFrmSelectDir dialog(nullptr, false);
    dialog.SetDirectory(row.typed);
    dialog.btnBrowse->Click();
    // Browsed[0] is read next, so a count of 0 has to stop the test here.
    ASSERT_EQ(user.Browsed.size(), 1u);
    EXPECT_EQ(user.Browsed[0].Title, "Select a directory");
    EXPECT_EQ(user.Browsed[0].StartDirectory, row.start);
    EXPECT_EQ(dialog.Directory(), row.box);
  }
}

TEST(FrmSelectDir, BrowseForDirectoryLeavesTheDirectoryOnCancel) {
  ScriptedFormUser user;
  std::string directory = "/usr";
  // No OnBrowse is set yet, which counts as Cancel.
  EXPECT_FALSE(BrowseForDirectory(directory, nullptr));
  EXPECT_EQ(directory, "/usr");
  user.OnBrowse = [](const vcl::TFolderBrowseRequest&) { return std::optional<std::string>("/tmp"); };
  EXPECT_TRUE(BrowseForDirectory(directory, nullptr));
  EXPECT_EQ(directory, "/tmp");
}

// Renders the dialog as it opens, with and without the sub-directories' box, for a look by
// eye: build/.../screenshots/FrmSelectDir.png and FrmSelectDir-SubDirs.png.
TEST(FrmSelectDir, Screenshot) {
  for (const bool offersSubDirs : {false, true}) {
    SCOPED_TRACE(offersSubDirs ? "sub-directories offered" : "no sub-directories");
    ScriptedFormUser user;
    QImage image;
    // Runs while ShowModal() waits: the picture has to be taken while the form is up, and the
    // modal result then ends the wait.
    user.OnForm = [&](vcl::TForm& form) {
      image = form.Window()->grab().toImage();
      form.SetModalResult(vcl::mrCancel);
    };
    TFrmSelectDir dialog(nullptr, offersSubDirs);
    dialog.SetDirectory("/home/me/Projects");
    dialog.ShowModal();
    // Had the handler not run, the image would be null and its width 0, so this also shows that
    // the form was opened.
    EXPECT_EQ(image.width(), 346);
    EXPECT_EQ(image.height(), 84);
    ASSERT_TRUE(QDir().mkpath(TOLVANE_SCREENSHOT_DIR));
    const QString file =
        QString(TOLVANE_SCREENSHOT_DIR) + (offersSubDirs ? "/FrmSelectDir-SubDirs.png" : "/FrmSelectDir.png");
    EXPECT_TRUE(image.save(file)) << file.toStdString();
  }
}

} // namespace

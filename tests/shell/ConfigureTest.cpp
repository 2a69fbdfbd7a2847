/*
 * Drives the Configure command with Qt key and mouse events and compares what its dialog showed
 * with what the registry holds afterwards. RunConfigure sets OnForm on a ScriptedFormUser and
 * calls ExecuteConfigure; when the dialog comes up, OnForm notes the opening text and runs the
 * row's action. Store and StoredExtensions use the registry directly, so the stored form with its
 * full stops is seen as it is. Tests that depend on the hive make a TempConfigHome first. The
 * later tests look at the dialog's own result, layout and picture.
 */
#include "shell/uConfigureCommand.h"
#include "shell/uFrmConfigure.h"
#include "settings/uSettings.h"

#include "TempConfigHome.h"
#include "ScriptedFormUser.h"
#include "rtl/Exceptions.h"
#include "rtl/Registry.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

namespace {

using namespace vantor;

// What the user does with the dialog once it is up.
using UserAction = std::function<void(TFrmConfigure&)>;

// Selecting everything first makes the typed keys replace the old text. An empty text has no keys
// to send and would leave the old one standing, so Backspace deletes the selection instead.
void TypeText(TFrmConfigure& dialog, const char* text) {
  dialog.edExtensions->SelectAll();
  if (*text == '\0') QTest::keyClick(dialog.edExtensions->Widget(), Qt::Key_Backspace);
  else QTest::keyClicks(dialog.edExtensions->Widget(), text);
}

// The action keeps only the pointer, so text must outlive it, as a string literal does. Return
// reaches OK because btnOK is the dialog's default button.
UserAction TypeAndPressEnter(const char* text) {
  return [text](TFrmConfigure& dialog) {
    TypeText(dialog, text);
    QTest::keyClick(dialog.edExtensions->Widget(), Qt::Key_Return);
  };
}

UserAction ClickOK() {
  return [](TFrmConfigure& dialog) { QTest::mouseClick(dialog.btnOK->Widget(), Qt::LeftButton); };
}

// Runs the Configure command with the user acting on its dialog; what the dialog showed.
std::optional<std::string> RunConfigure(ScriptedFormUser& user, const UserAction& act) {
  // Stays nullopt when no dialog came up, which a test can tell from a dialog with an empty box.
  std::optional<std::string> shown;
  // The lambda refers to locals of this call and stays in user.OnForm after it returns. Call
  // RunConfigure again, or set OnForm anew, before the same user meets another form.
  user.OnForm = [&](vcl::TForm& form) {
    auto& dialog = dynamic_cast<TFrmConfigure&>(form);
    shown = dialog.edExtensions->Text();
    act(dialog);
  };
  ExecuteConfigure();
  return shown;
}

// Gives nullopt for a missing key as well as a missing value. The key is opened without creating
// it, so looking does not change what is checked.
std::optional<std::string> StoredExtensions() {
  rtl::TRegistry registry(rtl::KEY_READ);
  if (!registry.OpenKey(kSettingsKey, false) || !registry.ValueExists(kFindExtensionsValue)) return std::nullopt;
  return registry.ReadString(kFindExtensionsValue);
}

void Store(const std::string& extensions) {
  rtl::TRegistry registry;
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(registry.OpenKey(kSettingsKey, true));
  registry.WriteString(kFindExtensionsValue, extensions);
}

TEST(Configure, EditsWhatIsStoredWithoutFullStops) {
  struct Row {
    const char* name;
    std::optional<std::string> before; // nullopt: no key at all
    const char* shown;
    UserAction act;
    const char* stored;
  };
  // Shown text has its full stops removed, and each entry gets one back when stored: "p.a.s,.inc."
  // shows as "pas,inc" and is saved as ".pas,.inc". Typed "pas,,inc,, ," has six entries, of which
  // the empty and blank ones drop out. A stored "" counts as missing and shows the default, but a
  // stored "." shows an empty box, and OK on an empty box saves the default.
  const Row rows[] = {
      {"no key: the default, and OK creates the key", std::nullopt, "pas,pp,inc,int", ClickOK(), ".pas,.pp,.inc,.int"},
      {"an empty value counts as missing", "", "pas,pp,inc,int", ClickOK(), ".pas,.pp,.inc,.int"},
      {"an added extension", std::nullopt, "pas,pp,inc,int", TypeAndPressEnter("pas,inc,int,dpr"), ".pas,.inc,.int,.dpr"},
      {"an emptied box stores the default", ".pas", "pas", TypeAndPressEnter(""), ".pas,.pp,.inc,.int"},
      {"a lone full stop shows an empty box", ".", "", ClickOK(), ".pas,.pp,.inc,.int"},
      {"blanks around entries go", std::nullopt, "pas,pp,inc,int", TypeAndPressEnter(" pas, inc "), ".pas,.inc"},
      {"empty entries go", std::nullopt, "pas,pp,inc,int", TypeAndPressEnter("pas,,inc,, ,"), ".pas,.inc"},
      {"letter case stays as it is", ".PAS,.Inc", "PAS,Inc", ClickOK(), ".PAS,.Inc"},
      {"a typed full stop stays single", std::nullopt, "pas,pp,inc,int", TypeAndPressEnter(".pas,.pp"), ".pas,.pp"},
      {"full stops anywhere are removed", "p.a.s,.inc.", "pas,inc", ClickOK(), ".pas,.inc"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempConfigHome home;
    // Without a before value nothing is stored, so the command has to create the key itself.
    if (row.before) Store(*row.before);
    ScriptedFormUser user;
    EXPECT_EQ(RunConfigure(user, row.act), std::optional<std::string>(row.shown));
    EXPECT_EQ(StoredExtensions(), std::optional<std::string>(row.stored));
    EXPECT_TRUE(user.Asked.empty());
  }
}

TEST(Configure, CancelWritesNothingWhateverWasTyped) {
  const std::pair<const char*, UserAction> ways[] = {
      {"the Cancel button", [](TFrmConfigure& d) { QTest::mouseClick(d.btnCancel->Widget(), Qt::LeftButton); }},
      {"Escape", [](TFrmConfigure& d) { QTest::keyClick(d.edExtensions->Widget(), Qt::Key_Escape); }},
      {"closing the window", [](TFrmConfigure& d) { d.Window()->close(); }},
  };
  for (const auto& [name, cancel] : ways) {
    SCOPED_TRACE(name);
    const TempConfigHome home;
    ScriptedFormUser user;
    // A C++17 lambda cannot capture a structured binding by name, so the capture makes a reference
    // of its own to it.
    RunConfigure(user, [&cancel = cancel](TFrmConfigure& d) {
      TypeText(d, "dpr");
      cancel(d);
    });
    EXPECT_FALSE(home.HiveExists());

    // The second pass starts from a stored value and empties the box. OK would then save the
    // default list over ".pas", so a cancel that wrote anyway would show in the hive's bytes.
    Store(".pas");
    const std::string hive = home.ReadHive();
    RunConfigure(user, [&cancel = cancel](TFrmConfigure& d) {
      TypeText(d, "");
      cancel(d);
    });
    EXPECT_EQ(home.ReadHive(), hive);
  }
}

TEST(Configure, AStoreThatCannotBeWrittenIsReportedAndKeptAsItIs) {
  struct Row {
    const char* name;
    bool blockTheFolder; // the config home is a plain file, so no folder can be made in it
    const char* hive;    // else: the hive's content
  };
  const Row rows[] = {
      {"the settings folder cannot be made", true, ""},
      {"the hive is not JSON", false, "{\"Software\": {\"Corvale\""},
      {"the key is a value", false, R"({"Software":{"Corvale":{"Vantor":"pas"}}})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempConfigHome home;
    std::string blocker = home.Path() + "/not-a-folder";
    if (row.blockTheFolder) {
      // With a plain file as the config home, creating a folder below it fails whatever the user's
      // rights, root included. The next row's TempConfigHome points the variable elsewhere again.
      std::ofstream(blocker) << "x";
      ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    } else {
      home.WriteHive(row.hive);
    }
    ScriptedFormUser user;
    // The dialog opens with the default in each row, even over a hive that is not JSON, so the
    // user hears of the trouble once, when saving.
    EXPECT_EQ(RunConfigure(user, TypeAndPressEnter("pas,dpr")), std::optional<std::string>("pas,pp,inc,int"));
    // An ASSERT, because the lines below index the first request and must not run on an empty
    // list.
    ASSERT_EQ(user.Asked.size(), 1u);
    EXPECT_EQ(user.Asked[0].Caption, "Configure Tolvane");
    EXPECT_EQ(user.Asked[0].Flags, vcl::MB_OK | vcl::MB_ICONERROR);
    const std::string& text = user.Asked[0].Text;
    EXPECT_NE(text.find("not saved"), std::string::npos) << text;
    // The message names the path that stood in the way: the blocking file in the first row, the
    // hive in the others.
    EXPECT_NE(text.find(row.blockTheFolder ? blocker : home.HiveFile()), std::string::npos) << text;
    if (!row.blockTheFolder) {
      EXPECT_EQ(home.ReadHive(), row.hive);
    }
  }
}

// Unlike a hive that cannot be parsed, a single value of the wrong type makes the command raise
// before any form is shown, so the OK click never runs.
TEST(Configure, AValueOfAnotherTypeEndsTheCommandBeforeTheDialog) {
  const TempConfigHome home;
  const std::string hive = R"({"Software":{"Corvale":{"Vantor":{"FindExtensions":5}}}})";
  home.WriteHive(hive);
  ScriptedFormUser user;
  EXPECT_THROW(RunConfigure(user, ClickOK()), rtl::ERegistryException);
  EXPECT_EQ(user.FormsShown, 0);
  EXPECT_EQ(home.ReadHive(), hive);
}

TEST(FrmConfigure, EditExtensionsGivesTheTextBackOnlyOnOK) {
  ScriptedFormUser user;
  std::string text = "pas";
  user.OnForm = [](vcl::TForm& form) {
    auto& dialog = dynamic_cast<TFrmConfigure&>(form);
    EXPECT_EQ(dialog.edExtensions->Text(), "pas");
    TypeAndPressEnter("dpr,dpk")(dialog);
  };
  // The text comes back as typed; the full stops are added by the command, not by the dialog.
  EXPECT_TRUE(TFrmConfigure::EditExtensions(text));
  EXPECT_EQ(text, "dpr,dpk");

  user.OnForm = [](vcl::TForm& form) {
    auto& dialog = dynamic_cast<TFrmConfigure&>(form);
    TypeText(dialog, "x");
    QTest::keyClick(dialog.edExtensions->Widget(), Qt::Key_Escape);
  };
  // This run opens with "dpr,dpk" from the first one, and the typed "x" must not reach the
  // caller's string.
  EXPECT_FALSE(TFrmConfigure::EditExtensions(text));
  EXPECT_EQ(text, "dpr,dpk");
}

TEST(FrmConfigure, HasItsDesignedControls) {
  // The dialog is never shown or given a text, so the box still holds its design text
  // "pas,int,inc" rather than the default list.
  TFrmConfigure dialog(nullptr);
  EXPECT_EQ(dialog.Caption(), "Tolvane Configuration");
  EXPECT_EQ(dialog.BorderStyle(), vcl::TFormBorderStyle::bsDialog);
  EXPECT_EQ(dialog.ClientWidth(), 340);
  EXPECT_EQ(dialog.ClientHeight(), 109);
  EXPECT_EQ(dialog.Left(), 249);
  EXPECT_EQ(dialog.Top(), 184);
  EXPECT_EQ(dialog.Font().Name, "MS Sans Serif");
  EXPECT_EQ(dialog.Font().Size, 8);

  struct Row {
    vcl::TControl* control;
    const char* name;
    std::string text;
    int left, top, width, height, tabOrder;
  };
  // Rows follow the order of Components(i), and texts below runs in parallel by index; a new
  // control needs an entry in both, and a new count.
  const Row rows[] = {
      {dialog.lblTitle, "lblTitle", dialog.lblTitle->Caption(), 4, 8, 158, 13, -1},
      {dialog.edExtensions, "edExtensions", dialog.edExtensions->Text(), 4, 45, 329, 21, 0},
      {dialog.btnOK, "btnOK", dialog.btnOK->Caption(), 177, 77, 75, 25, 1},
      {dialog.btnCancel, "btnCancel", dialog.btnCancel->Caption(), 259, 77, 75, 25, 2},
      {dialog.lblHelp, "lblHelp", dialog.lblHelp->Caption(), 4, 26, 262, 13, -1},
  };
  const char* texts[] = {"Search for the following file types:", "pas,int,inc", "OK", "Cancel",
                         "(Enter extensions seperated by commas e.g. pas,inc,int)"};
  ASSERT_EQ(dialog.ComponentCount(), 5);
  for (int i = 0; i < 5; ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(dialog.Components(i), row.control); // declaration order
    EXPECT_EQ(row.control->Name(), row.name);
    EXPECT_EQ(row.text, texts[i]);
    EXPECT_EQ(row.control->Left(), row.left);
    EXPECT_EQ(row.control->Top(), row.top);
    EXPECT_EQ(row.control->TabOrder(), row.tabOrder);
    // Labels size themselves to their caption, which the fallback font may make wider.
    if (dynamic_cast<vcl::TLabel*>(row.control) != nullptr) {
      // The designed size is a lower bound for labels, and the client width limits their growth:
      // lblHelp starts at 4 and may widen from 262 to 336 within 340.
      EXPECT_GE(row.control->Width(), row.width);
      EXPECT_LE(row.control->Left() + row.control->Width(), dialog.ClientWidth());
      EXPECT_GE(row.control->Height(), row.height);
      continue;
    }
    EXPECT_EQ(row.control->Width(), row.width);
    EXPECT_EQ(row.control->Height(), row.height);
  }
  // These two links carry the Return and Escape keys that the other tests press.
  EXPECT_EQ(dialog.DefaultButton(), dialog.btnOK);
  EXPECT_EQ(dialog.btnOK->ModalResult(), vcl::mrOk);
  EXPECT_EQ(dialog.CancelButton(), dialog.btnCancel);
  EXPECT_EQ(dialog.btnCancel->ModalResult(), vcl::mrCancel);
}

// Renders the dialog as it opens, for a look by eye: build/.../screenshots/FrmConfigure.png.
TEST(FrmConfigure, Screenshot) {
  const TempConfigHome home;
  ScriptedFormUser user;
  QImage image;
  RunConfigure(user, [&](TFrmConfigure& dialog) {
    // The picture has to be taken here, while the dialog is up. Setting mrCancel then ends it
    // without saving.
    image = dialog.Window()->grab().toImage();
    dialog.SetModalResult(vcl::mrCancel);
  });
  // The client size from HasItsDesignedControls; the picture's pixels match it at a device pixel
  // ratio of 1.
  EXPECT_EQ(image.width(), 340);
  EXPECT_EQ(image.height(), 109);
  ASSERT_TRUE(QDir().mkpath(TOLVANE_SCREENSHOT_DIR));
  // The build number in the name keeps pictures of different builds apart.
  const QString file = QString(TOLVANE_SCREENSHOT_DIR) + "/FrmConfigure-v" + QString::number(kVantorBuild) + ".png";
  EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace

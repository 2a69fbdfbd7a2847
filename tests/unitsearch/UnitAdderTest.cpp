#include "unitsearch/uUnitAdder.h"

#include "FinderFixture.h"
#include "host/EditBuffer.h"
#include "host/TextDocument.h"
#include "rtl/Exceptions.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace vantor;

constexpr const char* kUnitText = "unit Main;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes;\r\n\r\nimplementation\r\n\r\n"
                                  "end.\r\n";

class UnitAdderTest : public FinderFixture {
protected:
  // The Add Unit command on the file with the cursor at line:column (1-based), the user
  // acting on the dialog; the file's text after it.
  std::string RunCommand(const std::string& file, int line, int column,
                         const std::function<void(TFrmUnitAdder&)>& act) {
    ide.OpenFile(file);
    // The position takes the column first, the reverse of this method's parameters.
    ide.Buffer(file).View()->SetCursorPos({column, line});
    // Must be set before the command runs, because the dialog is shown and closed within
    // ExecuteAddUnit. The handler refers to act, which lives until RunCommand returns, so a form
    // shown later needs a handler of its own.
    user.OnForm = [&](vcl::TForm& form) {
      auto& dialog = dynamic_cast<TFrmUnitAdder&>(form);
      // Waiting here makes the list complete before act types, so what a text matches does not
      // depend on timing.
      WaitForSearch(dialog);
      act(dialog);
    };
    ExecuteAddUnit();
    return ide.Buffer(file).Document().Text();
  }
};

TEST_F(UnitAdderTest, ListsUnitNamesFromPasAndDcuFilesTheDcuFirst) {
  const std::string lib = Folder("lib");
  Touch("lib/Classes.pas");
  Touch("lib/Classes.dcu");
  Touch("lib/Forms.PAS");
  Touch("lib/Notes.inc");
  Touch("browse/Browsed.pas");
  SetLibraryPath(lib);
  ide.SetEnvironmentOption("BrowsingPath", Folder("browse"));
  const auto dialog = Searched<TFrmUnitAdder>();
  // The whole list is compared, so a stray entry fails too. The two files named Classes share one
  // name once the extension is gone and leave one entry, Forms.PAS matches in spite of its
  // capitals, and Notes.inc has no unit extension.
  const Found expected = {{"Classes", lib + "Classes.dcu"}, {"Forms", lib + "Forms.PAS"}};
  EXPECT_EQ(FoundOf(*dialog), expected) << "no browsing path, no project file, names without extension";
  EXPECT_EQ(dialog->Caption(), "Add Unit");
}

// preset is what the command would pass in; the two flags are the state of the radio buttons right
// after it is set, before anything is clicked.
struct TargetCase {
  const char* name;
  TUsesPart preset;
  bool implementationEnabled;
  bool interfaceChecked;
};

TEST_F(UnitAdderTest, TheTargetIsPresetAndReadBack) {
  const TargetCase cases[] = {
      {"interface", upInterface, true, true},
      {"implementation", upImplementation, true, false},
      {"program", upProgram, false, true},
  };
  for (const TargetCase& c : cases) {
    const auto dialog = NewFinder<TFrmUnitAdder>(nullptr);
    dialog->SetUsesTarget(c.preset);
    EXPECT_EQ(dialog->rbImplementation->Enabled(), c.implementationEnabled) << c.name;
    EXPECT_EQ(dialog->rbInterface->Checked(), c.interfaceChecked) << c.name;
    EXPECT_EQ(dialog->GetUsesTarget(), c.preset) << c.name;
    // Setting the button from code works even where it is disabled. For upProgram the answer must
    // therefore come from the preset and not from the buttons, while for upInterface the same step
    // changes the answer to upImplementation.
    dialog->rbImplementation->SetChecked(true);
    EXPECT_EQ(dialog->GetUsesTarget(), c.preset == upProgram ? upProgram : upImplementation)
        << c.name << ": a program's clause whatever the user does";
  }
}

struct TypedCase {
  const char* name;
  const char* typed;
  bool okEnabled;
  std::vector<std::string> selected; // relative to the library folder when they hold a '/'
};

TEST_F(UnitAdderTest, WhatOKGivesBackForWhatWasTyped) {
  const std::string lib = Folder("lib");
  Touch("lib/SysUtils.pas");
  Touch("lib/StrUtils.dcu");
  SetLibraryPath(lib);
  // OK gives the path of a selected entry, or else the typed text unchanged. So "sysu", which
  // begins SysUtils, gives a path, and "utils", which is only inside StrUtils, gives the path in
  // the build that selects inner matches and the bare text in the other.
  const TypedCase cases[] = {
      {"a name found nowhere, blanks kept", " NoSuchUnit ", true, {" NoSuchUnit "}},
      {"blanks only", "   ", false, {}},
      {"the beginning of a name: its entry", "sysu", true, {"/SysUtils.pas"}},
      {"a dotted name as typed", "System.SysUtils", true, {"System.SysUtils"}},
      {"a text inside names only", "utils", true,
       kBuild.selectsInnerMatch ? std::vector<std::string>{"/StrUtils.dcu"} : std::vector<std::string>{"utils"}},
  };
  // A new dialog for each row keeps the text and the selection of one row out of the next.
  for (const TypedCase& c : cases) {
    const auto dialog = Searched<TFrmUnitAdder>();
    dialog->Show();
    Type(*dialog, c.typed);
    EXPECT_EQ(dialog->btnOK->Enabled(), c.okEnabled) << c.name;
    if (!c.okEnabled) continue;
    dialog->btnOK->Click();
    std::vector<std::string> expected;
    // Folder's result ends in a slash, so "/SysUtils.pas" loses its own before it is joined to
    // lib.
    for (const std::string& entry : c.selected) expected.push_back(entry[0] == '/' ? lib + entry.substr(1) : entry);
    std::vector<std::string> selected;
    for (int i = 0; i < dialog->SelectedFiles.Count(); ++i) selected.push_back(dialog->SelectedFiles[i]);
    EXPECT_EQ(selected, expected) << c.name;
  }
}

TEST_F(UnitAdderTest, AnEntryStandsForTheUnitOfItsFileName) {
  // The folder goes, and so does a .pas or .dcu ending, but no other: "/lib/Foo.Bar.pas" gives
  // "Foo.Bar", while "System.SysUtils" and "Unit1.inc" keep what follows their last dot.
  const std::pair<const char*, const char*> rows[] = {
      {"/lib/Foo.Bar.pas", "Foo.Bar"}, {"/lib/Classes.DCU", "Classes"}, {"System.SysUtils", "System.SysUtils"},
      {" Typed ", " Typed "},          {"Unit1.inc", "Unit1.inc"},      {"Plain", "Plain"},
  };
  for (const auto& [entry, unit] : rows) EXPECT_EQ(UnitNameOfFile(entry), unit) << entry;
}

TEST_F(UnitAdderTest, TheCommandAddsEachChosenUnitToTheChosenPartOneUndoStepEach) {
  const std::string lib = Folder("lib");
  Touch("lib/SysUtils.pas");
  Touch("lib/StrUtils.pas");
  SetLibraryPath(lib);
  const std::string file = Touch("app/Main.pas", kUnitText);
  const std::string text = RunCommand(file, 9, 1, [&](TFrmUnitAdder& dialog) {
    EXPECT_TRUE(dialog.rbImplementation->Checked()) << "the cursor stands in the implementation part";
    Type(dialog, "utils");
    dialog.lbUnits->SelectAll();
    // Overrides the preset taken from the cursor, so the units must land in the interface clause
    // although the cursor is in the other part.
    dialog.rbInterface->SetChecked(true);
    dialog.btnOK->Click();
  });
  EXPECT_EQ(text, "unit Main;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, StrUtils, SysUtils;\r\n\r\nimplementation\r\n\r\n"
                  "end.\r\n");
  // Two units were chosen, so two steps: undoing once takes back one unit and leaves the other.
  EXPECT_EQ(ide.Buffer(file).Document().UndoCount(), 2u);
}

TEST_F(UnitAdderTest, CancelAddsNothingAndANameTypedIsAddedAsTyped) {
  SetLibraryPath(Folder("lib"));
  const std::string file = Touch("app/Main.pas", kUnitText);
  EXPECT_EQ(RunCommand(file, 1, 1, [&](TFrmUnitAdder& dialog) {
              Type(dialog, "Contnrs");
              dialog.SetModalResult(vcl::mrCancel);
            }),
            kUnitText);
  // The same file serves again; this works because the cancelled run has left its text equal to
  // kUnitText.
  EXPECT_EQ(RunCommand(file, 1, 1, [&](TFrmUnitAdder& dialog) {
              Type(dialog, "System.Contnrs");
              dialog.btnOK->Click();
            }),
            kBuild.dottedUnitNames
                ? "unit Main;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, System.Contnrs;\r\n\r\nimplementation\r\n\r\nend.\r\n"
                : kUnitText)
      << "the older IDE's units have no dots in their names";
}

TEST_F(UnitAdderTest, ATypedTextThatIsNoUnitNameIsRefusedAndTheFileKeptAsItWas) {
  SetLibraryPath(Folder("lib"));
  const std::string file = Touch("app/Main.pas", kUnitText);
  // The texts break the rule in different ways: a blank, a quote, a reserved word, a leading
  // digit, foreign punctuation. The last depends on the build: where dots are allowed it takes an
  // empty part between two dots to be refused, elsewhere one dot is enough.
  const char* const typed[] = {"foo bar", "a'b", "begin", ".pas", "1st", "x;y", "{x}", "index",
                               kBuild.dottedUnitNames ? "System..SysUtils" : "System.SysUtils"};
  for (const char* text : typed) {
    // Without this the count below would include the messages of the texts before.
    user.Asked.clear();
    EXPECT_EQ(RunCommand(file, 1, 1, [&](TFrmUnitAdder& dialog) {
                Type(dialog, text);
                dialog.btnOK->Click();
              }),
              kUnitText)
        << text;
    ASSERT_EQ(user.Asked.size(), 1u) << text << ": the user is told why";
    EXPECT_NE(user.Asked[0].Text.find("not a unit name"), std::string::npos) << user.Asked[0].Text;
  }
}

TEST_F(UnitAdderTest, AFileFoundWhoseNameIsNoUnitNameIsRefusedAndTheOthersAdded) {
  const std::string lib = Folder("lib");
  Touch("lib/My Utils.pas");
  Touch("lib/StrUtils.pas");
  SetLibraryPath(lib);
  const std::string file = Touch("app/Main.pas", kUnitText);
  // "utils" is inside both names, and "My Utils" sorts first, so the refusal comes before the good
  // unit and must not end the adding.
  EXPECT_EQ(RunCommand(file, 1, 1, [&](TFrmUnitAdder& dialog) {
              Type(dialog, "utils");
              dialog.lbUnits->SelectAll();
              dialog.btnOK->Click();
            }),
            "unit Main;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, StrUtils;\r\n\r\nimplementation\r\n\r\nend.\r\n");
  ASSERT_EQ(user.Asked.size(), 1u);
  EXPECT_NE(user.Asked[0].Text.find("'My Utils' is not a unit name"), std::string::npos) << user.Asked[0].Text;
}

// The IDE reports a unit used already as the command's failure, which ends the command: the
// units chosen before it stay added, those after it are not tried.
TEST_F(UnitAdderTest, AUnitUsedAlreadyEndsTheCommand) {
  const std::string lib = Folder("lib");
  for (const char* name : {"Cla2.pas", "Classes.pas", "Clb.pas"}) Touch(std::string("lib/") + name);
  SetLibraryPath(lib);
  const std::string file = Touch("app/Main.pas", kUnitText);
  try {
    RunCommand(file, 1, 1, [&](TFrmUnitAdder& dialog) {
      Type(dialog, "cl");
      ASSERT_EQ(dialog.lbUnits->Count(), 3);
      dialog.lbUnits->SelectAll();
      dialog.btnOK->Click();
    });
    ADD_FAILURE() << "no failure";
  } catch (const EUsesClauseErrors& e) {
    EXPECT_EQ(e.Message(), "Classes is already used in this unit");
  }
  EXPECT_EQ(ide.Buffer(file).Document().Text(),
            "unit Main;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, Cla2;\r\n\r\nimplementation\r\n\r\nend.\r\n");
}

TEST_F(UnitAdderTest, WithoutASourceEditorTheCommandFailsBeforeTheDialogIsShown) {
  // No file was opened in this test, so the command has no source to add a unit to.
  EXPECT_THROW(ExecuteAddUnit(), rtl::Exception);
  EXPECT_EQ(user.FormsShown, 0);
}

TEST_F(UnitAdderTest, HasItsLayoutAndTabOrder) {
  const auto dialog = NewFinder<TFrmUnitAdder>(nullptr);
  EXPECT_EQ(dialog->Width(), 306);
  EXPECT_EQ(dialog->Height(), 376);
  EXPECT_EQ(dialog->MinWidth(), 250);
  EXPECT_EQ(dialog->lbUnits->Height(), 212);
  EXPECT_EQ(dialog->btnOK->Left(), 134);
  EXPECT_EQ(dialog->btnOK->Top(), 319);
  EXPECT_EQ(dialog->rbInterface->TabOrder(), 4);
  EXPECT_EQ(dialog->rbImplementation->TabOrder(), 5);
  if (kBuild.fullPathInEditBox) {
    EXPECT_EQ(dialog->lblFullPath->TabOrder(), 6);
  }
}

// Renders the dialog with matches and the choice of part, for a look by eye:
// build/.../screenshots/FrmUnitAdder-v90.png.
TEST_F(UnitAdderTest, Screenshot) {
  const std::string lib = Folder("usr/lib/fpc/units/rtl");
  for (const char* name : {"SysUtils.pas", "SysConst.dcu", "System.dcu", "StrUtils.pas", "Classes.pas"})
    Touch(std::string("usr/lib/fpc/units/rtl/") + name);
  SetLibraryPath(lib);
  const auto dialog = Searched<TFrmUnitAdder>();
  dialog->SetUsesTarget(upImplementation);
  dialog->Show();
  Type(*dialog, "sys");
  // Lets Qt handle the pending layout and paint events before the window is grabbed.
  QCoreApplication::processEvents();
  const QImage image = dialog->Window()->grab().toImage();
  // Saving an image does not create folders; mkpath also succeeds when the folder exists.
  ASSERT_TRUE(QDir().mkpath(TOLVANE_SCREENSHOT_DIR));
  // The build number in the name keeps the pictures of the two builds apart.
  const QString file = QString(TOLVANE_SCREENSHOT_DIR) + "/FrmUnitAdder-v" + QString::number(kVantorBuild) + ".png";
  EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace

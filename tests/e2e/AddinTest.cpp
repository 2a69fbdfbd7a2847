// The add-in libraries as the IDE loads them: the real .so of each build in the real host.
#include "ScriptedFormUser.h"
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "host/AddinLibrary.h"
#include "host/EditBuffer.h"
#include "host/EditView.h"
#include "host/Ide.h"
#include "host/TextDocument.h"
#include "rtl/Exceptions.h"
#include "rtl/NamedMutex.h"
#include "vcl/ActionList.h"
#include "vcl/Actions.h"
#include "vcl/Bitmap.h"
#include "vcl/ImageList.h"
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"
#include "widgets/Forms.h"
#include "widgets/StdCtrls.h"
#include "vcl/ShortCut.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <semaphore.h>

namespace {

struct Build {
  // Used in the test names and wherever the two builds are expected to differ.
  int number;
  // Path of the built library, passed in by the build system as a macro.
  const char* library;
  // The name as the add-in knows it; rtl::NamedMutexObjectName turns it into the name of the
  // system's semaphore.
  const char* mutex;
  pascal::TDialect dialect; // the Pascal of the IDE the add-in serves
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Build.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Build& b, std::ostream* out) { *out << "Vantor" << b.number; }

// The number in a mutex name need not be the build number: build 90 uses Vantor70.
const Build kBuilds[] = {{90, TOLVANE_ADDIN_90, "Vantor70", pascal::kDottedNames},
                         {60, TOLVANE_ADDIN_60, "Vantor60", pascal::kPlainNames}};

// What an add-in left of its code, as "library: what" lines.
std::vector<std::string> Leftovers(const host::Ide& ide) {
  std::vector<std::string> lines;
  for (const host::AddinLeftover& leftover : ide.AddinLeftovers()) lines.push_back(leftover.Library + ": " + leftover.What);
  return lines;
}

// The host of one test: when it goes, it unloads the add-ins, and one that left anything of
// its code in the IDE fails the test.
class CheckedIde : public host::Ide {
public:
  using host::Ide::Ide;
  // Unloading happens here, in the derived destructor, because the host's own members are still
  // alive; they go right after this body. An object declared after the host in a test is destroyed
  // before this runs, one declared before it outlives the unloading.
  ~CheckedIde() {
    Addins().UnloadAll();
    EXPECT_EQ(Leftovers(*this), std::vector<std::string>{});
  }
};

// Walks the menu depth first and indents a submenu by two more spaces, so an item that moves to
// another level changes the text even if its name and caption stay.
void DescribeMenu(const vcl::TMenuItem& menu, const std::string& indent, std::string& out) {
  for (int i = 0; i < menu.Count(); ++i) {
    const vcl::TMenuItem& item = *menu.Items(i);
    out += indent + item.Name() + " \"" + item.Caption() + "\"\n";
    DescribeMenu(item, indent + "  ", out);
  }
}

// The IDE's actions, images and menu, as a user would tell them apart.
std::string Describe(const host::Ide& ide) {
  std::string out = "actions:";
  for (int i = 0; i < ide.ActionList().Count(); ++i) out += " " + ide.ActionList().Actions(i)->Name();
  // Just the number of images is recorded; what they show is checked with ImageColour.
  out += "\nimages: " + std::to_string(ide.ImageList().Count()) + "\n";
  DescribeMenu(*ide.MainMenu().Items(), "", out);
  return out;
}

// Adds an image of one colour; its index.
int AddSolidImage(host::Ide& ide, vcl::TColor colour) {
  // The image gets one colour throughout, so any pixel identifies it later. White is the mask
  // colour, so a caller has to pass another one for the image to be opaque.
  vcl::TBitmap bitmap;
  bitmap.SetSize(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) bitmap.SetPixels(x, y, colour);
  return ide.ImageList().AddMasked(bitmap, vcl::clWhite);
}

vcl::TColor ImageColour(const host::Ide& ide, int index) {
  vcl::TBitmap image;
  ide.ImageList().GetBitmap(index, image);
  // Any pixel would do for the images of AddSolidImage.
  return image.Pixels(5, 5);
}

// The first top-level item; the tests rely on the File menu standing there.
vcl::TMenuItem* FileMenu(host::Ide& ide) { return ide.MainMenu().Items()->Items(0); }

// Compares names exactly and gives -1 if there is none, so callers check the result before using
// it as an index.
int IndexOfName(vcl::TMenuItem* menu, const std::string& name) {
  for (int i = 0; i < menu->Count(); ++i)
    if (menu->Items(i)->Name() == name) return i;
  return -1;
}

// Null both for an unknown name and for an action of another class.
vcl::TAction* Action(host::Ide& ide, const std::string& name) {
  return dynamic_cast<vcl::TAction*>(ide.ActionList().FindAction(name));
}

class Addin : public ::testing::TestWithParam<Build> {
protected:
  // The semaphore is a named system object that can outlive the test. Removing the name keeps a
  // later NamedMutexExists from finding it. The host is local to the test body, so the add-in is
  // unloaded before this runs, and a name that is already gone does no harm, as the result is
  // ignored.
  void TearDown() override { sem_unlink(rtl::NamedMutexObjectName(GetParam().mutex).c_str()); }
};

TEST_P(Addin, PutsTheTolvaneMenuRightAfterTheReopenItem) {
  CheckedIde ide(GetParam().dialect);
  ide.LoadAddin(GetParam().library);
  vcl::TMenuItem* file = FileMenu(ide);
  const int anchor = IndexOfName(file, "FileClosedFilesItem");
  ASSERT_GE(anchor, 0);
  // Keeps Items(anchor + 1) in range below.
  ASSERT_LT(anchor + 1, file->Count());
  vcl::TMenuItem* tolvane = file->Items(anchor + 1);
  EXPECT_EQ(tolvane->Caption(), "Tolvane");
  // The item has no name, so it can be found by position or caption but not with IndexOfName.
  EXPECT_EQ(tolvane->Name(), "");

  const std::pair<const char*, const char*> expected[] = {
      {"FindUnit", "Find U&nit..."},         {"FindProject", "Find &Project..."},
      {"AddUnit", "&Add Unit..."},           {"RenameUnit", "&Rename Unit..."},
      {"ConfigureTolvane", "&Configure Tolvane..."},
  };
  ASSERT_EQ(tolvane->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(tolvane->Items(i)->Name(), expected[i].first);
    EXPECT_EQ(tolvane->Items(i)->Caption(), expected[i].second);
    ASSERT_NE(tolvane->Items(i)->Action(), nullptr);
  }
  // The actions, in the order they were made, all under one category.
  const char* created[] = {"FindUnit", "AddUnit", "FindProject", "RenameUnit", "ConfigureTolvane"};
  // Starts at -1 so that index 0 passes. Later indexes need only rise, so other actions may lie
  // between.
  int previous = -1;
  for (const char* name : created) {
    vcl::TAction* action = Action(ide, name);
    ASSERT_NE(action, nullptr) << name;
    EXPECT_EQ(action->Category(), "Tolvane");
    EXPECT_GT(action->Index(), previous) << name;
    previous = action->Index();
  }
}

TEST_P(Addin, FindsTheAnchorInAnyCaseAndAtTheEnd) {
  host::IdeOptions options;
  // The anchor's name is in lower case and it is the last item, so the add-in has to ignore case
  // and append at index 2 instead of inserting before a following item.
  options.FileMenuItems = {{"FileNewItem", "&New"}, {"fileclosedfilesitem", "&Reopen"}};
  CheckedIde ide(GetParam().dialect, options);
  ide.LoadAddin(GetParam().library);
  vcl::TMenuItem* file = FileMenu(ide);
  ASSERT_EQ(file->Count(), 3);
  EXPECT_EQ(file->Items(2)->Caption(), "Tolvane");
}

// The entry point finds no anchor and throws. What it registered before that point has to be taken
// back, hence the checks on menu, actions and images after the exception.
TEST_P(Addin, WithoutTheAnchorTheEntryPointFailsAndLeavesNothing) {
  host::IdeOptions options;
  options.FileMenuItems = {{"FileNewItem", "&New"}, {"FileExitItem", "E&xit"}};
  CheckedIde ide(GetParam().dialect, options);
  try {
    ide.LoadAddin(GetParam().library);
    FAIL() << "the add-in started without its menu anchor";
  } catch (const rtl::Exception& e) {
    // Matched up to the line number, so that edits to the add-in's source do not break the test.
    EXPECT_NE(e.Message().find("Assertion failure (uMain, line "), std::string::npos) << e.Message();
  }
  EXPECT_EQ(ide.AddinCount(), 0);
  EXPECT_TRUE(ide.Wizards().empty());
  EXPECT_EQ(FileMenu(ide)->Count(), 2);
  EXPECT_EQ(ide.ActionList().Count(), 0);
  EXPECT_EQ(ide.ImageList().Count(), 0);
  // Checked here before the host's destructor unloads anything, so it covers the failed load by
  // itself.
  EXPECT_EQ(Leftovers(ide), std::vector<std::string>{});
}

TEST_P(Addin, ImagesAreAddedWithTheirTopLeftColourAsMask) {
  CheckedIde ide(GetParam().dialect);
  ide.LoadAddin(GetParam().library);
  // The list starts empty in this host, so the add-in's two images have the indexes 0 and 1. Find
  // Project has no image and keeps -1.
  ASSERT_EQ(ide.ImageList().Count(), 2);
  EXPECT_EQ(Action(ide, "FindUnit")->ImageIndex(), 0);
  EXPECT_EQ(Action(ide, "AddUnit")->ImageIndex(), 1);
  EXPECT_EQ(Action(ide, "FindProject")->ImageIndex(), -1);
  for (int i = 0; i < 2; ++i) {
    vcl::TBitmap image, mask;
    ide.ImageList().GetBitmap(i, image);
    ide.ImageList().GetMask(i, mask);
    EXPECT_EQ(image.Width(), 16);
    // Colours are stored with blue in the high byte and red in the low one, so 0x008080 is half
    // red plus half green. The corner keeps this colour in the image; it is the mask that makes it
    // transparent, with white for transparent and black for drawn.
    EXPECT_EQ(image.Pixels(0, 0), 0x008080u) << "olive";
    EXPECT_EQ(mask.Pixels(0, 0), 0xFFFFFFu) << "transparent";
    EXPECT_EQ(mask.Pixels(3, 3), 0x000000u) << "the page is drawn";
  }
}

TEST_P(Addin, EnablingRulesFollowTheFileInFront) {
  TempFolder dir;
  struct Row {
    const char* file; // empty: nothing open
    bool addUnit, renameUnit;
  };
  // Each file gets the same program text, so the rules are seen to depend on the extension, in any
  // case, and not on the content. Source extensions of units enable both commands, those of
  // projects just Add Unit, and compiled units and include files neither.
  const Row rows[] = {
      {"UNIT1.PAS", true, true},
      {"Project1.dpr", true, false},
      {"sysutils.PP", true, true},
      {"project1.lpr", true, false},
      {"sysutils.ppu", false, false},
      {"Unit1.inc", false, false},
      {"", false, false},
  };
  for (const Row& row : rows) {
    CheckedIde ide(GetParam().dialect);
    ide.LoadAddin(GetParam().library);
    // An empty name means that no file is opened, so the rules also run with nothing in front.
    if (*row.file) ide.OpenFile(dir.Write(row.file, "program Project1;\r\nbegin\r\nend.\r\n"));
    ide.UpdateActions();
    EXPECT_EQ(Action(ide, "AddUnit")->Enabled(), row.addUnit) << row.file;
    EXPECT_EQ(Action(ide, "RenameUnit")->Enabled(), row.renameUnit) << row.file;
    EXPECT_TRUE(Action(ide, "FindUnit")->Enabled());
    // The message is evaluated only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(ide.Errors().empty()) << ide.Errors().front();
  }
}

TEST_P(Addin, WithoutATopBufferOnlyTheOlderIdeFallsBackToTheCurrentFile) {
  TempFolder dir;
  CheckedIde ide(GetParam().dialect);
  ide.LoadAddin(GetParam().library);
  const std::string unit = dir.Write("Unit1.pas", "unit Unit1;\r\ninterface\r\nimplementation\r\nend.\r\n");
  ide.OpenFile(unit);
  // Takes the buffer in front away while the file stays open, so the add-in has just the current
  // file name to go by.
  ide.SetTopBuffer({});
  std::string upper = unit;
  // "Unit1.pas" is the last 9 characters of the path. The upper-case form shows that the fallback
  // ignores the case of the extension.
  upper.replace(upper.size() - 9, 9, "UNIT1.PAS");
  ide.SetCurrentFileName(upper);
  ide.UpdateActions();
  // Build 60 enables Add Unit from the current file name, build 90 wants a top buffer. Rename Unit
  // stays enabled in both.
  EXPECT_EQ(Action(ide, "AddUnit")->Enabled(), GetParam().number == 60);
  EXPECT_TRUE(Action(ide, "RenameUnit")->Enabled());
}

TEST_P(Addin, BindsThreeKeysToItsMenuItems) {
  const TempConfigHome home;
  CheckedIde ide(GetParam().dialect);
  ide.LoadAddin(GetParam().library);
  // Loading registers the keyboard binding; the keys show up in KeyBindings once the key maps are
  // built, so this has to come first.
  ide.BuildKeyMaps();
  const auto& bindings = ide.KeyBindings();
  // The loop below indexes three entries, so a wrong count has to end the test here.
  ASSERT_EQ(bindings.size(), 3u);
  const std::pair<ota::TShortCut, const char*> expected[] = {
      {vcl::ShortCut(0x55, vcl::ssCtrl), "FindUnit"},
      {vcl::ShortCut(0x7A, vcl::ssAlt), "AddUnit"},
      {vcl::ShortCut(0x55, vcl::ssCtrl | vcl::ssAlt), "FindProject"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bindings[i].Keys, std::vector<ota::TShortCut>{expected[i].first});
    EXPECT_EQ(bindings[i].MenuItemName, expected[i].second);
    EXPECT_EQ(bindings[i].Keyboard, "CV.Tolvane");
    EXPECT_EQ(bindings[i].Flags, 7u);
    // No handler of its own: the key works through the menu item it names, which therefore has to
    // exist in the menu.
    EXPECT_EQ(bindings[i].Handler, nullptr);
    EXPECT_NE(ide.FindMenuItem(bindings[i].MenuItemName), nullptr);
  }
  EXPECT_EQ(vcl::ShortCutToText(bindings[1].Keys[0]), "Alt+F11");
  ScriptedFormUser user;
  std::string opened;
  // Runs when a form is shown modally. Setting the modal result closes the form, without which
  // PressKey would not return.
  user.OnForm = [&](vcl::TForm& form) {
    opened = form.Caption();
    form.SetModalResult(vcl::mrCancel);
  };
  EXPECT_TRUE(ide.PressKey(bindings[0].Keys[0]));
  EXPECT_EQ(user.FormsShown, 1);
  // Just the first 9 characters are compared, as the caption may go on after them.
  EXPECT_EQ(opened.substr(0, 9), "Find Unit") << "Ctrl+U opens the Find Unit dialog";
  EXPECT_FALSE(ide.PressKey(vcl::ShortCut(0x52, vcl::ssCtrl))) << "Rename Unit has no key";
  EXPECT_TRUE(ide.Errors().empty());
}

TEST_P(Addin, RegistersItsWizardAndTheTerminateProcedureRemovesIt) {
  CheckedIde ide(GetParam().dialect);
  host::AddinLibrary& library = ide.LoadAddin(GetParam().library);
  {
    // References to the add-in's objects go before its code is unloaded.
    const auto wizards = ide.Wizards();
    ASSERT_EQ(wizards.size(), 1u);
    EXPECT_EQ(wizards[0]->GetIDString(), "CV.Tolvane");
    EXPECT_EQ(wizards[0]->GetName(), "Tolvane");
    EXPECT_EQ(wizards[0]->GetState(), 0u);
  }
  // The procedure that the add-in handed to the host while loading; unloading relies on it to
  // remove the wizard.
  ASSERT_NE(library.Terminate(), nullptr);
  // The reference must not be used after this call, so the checks below go through the host.
  ide.UnloadAddin(library);
  EXPECT_TRUE(ide.Wizards().empty());
  EXPECT_EQ(ide.AddinCount(), 0);
}

TEST_P(Addin, CreatesTheNamedMutexOfItsBuild) {
  CheckedIde ide(GetParam().dialect);
  ide.LoadAddin(GetParam().library);
  EXPECT_TRUE(rtl::NamedMutexExists(GetParam().mutex));
  // Asks for the other build's name: Vantor60 when build 90 is loaded and Vantor70 when build 60
  // is.
  EXPECT_FALSE(rtl::NamedMutexExists(GetParam().number == 90 ? "Vantor60" : "Vantor70"));
}

TEST_P(Addin, WithoutKeyboardServicesTheEntryPointFailsClearly) {
  host::IdeOptions options;
  // The add-in asks for these services while it starts, so the load itself fails, with a message
  // that also names the library.
  options.KeyboardServices = false;
  CheckedIde ide(GetParam().dialect, options);
  try {
    ide.LoadAddin(GetParam().library);
    FAIL() << "the add-in started without keyboard services";
  } catch (const rtl::Exception& e) {
    EXPECT_NE(e.Message().find("Interface not supported"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find(GetParam().library), std::string::npos) << e.Message();
  }
  EXPECT_EQ(ide.AddinCount(), 0);
  EXPECT_TRUE(ide.Wizards().empty());
  EXPECT_EQ(ide.ActionList().Count(), 0);
  EXPECT_EQ(ide.ImageList().Count(), 0);
  EXPECT_EQ(Leftovers(ide), std::vector<std::string>{});
}

// The add-in takes away what it registered: actions, images, menu items, wizard and keys.
// Its commands have run, so that handlers made on the way would show too.
TEST_P(Addin, UnloadedItLeavesTheIdeAsItWasBeforeLoading) {
  // Declared before the host, like the folder, so that both still exist while the add-in is
  // unloaded.
  const TempConfigHome home;
  TempFolder dir;
  ScriptedFormUser user; // cancels the Add Unit dialog that the key opens
  CheckedIde ide(GetParam().dialect);
  ide.OpenFile(dir.Write("Unit1.pas", "unit Unit1;\r\ninterface\r\nimplementation\r\nend.\r\n"));
  // Taken after the file is opened, so that whatever opening changes is not put down to the
  // add-in.
  const std::string before = Describe(ide);
  host::AddinLibrary& library = ide.LoadAddin(GetParam().library);
  // Guards the comparison at the end: if loading changed nothing, finding the old state again
  // would prove nothing.
  ASSERT_NE(Describe(ide), before);
  ide.BuildKeyMaps();
  ide.UpdateActions();
  EXPECT_TRUE(ide.PressKey(vcl::ShortCut(0x7A, vcl::ssAlt)));
  EXPECT_EQ(user.FormsShown, 1);
  ide.UnloadAddin(library);
  EXPECT_EQ(Leftovers(ide), std::vector<std::string>{});
  EXPECT_EQ(Describe(ide), before);
  EXPECT_TRUE(ide.Wizards().empty());
  EXPECT_TRUE(ide.KeyBindings().empty());
  // Builds the maps anew, because a binding that was still registered would bring its keys back
  // only now.
  ide.BuildKeyMaps();
  EXPECT_TRUE(ide.KeyBindings().empty()) << "a keyboard binding is still registered";
  EXPECT_TRUE(ide.Errors().empty()) << ide.Errors().front();
}

// Taking an image out of the middle of the list would move the ones after it, which other
// actions show by index: the add-in's images go only while they are the list's last.
TEST_P(Addin, ItsImagesGoOnlyFromTheEndOfTheImageList) {
  CheckedIde ide(GetParam().dialect);
  AddSolidImage(ide, 0x123456); // one of the IDE's own
  host::AddinLibrary& first = ide.LoadAddin(GetParam().library);
  // One image of the IDE and two of the add-in. After unloading, the one at index 0 must be left
  // with its colour.
  ASSERT_EQ(ide.ImageList().Count(), 3);
  ide.UnloadAddin(first);
  ASSERT_EQ(ide.ImageList().Count(), 1);
  EXPECT_EQ(ImageColour(ide, 0), 0x123456u);

  host::AddinLibrary& second = ide.LoadAddin(GetParam().library);
  // Constructed with the action list as its owner, so the test does not delete it.
  auto* other = new vcl::TAction(&ide.ActionList()); // another add-in's, with its image after ours
  other->SetActionList(&ide.ActionList());
  other->SetImageIndex(AddSolidImage(ide, 0x654321));
  ide.UnloadAddin(second);
  // One of the IDE, two of the add-in and the other action's at index 3. Removing the middle two
  // would leave that action pointing past the end, so they stay, and the host's destructor still
  // has to find no leftovers.
  ASSERT_EQ(ide.ImageList().Count(), 4);
  EXPECT_EQ(ImageColour(ide, other->ImageIndex()), 0x654321u);
  EXPECT_EQ(ImageColour(ide, 0), 0x123456u);
}

// The loader maps a library once: a second load must not start it again, nor take the
// first copy's code for the second's and disarm it.
TEST_P(Addin, ALibraryLoadedAlreadyIsRefusedAndTheLoadedOneKeepsWorking) {
  CheckedIde ide(GetParam().dialect);
  host::AddinLibrary& library = ide.LoadAddin(GetParam().library);
  // Compared after the refused load, so a second set of menu items, actions or images would show.
  const std::string loaded = Describe(ide);
  try {
    ide.LoadAddin(GetParam().library);
    FAIL() << "loaded twice";
  } catch (const rtl::Exception& e) {
    EXPECT_NE(e.Message().find("is loaded already"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(Describe(ide), loaded);
  EXPECT_EQ(ide.Wizards().size(), 1u);
  EXPECT_EQ(Leftovers(ide), std::vector<std::string>{});
  ide.UnloadAddin(library);
  // A second unload of the same library is refused without reading it: it is gone.
  EXPECT_THROW(ide.UnloadAddin(library), rtl::Exception);
}

// The Add Unit command end to end: Alt+F11 in a unit's editor opens the add-in's dialog with
// the part the cursor stands in, the user types and presses OK, and each unit is one undo
// step; Cancel adds nothing.
TEST_P(Addin, AltF11AddsTheUnitsTypedIntoTheAddUnitDialog) {
  const TempConfigHome home;
  const TempFolder folder;
  const std::string lib = folder.Path() + "/lib";
  std::filesystem::create_directories(lib);
  // Gives the dialog a unit to offer, so that typing "sysu" can be completed to SysUtils.
  std::ofstream(lib + "/SysUtils.pas") << "unit SysUtils;\n";
  const std::string file = folder.Path() + "/Main.pas";
  std::ofstream(file) << "unit Main;\n\ninterface\n\nuses\n  Classes;\n\nimplementation\n\nend.\n";
  CheckedIde ide(GetParam().dialect);
  // Set before loading, so the path is there whenever the add-in reads it.
  ide.SetEnvironmentOption("LibraryPath", lib);
  ide.LoadAddin(GetParam().library);
  ide.BuildKeyMaps();
  ide.OpenFile(file);
  ide.Buffer(file).View()->SetCursorPos({1, 9});

  ScriptedFormUser user;
  bool implementationPreset = false;
  const auto addUnits = [&](const std::vector<const char*>& typed, bool ok) {
    // The handler stays in user after addUnits has returned, so it copies typed and ok; captured
    // by reference they would dangle. The other captures are locals of the test and live long
    // enough.
    user.OnForm = [&, typed, ok](vcl::TForm& form) {
      QElapsedTimer waited;
      waited.start();
      while (form.Caption() != "Add Unit" && waited.elapsed() < 20000) QCoreApplication::processEvents();
      auto* radio = dynamic_cast<vcl::TRadioButton*>(form.FindComponent("rbImplementation"));
      // Stays false if the radio button is missing, so the check after the dialog covers that as
      // well.
      implementationPreset = radio != nullptr && radio->Checked();
      auto* edit = dynamic_cast<vcl::TEdit*>(form.FindComponent("edUnitName"));
      auto* button = dynamic_cast<vcl::TButton*>(form.FindComponent(ok ? "btnOK" : "btnCancel"));
      // A failure here leaves just this handler, not the test, and without a click on either
      // button.
      ASSERT_TRUE(edit != nullptr && button != nullptr);
      // Sends key presses rather than setting the text, so the dialog reacts as it does to a user.
      for (const char* text : typed) QTest::keyClicks(edit->Widget(), text);
      button->Click();
    };
    EXPECT_TRUE(ide.PressKey(vcl::ShortCut(0x7A, vcl::ssAlt)));
  };
  // The same text is typed twice, first with Cancel, so that the single undo step counted at the
  // end must come from OK.
  addUnits({"sysu"}, false);
  EXPECT_EQ(ide.Buffer(file).Document().UndoCount(), 0u) << "Cancel adds nothing";
  addUnits({"sysu"}, true);
  EXPECT_TRUE(implementationPreset) << "the cursor stands in the implementation part";
  // The file was written with LF, but the buffer holds CR LF. The typed "sysu" arrives as SysUtils
  // in a new clause of the implementation, and the interface's clause is unchanged.
  EXPECT_EQ(ide.Buffer(file).Document().Text(),
            "unit Main;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes;\r\n\r\nimplementation\r\n\r\nuses\r\n  SysUtils;\r\n\r\n"
            "end.\r\n");
  EXPECT_EQ(ide.Buffer(file).Document().UndoCount(), 1u);
  EXPECT_EQ(user.FormsShown, 2);
  EXPECT_TRUE(ide.Errors().empty());
}

// Cancel on the question whether to move a unit out of the implementation part ends the
// command quietly and leaves the buffer as it was.
TEST_P(Addin, CancelOnTheMoveQuestionOfAddUnitChangesNothing) {
  // No cursor is set, so the unit is meant for the interface. StrUtils stands in the
  // implementation's clause, and that is what brings up the question.
  const TempConfigHome home;
  const TempFolder folder;
  const std::string file = folder.Path() + "/Main.pas";
  const std::string text = "unit Main;\n\ninterface\n\nuses\n  Classes;\n\nimplementation\n\nuses\n  StrUtils;\n\nend.\n";
  std::ofstream(file) << text;
  CheckedIde ide(GetParam().dialect);
  ide.LoadAddin(GetParam().library);
  ide.BuildKeyMaps();
  ide.OpenFile(file);
  ScriptedFormUser user;
  // Answers the message box; the dialog itself is handled by OnForm and closed with OK.
  user.Answer = vcl::IDCANCEL;
  user.OnForm = [&](vcl::TForm& form) {
    auto* edit = dynamic_cast<vcl::TEdit*>(form.FindComponent("edUnitName"));
    auto* ok = dynamic_cast<vcl::TButton*>(form.FindComponent("btnOK"));
    ASSERT_TRUE(edit != nullptr && ok != nullptr);
    QTest::keyClicks(edit->Widget(), "StrUtils");
    ok->Click();
  };
  EXPECT_TRUE(ide.PressKey(vcl::ShortCut(0x7A, vcl::ssAlt)));
  // Shows that the question really came up. Without it the unchanged buffer could mean that the
  // command had ended earlier.
  ASSERT_EQ(user.Asked.size(), 1u) << "the move question";
  EXPECT_EQ(ide.Buffer(file).Document().UndoCount(), 0u);
  EXPECT_TRUE(ide.Errors().empty()) << "Cancel is no error";
  // Saves the buffer and reads the bytes back, so the LF breaks of the file must survive as well.
  ide.Buffer(file).Document().Save();
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

// Ctrl+Alt+U: the Find Project dialog over the stored folders; the project chosen opens in
// a group of its own.
TEST_P(Addin, FindProjectOpensTheChosenProjectInANewGroup) {
  const TempConfigHome home;
  const TempFolder folder;
  const std::string dpr = folder.Write("apps/tool/App.dpr", "program App;\nbegin\nend.\n");
  // Lies one folder above the search path set below, so it is outside the folder searched.
  folder.Write("apps/Other.dpk", "package Other;\nend.\n");
  // Written before the add-in is loaded, so the setting is there when the dialog reads it. The
  // path goes into the JSON as it is, which works as long as it holds no quote or backslash.
  home.WriteHive(R"({"Software":{"Corvale":{"Vantor":{"ProjectSearchPath":")" + folder.Path() + "/apps/tool" + R"("}}}})");
  CheckedIde ide(GetParam().dialect);
  ide.LoadAddin(GetParam().library);
  ide.BuildKeyMaps();
  ScriptedFormUser user;
  user.OnForm = [&](vcl::TForm& form) {
    auto* edit = dynamic_cast<vcl::TEdit*>(form.FindComponent("edUnitName"));
    auto* list = dynamic_cast<vcl::TListBox*>(form.FindComponent("lbUnits"));
    auto* ok = dynamic_cast<vcl::TButton*>(form.FindComponent("btnOK"));
    ASSERT_TRUE(edit != nullptr && list != nullptr && ok != nullptr);
    // The button for the search path has to be in this dialog.
    EXPECT_NE(form.FindComponent("btnPath"), nullptr);
    QTest::keyClicks(edit->Widget(), "app");
    QElapsedTimer waited;
    // OK is enabled once there is a project to choose, so the wait is on that button, for at most
    // 20 seconds. Each pass handles events for about 5 milliseconds before the time is checked
    // again.
    waited.start();
    while (!ok->Enabled() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ok->Click();
  };
  EXPECT_TRUE(ide.PressKey(vcl::ShortCut(0x55, vcl::ssCtrl | vcl::ssAlt)));
  EXPECT_EQ(user.FormsShown, 1);
  // Declared after the host, so its reference is released before the host goes. The loop asks each
  // module for the project group interface and stops at the first one that has it.
  ota::IntfPtr<ota::IOTAProjectGroup> group;
  for (int i = 0; i < ide.ModuleCount() && !group; ++i)
    group = ota::QueryByTest<ota::IOTAProjectGroup>(ide.Module(i), ota::IOTAProjectGroup::IID90);
  ASSERT_TRUE(group);
  ASSERT_TRUE(group->GetActiveProject());
  EXPECT_EQ(group->GetActiveProject()->GetFileName(), dpr);
  EXPECT_TRUE(ide.Errors().empty());
}

// Runs each test once per build. The last argument puts the build into the test name, such as
// Vantor90, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Builds, Addin, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return "Vantor" + std::to_string(info.param.number); });

} // namespace

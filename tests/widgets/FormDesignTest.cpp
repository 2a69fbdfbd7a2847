/*
 * Checks that CreateControls turns a table of TControlDesign rows into live controls, fills in the
 * form's fields and refuses a row it cannot honour. TSampleForm holds one valid design that two
 * tests share: one compares each control with the table and then resizes the form, the other saves
 * a picture of it. The refusal test builds small faulty designs on forms of its own and looks for
 * the offending control's name in the message.
 */
#include "widgets/FormDesign.h"

#include "rtl/Exceptions.h"
#include "widgets/Forms.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace vcl;

// A dialog with every standard control, built from its design as the add-in's dialogs are.
class TSampleForm : public TForm {
public:
  // The frame and the client size come before the controls, because the anchors measure their
  // distances from the client area of the design, 320 by 300.
  TSampleForm() : TForm(nullptr) {
    SetCaption("Find Unit");
    SetBorderStyle(TFormBorderStyle::bsSizeable);
    SetClientSize(320, 300);
    // Field has to reach the pointer member itself: the members are still null when the table is
    // written and are set by CreateControls. Parent and FocusControl refer to other rows by name,
    // and lblFind names edFind before that row appears. A row without a TabOrder takes the next
    // free place.
    const TControlDesign design[] = {
        {.Field = lblFind, .Name = "lblFind", .Text = "&Find:", .Bounds = {8, 11, 30, 13}, .FocusControl = "edFind"},
        {.Field = edFind, .Name = "edFind", .Text = "Sys", .Bounds = {44, 8, 268, 21},
         .Anchors = akLeft | akTop | akRight},
        {.Field = lbxUnits, .Name = "lbxUnits", .Bounds = {8, 36, 304, 120},
         .Anchors = akLeft | akTop | akRight | akBottom, .MultiSelect = true},
        {.Field = gbxPart, .Name = "gbxPart", .Text = "Add to", .Bounds = {8, 162, 200, 64},
         .Anchors = akLeft | akBottom, .TabOrder = 4},
        {.Field = rbInterface, .Name = "rbInterface", .Text = "&Interface", .Bounds = {10, 18, 120, 17},
         .Parent = "gbxPart", .Checked = true},
        {.Field = rbImplementation, .Name = "rbImplementation", .Text = "I&mplementation", .Bounds = {10, 38, 120, 17},
         .Parent = "gbxPart"},
        {.Field = chkSubfolders, .Name = "chkSubfolders", .Text = "Search &subfolders", .Bounds = {8, 234, 150, 17},
         .Anchors = akLeft | akBottom, .TabOrder = 3, .Checked = true},
        {.Field = btnOK, .Name = "btnOK", .Text = "OK", .Bounds = {156, 268, 75, 25},
         .Anchors = akRight | akBottom, .Default = true, .ModalResult = mrOk},
        {.Field = btnCancel, .Name = "btnCancel", .Text = "Cancel", .Bounds = {237, 268, 75, 25},
         .Anchors = akRight | akBottom, .Cancel = true, .ModalResult = mrCancel},
    };
    // The lines after this one use lbxUnits, which is null until the call returns.
    CreateControls(*this, design);
    // The list asks for its texts by row number, and the array is indexed unchecked, so the count
    // set below must not exceed its four entries.
    lbxUnits->SetOnData([](int row) {
      static const char* const units[] = {"SysConst", "SysInit", "System", "SysUtils"};
      return std::string(units[row]);
    });
    lbxUnits->SetCount(4);
    // Row 2 becomes the current one and row 0 is selected besides it, which needs the MultiSelect
    // of the design.
    lbxUnits->SetItemIndex(2);
    lbxUnits->SetSelected(0, true);
  }

  // Null until CreateControls assigns them; the controls are made with the form as their owner, so
  // nothing here deletes them.
  TLabel* lblFind = nullptr;
  TEdit* edFind = nullptr;
  TListBox* lbxUnits = nullptr;
  TGroupBox* gbxPart = nullptr;
  TRadioButton* rbInterface = nullptr;
  TRadioButton* rbImplementation = nullptr;
  TCheckBox* chkSubfolders = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
};

TEST(FormDesign, MakesTheControlsAsDesignedAndAssignsTheFields) {
  TSampleForm form;
  struct Row {
    TControl* control;
    const char* name;
    TWinControl* parent;
    int left, top, width, height, tabOrder;
  };
  // The last number is the expected tab order. gbxPart and chkSubfolders ask for 4 and 3, so
  // edFind, lbxUnits, btnOK and btnCancel share out 0, 1, 2 and 5 in the order of their rows. The
  // radio buttons count from 0 again inside their group box, and a label has -1.
  const Row rows[] = {
      {form.lblFind, "lblFind", &form, 8, 11, 30, 13, -1},
      {form.edFind, "edFind", &form, 44, 8, 268, 21, 0},
      {form.lbxUnits, "lbxUnits", &form, 8, 36, 304, 120, 1},
      {form.gbxPart, "gbxPart", &form, 8, 162, 200, 64, 4},
      {form.rbInterface, "rbInterface", form.gbxPart, 10, 18, 120, 17, 0},
      {form.rbImplementation, "rbImplementation", form.gbxPart, 10, 38, 120, 17, 1},
      {form.chkSubfolders, "chkSubfolders", &form, 8, 234, 150, 17, 3},
      {form.btnOK, "btnOK", &form, 156, 268, 75, 25, 2},
      {form.btnCancel, "btnCancel", &form, 237, 268, 75, 25, 5},
  };
  ASSERT_EQ(form.ComponentCount(), 9);
  for (int i = 0; i < 9; ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    // Stops before the checks below would follow a null field.
    ASSERT_NE(row.control, nullptr);
    EXPECT_EQ(form.Components(i), row.control) << "the order of the rows";
    EXPECT_EQ(row.control->Name(), row.name);
    EXPECT_EQ(row.control->Parent(), row.parent);
    EXPECT_EQ(row.control->Left(), row.left);
    EXPECT_EQ(row.control->Top(), row.top);
    // A label may grow to fit its text in the font at hand, so its width is checked apart, as a
    // minimum.
    if (row.control != form.lblFind) {
      EXPECT_EQ(row.control->Width(), row.width);
    }
    EXPECT_EQ(row.control->Height(), row.height);
    EXPECT_EQ(row.control->TabOrder(), row.tabOrder);
  }
  EXPECT_GE(form.lblFind->Width(), 30) << "a label is at least as wide as designed";
  EXPECT_EQ(form.lblFind->Caption(), "&Find:");
  // The buddy is what makes the label's Alt+F move the focus to the edit box, so FocusControl must
  // end up in the Qt widget and not just in the design.
  EXPECT_EQ(static_cast<QLabel*>(form.lblFind->Widget())->buddy(), form.edFind->Widget());
  EXPECT_EQ(form.edFind->Text(), "Sys");
  EXPECT_EQ(form.gbxPart->Caption(), "Add to");
  EXPECT_TRUE(form.rbInterface->Checked());
  EXPECT_FALSE(form.rbImplementation->Checked());
  EXPECT_TRUE(form.chkSubfolders->Checked());
  EXPECT_TRUE(form.lbxUnits->MultiSelect());
  EXPECT_EQ(form.DefaultButton(), form.btnOK);
  EXPECT_EQ(form.CancelButton(), form.btnCancel);
  EXPECT_EQ(form.btnOK->ModalResult(), mrOk);
  EXPECT_EQ(form.btnCancel->ModalResult(), mrCancel);
  EXPECT_EQ(form.btnOK->Caption(), "OK");

  // The anchors hold the distances of the design.
  form.SetClientSize(400, 340);
  // The client area grew by 80 and 40. Controls held on two opposite sides stretch by that much,
  // while those held on the right or the bottom alone move by it.
  EXPECT_EQ(form.edFind->Width(), 268 + 80);
  EXPECT_EQ(form.lbxUnits->Height(), 120 + 40);
  EXPECT_EQ(form.gbxPart->Top(), 162 + 40);
  EXPECT_EQ(form.btnCancel->Left(), 237 + 80);
  // The group box moved without changing its size, so the controls inside it stay where they were.
  EXPECT_EQ(form.rbImplementation->Top(), 38);
}

TEST(FormDesign, ARowTheDesignCannotHoldIsRefusedByName) {
  TLabel* label = nullptr;
  TEdit* edit = nullptr;
  TButton* button = nullptr;
  TListBox* list = nullptr;
  struct Row {
    const char* name;
    // A function and not a finished table, so that a row's design is built when its turn comes.
    // The pointers are captured by reference because Field must refer to the variables themselves.
    std::function<std::vector<TControlDesign>()> design;
    // The name that the message must contain, so that whoever wrote the design can find the row.
    const char* culprit;
  };
  const Row rows[] = {
      {"a parent that does not exist",
       [&] { return std::vector<TControlDesign>{{.Field = edit, .Name = "edName", .Parent = "gbxNone"}}; }, "edName"},
      {"a parent that holds no controls",
       [&] {
         // The parent exists this time, but it is a label and cannot hold an edit box; the blame
         // goes to the child.
         return std::vector<TControlDesign>{{.Field = label, .Name = "lblName"},
                                            {.Field = edit, .Name = "edName", .Parent = "lblName"}};
       },
       "edName"},
      {"a default label", [&] { return std::vector<TControlDesign>{{.Field = label, .Name = "lblA", .Default = true}}; },
       "lblA"},
      {"a checked edit box",
       [&] { return std::vector<TControlDesign>{{.Field = edit, .Name = "edA", .Checked = true}}; }, "edA"},
      {"a list box with a text", [&] { return std::vector<TControlDesign>{{.Field = list, .Name = "lbxA", .Text = "x"}}; },
       "lbxA"},
      {"a button with MultiSelect",
       [&] { return std::vector<TControlDesign>{{.Field = button, .Name = "btnA", .MultiSelect = true}}; }, "btnA"},
      {"a label in the tab order",
       [&] { return std::vector<TControlDesign>{{.Field = label, .Name = "lblA", .TabOrder = 0}}; }, "lblA"},
      {"a tab order taken twice",
       [&] {
         // edA and lbxA both ask for place 1, and the later of the two is named.
         return std::vector<TControlDesign>{{.Field = edit, .Name = "edA", .TabOrder = 1},
                                            {.Field = button, .Name = "btnA", .TabOrder = 0},
                                            {.Field = list, .Name = "lbxA", .TabOrder = 1}};
       },
       "lbxA"},
      {"a tab order beyond the focusable controls",
       [&] {
         // Two focusable controls have the places 0 and 1, so 2 is out of range.
         return std::vector<TControlDesign>{{.Field = edit, .Name = "edA"}, {.Field = button, .Name = "btnA", .TabOrder = 2}};
       },
       "btnA"},
      {"a focus control that does not exist",
       [&] { return std::vector<TControlDesign>{{.Field = label, .Name = "lblA", .FocusControl = "edNone"}}; }, "lblA"},
      {"a focus control for an edit box",
       [&] {
         // The control it names does exist, so the refusal can rest only on an edit box having a
         // FocusControl at all.
         return std::vector<TControlDesign>{{.Field = edit, .Name = "edA", .FocusControl = "edA"}};
       },
       "edA"},
      {"a name used twice",
       [&] {
         // Names are compared without regard to case: "EDA" collides with "edA".
         return std::vector<TControlDesign>{{.Field = edit, .Name = "edA"}, {.Field = button, .Name = "EDA"}};
       },
       "EDA"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new form for each row, so that controls made before a refusal cannot clash with the names
    // of the next design.
    TForm form(nullptr);
    try {
      CreateControls(form, row.design());
      // Reached only when CreateControls did not throw.
      ADD_FAILURE() << "not refused";
    } catch (const rtl::Exception& e) {
      EXPECT_NE(e.Message().find(row.culprit), std::string::npos) << e.Message();
    }
  }
}

// Renders a form with every standard control, for a look by eye:
// build/.../screenshots/StandardControls.png.
TEST(FormDesign, Screenshot) {
  TSampleForm form;
  form.Show();
  // grab paints the client area without the window frame, so the picture has the size of the
  // design wherever one unit is one device pixel.
  const QImage image = form.Window()->grab().toImage();
  EXPECT_EQ(image.width(), 320);
  EXPECT_EQ(image.height(), 300);
  // Creates the missing parent folders too and succeeds when the folder is already there; without
  // it the save below could not work.
  ASSERT_TRUE(QDir().mkpath(TOLVANE_SCREENSHOT_DIR));
  const QString file = QString(TOLVANE_SCREENSHOT_DIR) + "/StandardControls.png";
  EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace

/*
 * Builds the controls of a form from a table, one row after another, and settles their tab order
 * once all rows are done. A row can sit on a control that an earlier row made, so containers come
 * before their contents. A row that asks for something its kind of control cannot do raises
 * rtl::Exception, which ends the run without undoing the rows before it.
 */
#include "vcl/FormDesign.h"

#include "rtl/Exceptions.h"
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vcl {
namespace {

[[noreturn]] void Refuse(const TControlDesign& row, const std::string& why) {
  throw rtl::Exception(std::string("The design of ") + row.Name + " " + why);
}

// An empty parent name means the form itself. Other names are looked up among the form's
// components, which works because each control gets its name as soon as it is made.
TWinControl& ParentOf(TWinControl& form, const TControlDesign& row) {
  if (*row.Parent == '\0') return form;
  TComponent* parent = form.FindComponent(row.Parent);
  if (parent == nullptr) Refuse(row, std::string("names a parent that no earlier row makes: ") + row.Parent);
  auto* container = dynamic_cast<TWinControl*>(parent);
  if (container == nullptr) Refuse(row, std::string("names a parent that holds no controls: ") + row.Parent);
  return *container;
}

// An empty text is accepted for every control; on the kinds listed here it replaces whatever
// caption or text the control had.
void SetText(TControl& control, const TControlDesign& row) {
  if (auto* label = dynamic_cast<TLabel*>(&control)) label->SetCaption(row.Text);
  else if (auto* button = dynamic_cast<TButtonControl*>(&control)) button->SetCaption(row.Text);
  else if (auto* box = dynamic_cast<TGroupBox*>(&control)) box->SetCaption(row.Text);
  else if (auto* edit = dynamic_cast<TEdit*>(&control)) edit->SetText(row.Text);
  else if (*row.Text != '\0') Refuse(row, "gives a text to a control that shows none");
}

void SetProperties(TControl& control, const TControlDesign& row) {
  if (auto* button = dynamic_cast<TButton*>(&control)) {
    button->SetDefault(row.Default);
    button->SetCancel(row.Cancel);
    button->SetModalResult(row.ModalResult);
  } else if (row.Default || row.Cancel || row.ModalResult != mrNone) {
    Refuse(row, "makes a default or cancel button or gives a modal result, and it is not a button");
  }

  if (auto* check = dynamic_cast<TCheckBox*>(&control)) check->SetChecked(row.Checked);
  else if (auto* radio = dynamic_cast<TRadioButton*>(&control)) radio->SetChecked(row.Checked);
  else if (row.Checked) Refuse(row, "checks a control that is neither a check box nor a radio button");

  if (auto* list = dynamic_cast<TListBox*>(&control)) list->SetMultiSelect(row.MultiSelect);
  else if (row.MultiSelect) Refuse(row, "gives MultiSelect to a control that is not a list box");

  // A negative TabOrder means that the row asks for no position.
  if (row.TabOrder >= 0 && !control.Focusable()) Refuse(row, "gives a tab order to a control that takes no focus");
}

} // namespace

void CreateControls(TWinControl& form, std::span<const TControlDesign> design) {
  std::vector<std::pair<int, TControl*>> ordered;
  for (const TControlDesign& row : design) {
    TControl* control = row.Field.CreateControl(&form);
    control->SetName(row.Name);
    control->SetParent(&ParentOf(form, row));
    control->SetBounds(row.Bounds.Left, row.Bounds.Top, row.Bounds.Width, row.Bounds.Height);
    SetText(*control, row);
    SetProperties(*control, row);
    // Anchors keep the distances the control has once its text has sized it.
    control->SetAnchors(row.Anchors);
    // Kept for later because SetTabOrder clamps to the controls present: order 2 on a parent's
    // first control would give 0.
    if (row.TabOrder >= 0) ordered.emplace_back(row.TabOrder, control);
  }
  // Each control moved to its place in ascending order ends where the design put it.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // With x=2, y=0, z=1 made in that order, the list goes from x y z to y x z, then to y z x.
  // Positions count within each control's own parent.
  for (const auto& [order, control] : ordered) control->SetTabOrder(order);
}

} // namespace vcl

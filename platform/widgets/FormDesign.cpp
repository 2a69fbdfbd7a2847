/*
 * Turns a table of control designs into live controls on a form, in two passes. The first makes
 * and sets up one control per row, in table order; the second settles tab orders and label focus
 * links, which may depend on controls from later rows. Names tie the rows together: the form owns
 * the controls and looks up parents and focus targets among its components. A row that contradicts
 * itself or its surroundings throws, which ends the build where it stands, with the earlier
 * controls still on the form.
 */
#include "widgets/FormDesign.h"

#include "rtl/Exceptions.h"
#include "widgets/StdCtrls.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vcl {
namespace {

// Both pointers are borrowed: the row lies in the caller's table and the control belongs to the
// form, so an entry is good only while CreateControls runs.
struct TPlaced {
  const TControlDesign* row;
  TControl* control;
};

[[noreturn]] void Refuse(const TControlDesign& row, const std::string& why) {
  throw rtl::Exception(std::string("The design of ") + row.Name + " " + why);
}

TWinControl& ParentOf(TWinControl& form, const TControlDesign& row) {
  if (*row.Parent == '\0') return form;
  TComponent* parent = form.FindComponent(row.Parent);
  // Rows are made in order, so a parent from a later row is not found yet.
  if (parent == nullptr) Refuse(row, std::string("names a parent that no earlier row makes: ") + row.Parent);
  auto* container = dynamic_cast<TWinControl*>(parent);
  if (container == nullptr) Refuse(row, std::string("names a parent that holds no controls: ") + row.Parent);
  return *container;
}

void SetText(TControl& control, const TControlDesign& row) {
  // An empty text is set too; a control of another kind passes only with an empty one.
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

  // ArrangeTabOrder counts on this: a control outside its parent's tab list would take a slot
  // there and leave one too few for the others.
  if (row.TabOrder >= 0 && !control.Focusable()) Refuse(row, "gives a tab order to a control that takes no focus");
  if (*row.FocusControl != '\0' && dynamic_cast<TLabel*>(&control) == nullptr)
    Refuse(row, "gives a focus control to a control that is not a label");
}

void SetFocusControl(TWinControl& form, const TPlaced& placed) {
  // The cast turns a missing component and one that is not a control into the same null.
  auto* target = dynamic_cast<TControl*>(form.FindComponent(placed.row->FocusControl));
  if (target == nullptr) Refuse(*placed.row, std::string("names a focus control that no row makes: ") + placed.row->FocusControl);
  // The static cast holds because SetProperties has already refused a focus control on anything
  // but a label.
  static_cast<TLabel*>(placed.control)->SetFocusControl(target);
}

// Gives the controls with a designed tab order those places among the parent's focusable
// controls; the others keep their order in the places that are left.
void ArrangeTabOrder(TWinControl& parent, const std::vector<TPlaced>& ordered) {
  const std::vector<TControl*> current = parent.TabList();
  std::vector<TControl*> order(current.size(), nullptr);
  for (const TPlaced& placed : ordered) {
    const int place = placed.row->TabOrder;
    if (place >= static_cast<int>(order.size()))
      Refuse(*placed.row, "gives tab order " + std::to_string(place) + " among " + std::to_string(order.size()) +
                              " focusable controls");
    TControl*& slot = order[static_cast<std::size_t>(place)];
    if (slot != nullptr) Refuse(*placed.row, "gives tab order " + std::to_string(place) + ", which " + slot->Name() + " has");
    slot = placed.control;
  }
  // With A, B, C, D in the list, C designed at 0 and A at 2, the slots start as C, empty, A,
  // empty; B and D fill the gaps, giving C, B, A, D.
  auto free = order.begin();
  for (TControl* control : current) {
    if (std::find(order.begin(), order.end(), control) != order.end()) continue;
    free = std::find(free, order.end(), nullptr);
    *free = control;
  }
  // Moved to its place in turn from the first, each control ends where the order puts it.
  for (std::size_t i = 0; i < order.size(); ++i) order[i]->SetTabOrder(static_cast<int>(i));
}

} // namespace

void CreateControls(TWinControl& form, std::span<const TControlDesign> design) {
  std::vector<std::pair<TWinControl*, std::vector<TPlaced>>> ordered; // by parent
  std::vector<TPlaced> labels;                                       // with a focus control
  for (const TControlDesign& row : design) {
    TControl* control = row.Field.CreateControl(&form);
    control->SetName(row.Name);
    TWinControl& parent = ParentOf(form, row);
    control->SetParent(&parent);
    control->SetBounds(row.Bounds.Left, row.Bounds.Top, row.Bounds.Width, row.Bounds.Height);
    SetText(*control, row);
    SetProperties(*control, row);
    // Anchors keep the distances the control has once its text has sized it.
    control->SetAnchors(row.Anchors);
    if (*row.FocusControl != '\0') labels.push_back({&row, control});
    if (row.TabOrder < 0) continue;
    auto it = std::find_if(ordered.begin(), ordered.end(), [&](const auto& entry) { return entry.first == &parent; });
    if (it == ordered.end()) it = ordered.insert(ordered.end(), {&parent, {}});
    it->second.push_back({&row, control});
  }
  // This waits for all rows, since the valid places depend on how many focusable controls each
  // parent ends up with.
  for (const auto& [parent, placed] : ordered) ArrangeTabOrder(*parent, placed);
  for (const TPlaced& label : labels) SetFocusControl(form, label);
}

} // namespace vcl

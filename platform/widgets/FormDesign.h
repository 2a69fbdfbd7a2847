#pragma once

#include "widgets/Controls.h"

#include <span>
#include <type_traits>

namespace vcl {

// The form's field that a designed control is assigned to. The field's type is the kind of
// control made for it: a TEdit* field gets a new TEdit.
class TDesignedField {
public:
  template <class T> TDesignedField(T*& field) : FField(&field), FCreate(&Create<T>) {
    static_assert(std::is_base_of_v<TControl, T>, "a designed field points to a control");
  }

  // A new control of the field's kind, owned by owner and assigned to the field.
  TControl* CreateControl(TComponent* owner) const { return FCreate(owner, FField); }

private:
  template <class T> static TControl* Create(TComponent* owner, void* field) {
    T* control = new T(owner);
    *static_cast<T**>(field) = control;
    return control;
  }

  void* FField;
  TControl* (*FCreate)(TComponent* owner, void* field);
};

struct TDesignedBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// One control of a form as it was designed. Properties that the control's kind does not
// have must keep their defaults here.
struct TControlDesign {
  TDesignedField Field;
  const char* Name;
  // A label's, button's, check box's, radio button's or group box's caption; an edit box's
  // text.
  const char* Text = "";
  TDesignedBounds Bounds = {};
  TAnchors Anchors = akLeft | akTop;
  // The name of a group box in an earlier row; empty for the form itself.
  const char* Parent = "";
  // The place among the parent's focusable controls, from 0; the controls without one
  // (-1) fill the places left in the order of the rows.
  int TabOrder = -1;
  bool Default = false;
  bool Cancel = false;
  TModalResult ModalResult = mrNone;
  bool Checked = false;
  bool MultiSelect = false;
  // For a label: the name of the control (in any row) that its '&' letter focuses.
  const char* FocusControl = "";
};

// Makes the designed controls on form, row by row (they become its components in that
// order), and assigns each to its field: named, put into its parent, placed, given its text
// and properties, then anchored; the tab orders are set once all are made. A row that the
// design cannot hold (a parent that is missing or holds no controls, a property its kind
// does not have, a tab order taken twice or beyond the parent's focusable controls, a focus
// control that is missing) raises rtl::Exception naming the control.
void CreateControls(TWinControl& form, std::span<const TControlDesign> design);

} // namespace vcl

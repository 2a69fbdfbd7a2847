#pragma once

#include "rtl/Object.h"

#include <string>
#include <vector>

namespace vcl {

// An object with a name that may belong to an owner. An owner frees the components it
// owns when it is freed (the last added first); a component that is freed first leaves
// its owner's list. Derived classes that keep other links (parents, lists) undo them in
// their own destructors, before the owned components go.
class TComponent : public rtl::TObject {
public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // A name is empty or a Pascal identifier, and unique (without regard to case) among the
  // components of the same owner; otherwise rtl::Exception.
  void SetName(const std::string& name);

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // In the order they were added. Index out of range raises rtl::Exception.
  TComponent* Components(int index) const;
  // The owned component of that name (without regard to case), or nullptr.
  TComponent* FindComponent(const std::string& name) const;

private:
  TComponent* FOwner;
  std::string FName;
  std::vector<TComponent*> FComponents;
};

} // namespace vcl

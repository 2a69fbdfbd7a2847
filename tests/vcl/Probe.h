#pragma once

#include "vcl/Component.h"
#include "vcl/MenuItem.h"

#include <string>
#include <vector>

namespace vcltest {

// Records its name in a shared log as its destruction starts, so a test sees what was
// freed and in which order (a double free shows under the sanitizers).
template <class Base>
class TProbe : public Base {
public:
  TProbe(vcl::TComponent* owner, std::string tag, std::vector<std::string>& log)
      : Base(owner), FTag(std::move(tag)), FLog(log) {}
  ~TProbe() override { FLog.push_back(FTag); }

private:
  std::string FTag;
  std::vector<std::string>& FLog;
};

using TComponentProbe = TProbe<vcl::TComponent>;
using TMenuItemProbe = TProbe<vcl::TMenuItem>;

} // namespace vcltest

#include "unitsearch/SearchThread.h"

#include <optional>
#include <utility>

namespace vantor {

TSearchThread::TSearchThread(TSearchPlan plan, TSearchSink& sink)
    : rtl::TThread(false), FPlan(std::move(plan)), FSink(sink) {}

void TSearchThread::Stop() {
  Terminate();
  WaitFor();
}

void TSearchThread::Execute() {
  const std::optional<std::string> failure = FailureOf([this] {
    if (RunSearch(FPlan, FSink, [this] { return Terminated(); })) SearchCompleted();
  });
  if (failure) SearchFailed(*failure);
}

} // namespace vantor

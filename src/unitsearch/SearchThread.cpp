#include "unitsearch/SearchThread.h"

#include "rtl/Exceptions.h"

#include <exception>
#include <utility>

namespace vantor {

TSearchThread::TSearchThread(TSearchPlan plan, TSearchSink& sink)
    : rtl::TThread(false), FPlan(std::move(plan)), FSink(sink) {}

void TSearchThread::Stop() {
  Terminate();
  WaitFor();
}

void TSearchThread::Execute() {
  std::string failure;
  try {
    if (RunSearch(FPlan, FSink, [this] { return Terminated(); })) SearchCompleted();
    return;
  } catch (const rtl::Exception& e) {
    failure = e.Message();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  SearchFailed(failure);
}

} // namespace vantor

#pragma once

#include "rtl/Thread.h"
#include "unitsearch/SearchRun.h"

#include <string>

namespace vantor {

// A search run on a thread of its own, for a front end that stays responsive meanwhile.
// The stop request is the thread's Terminate, an atomic flag that the run asks at each of
// its stop points (RunSearch); Stop waits until the run has ended. Make it with
// rtl::NewThread, which starts it once it is whole.
class TSearchThread : public rtl::TThread {
public:
  // Runs a copy of plan into sink, which must outlive the thread.
  TSearchThread(TSearchPlan plan, TSearchSink& sink);

  // Asks the run to stop and waits until it has ended; at once for one that has.
  void Stop();

  const TSearchPlan& Plan() const { return FPlan; }

protected:
  void Execute() override;
  // On the search thread, once the run came to its last step.
  virtual void SearchCompleted() {}
  // On the search thread, when the plan or the run failed: the exception's message. What
  // was found until then stays in the sink.
  virtual void SearchFailed(const std::string& /*message*/) {}

private:
  const TSearchPlan FPlan;
  TSearchSink& FSink;
};

} // namespace vantor

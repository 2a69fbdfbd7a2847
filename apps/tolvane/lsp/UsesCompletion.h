#pragma once

#include "VantorBuild.h"
#include "unitsearch/FoundFiles.h"
#include "unitsearch/SearchPlans.h"
#include "unitsearch/SearchThread.h"

#include <QJsonObject>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace vantor::inline VANTOR_BUILD_NS {

// Whether the byte can be part of a unit name of the dialect (a letter, digit, underscore,
// a byte of a character beyond ASCII, a dot where names are dotted).
bool IsUnitNameByte(char c);

// The unit name being typed at offset in a uses clause: where it starts (the cursor is its
// end). Nullopt where offset is in no uses clause of a unit, program or library, or inside a
// comment or string there.
std::optional<std::size_t> UnitNameStartInUses(const std::string& text, std::size_t offset);

// Completion of unit names in uses clauses from the Add Unit search, run once on its own
// thread from Start on: the list is the one the Add Unit dialog shows for the typed part of
// the name, the entry it selects preselected, each with its file as detail. Until the search
// ends, answers carry what it found so far and are marked incomplete.
class TUsesCompletion {
public:
  // At most this many items an answer: a longer list is cut and marked incomplete, so that
  // the client asks again as more is typed.
  static constexpr std::size_t kMaxItems = 1000;

  TUsesCompletion();
  ~TUsesCompletion();

  // Plans the search over the IDE's folders as they are now (on the IDE's thread) and starts
  // it; a failure to plan is told by the search's end, as the dialog tells it.
  void Start();
  bool Searching() const { return !FDone; }
  // The search's failure, once it ended with one.
  std::string Failure() const;

  // The CompletionList for the cursor at offset in text; empty outside a uses clause.
  QJsonObject Complete(const std::string& text, std::size_t offset);
  // The name of the unit that the search found by that name (any letter case), spelled as
  // found; nullopt when it found none (so far).
  std::optional<std::string> FoundUnit(const std::string& name);

private:
  class TThread;

  TFoundFiles FFound;
  std::unique_ptr<TThread> FThread;
  std::atomic<bool> FDone{false};
  mutable std::mutex FFailureLock;
  std::string FFailure;
  TListing FListing; // kept for the next answer's memory
};

} // namespace vantor::inline VANTOR_BUILD_NS

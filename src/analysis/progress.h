#pragma once
// How the analyses report while they walk the items. Every kItemsPerStep items a
// walk takes one step through the feedback: a part of the wait window's bar when
// the window is open, an event pass when it is not. Either looks at the cancel
// request now and then and throws Cancelled when the user asked to stop.
//
// The steps a front end calls on their own (RunAnalyses, ComputeTrialBalance,
// BuildAccountLedger, WriteAnalysisWorkbook) open the wait window with their
// message and a bar sized to their walks, and close it however they end. The
// single tests and Benford's count (FindDuplicates, ComputeBenford, ...) move the
// bar of a window the caller opened.
#include <cstdint>
#include <string>

#include "common/feedback.h"

namespace varno::analysis {

constexpr int32_t kItemsPerStep = 1 << 14;

// The parts of the bar for a walk over `items` items.
constexpr int StepsOf(int64_t items) { return static_cast<int>((items + kItemsPerStep - 1) / kItemsPerStep); }

// One step: a part of the open wait window's bar, or else an event pass.
inline void Step(Feedback& feedback) {
  if (feedback.WaitShown())
    feedback.WaitStep();
  else
    feedback.ProcessPendingEvents();
}

// Steps once per kItemsPerStep ticks; Finish() takes the step of a last, shorter
// stretch, so that a walk over n items takes StepsOf(n) steps.
class ItemSteps {
 public:
  explicit ItemSteps(Feedback& feedback) : feedback_(feedback) {}
  void Tick() {
    if (++count_ == kItemsPerStep) {
      count_ = 0;
      Step(feedback_);
    }
  }
  void Finish() {
    if (count_ != 0) {
      count_ = 0;
      Step(feedback_);
    }
  }

 private:
  Feedback& feedback_;
  int32_t count_ = 0;
};

// The steps of a walk over `items` items that was not needed.
inline void SkipSteps(Feedback& feedback, int64_t items) {
  for (int k = StepsOf(items); k > 0; --k) Step(feedback);
}

// The wait window of one step of the analyses: opened with `message` (Windows-1250)
// and a bar of `steps` parts, closed however the step ends.
class AnalysisWait {
 public:
  AnalysisWait(Feedback& feedback, const std::string& message, int steps) : feedback_(feedback) {
    feedback_.WaitShow(message, "", steps, true);
  }
  ~AnalysisWait() { feedback_.WaitClose(); }
  AnalysisWait(const AnalysisWait&) = delete;
  AnalysisWait& operator=(const AnalysisWait&) = delete;

 private:
  Feedback& feedback_;
};

}  // namespace varno::analysis

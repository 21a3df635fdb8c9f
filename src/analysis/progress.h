#pragma once
// Progress and cancellation of the analyses. The work calls Tick() once per item;
// every few tens of thousands of items the hook is told how far it got and may
// answer false, which stops the work by throwing Cancelled.
#include <cstdint>
#include <exception>
#include <functional>

namespace varno::analysis {

// (done, total) in items; false stops the analyses. May be empty.
using ProgressHook = std::function<bool(int64_t done, int64_t total)>;

class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "analysis cancelled"; }
};

class Progress {
 public:
  static constexpr int64_t kStride = 1 << 15;  // items between two calls of the hook

  Progress() = default;
  explicit Progress(ProgressHook hook) : hook_(std::move(hook)) {}

  // Announces `items` more steps of work.
  void Expect(int64_t items) { total_ += items; }
  void Tick() {
    if (++done_ % kStride == 0) Ask();
  }
  // Counts `items` steps as done without doing them (a pass that was not needed).
  void Skip(int64_t items) {
    done_ += items;
    Ask();
  }
  // Asks the hook now (also at the start and end of a pass).
  void Ask() {
    if (hook_ && !hook_(done_, total_)) throw Cancelled();
  }
  int64_t Done() const { return done_; }
  int64_t Total() const { return total_; }

 private:
  ProgressHook hook_;
  int64_t done_ = 0;
  int64_t total_ = 0;
};

}  // namespace varno::analysis

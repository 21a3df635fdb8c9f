#pragma once
// Holds a window's worker thread at a chosen point of its job until the test
// lets it go: the test acts on the windows meanwhile, as a user would while
// long work runs.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace varno::test {

class JobGate {
 public:
  // Called on the worker: the first time `here` is true it waits for Go().
  void Pass(bool here) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (reached_ || !here) return;
    reached_ = true;
    // Bounded only so that a failed test cannot hang the run.
    changed_.wait_for(lock, std::chrono::minutes(2), [this] { return go_; });
  }
  bool Reached() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reached_;
  }
  void Go() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      go_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool go_ = false;
};

}  // namespace varno::test

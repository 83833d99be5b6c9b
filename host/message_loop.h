// The host's message loop and its one-shot timers. Time here is the loop's own clock in
// milliseconds, advanced by the loop, so timer behaviour is the same on every run. A timer fires
// once, on the main thread, from advance() or runUntilIdle(), and is gone after it fired.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/api.h"

using TimerId = uint32_t;  // 0 is never a timer
using TimerProc = std::function<void(TimerId id)>;

class GEOLUME_HOST_API MessageLoop {
 public:
  // Starts a timer due delayMs from now; returns its id.
  TimerId setTimer(uint32_t delayMs, TimerProc proc);
  // Stops a timer that has not fired yet; false when there is none of that id.
  bool killTimer(TimerId id);
  bool isPending(TimerId id) const;
  int pendingCount() const { return int(timers_.size()); }

  // Moves the clock forward by ms, firing every timer that falls due on the way in due order
  // (equal times in the order they were set), including ones set by other timers' callbacks.
  void advance(uint64_t ms);
  // Fires pending timers in due order, moving the clock to each, until none is left; a timer
  // chain that never ends stops after maxFired callbacks. Returns the number fired.
  int runUntilIdle(int maxFired = 10000);
  uint64_t nowMs() const { return now_; }

 private:
  struct Timer {
    TimerId id;
    uint64_t due;
    uint64_t order;
    TimerProc proc;
  };
  // Index of the next timer due at or before limit, or -1.
  int nextDue(uint64_t limit) const;
  void fire(int index);

  std::vector<Timer> timers_;
  uint64_t now_ = 0;
  uint64_t order_ = 0;
  TimerId nextId_ = 1;
};

GEOLUME_HOST_API MessageLoop& theMessageLoop();

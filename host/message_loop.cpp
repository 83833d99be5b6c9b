// One-shot timers on a virtual clock. Each step picks the earliest due timer (ties by the order
// they were set), removes it, moves the clock to its due time and runs it.
#include "host/message_loop.h"

#include <limits>

MessageLoop& theMessageLoop() {
  static auto* loop = new MessageLoop;
  return *loop;
}

TimerId MessageLoop::setTimer(uint32_t delayMs, TimerProc proc) {
  TimerId id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  timers_.push_back({id, now_ + delayMs, order_++, std::move(proc)});
  return id;
}

bool MessageLoop::killTimer(TimerId id) {
  for (size_t i = 0; i < timers_.size(); ++i)
    if (timers_[i].id == id) {
      timers_.erase(timers_.begin() + i);
      return true;
    }
  return false;
}

bool MessageLoop::isPending(TimerId id) const {
  for (const Timer& t : timers_)
    if (t.id == id) return true;
  return false;
}

int MessageLoop::nextDue(uint64_t limit) const {
  int best = -1;
  for (size_t i = 0; i < timers_.size(); ++i) {
    const Timer& t = timers_[i];
    if (t.due > limit) continue;
    if (best < 0 || t.due < timers_[best].due ||
        (t.due == timers_[best].due && t.order < timers_[best].order))
      best = int(i);
  }
  return best;
}

void MessageLoop::fire(int index) {
  Timer t = std::move(timers_[index]);
  timers_.erase(timers_.begin() + index);
  if (t.due > now_) now_ = t.due;
  if (t.proc) t.proc(t.id);
}

void MessageLoop::advance(uint64_t ms) {
  uint64_t end = now_ + ms;
  for (int i = nextDue(end); i >= 0; i = nextDue(end)) fire(i);
  now_ = end;
}

int MessageLoop::runUntilIdle(int maxFired) {
  int fired = 0;
  while (fired < maxFired) {
    int i = nextDue(std::numeric_limits<uint64_t>::max());
    if (i < 0) break;
    fire(i);
    ++fired;
  }
  return fired;
}

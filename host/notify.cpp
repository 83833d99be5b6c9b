// Notification registry: one flat list of (code, proc, param) in registration order. A
// broadcast walks a snapshot and re-checks each entry, so handlers may change the list.
#include "host/notify.h"

#include <algorithm>
#include <vector>

namespace {

struct Entry {
  int code;
  NotifyProc proc;
  void* param;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry>& entries() {
  static auto* list = new std::vector<Entry>;
  return *list;
}

}  // namespace

bool RegisterNotification(NotifyProc proc, void* param, int code) {
  if (!proc) return false;
  Entry e{code, proc, param};
  auto& list = entries();
  if (std::find(list.begin(), list.end(), e) != list.end()) return false;
  list.push_back(e);
  return true;
}

bool UnRegisterNotification(NotifyProc proc, void* param, int code) {
  auto& list = entries();
  auto it = std::find(list.begin(), list.end(), Entry{code, proc, param});
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void BroadcastNotification(int code, void* callParam, bool withInfo) {
  std::vector<Entry> snapshot;
  for (const Entry& e : entries())
    if (e.code == code) snapshot.push_back(e);
  for (const Entry& e : snapshot) {
    auto& list = entries();
    if (std::find(list.begin(), list.end(), e) == list.end()) continue;
    NotifyInfo info{code, callParam};
    e.proc(e.param, withInfo ? &info : nullptr);
  }
}

int notificationCount(int code) {
  auto& list = entries();
  return int(
      std::count_if(list.begin(), list.end(), [code](const Entry& e) { return e.code == code; }));
}

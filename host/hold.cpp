// Undo hold and history. Records are kept in the order they were put; undo walks a step from the
// newest record back, redo from the oldest forward, so nested edits of one object unwind in order.
#include "host/hold.h"

#include <algorithm>

Hold& theHold() {
  // Never destroyed: targets that die during static destruction still call forgetOwner.
  static Hold* hold = new Hold;
  return *hold;
}

void Hold::Begin() {
  ++depth_;
}

void Hold::Put(RestoreObj* record) {
  std::unique_ptr<RestoreObj> owned(record);
  if (!owned || !Holding() || replaying_) return;
  open_.push_back(std::move(owned));
}

void Hold::Accept(const std::string& name) {
  if (depth_ == 0) return;
  if (--depth_ > 0) return;
  if (open_.empty()) return;
  undo_.push_back({name, std::move(open_)});
  open_.clear();
  redo_.clear();
}

void Hold::Cancel() {
  if (depth_ == 0) return;
  depth_ = 0;
  std::vector<std::unique_ptr<RestoreObj>> records = std::move(open_);
  open_.clear();
  replaying_ = true;
  for (auto it = records.rbegin(); it != records.rend(); ++it) (*it)->Restore(false);
  replaying_ = false;
}

bool Hold::Undo() {
  if (depth_ > 0 || undo_.empty()) return false;
  UndoStep step = std::move(undo_.back());
  undo_.pop_back();
  replaying_ = true;
  for (auto it = step.records.rbegin(); it != step.records.rend(); ++it) (*it)->Restore(true);
  replaying_ = false;
  redo_.push_back(std::move(step));
  return true;
}

bool Hold::Redo() {
  if (depth_ > 0 || redo_.empty()) return false;
  UndoStep step = std::move(redo_.back());
  redo_.pop_back();
  replaying_ = true;
  for (auto& r : step.records) r->Redo();
  replaying_ = false;
  undo_.push_back(std::move(step));
  return true;
}

std::string Hold::undoName() const {
  return undo_.empty() ? std::string() : undo_.back().name;
}
std::string Hold::redoName() const {
  return redo_.empty() ? std::string() : redo_.back().name;
}

void Hold::clearHistory() {
  // Move out first: destroying a record can release targets, whose destructors call back here.
  auto undo = std::move(undo_);
  auto redo = std::move(redo_);
  undo_.clear();
  redo_.clear();
}

void Hold::forgetOwner(ReferenceTarget* owner) {
  // Records are destroyed only after the lists are consistent again: a record's destructor may
  // release targets whose own destructors come back here.
  std::vector<std::unique_ptr<RestoreObj>> doomed;
  auto drop = [&](std::vector<std::unique_ptr<RestoreObj>>& records) {
    for (auto& r : records)
      if (r->Owner() == owner) doomed.push_back(std::move(r));
    std::erase_if(records, [](const std::unique_ptr<RestoreObj>& r) { return !r; });
  };
  drop(open_);
  for (auto* list : {&undo_, &redo_}) {
    for (UndoStep& s : *list) drop(s.records);
    std::erase_if(*list, [](const UndoStep& s) { return s.records.empty(); });
  }
}

// The undo hold and the undo/redo history. Edits put restore records while the hold is open
// (Begin ... Accept(name)); Accept closes one named undo step. Undo runs a step's records
// backwards with Restore(true), redo forwards with Redo(). The hold owns every record put.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/api.h"

class ReferenceTarget;

class GEOLUME_HOST_API RestoreObj {
 public:
  virtual ~RestoreObj() = default;
  // Puts back the state from before the edit; isUndo is false when the hold is cancelled.
  virtual void Restore(bool isUndo) = 0;
  // Puts back the state after the edit (only after a Restore(true)).
  virtual void Redo() = 0;
  virtual std::string Description() { return {}; }
  // Bytes the record keeps to put the state back.
  virtual size_t Size() { return 0; }
  // The target the record edits, when there is one: its records are discarded when it is
  // destroyed, so undo never reaches a dead object.
  virtual ReferenceTarget* Owner() { return nullptr; }
};

struct UndoStep {
  std::string name;
  std::vector<std::unique_ptr<RestoreObj>> records;
};

class GEOLUME_HOST_API Hold {
 public:
  // Opens the hold; calls nest and only the outermost Accept or Cancel closes it.
  void Begin();
  // True between Begin and Accept/Cancel while not suspended: only then are records kept.
  bool Holding() const { return depth_ > 0 && suspend_ == 0; }
  // Takes ownership; a record put while not Holding is deleted at once.
  void Put(RestoreObj* record);
  // Closes one level; the outermost level becomes one undo step named name (when it holds any
  // record) and clears the redo list.
  void Accept(const std::string& name);
  // Closes the hold, putting back what its records changed (Restore(false), newest first) and
  // discarding them.
  void Cancel();
  // Record nothing until the matching Resume (nests).
  void Suspend() { ++suspend_; }
  void Resume() {
    if (suspend_ > 0) --suspend_;
  }
  bool Suspended() const { return suspend_ > 0; }

  // History. Undo and Redo refuse while the hold is open; they return whether a step ran.
  bool Undo();
  bool Redo();
  int undoCount() const { return int(undo_.size()); }
  int redoCount() const { return int(redo_.size()); }
  // Name of the step Undo (or Redo) would run next, empty when none.
  std::string undoName() const;
  std::string redoName() const;
  void clearHistory();

  // Called by a dying target: discards the records it owns (steps left empty go too).
  void forgetOwner(ReferenceTarget* owner);

 private:
  int depth_ = 0;
  int suspend_ = 0;
  bool replaying_ = false;
  std::vector<std::unique_ptr<RestoreObj>> open_;
  std::vector<UndoStep> undo_;
  std::vector<UndoStep> redo_;
};

// The process-wide hold of the host.
GEOLUME_HOST_API Hold& theHold();

// References and change notification. A maker holds references to targets; every target knows
// its dependents (the makers that reference it). Changes travel from a target to its dependents
// and on up while they answer kSucceed. A target is deleted once its last reference goes, unless
// it is owned elsewhere (nodes belong to the scene).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/class_id.h"
#include "host/interval.h"

class ReferenceTarget;
class IParamBlock2;
class ISave;
class ILoad;

// Which parts of an object a change touches.
using PartID = uint32_t;
constexpr PartID kPartGeom = 1u << 0;
constexpr PartID kPartTopo = 1u << 1;
constexpr PartID kPartTexmap = 1u << 2;
constexpr PartID kPartTm = 1u << 3;
constexpr PartID kPartDisplay = 1u << 4;
constexpr PartID kPartObject = kPartGeom | kPartTopo | kPartTexmap;
constexpr PartID kPartAll = 0xffffffffu;

enum class RefMessage {
  kChange,              // the target's value or result changed
  kTargetDeleted,       // the target is being destroyed; the reference is dropped right after
  kNodeMaterialChanged  // a node got another material
};

enum class RefResult { kSucceed, kStop };

enum class IOResult { kOk, kEnd, kError };

// Base of everything the host can animate, save or show in its track view.
class GEOLUME_HOST_API Animatable {
 public:
  virtual ~Animatable() = default;
  virtual Class_ID ClassID() { return {}; }
  virtual SClass_ID SuperClassID() { return 0; }
  virtual std::string GetClassName() { return {}; }
  virtual int NumSubs() { return 0; }
  virtual Animatable* SubAnim(int) { return nullptr; }
  virtual std::string SubAnimName(int) { return {}; }
  virtual int NumParamBlocks() { return 0; }
  virtual IParamBlock2* GetParamBlock(int) { return nullptr; }
  virtual IParamBlock2* GetParamBlockByID(int16_t) { return nullptr; }
};

class GEOLUME_HOST_API ReferenceMaker : public Animatable {
 public:
  ReferenceMaker() = default;
  ReferenceMaker(const ReferenceMaker&) = delete;
  ReferenceMaker& operator=(const ReferenceMaker&) = delete;
  // Releases every reference this maker still holds (targets left without one are deleted).
  ~ReferenceMaker() override;

  // The maker's own reference slots. SetReference only stores the pointer; the host calls it from
  // ReplaceReference and with null when a referenced target dies.
  virtual int NumRefs() { return 0; }
  virtual ReferenceTarget* GetReference(int) { return nullptr; }
  virtual void SetReference(int, ReferenceTarget*) {}

  // Called for every change of a referenced target. Returning kSucceed passes a kChange on to this
  // maker's own dependents (when it is a target); kStop ends it here.
  virtual RefResult NotifyRefChanged(const Interval& changeInt, ReferenceTarget* target,
                                     PartID& part, RefMessage message) {
    (void)changeInt, (void)target, (void)part, (void)message;
    return RefResult::kSucceed;
  }

  // Points slot i at target (or null), releasing what it held before.
  void ReplaceReference(int i, ReferenceTarget* target);
  void DeleteReference(int i) { ReplaceReference(i, nullptr); }
  void DeleteAllRefs();

  virtual ReferenceTarget* asTarget() { return nullptr; }

 protected:
  // Reference bookkeeping for makers whose slots are not a fixed array (parameter blocks with
  // node lists): linkRef adds one reference to target, unlinkRef removes one.
  void linkRef(ReferenceTarget* target);
  void unlinkRef(ReferenceTarget* target);

 private:
  friend class ReferenceTarget;
  // Called by a dying target: clears every slot that points at it.
  void dropDyingTarget(ReferenceTarget* target);
  std::vector<ReferenceTarget*> held_;  // one entry per reference held, duplicates allowed
};

// Maps originals to their clones while a group of objects is cloned, so that shared targets are
// cloned once.
class GEOLUME_HOST_API RemapDir {
 public:
  ReferenceTarget* CloneRef(ReferenceTarget* target);
  ReferenceTarget* FindMapping(ReferenceTarget* original) const;
  void AddEntry(ReferenceTarget* original, ReferenceTarget* clone);

 private:
  std::vector<std::pair<ReferenceTarget*, ReferenceTarget*>> map_;
};

enum class DepEnum { kContinue, kSkip, kHalt };

class GEOLUME_HOST_API DependentEnumProc {
 public:
  virtual ~DependentEnumProc() = default;
  // kSkip does not descend into maker's own dependents; kHalt ends the walk.
  virtual DepEnum proc(ReferenceMaker* maker) = 0;
};

class GEOLUME_HOST_API ReferenceTarget : public ReferenceMaker {
 public:
  ReferenceTarget() = default;
  // Tells every dependent (kTargetDeleted), drops their references and discards undo records
  // owned by this target.
  ~ReferenceTarget() override;

  // Sends message to every dependent; a kChange passes on through dependents that answer
  // kSucceed. A target already sending is not re-entered (cycles end there).
  void NotifyDependents(const Interval& changeInt, PartID part, RefMessage message);

  // Walks the dependents depth first, each maker once. Returns true when the walk was halted.
  bool DoEnumDependents(DependentEnumProc* proc);
  const std::vector<ReferenceMaker*>& dependents() const { return dependents_; }

  virtual ReferenceTarget* Clone(RemapDir& remap) {
    (void)remap;
    return nullptr;
  }
  // Hook run after a class's own Clone; the host copies no state of its own.
  virtual void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
    (void)from, (void)to, (void)remap;
  }

  // The object's own chunks in a scene file (its parameter blocks are saved by the host).
  virtual IOResult Save(ISave*) { return IOResult::kOk; }
  virtual IOResult Load(ILoad*) { return IOResult::kOk; }

  // Whether the host deletes this target when its last reference goes (default true).
  void setAutoDelete(bool on) { autoDelete_ = on; }

  ReferenceTarget* asTarget() override { return this; }

 private:
  friend class ReferenceMaker;
  void addDependent(ReferenceMaker* maker) { dependents_.push_back(maker); }
  void removeDependent(ReferenceMaker* maker);
  std::vector<ReferenceMaker*> dependents_;
  bool autoDelete_ = true;
  bool notifying_ = false;
  bool dying_ = false;
};

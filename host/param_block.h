// Parameter blocks: a static descriptor table (ParamBlockDesc2) declares every parameter of a
// class with its id, internal name, type, default, range, validator and the hints its rollouts
// are built from; each object gets an IParamBlock2 holding the values. Float and colour
// parameters marked animatable keep keys; the block is a reference target whose dependents (its
// owner first) hear of every change, with LastNotifyParamID naming the parameter.
#pragma once

#include <cfloat>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/api.h"
#include "host/geom.h"
#include "host/key_track.h"
#include "host/reference.h"

class ClassDesc2;
class INode;
class Texmap;

using ParamId = int16_t;
using BlockId = int16_t;

enum class ParamType : uint8_t { kFloat, kInt, kBool, kColor, kNode, kNodeList, kTexmap };

// Parameter flags.
constexpr uint32_t kParamAnimatable = 1u << 0;   // float and colour: values may carry keys
constexpr uint32_t kParamNoReference = 1u << 1;  // node: held by handle, without a reference

// Block descriptor flags.
constexpr uint32_t kBlockAutoConstruct = 1u << 0;  // MakeAutoParamBlocks builds it
constexpr uint32_t kBlockAutoUi = 1u << 1;         // rollouts are built from the hints
constexpr uint32_t kBlockMultiMap = 1u << 2;       // more than one rollout

enum class ControlKind : uint8_t {
  kNone,
  kSpinner,
  kCheckBox,
  kDropDown,
  kPickNode,
  kMapButton,
  kColorSwatch,
  kNodeList
};
enum class SpinnerKind : uint8_t { kFloat, kWorld, kInt };

// How the parameter appears: rollout (map) index, control, spinner kind and step, the label left
// of the control (the text of a check box), and the entries of a drop-down.
struct ParamUi {
  int map = -1;
  ControlKind control = ControlKind::kNone;
  SpinnerKind spinner = SpinnerKind::kFloat;
  float step = 0;
  std::string label{};
  std::vector<std::string> items{};
};

// A candidate value handed to a validator; only the field of the parameter's type is set.
struct PB2Value {
  float f = 0;
  int i = 0;
  Color c{};
  INode* node = nullptr;
  Texmap* map = nullptr;
};

class GEOLUME_HOST_API PBValidator {
 public:
  virtual ~PBValidator() = default;
  virtual bool Validate(const PB2Value& v) = 0;
};

struct ParamDef {
  ParamId id = -1;
  std::string name{};  // internal name: also the display and script property name
  ParamType type = ParamType::kFloat;
  uint32_t flags = 0;
  float fdef = 0, fmin = -FLT_MAX, fmax = FLT_MAX;  // float
  int idef = 0, imin = INT_MIN, imax = INT_MAX;     // int; bool uses idef (0 or 1)
  Color cdef{};
  PBValidator* validator = nullptr;  // node parameters
  std::string prompt{};              // pick prompt of a node button
  ParamUi ui{};

  bool animatable() const { return (flags & kParamAnimatable) != 0; }
  bool inRange(float v) const { return v >= fmin && v <= fmax; }
  bool inRange(int v) const { return v >= imin && v <= imax; }
};

struct RolloutDef {
  int map = 0;
  std::string title{};
  int width = 217;  // dialog units
  int height = 0;
  bool open = true;  // expanded when first shown
  int dialogId = 0;
};

class IParamBlock2;

class GEOLUME_HOST_API ParamBlockDesc2 {
 public:
  // Attaches itself to owner (owner->AddParamBlockDesc); construct it after its class descriptor.
  ParamBlockDesc2(BlockId id, std::string internalName, ClassDesc2* owner, uint32_t flags,
                  int refNo, std::vector<RolloutDef> rollouts, std::vector<ParamDef> params);

  BlockId ID() const { return id_; }
  const std::string& InternalName() const { return internalName_; }
  ClassDesc2* ClassDescriptor() const { return owner_; }
  uint32_t Flags() const { return flags_; }
  int RefNo() const { return refNo_; }
  const std::vector<RolloutDef>& Rollouts() const { return rollouts_; }

  int Count() const { return int(params_.size()); }
  const ParamDef& ParamByIndex(int index) const { return params_[index]; }
  // Null when the block has no such parameter.
  const ParamDef* GetParamDef(ParamId id) const;
  const ParamDef* FindParam(std::string_view name) const;
  int IndexOf(ParamId id) const;  // -1 when unknown

  // Asks the open rollouts to redraw the control of one parameter (-1: all of them).
  void InvalidateUI(ParamId id) const;
  // The rollout layer installs this to hear InvalidateUI; null when no rollout is open.
  using UiRedrawHook = void (*)(const ParamBlockDesc2& desc, ParamId id);
  static void setUiRedrawHook(UiRedrawHook hook);

 private:
  BlockId id_;
  std::string internalName_;
  ClassDesc2* owner_;
  uint32_t flags_;
  int refNo_;
  std::vector<RolloutDef> rollouts_;
  std::vector<ParamDef> params_;
};

class GEOLUME_HOST_API IParamBlock2 : public ReferenceTarget {
 public:
  // A block with every parameter at its default. Its owner is the maker that references it.
  explicit IParamBlock2(const ParamBlockDesc2* desc);
  ~IParamBlock2() override;

  BlockId ID() const { return desc_->ID(); }
  const ParamBlockDesc2* GetDesc() const { return desc_; }
  ReferenceMaker* GetOwner() const;
  SClass_ID SuperClassID() override;

  // Reads at t. valid, when given, is narrowed to the instant t by an animated value. A read of
  // an unknown id or of another type returns the zero value (int and bool read each other).
  float GetFloat(ParamId id, TimeValue t = 0, Interval* valid = nullptr) const;
  int GetInt(ParamId id, TimeValue t = 0, Interval* valid = nullptr) const;
  bool GetBool(ParamId id, TimeValue t = 0, Interval* valid = nullptr) const;
  Color GetColor(ParamId id, TimeValue t = 0, Interval* valid = nullptr) const;
  INode* GetINode(ParamId id, TimeValue t = 0, Interval* valid = nullptr, int tabIndex = 0) const;
  Texmap* GetTexmap(ParamId id, TimeValue t = 0, Interval* valid = nullptr) const;
  int Count(ParamId id) const;  // entries of a node list (0 for other types)

  // Writes at t; false (nothing changed) for an unknown id, another type, or a node the
  // validator refuses. A value within range is not enforced here: the controls clamp, and
  // scripts may store what they like. While the hold is Holding the old value is recorded; then
  // the dependents are told. An animatable parameter gets a key at t when it already has keys or
  // the host is in animate mode (the first key at t != 0 also keys the old value at 0).
  // Pass a null node or map with its type: SetValue(id, t, static_cast<INode*>(nullptr)).
  bool SetValue(ParamId id, TimeValue t, float v);
  bool SetValue(ParamId id, TimeValue t, int v);
  bool SetValue(ParamId id, TimeValue t, const Color& v);
  bool SetValue(ParamId id, TimeValue t, INode* node, int tabIndex = 0);
  bool SetValue(ParamId id, TimeValue t, Texmap* map);
  // Node lists.
  bool Append(ParamId id, INode* node);
  bool Delete(ParamId id, int start, int count);
  bool SetCount(ParamId id, int count);

  int NumKeys(ParamId id) const;
  bool IsAnimated(ParamId id) const { return NumKeys(id) >= 2; }
  // The parameter named by the latest change notification (-1 before any).
  ParamId LastNotifyParamID() const { return lastNotify_; }

  // A copy with the same values and keys, referencing the same nodes and clones of its maps.
  ReferenceTarget* Clone(RemapDir& remap) override;
  // Values and keys as chunks; node and map references are written as indices into the scene
  // file's target table (ISave::refIndex / ILoad::refAt). Unknown parameters are skipped on load.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  int NumRefs() override;
  ReferenceTarget* GetReference(int i) override;
  void SetReference(int i, ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, ReferenceTarget* target, PartID& part,
                             RefMessage message) override;

  // One parameter's stored state; used by the undo records.
  struct Slot {
    float f = 0;
    int i = 0;
    Color c{};
    KeyTrack<float> fkeys;
    KeyTrack<Color> ckeys;
    ReferenceTarget* ref = nullptr;  // node or map held by reference
    uint32_t handle = 0;             // node held without a reference
    std::vector<INode*> nodes;       // node list
  };

 private:
  friend class ParamRestore;
  Slot* slotFor(ParamId id, ParamType type, int* index = nullptr);
  const Slot* slotFor(ParamId id, ParamType type) const;
  // Records the slot for undo (when Holding), before it is changed.
  void hold(int index);
  // Replaces a slot's whole state, keeping reference bookkeeping right.
  void assignSlot(int index, const Slot& state);
  void changed(ParamId id);
  bool validate(const ParamDef& def, const PB2Value& v) const;

  const ParamBlockDesc2* desc_;
  std::vector<Slot> slots_;
  ParamId lastNotify_ = -1;
};

// Small classes for the host tests: an object with one parameter block of every parameter type
// and a chunk of its own, and a texture map, both registered in the class directory.
#pragma once

#include <vector>

#include "host/chunk_io.h"
#include "host/class_desc.h"
#include "host/class_directory.h"
#include "host/hold.h"
#include "host/node.h"
#include "host/param_block.h"
#include "host/scene.h"
#include "host/texmap.h"

namespace hosttest {

// The directory tells classes apart by these ids, so a new one must differ from the others.
constexpr Class_ID kTestObjectId{0x11110001, 0x22220002};
constexpr Class_ID kTestMapId{0x11110003, 0x22220004};
constexpr Class_ID kTestMtlId{0x11110005, 0x22220006};

// The table in testObjectDesc() and the reads in TestObject share these ids, so a parameter is
// added in both places.
enum : ParamId {
  kWidth = 0,
  kCount = 1,
  kOn = 2,
  kTint = 3,
  kTarget = 4,
  kMap = 5,
  kItems = 6,
  kLink = 7
};

// Refuses nodes named "bad"; accepts none.
class NameValidator : public PBValidator {
 public:
  // The null test comes first and short-circuits GetName(), so clearing a target is valid. The
  // comparison is exact: "Bad" passes.
  bool Validate(const PB2Value& v) override { return !v.node || v.node->GetName() != "bad"; }
};

// The descriptors are function-local statics: callers must not delete them.
ClassDesc2* testObjectDesc();
ClassDesc2* testMapDesc();
ClassDesc2* testMtlDesc();

// Counts what its block tells it.
class TestObject : public GeomObject {
 public:
  // Member initialisers run before this body, so the null given to pblock cannot overwrite the
  // block installed here.
  TestObject() { testObjectDesc()->MakeAutoParamBlocks(this); }
  Class_ID ClassID() override { return kTestObjectId; }
  std::string GetClassName() override { return "TestObject"; }
  int NumRefs() override { return 1; }
  ReferenceTarget* GetReference(int i) override { return i == 0 ? pblock : nullptr; }
  // Stores the pointer and nothing more. The cast is unchecked, so slot 0 must be given a
  // parameter block or null.
  void SetReference(int i, ReferenceTarget* t) override {
    if (i == 0) pblock = static_cast<IParamBlock2*>(t);
  }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock : nullptr; }
  // pblock is tested before ID() is called, because slot 0 may be empty.
  IParamBlock2* GetParamBlockByID(int16_t id) override {
    return pblock && pblock->ID() == id ? pblock : nullptr;
  }
  // The three vectors grow together, so one index describes one message in all of them. Values are
  // read from the block during the notification, which shows what it holds at that moment: a
  // change to count still adds the current width to seenWidth, 10 if that was left at its default.
  RefResult NotifyRefChanged(const Interval&, ReferenceTarget* target, PartID&,
                             RefMessage message) override {
    if (target == pblock && message == RefMessage::kChange) {
      changes.push_back(pblock->LastNotifyParamID());
      seenWidth.push_back(pblock->GetFloat(kWidth));
      seenTarget.push_back(pblock->GetINode(kTarget));
    }
    return RefResult::kSucceed;
  }
  // An empty vector writes no chunk, so its absence on loading means no data.
  IOResult Save(ISave* isave) override {
    if (!data.empty()) {
      isave->BeginChunk(0x5100);
      isave->Write(data.data(), data.size() * sizeof(float));
      isave->EndChunk();
    }
    return IOResult::kOk;
  }
  // Takes one chunk per turn, and closing it leads on to its next sibling. A chunk with another id
  // is closed unread and so skipped.
  IOResult Load(ILoad* iload) override {
    while (iload->OpenChunk() == IOResult::kOk) {
      if (iload->CurChunkID() == 0x5100) {
        // The length is in bytes and the division rounds down: with four-byte floats, 12 bytes
        // give 3 values, and 10 give 2 with 8 bytes read.
        data.resize(iload->CurChunkLength() / sizeof(float));
        if (iload->Read(data.data(), data.size() * sizeof(float)) != IOResult::kOk)
          return IOResult::kError;
      }
      iload->CloseChunk();
    }
    return IOResult::kOk;
  }

  IParamBlock2* pblock = nullptr;
  std::vector<ParamId> changes;
  std::vector<float> seenWidth;
  std::vector<INode*> seenTarget;
  std::vector<float> data;
};

class TestMap : public Texmap {
 public:
  Class_ID ClassID() override { return kTestMapId; }
  std::string GetClassName() override { return "TestMap"; }
  // The class adds no data of its own to an instance, so a new map serves as the copy and the
  // remap goes unused.
  ReferenceTarget* Clone(RemapDir&) override { return new TestMap(); }
  ~TestMap() override { ++destroyed; }
  // Counts over the whole run and is not reset by this class, so compare it before and after the
  // step under test.
  static inline int destroyed = 0;
};

// A material with one sub-map slot held by reference.
class TestMtl : public Mtl {
 public:
  Class_ID ClassID() override { return kTestMtlId; }
  std::string GetClassName() override { return "TestMtl"; }
  int NumRefs() override { return 1; }
  ReferenceTarget* GetReference(int i) override { return i == 0 ? map : nullptr; }
  void SetReference(int i, ReferenceTarget* t) override {
    if (i == 0) map = static_cast<Texmap*>(t);
  }
  int NumSubTexmaps() override { return 1; }
  Texmap* GetSubTexmap(int i) override { return i == 0 ? map : nullptr; }
  void SetSubTexmap(int i, Texmap* m) override {
    // Goes through ReplaceReference instead of assigning map, so the slot changes as a reference
    // and not merely as a pointer.
    if (i == 0) ReplaceReference(0, m);
  }
  Texmap* map = nullptr;
};

// Host state shared by the tests starts empty and is emptied again afterwards.
inline void resetHost() {
  // The history is emptied after the scene, so that whatever clearing the scene leaves there goes
  // too.
  theScene().clear();
  theHold().clearHistory();
  // Registering again is harmless: addClass returns false for a descriptor it already has, and the
  // result is ignored here.
  theClassDirectory().addClass(testObjectDesc());
  theClassDirectory().addClass(testMapDesc());
  theClassDirectory().addClass(testMtlDesc());
}

}  // namespace hosttest

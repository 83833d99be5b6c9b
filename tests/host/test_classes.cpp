// Descriptors and parameter table of the host test classes.
#include "test_classes.h"

namespace hosttest {

namespace {

// Handed by address to the target parameter below, so it has to exist for as long as the
// descriptor is in use.
NameValidator validator;

// The directory looks a class up by super class id and class id together: kTestObjectId asked for
// under kTexmapClassId gives null.
class TestObjectDesc : public ClassDesc2 {
 public:
  // The caller owns the new object. Its constructor calls back into testObjectDesc() to get its
  // parameter block.
  ReferenceTarget* Create(bool) override { return new TestObject(); }
  const char* ClassName() override { return "TestObject"; }
  SClass_ID SuperClassID() override { return kGeomObjectClassId; }
  Class_ID ClassID() override { return kTestObjectId; }
};

class TestMapDesc : public ClassDesc2 {
 public:
  ReferenceTarget* Create(bool) override { return new TestMap(); }
  const char* ClassName() override { return "TestMap"; }
  SClass_ID SuperClassID() override { return kTexmapClassId; }
  Class_ID ClassID() override { return kTestMapId; }
};

class TestMtlDesc : public ClassDesc2 {
 public:
  ReferenceTarget* Create(bool) override { return new TestMtl(); }
  const char* ClassName() override { return "TestMtl"; }
  SClass_ID SuperClassID() override { return kMaterialClassId; }
  Class_ID ClassID() override { return kTestMtlId; }
};

}  // namespace

// Both statics are built on the first call and live on, so every caller gets the same pointer and
// can compare descriptors by address.
ClassDesc2* testObjectDesc() {
  static TestObjectDesc desc;
  // Declared after desc because it takes its address. Nothing here reads params again:
  // constructing it is what ties the block to the class. The rows follow the ParamId order, and
  // only link carries kParamNoReference.
  static ParamBlockDesc2 params(
      0, "params", &desc, kBlockAutoConstruct | kBlockAutoUi, 0,
      {{.map = 0, .title = "Main", .height = 100}},
      {
          {.id = kWidth,
           .name = "width",
           .type = ParamType::kFloat,
           .flags = kParamAnimatable,
           .fdef = 10,
           .fmin = 0,
           .fmax = 100},
          {.id = kCount, .name = "count", .type = ParamType::kInt, .idef = 5, .imin = 0, .imax = 9},
          {.id = kOn, .name = "on", .type = ParamType::kBool, .idef = 1},
          {.id = kTint,
           .name = "tint",
           .type = ParamType::kColor,
           .flags = kParamAnimatable,
           .cdef = {0.5f, 0.25f, 1}},
          {.id = kTarget,
           .name = "target",
           .type = ParamType::kNode,
           .validator = &validator,
           .prompt = "target"},
          {.id = kMap, .name = "map", .type = ParamType::kTexmap},
          {.id = kItems, .name = "items", .type = ParamType::kNodeList},
          {.id = kLink, .name = "link", .type = ParamType::kNode, .flags = kParamNoReference},
      });
  return &desc;
}

// No ParamBlockDesc2 is attached, since TestMap has no block.
ClassDesc2* testMapDesc() {
  static TestMapDesc desc;
  return &desc;
}

ClassDesc2* testMtlDesc() {
  static TestMtlDesc desc;
  return &desc;
}

}  // namespace hosttest

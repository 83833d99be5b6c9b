// The built module as the host sees it: loaded with dlopen, its C exports resolved by name and
// checked, its three descriptors with their identities, and initialise/shutdown registering and
// removing the render handlers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/class_desc.h"
#include "host/class_directory.h"
#include "host/function_publish.h"
#include "host/notify.h"
#include "host/plugin_abi.h"
#include "host/scene.h"

namespace {

const char* kModulePath = GEOLUME_BINARY_DIR "/OrvashelGeolume.dlo";

struct Exports {
  LibDescriptionFn description;
  LibNumberClassesFn numberClasses;
  LibClassDescFn classDesc;
  LibVersionFn version;
  LibInitializeFn initialize;
  LibShutdownFn shutdown;
  const uint32_t* optimus;
};

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = dlopen(kModulePath, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto sym = [this](const char* name) {
      void* p = dlsym(handle, name);
      EXPECT_NE(p, nullptr) << name;
      return p;
    };
    x.description = reinterpret_cast<LibDescriptionFn>(sym("LibDescription"));
    x.numberClasses = reinterpret_cast<LibNumberClassesFn>(sym("LibNumberClasses"));
    x.classDesc = reinterpret_cast<LibClassDescFn>(sym("LibClassDesc"));
    x.version = reinterpret_cast<LibVersionFn>(sym("LibVersion"));
    x.initialize = reinterpret_cast<LibInitializeFn>(sym("LibInitialize"));
    x.shutdown = reinterpret_cast<LibShutdownFn>(sym("LibShutdown"));
    x.optimus = static_cast<const uint32_t*>(sym("NvOptimusEnablementCuda"));
    ASSERT_FALSE(HasFailure());
  }
  void TearDown() override {
    if (handle) dlclose(handle);
  }
  void* handle = nullptr;
  Exports x{};
};

TEST_F(ModuleTest, ExportsAnswerAsPublished) {
  EXPECT_EQ(std::wstring(x.description()),
            L"Orvashel Geolume - GPU terrain, erosion and rivers by OrvashelFX");
  EXPECT_EQ(x.numberClasses(), 3);
  EXPECT_EQ(x.version(), 0x71484600ul);
  EXPECT_EQ(*x.optimus, 1u);
  EXPECT_EQ(x.classDesc(3), nullptr);
  EXPECT_EQ(x.classDesc(-1), nullptr);
  EXPECT_EQ(x.classDesc(1000), nullptr);
  // Only the exports are visible; the plug-in's own symbols stay inside.
  EXPECT_EQ(dlsym(handle, "_Z11renderDepthv"), nullptr);
}

TEST_F(ModuleTest, DescriptorsCarryTheClassIdentities) {
  struct Row {
    int index;
    const char* name;
    SClass_ID superClass;
    Class_ID id;
  } rows[] = {
      {0, "OrvashelTerrain", 0x10, {0x7e41d2a9, 0x3c58b06f}},
      {1, "OrvashelTerrainMap", 0xC10, {0x7e41d2aa, 0x51c3e0d7}},
      {2, "OrvashelTerrainScatter", 0x10, {0x7e41d2ab, 0x0a96f43b}},
  };
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(x.description), &info), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClassDesc2* cd = x.classDesc(r.index);
    ASSERT_NE(cd, nullptr);
    EXPECT_STREQ(cd->ClassName(), r.name);
    EXPECT_STREQ(cd->NonLocalizedClassName(), r.name);
    EXPECT_STREQ(cd->InternalName(), r.name);
    EXPECT_STREQ(cd->Category(), "OrvashelFX");
    EXPECT_EQ(cd->IsPublic(), 1);
    EXPECT_EQ(cd->SuperClassID(), r.superClass);
    EXPECT_EQ(cd->ClassID(), r.id);
    EXPECT_EQ(cd->HInstance(), info.dli_fbase);  // the module's own handle
    EXPECT_EQ(x.classDesc(r.index), cd);         // one static instance
    ReferenceTarget* obj = cd->Create(false);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->ClassID(), r.id);
    EXPECT_EQ(obj->SuperClassID(), r.superClass);
    EXPECT_EQ(obj->GetClassName(), r.name);
    delete obj;
  }
  // The ids' first halves are consecutive.
  EXPECT_EQ(x.classDesc(1)->ClassID().PartA(), x.classDesc(0)->ClassID().PartA() + 1);
  EXPECT_EQ(x.classDesc(2)->ClassID().PartA(), x.classDesc(0)->ClassID().PartA() + 2);
}

TEST_F(ModuleTest, InitialiseAndShutdownPairTheRenderHandlers) {
  int pre = notificationCount(kNotifyPreRender), post = notificationCount(kNotifyPostRender);
  EXPECT_EQ(x.initialize(), 1);
  EXPECT_EQ(notificationCount(kNotifyPreRender), pre + 1);
  EXPECT_EQ(notificationCount(kNotifyPostRender), post + 1);
  EXPECT_EQ(x.shutdown(), 1);  // also frees the (possibly never allocated) GPU buffers
  EXPECT_EQ(notificationCount(kNotifyPreRender), pre);
  EXPECT_EQ(notificationCount(kNotifyPostRender), post);
}

// Through the host's own loader: classes listed, objects created by id, the tools interface
// present while the module is loaded.
TEST(ModuleDirectoryTest, HostLoadsListsAndUnloads) {
  ClassDirectory& dir = theClassDirectory();
  std::string error;
  ASSERT_TRUE(dir.loadModule(kModulePath, &error)) << error;
  // Again, also under another spelling of the path: still one module, initialised once.
  int pre = notificationCount(kNotifyPreRender);
  ASSERT_TRUE(dir.loadModule(kModulePath, &error)) << error;
  ASSERT_TRUE(dir.loadModule(std::string(GEOLUME_BINARY_DIR) + "/./OrvashelGeolume.dlo", &error));
  EXPECT_EQ(notificationCount(kNotifyPreRender), pre);
  ASSERT_EQ(dir.modules().size(), 1u);
  const PluginModule& m = dir.modules()[0];
  ASSERT_EQ(m.classes.size(), 3u);
  EXPECT_EQ(m.version, kHostSdkVersion);
  EXPECT_EQ(m.description, L"Orvashel Geolume - GPU terrain, erosion and rivers by OrvashelFX");
  ReferenceTarget* terrain = dir.create(0x10, Class_ID(0x7e41d2a9, 0x3c58b06f));
  ASSERT_NE(terrain, nullptr);
  theScene().CreateObjectNode(static_cast<Object*>(terrain), "Terrain");
  FPInterface* tools = findCoreInterface("OrvashelTerrainTools");
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->GetID(), Interface_ID(0x5c2a7e91, 0x2d6b4f13));
  dir.unloadAll();  // the scene goes first: its objects' code is in the module
  EXPECT_EQ(theScene().NodeCount(), 0);
  EXPECT_TRUE(dir.modules().empty());
  EXPECT_EQ(dir.find(0x10, Class_ID(0x7e41d2a9, 0x3c58b06f)), nullptr);
  EXPECT_EQ(notificationCount(kNotifyPreRender), pre - 1);  // LibShutdown ran
  EXPECT_EQ(findCoreInterface("OrvashelTerrainTools"), nullptr);
}

TEST(ModuleDirectoryTest, LibraryWithoutExportsIsRefused) {
  std::string error;
  // The host library itself is a shared object but not a plug-in.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&notificationCount), &info), 0);
  EXPECT_FALSE(theClassDirectory().loadModule(info.dli_fname, &error));
  EXPECT_NE(error.find("missing exports"), std::string::npos) << error;
  EXPECT_TRUE(theClassDirectory().modules().empty());
}

}  // namespace

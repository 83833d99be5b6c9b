// What the plug-in's three class descriptors share: public classes listed under the plug-in's
// category, with the module's own handle. Each class's descriptor lives beside the class and
// adds its identity and the object it creates.
#pragma once

#include "common/class_ids.h"
#include "common/module_handle.h"
#include "host/class_desc.h"

class PluginDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  const char* Category() override { return kPluginCategory; }
  void* HInstance() override { return moduleHandle(); }
};

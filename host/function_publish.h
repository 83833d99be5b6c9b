// Function-publishing interfaces: named sets of functions with typed arguments that scripts and
// geolume call by name. Core interfaces have no object behind them; a plug-in registers its own
// when it loads and removes it when it unloads.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "host/api.h"
#include "host/class_id.h"

class INode;
class Texmap;

enum class FPType { kVoid, kBool, kInt, kFloat, kString, kNode, kTexmap, kFloatArray };

using FPValue = std::variant<std::monostate, bool, int, float, std::string, INode*, Texmap*,
                             std::vector<float>>;

struct FPArgDef {
  std::string name;
  FPType type;
};

struct FPFunctionDef {
  int id;
  std::string name;
  FPType result;
  std::vector<FPArgDef> args;
};

class GEOLUME_HOST_API FPInterface {
 public:
  FPInterface(Interface_ID id, std::string name) : id_(id), name_(std::move(name)) {}
  virtual ~FPInterface() = default;
  Interface_ID GetID() const { return id_; }
  const std::string& GetName() const { return name_; }
  // The published functions, in id order.
  virtual const std::vector<FPFunctionDef>& functions() const = 0;
  // Runs function fid; args match its declaration (the host checks before calling).
  virtual FPValue invoke(int fid, const std::vector<FPValue>& args) = 0;

 private:
  Interface_ID id_;
  std::string name_;
};

// Registration of core interfaces; a second interface with the same id is refused.
GEOLUME_HOST_API bool registerCoreInterface(FPInterface* fpi);
GEOLUME_HOST_API void unregisterCoreInterface(FPInterface* fpi);
GEOLUME_HOST_API FPInterface* GetCOREInterface(const Interface_ID& id);
GEOLUME_HOST_API FPInterface* findCoreInterface(const std::string& name);

// Calls a function by name as a script would: the arguments must match the declaration in
// number and type (an int is accepted for a float). On a mismatch or an unknown function, error
// says why and the result is empty.
GEOLUME_HOST_API FPValue callFunction(FPInterface& fpi, const std::string& function,
                                      const std::vector<FPValue>& args, std::string* error);

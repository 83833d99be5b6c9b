// Core interface registry and checked calls. Argument checking stands in for the script
// engine's parameter-list access: a call never reaches a function with the wrong arguments.
#include "host/function_publish.h"

#include <algorithm>

namespace {

// Keeps a process-wide list of interface pointers, which it does not own, and runs their functions
// by name. callFunction finds the declaration, checks the argument count, then passes each
// argument through matches, and calls invoke only when all fit. The list is never destroyed, so
// unregistering during static destruction still works.
std::vector<FPInterface*>& registry() {
  static auto* list = new std::vector<FPInterface*>;
  return *list;
}

bool matches(FPType type, FPValue& v) {
  switch (type) {
    case FPType::kVoid:
      return std::holds_alternative<std::monostate>(v);
    case FPType::kBool:
      return std::holds_alternative<bool>(v);
    case FPType::kInt:
      return std::holds_alternative<int>(v);
    case FPType::kFloat:
      // Rewrites the value in place, so 3 becomes 3.0f; a float given for an int is still refused.
      if (auto* i = std::get_if<int>(&v)) v = float(*i);
      return std::holds_alternative<float>(v);
    case FPType::kString:
      return std::holds_alternative<std::string>(v);
    case FPType::kNode:
      return std::holds_alternative<INode*>(v);
    case FPType::kTexmap:
      return std::holds_alternative<Texmap*>(v);
    case FPType::kFloatArray:
      return std::holds_alternative<std::vector<float>>(v);
  }
  return false;
}

}  // namespace

bool registerCoreInterface(FPInterface* fpi) {
  if (!fpi || GetCOREInterface(fpi->GetID())) return false;
  registry().push_back(fpi);
  return true;
}

void unregisterCoreInterface(FPInterface* fpi) {
  // Removes the pointer without deleting the object; an interface not in the list is ignored.
  std::erase(registry(), fpi);
}

FPInterface* GetCOREInterface(const Interface_ID& id) {
  for (FPInterface* f : registry())
    if (f->GetID() == id) return f;
  return nullptr;
}

FPInterface* findCoreInterface(const std::string& name) {
  // Registration compares ids only, so when two interfaces share a name the earlier one is found.
  for (FPInterface* f : registry())
    if (f->GetName() == name) return f;
  return nullptr;
}

FPValue callFunction(FPInterface& fpi, const std::string& function,
                     const std::vector<FPValue>& args, std::string* error) {
  const auto& fns = fpi.functions();
  auto it = std::find_if(fns.begin(), fns.end(),
                         [&](const FPFunctionDef& f) { return f.name == function; });
  if (it == fns.end()) {
    if (error) *error = fpi.GetName() + " has no function " + function;
    return {};
  }
  if (args.size() != it->args.size()) {
    if (error)
      *error = fpi.GetName() + "." + function + " takes " + std::to_string(it->args.size()) +
               " arguments, got " + std::to_string(args.size());
    return {};
  }
  // Works on a copy because matches may convert an int to a float, and args is const.
  std::vector<FPValue> checked = args;
  for (size_t i = 0; i < checked.size(); ++i)
    if (!matches(it->args[i].type, checked[i])) {
      if (error)
        *error = fpi.GetName() + "." + function + ": argument \"" + it->args[i].name +
                 "\" has the wrong type";
      return {};
    }
  // Cleared so that a caller can tell an empty result of a successful call from a failure.
  if (error) error->clear();
  return fpi.invoke(it->id, checked);
}

// The registry of parameter effect namings: a handful of classes, registered once at static
// construction and read on the main thread.
#include "common/param_effects.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<Class_ID, ParamEffectText>>& registry() {
  static std::vector<std::pair<Class_ID, ParamEffectText>> entries;
  return entries;
}

}  // namespace

bool registerParamEffects(const Class_ID& cls, ParamEffectText text) {
  registry().emplace_back(cls, text);
  return true;
}

std::string paramEffectText(const Class_ID& cls, int id) {
  for (const auto& [c, text] : registry())
    if (c == cls) {
      const char* t = text(id);
      return t ? t : "";
    }
  return {};
}

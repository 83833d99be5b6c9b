// The parameter reference of a plug-in class as the host sees it: every parameter of the class's
// block with its internal name, type, default, range, step, label, rollout and group box, and what
// a change rebuilds (from the plug-in's data interface). `geolume params` prints it as text, JSON
// or the README's Markdown table; all three come from this one listing.
#pragma once

#include <string>
#include <vector>

#include "host/class_id.h"

namespace geolume {

struct ParamListing {
  int id = 0;
  std::string name;
  std::string type;  // float, int, bool, colour, choice, node, node list, map
  std::string defaultText;
  std::string rangeText;  // empty for nodes, maps and colours
  std::string stepText;   // empty without a spinner
  std::vector<std::string> choices;
  // Numbers of floats, ints, choices and booleans (0 / 1), for scripts.
  bool numeric = false;
  double defaultValue = 0, minValue = 0, maxValue = 0, step = 0;
  std::string label;
  std::string rollout;
  std::string group;  // empty outside every group box
  std::string effect;
};

// The groups of --set, the classes behind them and their script class names.
struct ParamClass {
  const char* group;  // terrain, material, scatter
  Class_ID classId;
  SClass_ID superClass;
};
const std::vector<ParamClass>& paramClasses();

// The class's parameters in id order (the module must be loaded). Empty when the class has no
// parameter block.
std::vector<ParamListing> listParameters(const ParamClass& cls);

std::string listingText(const ParamClass& cls, const std::vector<ParamListing>& rows);
std::string listingJson(const ParamClass& cls, const std::vector<ParamListing>& rows);
std::string listingMarkdown(const ParamClass& cls, const std::vector<ParamListing>& rows);

}  // namespace geolume

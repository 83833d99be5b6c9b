// Class identities: a class id is two 32-bit halves chosen by the class's author; the super
// class id names the family (geometry, shape, material, texture map) the host treats it as.
#pragma once

#include <cstdint>
#include <functional>

using SClass_ID = uint32_t;

constexpr SClass_ID kGeomObjectClassId = 0x10;
constexpr SClass_ID kShapeClassId = 0x40;
constexpr SClass_ID kNodeClassId = 0x1;
constexpr SClass_ID kParamBlock2ClassId = 0x82;
constexpr SClass_ID kMaterialClassId = 0xC00;
constexpr SClass_ID kTexmapClassId = 0xC10;
constexpr SClass_ID kRendererClassId = 0x900;

class Class_ID {
 public:
  constexpr Class_ID() = default;
  constexpr Class_ID(uint32_t a, uint32_t b) : a_(a), b_(b) {}
  constexpr uint32_t PartA() const { return a_; }
  constexpr uint32_t PartB() const { return b_; }
  constexpr bool operator==(const Class_ID&) const = default;
  constexpr auto operator<=>(const Class_ID&) const = default;

 private:
  uint32_t a_ = 0;
  uint32_t b_ = 0;
};

// Identity of a function-publishing interface.
using Interface_ID = Class_ID;

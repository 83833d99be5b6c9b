// Small value types of the host: points, colours and axis-aligned boxes (scene units, linear
// colour). Plain aggregates with inline arithmetic; no behaviour beyond what callers need.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

struct Point2 {
  float x = 0, y = 0;
};

// A point on the screen in whole pixels, x to the right and y down from a window's top left.
struct IPoint2 {
  int x = 0, y = 0;
  constexpr bool operator==(const IPoint2&) const = default;
};

struct Point3 {
  float x = 0, y = 0, z = 0;
  constexpr Point3() = default;
  constexpr Point3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr Point3 operator+(const Point3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Point3 operator-(const Point3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Point3 operator-() const { return {-x, -y, -z}; }
  constexpr Point3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Point3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Point3& operator+=(const Point3& o) { return *this = *this + o; }
  constexpr Point3& operator-=(const Point3& o) { return *this = *this - o; }
  constexpr bool operator==(const Point3&) const = default;
};

constexpr float DotProd(const Point3& a, const Point3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Point3 CrossProd(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Point3& p) {
  return std::sqrt(DotProd(p, p));
}
// Unit vector along p; the zero vector stays zero.
inline Point3 Normalize(const Point3& p) {
  float l = Length(p);
  return l > 0 ? p / l : Point3{};
}

struct Color {
  float r = 0, g = 0, b = 0;
  constexpr bool operator==(const Color&) const = default;
};

struct AColor {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr bool operator==(const AColor&) const = default;
};

// Axis-aligned box; a new box is empty (min above max) until a point is added.
struct Box3 {
  Point3 pmin{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
              std::numeric_limits<float>::max()};
  Point3 pmax{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
              -std::numeric_limits<float>::max()};
  constexpr Box3() = default;
  constexpr Box3(const Point3& lo, const Point3& hi) : pmin(lo), pmax(hi) {}
  constexpr void Init() { *this = Box3(); }
  constexpr bool IsEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }
  constexpr Box3& operator+=(const Point3& p) {
    pmin = {std::min(pmin.x, p.x), std::min(pmin.y, p.y), std::min(pmin.z, p.z)};
    pmax = {std::max(pmax.x, p.x), std::max(pmax.y, p.y), std::max(pmax.z, p.z)};
    return *this;
  }
  constexpr Box3& operator+=(const Box3& b) {
    if (!b.IsEmpty()) {
      *this += b.pmin;
      *this += b.pmax;
    }
    return *this;
  }
  constexpr Point3 Center() const { return (pmin + pmax) * 0.5f; }
  constexpr Point3 Width() const { return pmax - pmin; }
  constexpr bool Contains(const Point3& p) const {
    return p.x >= pmin.x && p.x <= pmax.x && p.y >= pmin.y && p.y <= pmax.y && p.z >= pmin.z &&
           p.z <= pmax.z;
  }
};

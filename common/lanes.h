// Eight-lane float and integer vectors (GCC vector extensions) for shading several texels side by
// side, and the few operations the per-point formulas need, written for a plain float and for
// lanes alike so that one template serves both. Lane arithmetic is element-wise IEEE single
// precision, so every lane gets exactly the value the scalar form gives; library functions
// (sinf, atanf, logf) are called lane by lane for the same reason.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// Code that passes lanes by value: without AVX, GCC notes that 32-byte vectors are passed in
// memory. Every function on lanes is inline, so no call crosses a translation unit and the note
// says nothing; these brackets keep it quiet.
#if defined(__GNUC__) && !defined(__clang__)
#define MAT_LANES_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wpsabi\"")
#define MAT_LANES_END _Pragma("GCC diagnostic pop")
#else
#define MAT_LANES_BEGIN
#define MAT_LANES_END
#endif

MAT_LANES_BEGIN

namespace mat {

constexpr int kLanes = 8;
typedef float FLanes __attribute__((vector_size(kLanes * sizeof(float))));
typedef int32_t ILanes __attribute__((vector_size(kLanes * sizeof(int32_t))));
typedef uint32_t ULanes __attribute__((vector_size(kLanes * sizeof(uint32_t))));

// The integer and unsigned types that go with a float type (a comparison of two lanes gives
// ILanes, of two floats a bool).
template <class F>
struct LaneTypes;
template <>
struct LaneTypes<float> {
  using I = int32_t;
  using U = uint32_t;
};
template <>
struct LaneTypes<FLanes> {
  using I = ILanes;
  using U = ULanes;
};

inline FLanes splat(float a) {
  FLanes v;
  for (int l = 0; l < kLanes; ++l) v[l] = a;
  return v;
}

// Whether any or every lane of a comparison holds.
inline bool anyOf(bool m) {
  return m;
}
inline bool anyOf(ILanes m) {
  int32_t any = 0;
  for (int l = 0; l < kLanes; ++l) any |= m[l];
  return any != 0;
}
inline bool allOf(bool m) {
  return m;
}
inline bool allOf(ILanes m) {
  int32_t all = -1;
  for (int l = 0; l < kLanes; ++l) all &= m[l];
  return all != 0;
}

inline float absOf(float x) {
  return fabsf(x);
}
inline FLanes absOf(FLanes x) {
  return reinterpret_cast<FLanes>(reinterpret_cast<ILanes>(x) & 0x7FFFFFFF);
}

inline float sqrtOf(float x) {
  return sqrtf(x);
}
// Correctly rounded like sqrtf, four lanes at a time.
inline FLanes sqrtOf(FLanes x) {
#if defined(__SSE__)
  static_assert(kLanes % 4 == 0);
  FLanes r;
  for (int q = 0; q < kLanes; q += 4) {
    __m128 v;
    std::memcpy(&v, reinterpret_cast<const float*>(&x) + q, sizeof v);
    v = _mm_sqrt_ps(v);
    std::memcpy(reinterpret_cast<float*>(&r) + q, &v, sizeof v);
  }
  return r;
#else
  FLanes r;
  for (int l = 0; l < kLanes; ++l) r[l] = sqrtf(x[l]);
  return r;
#endif
}

// An unsigned value below 2^31 as a float (every use passes 24 bits or fewer, which are exact).
inline float smallToFloat(uint32_t x) {
  return static_cast<float>(x);
}
inline FLanes smallToFloat(ULanes x) {
  return __builtin_convertvector(reinterpret_cast<ILanes>(x), FLanes);
}

// f applied to each lane, or to the float.
template <class Fn>
inline float eachLane(Fn&& f, float x) {
  return f(x);
}
template <class Fn>
inline FLanes eachLane(Fn&& f, FLanes x) {
  FLanes r;
  for (int l = 0; l < kLanes; ++l) r[l] = f(x[l]);
  return r;
}

// f applied to the lanes where live holds; the others are 0 (their values are not used). A
// scalar is only ever evaluated live.
template <class Fn>
inline float liveLanes(bool, Fn&& f, float x) {
  return f(x);
}
template <class Fn>
inline FLanes liveLanes(ILanes live, Fn&& f, FLanes x) {
  FLanes r = {};
  for (int l = 0; l < kLanes; ++l)
    if (live[l]) r[l] = f(x[l]);
  return r;
}

}  // namespace mat

MAT_LANES_END

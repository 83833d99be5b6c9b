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

// Every function that takes or returns lanes is inlined wherever it is called, at any
// optimisation: the row shading runs them inside AVX2 code, and a call between AVX2 code and a
// function compiled without AVX would pass 32-byte vectors by different conventions.
#define MAT_ALWAYS_INLINE __attribute__((always_inline))
#define MAT_LANE_INLINE inline MAT_ALWAYS_INLINE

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

MAT_LANE_INLINE FLanes splat(float a) {
  FLanes v;
  for (int l = 0; l < kLanes; ++l) v[l] = a;
  return v;
}

// Whether any or every lane of a comparison (each lane 0 or all ones) holds: the sign bits of
// four lanes at a time.
MAT_LANE_INLINE bool anyOf(bool m) {
  return m;
}
MAT_LANE_INLINE bool allOf(bool m) {
  return m;
}
MAT_LANE_INLINE int signBitsOf(ILanes m) {
  int bits = 0;
#if defined(__SSE__)
  for (int q = 0; q < kLanes; q += 4) {
    __m128 v;
    std::memcpy(&v, reinterpret_cast<const int32_t*>(&m) + q, sizeof v);
    bits |= _mm_movemask_ps(v) << q;
  }
#else
  for (int l = 0; l < kLanes; ++l) bits |= (m[l] < 0 ? 1 : 0) << l;
#endif
  return bits;
}
MAT_LANE_INLINE bool anyOf(ILanes m) {
  return signBitsOf(m) != 0;
}
MAT_LANE_INLINE bool allOf(ILanes m) {
  return signBitsOf(m) == (1 << kLanes) - 1;
}

MAT_LANE_INLINE float absOf(float x) {
  return fabsf(x);
}
MAT_LANE_INLINE FLanes absOf(FLanes x) {
  return reinterpret_cast<FLanes>(reinterpret_cast<ILanes>(x) & 0x7FFFFFFF);
}

MAT_LANE_INLINE float sqrtOf(float x) {
  return sqrtf(x);
}
// Correctly rounded like sqrtf, four lanes at a time.
MAT_LANE_INLINE FLanes sqrtOf(FLanes x) {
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
MAT_LANE_INLINE float smallToFloat(uint32_t x) {
  return static_cast<float>(x);
}
MAT_LANE_INLINE FLanes smallToFloat(ULanes x) {
  return __builtin_convertvector(reinterpret_cast<ILanes>(x), FLanes);
}

// f applied to each lane, or to the float.
template <class Fn>
MAT_LANE_INLINE float eachLane(Fn&& f, float x) {
  return f(x);
}
template <class Fn>
MAT_LANE_INLINE FLanes eachLane(Fn&& f, FLanes x) {
  FLanes r;
  for (int l = 0; l < kLanes; ++l) r[l] = f(x[l]);
  return r;
}

// f applied to the lanes where live holds; the others are 0 (their values are not used). A
// scalar is only ever evaluated live.
template <class Fn>
MAT_LANE_INLINE float liveLanes(bool, Fn&& f, float x) {
  return f(x);
}
template <class Fn>
MAT_LANE_INLINE FLanes liveLanes(ILanes live, Fn&& f, FLanes x) {
  FLanes r = {};
  for (int l = 0; l < kLanes; ++l)
    if (live[l]) r[l] = f(x[l]);
  return r;
}

}  // namespace mat

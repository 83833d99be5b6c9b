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

// Whether any or every lane of a comparison (each lane 0 or all ones) holds: the sign bits of
// four lanes at a time.
inline bool anyOf(bool m) {
  return m;
}
inline bool allOf(bool m) {
  return m;
}
inline int signBitsOf(ILanes m) {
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
inline bool anyOf(ILanes m) {
  return signBitsOf(m) != 0;
}
inline bool allOf(ILanes m) {
  return signBitsOf(m) == (1 << kLanes) - 1;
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

// Affine 4x3 transforms in the row-vector convention: a point p maps to p * M, rows 0..2 are the
// images of the X, Y and Z axes and row 3 is the translation. M1 * M2 applies M1 first. Positive
// rotation angles (radians) turn counter-clockwise looking down the axis towards the origin.
#pragma once

#include "host/api.h"
#include "host/geom.h"

class GEOLUME_HOST_API Matrix3 {
 public:
  Matrix3() { IdentityMatrix(); }
  Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3)
      : m_{r0, r1, r2, r3} {}

  void IdentityMatrix();
  bool IsIdentity() const;
  const Point3& GetRow(int i) const { return m_[i]; }
  void SetRow(int i, const Point3& p) { m_[i] = p; }
  Point3 GetTrans() const { return m_[3]; }
  void SetTrans(const Point3& p) { m_[3] = p; }
  void NoTrans() { m_[3] = {}; }

  // Each of these appends a transform: M = M * R.
  void RotateX(float angle);
  void RotateY(float angle);
  void RotateZ(float angle);
  void Translate(const Point3& p) { m_[3] += p; }
  // Scales the axes; with trans also the translation row (scaling about the world origin).
  void Scale(const Point3& s, bool trans = false);

  Matrix3 operator*(const Matrix3& b) const;
  Matrix3& operator*=(const Matrix3& b) { return *this = *this * b; }
  bool operator==(const Matrix3&) const = default;

  // The point transform p * M and the vector transform (no translation).
  Point3 PointTransform(const Point3& p) const;
  Point3 VectorTransform(const Point3& v) const;

 private:
  Point3 m_[4];
};

inline Point3 operator*(const Point3& p, const Matrix3& m) {
  return m.PointTransform(p);
}

GEOLUME_HOST_API Matrix3 RotateXMatrix(float angle);
GEOLUME_HOST_API Matrix3 RotateYMatrix(float angle);
GEOLUME_HOST_API Matrix3 RotateZMatrix(float angle);
GEOLUME_HOST_API Matrix3 TransMatrix(const Point3& p);
GEOLUME_HOST_API Matrix3 ScaleMatrix(const Point3& s);
// Rotation by angle about a unit axis through the origin, same sense as RotateZ for (0, 0, 1).
GEOLUME_HOST_API Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle);
// Inverse of an affine transform; a singular 3x3 part gives the identity.
GEOLUME_HOST_API Matrix3 Inverse(const Matrix3& m);

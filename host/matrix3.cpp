// Affine transform arithmetic. The inverse takes the 3x3 part's adjugate over its determinant
// and maps the translation through it: inv(M) = [A^-1; -t A^-1] in the row-vector convention.
#include "host/matrix3.h"

#include <cmath>

void Matrix3::IdentityMatrix() {
  m_[0] = {1, 0, 0};
  m_[1] = {0, 1, 0};
  m_[2] = {0, 0, 1};
  m_[3] = {0, 0, 0};
}

bool Matrix3::IsIdentity() const {
  return *this == Matrix3();
}

Matrix3 Matrix3::operator*(const Matrix3& b) const {
  Matrix3 r;
  for (int i = 0; i < 3; ++i) r.m_[i] = b.VectorTransform(m_[i]);
  r.m_[3] = b.PointTransform(m_[3]);
  return r;
}

Point3 Matrix3::VectorTransform(const Point3& v) const {
  return m_[0] * v.x + m_[1] * v.y + m_[2] * v.z;
}

Point3 Matrix3::PointTransform(const Point3& p) const {
  return VectorTransform(p) + m_[3];
}

void Matrix3::RotateX(float angle) {
  *this = *this * RotateXMatrix(angle);
}
void Matrix3::RotateY(float angle) {
  *this = *this * RotateYMatrix(angle);
}
void Matrix3::RotateZ(float angle) {
  *this = *this * RotateZMatrix(angle);
}

void Matrix3::Scale(const Point3& s, bool trans) {
  for (int i = 0; i < 3; ++i) m_[i] = {m_[i].x * s.x, m_[i].y * s.y, m_[i].z * s.z};
  if (trans) m_[3] = {m_[3].x * s.x, m_[3].y * s.y, m_[3].z * s.z};
}

Matrix3 RotateXMatrix(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {{1, 0, 0}, {0, c, s}, {0, -s, c}, {0, 0, 0}};
}

Matrix3 RotateYMatrix(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}, {0, 0, 0}};
}

Matrix3 RotateZMatrix(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}, {0, 0, 0}};
}

Matrix3 TransMatrix(const Point3& p) {
  Matrix3 m;
  m.SetTrans(p);
  return m;
}

Matrix3 ScaleMatrix(const Point3& s) {
  return {{s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}, {0, 0, 0}};
}

Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle) {
  // Rodrigues' formula, written row by row for the row-vector convention.
  Point3 a = Normalize(axis);
  float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  return {{t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y},
          {t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x},
          {t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c},
          {0, 0, 0}};
}

Matrix3 Inverse(const Matrix3& m) {
  const Point3 &r0 = m.GetRow(0), &r1 = m.GetRow(1), &r2 = m.GetRow(2);
  // Columns of the adjugate are cross products of the rows.
  Point3 c0 = CrossProd(r1, r2), c1 = CrossProd(r2, r0), c2 = CrossProd(r0, r1);
  double det = DotProd(r0, c0);
  if (det == 0 || !std::isfinite(det)) return Matrix3();
  float inv = float(1.0 / det);
  Matrix3 r({c0.x * inv, c1.x * inv, c2.x * inv}, {c0.y * inv, c1.y * inv, c2.y * inv},
            {c0.z * inv, c1.z * inv, c2.z * inv}, {0, 0, 0});
  r.SetTrans(-r.VectorTransform(m.GetTrans()));
  return r;
}

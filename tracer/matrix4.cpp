/*
 * Builds and applies row-major transforms for column vectors, with the translation in m[3], m[7]
 * and m[11]. Rotations multiply on the right, so they act on a point before whatever the matrix
 * already held and leave its translation alone.
 */
#include "tracer/matrix4.h"

#include <cmath>

void Matrix4::setIdentity() {
  // The diagonal sits at 0, 5, 10 and 15.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix4::setTranslation(float x, float y, float z) {
  m[3] = x;
  m[7] = y;
  m[11] = z;
}

void Matrix4::translate(float x, float y, float z) {
  m[3] += x;
  m[7] += y;
  m[11] += z;
}

namespace {

// Right multiplication by a rotation in the plane of columns p and q:
// col p <- c·col p + s·col q, col q <- c·col q - s·col p.
void rotateColumns(float* m, int p, int q, float a) {
  const float c = std::cos(a);
  const float s = std::sin(a);
  for (int r = 0; r < 3; ++r) {
    const float vp = m[4 * r + p];
    const float vq = m[4 * r + q];
    m[4 * r + p] = c * vp + s * vq;
    m[4 * r + q] = c * vq - s * vp;
  }
  m[12] = 0.0f;
  m[13] = 0.0f;
  m[14] = 0.0f;
  m[15] = 1.0f;
}

}  // namespace

// The column order sets the sense of the turn: from the identity, a quarter turn takes z to y
// here, x to z in rotateY and x to y in rotateZ.
void Matrix4::rotateX(float a) { rotateColumns(m, 2, 1, a); }

void Matrix4::rotateY(float a) { rotateColumns(m, 0, 2, a); }

void Matrix4::rotateZ(float a) { rotateColumns(m, 0, 1, a); }

// Being right multiplications, these reach a point in reverse: z first, then y, then x.
void Matrix4::rotate(float ax, float ay, float az) {
  rotateX(ax);
  rotateY(ay);
  rotateZ(az);
}

void Matrix4::setRotation(float ax, float ay, float az) {
  setIdentity();
  rotate(ax, ay, az);
}

Vec3 Matrix4::transformPoint(float x, float y, float z) const {
  return {m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
          m[8] * x + m[9] * y + m[10] * z + m[11]};
}

Vec3 Matrix4::transformDirection(float x, float y, float z) const {
  return {m[0] * x + m[1] * y + m[2] * z, m[4] * x + m[5] * y + m[6] * z,
          m[8] * x + m[9] * y + m[10] * z};
}

void Matrix4::lookAt(Vec3 eye, Vec3 target, float roll) {
  const Vec3 f = normalize(target - eye);
  // World up made perpendicular to the view direction.
  const Vec3 u = normalize(Vec3{-f.x * f.y, 1.0f - f.y * f.y, -f.z * f.y});
  // u cross f; looking along +z gives r = (1, 0, 0), so the rotation part is then the identity.
  const Vec3 r{u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
  const Vec3 columns[4] = {r, u, f, eye};
  for (int c = 0; c < 4; ++c) {
    m[c] = columns[c].x;
    m[4 + c] = columns[c].y;
    m[8 + c] = columns[c].z;
    m[12 + c] = (c == 3) ? 1.0f : 0.0f;
  }
  // Needs the finished columns: it turns r and u about the view direction.
  rotateZ(roll);
}

// Valid only for a rotation plus translation, whose rotation part is inverted by transposing it.
Matrix4 Matrix4::rigidInverse() const {
  Matrix4 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = m[4 * j + i];
  }
  for (int i = 0; i < 3; ++i) {
    // Reads the transposed rows written above; a pure shift by (1, 2, 3) becomes (-1, -2, -3).
    r.m[4 * i + 3] = -(r.m[4 * i] * m[3] + r.m[4 * i + 1] * m[7] + r.m[4 * i + 2] * m[11]);
  }
  return r;
}

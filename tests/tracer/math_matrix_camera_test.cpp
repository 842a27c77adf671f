/*
 * Pins down the conventions of the vector, matrix and camera code with hand-computed values.
 * Matrix4 is stored row by row and applied to column vectors, with the translation at indices 3, 7
 * and 11. A rotation is the product Rx * Ry * Rz, and lookAt maps the camera's x, y and z axes to
 * right, up and forward in the world. The later tests build on this: rigidInverse must undo
 * lookAt, and Camera::update must derive both of its matrices from eye, target and roll.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tracer/camera.h"
#include "tracer/matrix4.h"
#include "tracer/vec3.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Needed even for quarter turns, since the cosine of a float kPi / 2 is close to zero but not
// exactly zero.
constexpr float kTol = 1e-5f;

// A tol of 0 demands equal components, which the camera defaults use.
void expectVec(Vec3 got, Vec3 want, float tol = kTol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

void expectIdentity(const Matrix4& m) {
  // In a 4x4 array the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "index " << i;
}

// Rotation part of m as a 3x3 product check: rows of the expected matrix.
void expectRotation(const Matrix4& m, const float (&rows)[3][3], float tol = kTol) {
  // Only the upper left 3x3 block is compared, so translation and bottom row need checks of their
  // own.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[4 * r + c], rows[r][c], tol) << "element " << r << "," << c;
  }
}

// Plain 3x3 product, independent of the matrix class.
void multiply(const float (&a)[3][3], const float (&b)[3][3], float (&out)[3][3]) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    }
  }
}

TEST(MathVec3, ArithmeticDotCrossNormalize) {
  const Vec3 a{1, 2, 3};
  const Vec3 b{-4, 5, 0.5f};
  expectVec(a + b, {-3, 7, 3.5f});
  expectVec(a - b, {5, -3, 2.5f});
  expectVec(a * 2.0f, {2, 4, 6});
  expectVec(2.0f * a, {2, 4, 6});
  expectVec(a / 2.0f, {0.5f, 1, 1.5f});
  expectVec(-a, {-1, -2, -3});
  EXPECT_FLOAT_EQ(dot(a, b), -4 + 10 + 1.5f);
  expectVec(cross(Vec3{1, 0, 0}, Vec3{0, 1, 0}), {0, 0, 1});
  // The expected vector works out to {-14, -12.5, 13}.
  expectVec(cross(a, b), {2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4});
  EXPECT_FLOAT_EQ(length(Vec3{3, 4, 12}), 13.0f);
  expectVec(normalize(Vec3{0, -3, 4}), {0, -0.6f, 0.8f});
}

TEST(MathMatrix4, DefaultAndSetIdentity) {
  Matrix4 m;
  expectIdentity(m);
  // The matrix is filled with other values first, so that setIdentity has something to clear.
  m.rotate(0.3f, -1.2f, 2.0f);
  m.setTranslation(4, 5, 6);
  m.setIdentity();
  expectIdentity(m);
}

TEST(MathMatrix4, TranslationSettersTouchOnlyTheTranslationColumn) {
  Matrix4 m;
  m.setRotation(0.4f, 0.5f, 0.6f);
  const Matrix4 before = m;
  m.setTranslation(1, 2, 3);
  // translate adds to the column as it stands, without turning the offset by the rotation: 1 + 10
  // = 11, 2 + 20 = 22 and 3 + 30 = 33.
  m.translate(10, 20, 30);
  for (int i = 0; i < 16; ++i) {
    if (i == 3 || i == 7 || i == 11) continue;
    EXPECT_EQ(m.m[i], before.m[i]) << "index " << i;
  }
  EXPECT_EQ(m.m[3], 11.0f);
  EXPECT_EQ(m.m[7], 22.0f);
  EXPECT_EQ(m.m[11], 33.0f);
}

// setRotation replaces the whole matrix, so a translation set earlier is lost. Callers that want
// both must set the rotation first.
TEST(MathMatrix4, SetRotationZeroIsIdentity) {
  Matrix4 m;
  m.setTranslation(7, 8, 9);
  m.setRotation(0, 0, 0);
  expectIdentity(m);
}

struct AxisCase {
  const char* name;
  Vec3 angles;
  Vec3 input;
  Vec3 expected;
};

// Positive x and y angles turn the opposite way from a positive z angle: z takes x to y, but x
// takes y to -z. Changing one sign would mirror the turns of anything placed with these matrices.
TEST(MathMatrix4, QuarterTurnsFollowTheFixedSigns) {
  const AxisCase cases[] = {
      {"z maps x to y", {0, 0, kPi / 2}, {1, 0, 0}, {0, 1, 0}},
      {"x maps y to -z", {kPi / 2, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {"y maps x to z", {0, kPi / 2, 0}, {1, 0, 0}, {0, 0, 1}},
      {"z maps y to -x", {0, 0, kPi / 2}, {0, 1, 0}, {-1, 0, 0}},
      {"x maps z to y", {kPi / 2, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {"y maps z to -x", {0, kPi / 2, 0}, {0, 0, 1}, {-1, 0, 0}},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 m;
    m.setRotation(c.angles.x, c.angles.y, c.angles.z);
    expectVec(m.transformDirection(c.input), c.expected);
  }
}

TEST(MathMatrix4, SingleAxisRotationsMatchTheirRowTables) {
  const float a = 0.7f;
  const float c = std::cos(a);
  const float s = std::sin(a);
  // The tables list rows, so the image of an axis is read down a column: the first column of rz,
  // {c, s, 0}, is where x goes.
  const float rx[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
  const float ry[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
  const float rz[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  Matrix4 m;
  m.setRotation(a, 0, 0);
  expectRotation(m, rx);
  // m is reused on purpose: each setRotation must replace the previous turn and not add to it.
  m.setRotation(0, a, 0);
  expectRotation(m, ry);
  m.setRotation(0, 0, a);
  expectRotation(m, rz);
}

TEST(MathMatrix4, SetRotationIsRxRyRzInThatOrder) {
  // Three different nonzero angles make the order visible, since a swapped product would give
  // other elements. Applied to a column vector, Rx * Ry * Rz turns about z first and about x last.
  const float ax = 0.3f, ay = -1.1f, az = 2.2f;
  const float cx = std::cos(ax), sx = std::sin(ax);
  const float cy = std::cos(ay), sy = std::sin(ay);
  const float cz = std::cos(az), sz = std::sin(az);
  const float rx[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
  const float ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
  const float rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
  float rxy[3][3];
  float rxyz[3][3];
  multiply(rx, ry, rxy);
  multiply(rxy, rz, rxyz);
  Matrix4 m;
  m.setRotation(ax, ay, az);
  expectRotation(m, rxyz);
  for (int i = 12; i < 15; ++i) EXPECT_EQ(m.m[i], 0.0f);
  EXPECT_EQ(m.m[15], 1.0f);
  EXPECT_EQ(m.m[3], 0.0f);
  EXPECT_EQ(m.m[7], 0.0f);
  EXPECT_EQ(m.m[11], 0.0f);
}

TEST(MathMatrix4, RotateMultipliesOnTheRightAndKeepsTranslation) {
  Matrix4 m;
  m.setRotation(0.2f, 0.0f, 0.0f);
  m.setTranslation(3, -4, 5);
  Matrix4 expected;
  expected.setRotation(0.2f, 0.5f, 0.0f);
  // Multiplying on the right gives Rx(0.2) * Ry(0.5), the same as setting both angles at once.
  // Multiplying on the left would give Ry * Rx, which differs.
  m.rotateY(0.5f);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[4 * r + c], expected.m[4 * r + c], kTol);
  }
  EXPECT_EQ(m.m[3], 3.0f);
  EXPECT_EQ(m.m[7], -4.0f);
  EXPECT_EQ(m.m[11], 5.0f);
  m.rotate(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(m.m[3], 3.0f);
  EXPECT_EQ(m.m[7], -4.0f);
  EXPECT_EQ(m.m[11], 5.0f);
}

TEST(MathMatrix4, PointsTranslateDirectionsDoNot) {
  Matrix4 m;
  m.setRotation(0, 0, kPi / 2);
  m.setTranslation(10, 20, 30);
  // The rotation acts before the translation: {1, 0, 0} turns to {0, 1, 0} and then moves to {10,
  // 21, 30}.
  expectVec(m.transformPoint(1, 0, 0), {10, 21, 30});
  expectVec(m.transformDirection(1, 0, 0), {0, 1, 0});
  expectVec(m.transformPoint(Vec3{0, 0, 2}), {10, 20, 32});
  expectVec(m.transformDirection(Vec3{0, 0, 2}), {0, 0, 2});
}

TEST(MathMatrix4, LookAtKnownPlacements) {
  Matrix4 m;
  // Looking along +z without roll is the rest pose, so the matrix must be exactly the identity.
  m.lookAt({0, 0, 0}, {0, 0, 5}, 0);
  expectIdentity(m);

  m.lookAt({1, 2, 3}, {1, 2, 4}, 0);
  const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The zero tolerance asks for exact elements here, even with the eye away from the origin.
  expectRotation(m, identity, 0.0f);
  EXPECT_EQ(m.m[3], 1.0f);
  EXPECT_EQ(m.m[7], 2.0f);
  EXPECT_EQ(m.m[11], 3.0f);

  // Looking along +x: forward x, up y, right = up x forward = -z.
  m.lookAt({0, 0, 0}, {4, 0, 0}, 0);
  expectVec(m.transformDirection(0, 0, 1), {1, 0, 0});
  expectVec(m.transformDirection(0, 1, 0), {0, 1, 0});
  expectVec(m.transformDirection(1, 0, 0), {0, 0, -1});
}

TEST(MathMatrix4, LookAtBasisIsOrthonormalWithUpTowardWorldY) {
  // None of the nine pairs looks straight up or down, where the world's up would be parallel to
  // forward and leave the right axis undefined.
  const Vec3 eyes[] = {{0, 0, 0}, {3, -2, 7}, {-5, 4, 1}};
  const Vec3 targets[] = {{1, 2, 3}, {-4, 0.5f, 2}, {0, -6, 9}};
  for (const Vec3 eye : eyes) {
    for (const Vec3 target : targets) {
      Matrix4 m;
      m.lookAt(eye, target, 0.0f);
      const Vec3 r = m.transformDirection(1, 0, 0);
      const Vec3 u = m.transformDirection(0, 1, 0);
      const Vec3 f = m.transformDirection(0, 0, 1);
      expectVec(f, normalize(target - eye));
      EXPECT_NEAR(length(r), 1.0f, kTol);
      EXPECT_NEAR(length(u), 1.0f, kTol);
      EXPECT_NEAR(dot(r, u), 0.0f, kTol);
      EXPECT_NEAR(dot(r, f), 0.0f, kTol);
      EXPECT_NEAR(dot(u, f), 0.0f, kTol);
      EXPECT_GT(u.y, 0.0f);          // world up kept upward
      EXPECT_NEAR(r.y, 0.0f, kTol);  // no roll: right stays horizontal
      // Lengths and dot products alone would also accept a mirrored basis; the cross product fixes
      // its handedness.
      expectVec(cross(u, f), r);
      expectVec(m.transformPoint(0, 0, 0), eye);
    }
  }
}

TEST(MathMatrix4, LookAtRollTurnsRightTowardUp) {
  Matrix4 m;
  m.lookAt({0, 0, 0}, {0, 0, 1}, kPi / 2);
  // A quarter roll moves right to the old up and up to the old -right, while forward stays put.
  expectVec(m.transformDirection(1, 0, 0), {0, 1, 0});
  expectVec(m.transformDirection(0, 1, 0), {-1, 0, 0});
  expectVec(m.transformDirection(0, 0, 1), {0, 0, 1});
}

TEST(MathMatrix4, RigidInverseUndoesLookAt) {
  const struct {
    Vec3 eye, target;
    float roll;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, 0.0f},
      {{1, 2, 3}, {-4, 5, 6}, 0.4f},
      {{-30, 12, 80}, {0, 0, 0}, -1.3f},
      {{100, -50, 20}, {90, -45, 30}, 3.0f},
  };
  const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {-7, 3, 11}, {250, -120, 40}};
  for (const auto& c : cases) {
    Matrix4 m;
    m.lookAt(c.eye, c.target, c.roll);
    const Matrix4 inv = m.rigidInverse();
    for (const Vec3 p : points) {
      // Float error grows with the size of the coordinates, so the tolerance grows too. For the
      // point {250, -120, 40} and the eye {100, -50, 20} it is about 1e-5 * (1 + 280 + 114), or
      // 0.004.
      const float tol = 1e-5f * (1.0f + length(p) + length(c.eye));
      expectVec(inv.transformPoint(m.transformPoint(p)), p, tol);
      expectVec(m.transformPoint(inv.transformPoint(p)), p, tol);
    }
    // The inverse takes world to camera space, where the eye is the origin.
    expectVec(inv.transformPoint(c.eye), {0, 0, 0}, 1e-4f);
  }
}

TEST(MathMatrix4, RigidInverseFollowsItsFormula) {
  Matrix4 m;
  m.setRotation(0.5f, 1.0f, -0.25f);
  m.setTranslation(2, -3, 4);
  const Matrix4 r = m.rigidInverse();
  for (int i = 0; i < 3; ++i) {
    // The inverse of a rotation is its transpose, so these elements are plain copies and can be
    // compared exactly.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(r.m[4 * i + j], m.m[4 * j + i]);
    // The new translation is the old one turned by the transposed rotation and negated. The exact
    // comparison ties rigidInverse to this order of operations, as summing the terms differently
    // may change the last bit.
    const float t = -(r.m[4 * i] * m.m[3] + r.m[4 * i + 1] * m.m[7] + r.m[4 * i + 2] * m.m[11]);
    EXPECT_EQ(r.m[4 * i + 3], t);
  }
  for (int i = 12; i < 15; ++i) EXPECT_EQ(r.m[i], 0.0f);
  EXPECT_EQ(r.m[15], 1.0f);
}

TEST(MathCamera, DefaultsAndUpdate) {
  Camera camera;
  expectVec(camera.eye, {0, 0, 0}, 0);
  expectVec(camera.target, {0, 0, 1}, 0);
  EXPECT_EQ(camera.roll, 0.0f);
  // The default eye and target already describe the rest pose, so both matrices are right before
  // the first update.
  expectIdentity(camera.cameraToWorld);
  expectIdentity(camera.worldToCamera);

  camera.eye = {5, 1, -3};
  camera.target = {5, 1, 10};
  camera.roll = kPi / 2;
  // The matrices take in the new eye, target and roll through this call.
  camera.update();
  expectVec(camera.cameraToWorld.transformPoint(0, 0, 0), {5, 1, -3});
  expectVec(camera.cameraToWorld.transformDirection(1, 0, 0), {0, 1, 0});
  // The point is straight ahead of the eye, at depth 7 - (-3) = 10, and roll does not move it.
  expectVec(camera.worldToCamera.transformPoint(5, 1, 7), {0, 0, 10}, 1e-4f);
  // This point is one unit above the eye. With the quarter roll the camera's right is the world's
  // up, so it lands on camera x.
  expectVec(camera.worldToCamera.transformPoint(5, 2, -3), {1, 0, 0}, 1e-4f);
}

}  // namespace

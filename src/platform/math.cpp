/*
 * Carries out the longer conversions between Euler angles, quaternions and matrices, plus
 * projections, colour parsing, gradient sampling and damped following. Euler extraction, look
 * rotations and matrix building go through a 3x3 array indexed row first, while Mat4 is indexed
 * column first, so copies between the two swap the indices. The functions keep no state of their
 * own; a spring's velocity belongs to the caller.
 */
#include "platform/math.h"

#include <cstdlib>
#include <cstring>

namespace hl {
namespace {

// Row-major 3x3 rotation matrix of a unit quaternion: r[row][col].
inline void ToMatrix(Quat q, float r[3][3]) {
  // These products give a pure rotation for a unit quaternion alone; another length would add
  // scale or skew.
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r[0][0] = 1 - 2 * (yy + zz);
  r[0][1] = 2 * (xy - wz);
  r[0][2] = 2 * (xz + wy);
  r[1][0] = 2 * (xy + wz);
  r[1][1] = 1 - 2 * (xx + zz);
  r[1][2] = 2 * (yz - wx);
  r[2][0] = 2 * (xz - wy);
  r[2][1] = 2 * (yz + wx);
  r[2][2] = 1 - 2 * (xx + yy);
}

// Each branch solves for a component that is large enough to divide by, chosen from the trace or
// the largest diagonal entry. s is four times that component: for the identity the trace is 3, s
// is 4 and w is 1.
Quat FromMatrix(const float r[3][3]) {
  float trace = r[0][0] + r[1][1] + r[2][2];
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s, 0.25f * s};
  } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
    float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2;
    q = {0.25f * s, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s, (r[2][1] - r[1][2]) / s};
  } else if (r[1][1] > r[2][2]) {
    float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2;
    q = {(r[0][1] + r[1][0]) / s, 0.25f * s, (r[1][2] + r[2][1]) / s, (r[0][2] - r[2][0]) / s};
  } else {
    float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2;
    q = {(r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, 0.25f * s, (r[1][0] - r[0][1]) / s};
  }
  return q.Normalized();
}

// Maps degrees into [0, 360). fmod keeps the sign of its input, so -450 becomes -90 and then 270.
float Positive(float deg) {
  float a = std::fmod(deg, 360.0f);
  if (a < 0) a += 360.0f;
  // fmod can land a hair under 360 for tiny negative input.
  return a >= 360.0f ? 0.0f : a;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Vec3 Quat::EulerAngles() const {
  // With M = Ry(y) * Rx(x) * Rz(z): M12 = -sin x, M02/M22 give y, M10/M11 give z.
  float r[3][3];
  ToMatrix(Normalized(), r);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  float sx = Clamp(-r[1][2], -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  // Near a pitch of 90 degrees either way, both arguments of each atan2 shrink towards zero and
  // the angles lose their meaning.
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(r[0][2], r[2][2]);
    ez = std::atan2(r[1][0], r[1][1]);
  } else {
    // Gimbal lock: y and z turn about the same axis; put it all into y.
    ey = std::atan2(-r[2][0], r[0][0]);
    ez = 0;
  }
  return {Positive(ex * kRad2Deg), Positive(ey * kRad2Deg), Positive(ez * kRad2Deg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  // Normalized returns length 1, or zero for a tiny vector, so 0.5 simply tells the two apart.
  if (f.SqrLength() < 0.5f) return Identity();
  Vec3 rgt = Vec3::Cross(up, f);
  if (rgt.SqrLength() < 1e-10f) {
    // Looking straight along `up`: any right vector will do; keep it stable.
    rgt = Vec3::Cross(std::fabs(f.y) < 0.9f ? Vec3::Up() : Vec3::Forward(), f);
    if (rgt.SqrLength() < 1e-10f) rgt = Vec3::Right();
  }
  rgt = rgt.Normalized();
  Vec3 u = Vec3::Cross(f, rgt);
  // The columns are the images of +x, +y and +z under the rotation.
  float r[3][3] = {{rgt.x, u.x, f.x}, {rgt.y, u.y, f.y}, {rgt.z, u.z, f.z}};
  return FromMatrix(r);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  float d = Vec3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return Identity();
  // For opposite directions the cross product and 1 + d both vanish, so no axis can be read from
  // them. Any axis perpendicular to a serves for the half turn.
  if (d <= -1.0f + 1e-6f) {
    Vec3 axis = Vec3::Cross(Vec3::Right(), a);
    if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross(Vec3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Vec3::Cross(a, b);
  // This is the half-angle quaternion before scaling. At 90 degrees c has length 1 and w is 1,
  // which normalizes to w = 0.707, the cosine of 45 degrees. A zero-length input ends here too and
  // gives the identity.
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  float d = Dot(a, b);
  // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(theta) approaches zero, so a normalized linear blend replaces
  // the division below.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}

// Turns the step limit into a Slerp fraction: 90 degrees apart with a limit of 30 gives t = 1/3.
// Equal rotations return early to avoid dividing by zero.
Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Mat4 Mat4::Inverse() const {
  // Gauss-Jordan on a 4x8 block, with partial pivoting.
  float a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // The left half holds the matrix by rows and the right half starts as the identity. Reducing
      // the left half to the identity turns the right half into the inverse.
      a[r][c] = m[c][r];
      a[r][c + 4] = r == c ? 1.0f : 0.0f;
    }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // A column without a usable pivot means the matrix is singular, and the result is then the
    // identity.
    if (std::fabs(a[pivot][col]) < 1e-20f) return Identity();
    if (pivot != col) std::swap(a[pivot], a[col]);
    float inv = 1.0f / a[col][col];
    for (float& v : a[col]) v *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      // Copied first, because the loop overwrites a[r][col] while the factor is still needed.
      float f = a[r][col];
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }
  Mat4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[c][r] = a[r][c + 4];
  return out;
}

// q is used as given, so it must already have unit length; TRS expects the same.
Mat4 Mat4::Rotate(Quat q) {
  float r[3][3];
  ToMatrix(q, r);
  Mat4 out;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out.m[col][row] = r[row][col];
  return out;
}

// A point is scaled first, then rotated, then moved.
Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  // Rotate(q) with each column scaled, written once.
  float r[3][3];
  ToMatrix(q, r);
  Mat4 out;
  for (int row = 0; row < 3; ++row) {
    out.m[0][row] = r[row][0] * s.x;
    out.m[1][row] = r[row][1] * s.y;
    out.m[2][row] = r[row][2] * s.z;
  }
  out.m[3][0] = t.x;
  out.m[3][1] = t.y;
  out.m[3][2] = t.z;
  return out;
}

// Inverts the eye's placement directly: the conjugate undoes the rotation, and the translation is
// the negated position turned by it, so the eye itself lands at the origin.
Mat4 Mat4::View(Vec3 position, Quat rotation) {
  Mat4 r = Rotate(rotation.Conjugate());
  Vec3 t = r.MultiplyVector(-position);
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

// Maps nearZ to -1 and farZ to 1 after the divide by w. With 1 and 3 the z terms are 2 and -3:
// depth 1 gives -1 / 1, and depth 3 gives 3 / 3. nearZ and farZ must differ, and aspect must not
// be zero.
Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
  float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
  Mat4 p;
  p.m[0][0] = f / aspect;
  p.m[1][1] = f;
  p.m[2][2] = (farZ + nearZ) / (farZ - nearZ);
  // Copies view depth into w; the identity's 1 in m[3][3] has to be cleared for that.
  p.m[2][3] = 1.0f;
  p.m[3][2] = -2.0f * farZ * nearZ / (farZ - nearZ);
  p.m[3][3] = 0.0f;
  return p;
}

// Depth is linear here and w stays 1. With planes at 1 and 3 the z terms are 1 and -2, so the
// planes land on -1 and 1.
Mat4 Mat4::Orthographic(float halfHeight, float aspect, float nearZ, float farZ) {
  Mat4 p;
  p.m[0][0] = 1.0f / (halfHeight * aspect);
  p.m[1][1] = 1.0f / halfHeight;
  p.m[2][2] = 2.0f / (farZ - nearZ);
  p.m[3][2] = -(farZ + nearZ) / (farZ - nearZ);
  return p;
}

// out is written after every digit has parsed, so a failure leaves it untouched. Six digits leave
// alpha at 1; "#ff8000" gives 1, 128/255 and 0.
bool Color::FromHex(const char* text, Color& out) {
  if (!text || text[0] != '#') return false;
  size_t n = std::strlen(text + 1);
  if (n != 6 && n != 8) return false;
  float parts[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < n / 2; ++i) {
    int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {parts[0], parts[1], parts[2], parts[3]};
  return true;
}

// Keys must be sorted by time, since each search stops at the first key at or after t. Between
// keys at 0.2 and 0.6, t = 0.3 blends by 0.25. Outside the keys the nearest end value holds.
Color Gradient::Evaluate(float t) const {
  t = Clamp01(t);
  Color c = Color::White();
  if (!colorKeys.empty()) {
    const ColorKey* prev = &colorKeys.front();
    if (t <= prev->time) {
      c = prev->color;
    } else {
      c = colorKeys.back().color;
      for (const ColorKey& k : colorKeys) {
        if (t <= k.time) {
          float span = k.time - prev->time;
          c = Color::Lerp(prev->color, k.color, span > 0 ? (t - prev->time) / span : 1.0f);
          break;
        }
        prev = &k;
      }
    }
  }
  float alpha = 1;
  if (!alphaKeys.empty()) {
    const AlphaKey* prev = &alphaKeys.front();
    if (t <= prev->time) {
      alpha = prev->alpha;
    } else {
      alpha = alphaKeys.back().alpha;
      for (const AlphaKey& k : alphaKeys) {
        if (t <= k.time) {
          float span = k.time - prev->time;
          alpha = LerpUnclamped(prev->alpha, k.alpha, span > 0 ? (t - prev->time) / span : 1.0f);
          break;
        }
        prev = &k;
      }
    }
  }
  // Alpha comes from the alpha keys, or is 1 without them; the alpha of a colour key is replaced.
  c.a = alpha;
  return c;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  // Returning here leaves velocity as it was and avoids a division by zero further down.
  if (deltaTime <= 0) return current;
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance the spring sees is what caps the speed; goal moves closer to match.
  change = Clamp(change, -maxChange, maxChange);
  float goal = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float out = goal + (change + temp) * decay;
  // Never pass the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = (out - target) / deltaTime;
  }
  return out;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  if (deltaTime <= 0) return current;
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  // The limit applies to the length rather than to each axis, so the direction of travel is kept.
  Vec3 change = Vec3::ClampMagnitude(current - target, maxSpeed * smoothTime);
  Vec3 goal = current - change;
  Vec3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vec3 out = goal + (change + temp) * decay;
  // Never pass the target: if the step crossed it, stop there.
  if (Vec3::Dot(target - current, out - target) > 0) {
    out = target;
    velocity = (out - target) / deltaTime;
  }
  return out;
}

}  // namespace hl

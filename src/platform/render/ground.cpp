// The ground: shapes' outlines as signed distances, the bake of the ground map, and the
// lawn's patches (value noise on an integer hash, so the GL shader reproduces it exactly).
#include "platform/render/ground.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine.h"
#include "platform/render/render.h"

namespace hl {

namespace {
constexpr Color Hex(uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 255u) / 255.0f,
          static_cast<float>((rgb >> 8) & 255u) / 255.0f, static_cast<float>(rgb & 255u) / 255.0f};
}
}  // namespace

Color GroundKindColor(GroundKind kind) {
  switch (kind) {
    case GroundKind::Grass:
      return Hex(0x6cbf4e);
    case GroundKind::Field:
      return Hex(0xb07a48);
    case GroundKind::Yard:
      return Hex(0xe2c28a);
    case GroundKind::Path:
      return Hex(0xe8c98f);
    case GroundKind::Water:
      return Hex(0x5ec8e8);
  }
  return Color::White();
}

// ---- the lawn ----

namespace {

// Coordinates become unsigned before multiplying, so negative cells and overflow wrap in a defined
// way.
uint32_t Hash(int32_t x, int32_t y) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u;
  h ^= h >> 13;
  h *= 0x85ebca6bu;
  h ^= h >> 16;
  return h;
}

// The low 16 bits of the hash as a value from 0 to 1, both ends included.
float Lattice(int32_t x, int32_t y) { return static_cast<float>(Hash(x, y) & 0xffffu) / 65535.0f; }

// Blends the four lattice values around p. Floor, unlike a plain cast, keeps cells even below
// zero: -0.3 falls in cell -1 with a fraction of 0.7.
float ValueNoise(Vec2 p) {
  float fx = std::floor(p.x), fy = std::floor(p.y);
  auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  float tx = p.x - fx, ty = p.y - fy;
  // Smoothstep flattens the blend at the cell borders, so no creases show along the lattice lines.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = Lattice(ix, iy), b = Lattice(ix + 1, iy), c = Lattice(ix, iy + 1),
        d = Lattice(ix + 1, iy + 1);
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

}  // namespace

Color LawnColor(Color grass, float patchSize, float amount, Vec2 xz) {
  Vec2 p = xz / std::max(patchSize, 0.01f);
  // Two octaves: broad patches and a finer mottling inside them; 0..1.
  float n = 0.65f * ValueNoise(p) + 0.35f * ValueNoise(p * 2.3f + Vec2{17.0f, 5.0f});
  // Noise of 0..1 becomes a brightness factor around 1: with amount 0.1, n = 0.75 gives 1.05. The
  // result is not clamped, and alpha is left alone.
  float k = 1 + amount * (2 * n - 1);
  return {grass.r * k, grass.g * k, grass.b * k, grass.a};
}

// ---- shapes ----

GroundShape::GroundShape() : world_(HasEngine() ? &CurrentEngine().render : nullptr) {
  if (world_) world_->Add(world_->groundShapes_, this, index_);
}

GroundShape::~GroundShape() {
  if (world_) world_->Remove(world_->groundShapes_, index_);
}

namespace {

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = ab.SqrLength();
  // Clamping holds the nearest point between a and b; a segment of no length is measured as the
  // point a.
  float t = len2 > 0 ? Clamp01(Vec2::Dot(p - a, ab) / len2) : 0;
  return (p - (a + ab * t)).Length();
}

}  // namespace

// Negative inside, zero on the outline, positive outside, with p in the shape's own axes.
// BakeGround turns this into coverage, and Detail uses it as the depth into water.
float GroundShape::Distance(Vec2 p) const {
  switch (form) {
    case GroundForm::Rect: {
      Vec2 half = size * 0.5f;
      // The radius can't exceed the shorter half side. The distance is taken to a box shrunk by r,
      // then r is subtracted: for size 4 x 2 and radius 0.5, the point (3, 0) gives q = (1.5,
      // -0.5) and a distance of 1.
      float r = Clamp(cornerRadius, 0.0f, std::min(half.x, half.y));
      Vec2 q{std::fabs(p.x) - half.x + r, std::fabs(p.y) - half.y + r};
      Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
      return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - r;
    }
    case GroundForm::Circle: {
      // The lower limit keeps a zero size from dividing by zero. With unequal sides this is an
      // ellipse: the outline is where u has length 1, and distances from it are scaled by the
      // shorter half axis.
      Vec2 half{std::max(size.x * 0.5f, 1e-3f), std::max(size.y * 0.5f, 1e-3f)};
      Vec2 u{p.x / half.x, p.y / half.y};
      return (u.Length() - 1) * std::min(half.x, half.y);
    }
    case GroundForm::Polygon: {
      // Fewer than three points enclose nothing; the huge distance makes the bake's coverage zero.
      if (points.size() < 3) return 1e9f;
      float d = 1e9f;
      bool inside = false;
      // j trails i and starts at the last point, so the closing edge is included without repeating
      // the first point.
      for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        Vec2 a = points[i], b = points[j];
        d = std::min(d, SegmentDistance(p, a, b));
        // Even-odd test: each edge crossed to the right of p flips inside. Comparing with > on
        // both ends counts a shared vertex once, and it also rules out level edges before the
        // division by b.y - a.y.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
          inside = !inside;
      }
      return inside ? -d : d;
    }
    case GroundForm::Line: {
      // Distance to the centre line less half the width, which rounds the ends and joints. A
      // single point draws a disc.
      if (points.empty()) return 1e9f;
      float d = (p - points[0]).Length();
      for (size_t i = 0; i + 1 < points.size(); ++i)
        d = std::min(d, SegmentDistance(p, points[i], points[i + 1]));
      return d - width * 0.5f;
    }
  }
  return 1e9f;
}

// The box in the shape's own axes, before softness, which BakeGround adds.
void GroundShape::LocalBounds(Vec2& lo, Vec2& hi) const {
  if (form == GroundForm::Rect || form == GroundForm::Circle) {
    hi = size * 0.5f;
    lo = -hi;
    return;
  }
  lo = {1e9f, 1e9f};
  hi = {-1e9f, -1e9f};
  for (Vec2 p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Without points the inverted starting box would remain and stretch the map enormously, so it
  // collapses to the origin.
  if (points.empty()) lo = hi = {};
  if (form == GroundForm::Line) {
    Vec2 w{width * 0.5f, width * 0.5f};
    lo -= w;
    hi += w;
  }
}

// ---- the ground map ----

Color GroundMap::At(Vec2 xz) const {
  // Bilinear between texel centres, as the GPU samples it; clear outside the map.
  float fx = (xz.x - origin.x) * texelsPerUnit - 0.5f,
        fy = (xz.y - origin.y) * texelsPerUnit - 0.5f;
  float x0 = std::floor(fx), y0 = std::floor(fy);
  float tx = fx - x0, ty = fy - y0;
  float sum[4] = {0, 0, 0, 0};
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      int x = static_cast<int>(x0) + dx, y = static_cast<int>(y0) + dy;
      // Texels off the map add nothing, so colour and alpha fade together at its border.
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      float k = (dx ? tx : 1 - tx) * (dy ? ty : 1 - ty);
      size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      for (int c = 0; c < 4; ++c)
        sum[c] += k * static_cast<float>(rgba[i + static_cast<size_t>(c)]) / 255.0f;
    }
  // The stored colours are premultiplied, so dividing by the summed alpha restores the plain
  // colour: 0.2 red at alpha 0.4 returns 0.5. Nearly clear samples return early, as the division
  // would be meaningless.
  if (sum[3] <= 1e-4f) return {0, 0, 0, 0};
  return {sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], sum[3]};
}

namespace {

constexpr int kMaxGroundMap = 2048;
constexpr float kGroundMargin = 2;  // world units of clear border around the shapes

// What a shape's texel looks like beyond its flat colour: furrows, a shore, grit.
Color Detail(const GroundShape& s, Color c, Vec2 local, float d) {
  switch (s.kind) {
    case GroundKind::Field: {
      // Rows along x, a ridge every 0.9 units, and a darker rim where the soil is turned.
      float row = 0.5f + 0.5f * std::sin(local.y * 2 * kPi / 0.9f);
      float k = 0.86f + 0.2f * row;
      return {c.r * k, c.g * k, c.b * k, c.a};
    }
    case GroundKind::Water: {
      // Light at the shore, deeper towards the middle.
      float shore = Clamp01(1 + d / 0.6f), deep = Clamp01(-d / 4);
      Color w = Color::Lerp(c, Color{c.r * 0.78f, c.g * 0.86f, c.b * 0.95f, c.a}, deep);
      return Color::Lerp(w, Color{0.86f, 0.96f, 1, c.a}, shore * 0.55f);
    }
    case GroundKind::Path:
    case GroundKind::Yard: {
      // A little grit, and a slightly darker, trodden middle on paths.
      float grit =
          (static_cast<float>(
               Hash(static_cast<int32_t>(local.x * 6), static_cast<int32_t>(local.y * 6)) & 255u) /
               255.0f -
           0.5f) *
          0.05f;
      // Grit lies within ±0.025, so brightness stays between 0.975 and 1.025, one value for each
      // cell a sixth of a unit wide.
      float k = 1 + grit;
      return {c.r * k, c.g * k, c.b * k, c.a};
    }
    case GroundKind::Grass:
      return c;
  }
  return c;
}

}  // namespace

// Rebakes only when the signature of the enabled shapes changes. A new field that affects the bake
// must be mixed in here too, or editing it would leave the old map in place.
void RenderWorld::UpdateGround() {
  // What the shapes are now, in one number: fields, where they stand, in what order.
  uint64_t h = 1469598103934665603ull;
  // FNV-1a over raw bytes; each step depends on the last, so the same shapes in another order give
  // another signature.
  auto mix = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  // Refilled in registration order on each call, because BakeGround sorts this same list in place.
  // Disabling a shape drops it from the list and so changes the signature.
  groundDrawn_.clear();
  for (GroundShape* s : groundShapes_)
    if (s->isActiveAndEnabled()) groundDrawn_.push_back(s);
  for (GroundShape* s : groundDrawn_) {
    mix(&s->kind, sizeof s->kind);
    mix(&s->form, sizeof s->form);
    mix(&s->size, sizeof s->size);
    mix(&s->cornerRadius, sizeof(float));
    mix(&s->width, sizeof(float));
    mix(&s->color, sizeof s->color);
    mix(&s->softness, sizeof(float));
    mix(&s->order, sizeof(int));
    if (!s->points.empty()) mix(s->points.data(), s->points.size() * sizeof(Vec2));
    Vec3 p = s->transform()->position();
    float yaw = s->transform()->eulerAngles().y;
    mix(&p, sizeof p);
    mix(&yaw, sizeof yaw);
  }
  // The version test lets a map still at version 0 be baked whatever its signature.
  if (h == groundSignature_ && groundMap_.version > 0) return;
  groundSignature_ = h;
  BakeGround();
}

// Works on groundDrawn_ as UpdateGround left it: sorts it, places each shape in the world, sizes
// the map around them all, then paints them in turn. The version rises even when there is nothing
// to draw.
void RenderWorld::BakeGround() {
  GroundMap& m = groundMap_;
  ++m.version;
  // Lowest first; the order of registration breaks ties, so a bake is repeatable.
  std::stable_sort(groundDrawn_.begin(), groundDrawn_.end(),
                   [](const GroundShape* a, const GroundShape* b) {
                     // At equal order the kind's enum value decides, and only then the order of
                     // registration.
                     return a->order != b->order ? a->order < b->order : a->kind < b->kind;
                   });
  struct Placed {
    const GroundShape* shape;
    Vec2 centre;
    Vec2 ax, az;  // where the shape's own x and z axes point on the ground
    Vec2 lo, hi;  // world box with its soft edge
  };
  std::vector<Placed> placed;
  Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (const GroundShape* s : groundDrawn_) {
    Vec3 p = s->transform()->position();
    Quat q = s->transform()->rotation();
    Vec3 x = q * Vec3::Right(), z = q * Vec3::Forward();
    // The axes are flattened onto the ground and brought back to unit length, so a tilt doesn't
    // shrink the shape.
    Vec2 ax = Vec2{x.x, x.z}.Normalized(), az = Vec2{z.x, z.z}.Normalized();
    // An axis pointing straight up leaves no direction on the ground; both then fall back to the
    // world's x and z.
    if (ax.SqrLength() < 0.5f || az.SqrLength() < 0.5f) ax = {1, 0}, az = {0, 1};
    Placed pl{s, {p.x, p.z}, ax, az, {}, {}};
    Vec2 a, b;
    s->LocalBounds(a, b);
    float soft = std::max(s->softness, 0.0f);
    a -= Vec2{soft, soft};
    b += Vec2{soft, soft};
    pl.lo = {1e9f, 1e9f};
    pl.hi = {-1e9f, -1e9f};
    // All four corners are needed because a turned box reaches further: a 2 x 2 box at 45 degrees
    // spans about 2.83 units.
    for (Vec2 c : {a, b, Vec2{a.x, b.y}, Vec2{b.x, a.y}}) {
      Vec2 w = pl.centre + pl.ax * c.x + pl.az * c.y;
      pl.lo = {std::min(pl.lo.x, w.x), std::min(pl.lo.y, w.y)};
      pl.hi = {std::max(pl.hi.x, w.x), std::max(pl.hi.y, w.y)};
    }
    lo = {std::min(lo.x, pl.lo.x), std::min(lo.y, pl.lo.y)};
    hi = {std::max(hi.x, pl.hi.x), std::max(hi.y, pl.hi.y)};
    placed.push_back(pl);
  }
  // With no shapes the map becomes a single clear texel, which also avoids sizing it from the
  // inverted box.
  if (placed.empty()) {
    m.width = m.height = 1;
    m.origin = {};
    m.rgba.assign(4, 0);
    return;
  }
  lo -= Vec2{kGroundMargin, kGroundMargin};
  hi += Vec2{kGroundMargin, kGroundMargin};
  float span = std::max(hi.x - lo.x, hi.y - lo.y);
  // Eight texels per unit up to a span of 256 units, coarser beyond that: 512 units get 4.
  m.texelsPerUnit = std::min(8.0f, static_cast<float>(kMaxGroundMap) / span);
  m.origin = lo;
  m.width = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) * m.texelsPerUnit)));
  m.height = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) * m.texelsPerUnit)));
  std::vector<float> acc(static_cast<size_t>(m.width) * static_cast<size_t>(m.height) * 4, 0.0f);
  float texel = 1 / m.texelsPerUnit;
  for (const Placed& pl : placed) {
    const GroundShape& s = *pl.shape;
    Color base = s.drawnColor();
    // Never sharper than a texel, so edges stay filtered.
    float soft = std::max(s.softness, texel * 1.5f);
    // Only texels in the shape's own box are visited. The far side gets one extra because the cast
    // rounds down, and both ends are held within the map.
    int x0 = std::max(0, static_cast<int>((pl.lo.x - lo.x) * m.texelsPerUnit));
    int x1 = std::min(m.width - 1, static_cast<int>((pl.hi.x - lo.x) * m.texelsPerUnit) + 1);
    int y0 = std::max(0, static_cast<int>((pl.lo.y - lo.y) * m.texelsPerUnit));
    int y1 = std::min(m.height - 1, static_cast<int>((pl.hi.y - lo.y) * m.texelsPerUnit) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        // Samples at texel centres, matching the half texel that GroundMap::At subtracts.
        Vec2 w{lo.x + (static_cast<float>(x) + 0.5f) * texel,
               lo.y + (static_cast<float>(y) + 0.5f) * texel};
        Vec2 d = w - pl.centre;
        // Projecting onto the shape's axes undoes its placement, giving the coordinates Distance
        // and Detail expect.
        Vec2 local{Vec2::Dot(d, pl.ax), Vec2::Dot(d, pl.az)};
        float dist = s.Distance(local);
        // The soft edge straddles the outline: coverage is 0.5 on it and reaches 0 half of soft
        // outside. With soft = 1, a distance of 0.25 gives t = 0.25 and a coverage of about 0.16.
        float t = Clamp01(0.5f - dist / soft);
        float a = t * t * (3 - 2 * t);
        if (a <= 0) continue;
        Color c = Detail(s, base, local, dist);
        float* o =
            &acc[(static_cast<size_t>(y) * static_cast<size_t>(m.width) + static_cast<size_t>(x)) *
                 4];
        // Premultiplied "over".
        o[0] = c.r * a + o[0] * (1 - a);
        o[1] = c.g * a + o[1] * (1 - a);
        o[2] = c.b * a + o[2] * (1 - a);
        o[3] = a + o[3] * (1 - a);
      }
  }
  // Painting in floats and rounding once here keeps overlapping soft edges from piling up rounding
  // errors. The clamp matters because Detail can brighten a channel past 1.
  m.rgba.resize(acc.size());
  for (size_t i = 0; i < acc.size(); ++i)
    m.rgba[i] = static_cast<uint8_t>(std::lround(Clamp01(acc[i]) * 255.0f));
}

// ---- the lawn's renderer ----

Ground::Ground() {
  SetBoxFollowsMesh(false);  // its box is its size's
  SetMesh("Plane");
  castShadows = false;
  SetColor(Hex(0x7ccf5b));
}

// The scale applies before the transform, so size is in the object's own units: 30 x 20 scales the
// mesh by 3 and 2.
Mat4 Ground::planeMatrix() const {
  // The Plane mesh is 10 x 10.
  return transform()->localToWorldMatrix() * Mat4::Scale({size.x / 10, 1, size.y / 10});
}

// Uses half of size directly with the unscaled transform, so it matches the plane that planeMatrix
// draws. Change the two together, or visibility would test the wrong box.
Bounds Ground::bounds() const {
  return Bounds{{}, {size.x * 0.5f, 0, size.y * 0.5f}}.Transformed(
      transform()->localToWorldMatrix());
}

}  // namespace hl

// Procedural sprites: CPU RGBA bitmaps painted from signed distance functions, the
// built-in interface shapes (squares, rounded rectangles, circles, rings, the coin that
// rich text shows for <sprite=0>, an arrow, the joystick, a gear, the advert badge), and
// the painting kit the game draws its own pictures with. The game registers its pictures
// by name with the interface (UI::RegisterSprite) or as bitmaps with the renderer. Same
// size in, same pixels out; rows run top to bottom as in image files.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace hl {

enum class BuiltinSprite : uint8_t {
  Square,
  RoundedRect,
  Circle,
  Ring,
  Coin,
  Arrow,  // points up
  JoystickBase,
  JoystickKnob,
  Gear,
  AdBadge,  // a play triangle on a rounded badge
};
inline constexpr int kBuiltinSpriteCount = static_cast<int>(BuiltinSprite::AdBadge) + 1;

// The name a built-in sprite is registered under ("Circle", "Coin", ...).
std::string_view BuiltinSpriteName(BuiltinSprite s);

struct SpriteBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, straight alpha
};

// Draws a built-in sprite `size` pixels square (the rounded rectangle is stretchable: its
// corners are a fixed fraction of the side).
SpriteBitmap DrawBuiltinSprite(BuiltinSprite s, int size = 128);

// A picture drawn on demand, `size` pixels square.
using SpriteDrawer = std::function<SpriteBitmap(int size)>;

// ---- the painting kit ----
// Distances in a square space from -1 to 1 with y up, negative inside.
namespace sdf {

inline float Circle(Vec2 p, Vec2 c, float r) { return (p - c).Length() - r; }

inline float Box(Vec2 p, Vec2 c, Vec2 half, float radius = 0) {
  Vec2 d = p - c;
  Vec2 q{std::fabs(d.x) - half.x + radius, std::fabs(d.y) - half.y + radius};
  Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// An ellipse, approximately (exact on the axes, good enough for one pixel of smoothing).
inline float Ellipse(Vec2 p, Vec2 c, Vec2 radii) {
  Vec2 d{(p.x - c.x) / radii.x, (p.y - c.y) / radii.y};
  return (d.Length() - 1.0f) * std::min(radii.x, radii.y);
}

inline float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = Clamp01(Vec2::Dot(pa, ba) / Vec2::Dot(ba, ba));
  return (pa - ba * h).Length() - r;
}

// A convex polygon with corners counter-clockwise: the largest distance beyond an edge.
template <size_t N>
float Polygon(Vec2 p, const std::array<Vec2, N>& v) {
  float d = -1e9f;
  for (size_t i = 0; i < N; ++i) {
    Vec2 a = v[i], b = v[(i + 1) % N];
    Vec2 e = (b - a).Normalized();
    Vec2 outward{e.y, -e.x};
    d = std::max(d, Vec2::Dot(p - a, outward));
  }
  return d;
}

// A five-pointed star, from its two radii (points every 72 degrees, first one up).
inline float Star(Vec2 p, Vec2 c, float outer, float inner) {
  Vec2 d = p - c;
  float angle = std::atan2(d.x, d.y);  // 0 up, clockwise
  float sector = 2.0f * kPi / 5.0f;
  float a = std::fmod(angle + kPi * 2.0f + sector * 0.5f, sector) - sector * 0.5f;
  Vec2 q = Vec2{std::fabs(std::sin(a)), std::cos(a)} * d.Length();
  // The edge from the point (0, outer) to the inner corner at half a sector.
  Vec2 tip{0, outer};
  Vec2 corner{std::sin(sector * 0.5f) * inner, std::cos(sector * 0.5f) * inner};
  Vec2 e = (corner - tip).Normalized();
  Vec2 n{e.y, -e.x};
  if (Vec2::Dot(n, tip) < 0) n = -n;  // pointing away from the centre
  // Distance to the edge's line: exact near the edge, which is all smoothing needs.
  return Vec2::Dot(q - tip, n);
}

}  // namespace sdf

// Paints shapes back to front with one pixel of anti-aliasing.
class SpriteCanvas {
 public:
  int size;
  std::vector<Color> px;
  explicit SpriteCanvas(int s) : size(s), px(static_cast<size_t>(s * s), Color::Clear()) {}

  // Paints colour `c` wherever `shape` is negative, with one pixel of smoothing.
  template <class F>
  void Fill(F shape, Color c) {
    float pixel = 2.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        Vec2 p{(static_cast<float>(x) + 0.5f) * pixel - 1.0f,
               1.0f - (static_cast<float>(y) + 0.5f) * pixel};
        float coverage = Clamp01(0.5f - shape(p) / pixel);
        if (coverage <= 0) continue;
        Color& d = px[static_cast<size_t>(y * size + x)];
        float a = c.a * coverage;
        float out = a + d.a * (1 - a);
        if (out <= 0) continue;
        d = {(c.r * a + d.r * d.a * (1 - a)) / out, (c.g * a + d.g * d.a * (1 - a)) / out,
             (c.b * a + d.b * d.a * (1 - a)) / out, out};
      }
  }
  // The shape in `c` with a dark outline of `width` around it.
  template <class F>
  void Outlined(F shape, Color c, float width = 0.06f) {
    Fill([&](Vec2 p) { return shape(p) - width; }, Shade(c, 0.45f));
    Fill(shape, c);
  }
  static Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
  static Color Tint(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
  }

  SpriteBitmap Bitmap() const;
};

}  // namespace hl

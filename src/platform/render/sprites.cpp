// Procedural drawing of the built-in sprites. Each picture is a few shapes given by
// signed distance functions (negative inside), painted back to front with one pixel of
// anti-aliasing, in a square space from -1 to 1 with y up. Icons get a dark outline so
// they read on any background.
#include "platform/render/sprites.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/math.h"

namespace hl {

namespace {

constexpr std::array<std::string_view, kBuiltinSpriteCount> kNames = {"Square",
                                                                      "RoundedRect",
                                                                      "Circle",
                                                                      "Ring",
                                                                      "Coin",
                                                                      "Arrow",
                                                                      "JoystickBase",
                                                                      "JoystickKnob",
                                                                      "Gear",
                                                                      "AdBadge",
                                                                      "IconMoney",
                                                                      "IconEgg",
                                                                      "IconWool",
                                                                      "IconYarn",
                                                                      "IconMilk",
                                                                      "IconCheese",
                                                                      "IconOstrichEgg",
                                                                      "IconAlpacaWool",
                                                                      "IconAlpacaYarn",
                                                                      "IconBuffaloMilk",
                                                                      "IconBuffaloCheese",
                                                                      "IconDinosaurEgg",
                                                                      "IconDragonWool",
                                                                      "IconDragonYarn",
                                                                      "IconUnicornMilk",
                                                                      "IconUnicornCheese",
                                                                      "IconCheeseBlue",
                                                                      "IconCheeseBrie"};

// ---- distance functions ----

float Circle(Vec2 p, Vec2 c, float r) { return (p - c).Length() - r; }

float Box(Vec2 p, Vec2 c, Vec2 half, float radius = 0) {
  Vec2 d = p - c;
  Vec2 q{std::fabs(d.x) - half.x + radius, std::fabs(d.y) - half.y + radius};
  Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// An ellipse, approximately (exact on the axes, good enough for one pixel of smoothing).
float Ellipse(Vec2 p, Vec2 c, Vec2 radii) {
  Vec2 d{(p.x - c.x) / radii.x, (p.y - c.y) / radii.y};
  return (d.Length() - 1.0f) * std::min(radii.x, radii.y);
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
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
float Star(Vec2 p, Vec2 c, float outer, float inner) {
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

// ---- painting ----

struct Canvas {
  int size;
  std::vector<Color> px;
  explicit Canvas(int s) : size(s), px(static_cast<size_t>(s * s), Color::Clear()) {}

  // Paints colour `c` wherever `sdf` is negative, with one pixel of smoothing.
  template <class F>
  void Fill(F sdf, Color c) {
    float pixel = 2.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        Vec2 p{(static_cast<float>(x) + 0.5f) * pixel - 1.0f,
               1.0f - (static_cast<float>(y) + 0.5f) * pixel};
        float coverage = Clamp01(0.5f - sdf(p) / pixel);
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
  void Outlined(F sdf, Color c, float width = 0.06f) {
    Fill([&](Vec2 p) { return sdf(p) - width; }, Shade(c, 0.45f));
    Fill(sdf, c);
  }
  static Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
  static Color Tint(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
  }

  SpriteBitmap Bitmap() const {
    SpriteBitmap b;
    b.width = b.height = size;
    b.rgba.resize(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
      const Color& c = px[i];
      b.rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(Clamp01(c.r) * 255));
      b.rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(Clamp01(c.g) * 255));
      b.rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(Clamp01(c.b) * 255));
      b.rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(Clamp01(c.a) * 255));
    }
    return b;
  }
};

// ---- pictures shared by several icons ----

void CoinPicture(Canvas& k) {
  Color rim{0.86f, 0.56f, 0.08f}, face{1.0f, 0.80f, 0.18f};
  k.Outlined([](Vec2 p) { return Circle(p, {0, 0}, 0.86f); }, rim, 0.07f);
  k.Fill([](Vec2 p) { return Circle(p, {0, 0}, 0.68f); }, face);
  k.Fill([](Vec2 p) { return std::fabs(Circle(p, {0, 0}, 0.62f)) - 0.025f; }, rim);
  k.Fill([](Vec2 p) { return Star(p, {0, -0.02f}, 0.42f, 0.18f); }, rim);
  k.Fill([](Vec2 p) { return Ellipse(p, {-0.36f, 0.4f}, {0.14f, 0.08f}); }, Color{1, 1, 1, 0.7f});
}

void EggPicture(Canvas& k, Color shell, bool spots, Color spot) {
  // Wider at the bottom: the horizontal radius shrinks towards the top.
  auto egg = [](Vec2 p) {
    float rx = 0.58f - 0.1f * Clamp(p.y + 0.05f, -1.0f, 1.0f);
    return Ellipse(p, {0, -0.05f}, {rx, 0.8f});
  };
  k.Outlined(egg, shell);
  if (spots) {
    const Vec2 at[] = {
        {-0.2f, 0.3f}, {0.22f, 0.05f}, {-0.1f, -0.3f}, {0.25f, -0.45f}, {0.05f, 0.5f}};
    for (Vec2 c : at) k.Fill([c](Vec2 p) { return Circle(p, c, 0.09f); }, spot);
  }
  k.Fill([](Vec2 p) { return Ellipse(p, {-0.22f, 0.3f}, {0.09f, 0.18f}); }, Color{1, 1, 1, 0.6f});
}

void WoolPicture(Canvas& k, Color wool) {
  const Vec2 puffs[] = {{-0.45f, -0.2f}, {0.45f, -0.2f}, {-0.22f, 0.2f},
                        {0.22f, 0.22f},  {0, -0.3f},     {0, 0.05f}};
  auto cloud = [&](Vec2 p) {
    float d = 1e9f;
    for (Vec2 c : puffs) d = std::min(d, Circle(p, c, 0.36f));
    return d;
  };
  k.Outlined(cloud, wool);
  k.Fill([](Vec2 p) { return Circle(p, {-0.25f, 0.32f}, 0.1f); }, Canvas::Tint(wool, 0.6f));
}

void YarnPicture(Canvas& k, Color yarn) {
  k.Outlined([](Vec2 p) { return Segment(p, {0.45f, -0.6f}, {0.85f, -0.8f}, 0.04f); }, yarn, 0.04f);
  k.Outlined([](Vec2 p) { return Circle(p, {0, 0.05f}, 0.7f); }, yarn);
  Color strand = Canvas::Shade(yarn, 0.7f);
  // Strands wound across the ball, clipped to it.
  for (int i = -2; i <= 2; ++i) {
    float off = static_cast<float>(i) * 0.26f;
    k.Fill(
        [off](Vec2 p) {
          float band = std::fabs((p.x - p.y * 0.6f) - off) - 0.035f;
          return std::max(band, Circle(p, {0, 0.05f}, 0.64f));
        },
        strand);
  }
}

void BottlePicture(Canvas& k, Color milk, Color cap) {
  auto bottle = [](Vec2 p) {
    return std::min(Box(p, {0, -0.25f}, {0.42f, 0.6f}, 0.16f),
                    Box(p, {0, 0.5f}, {0.2f, 0.3f}, 0.06f));
  };
  k.Outlined(bottle, milk);
  k.Fill([](Vec2 p) { return Box(p, {0, 0.78f}, {0.25f, 0.1f}, 0.04f); }, cap);
  k.Fill([](Vec2 p) { return Box(p, {0, -0.3f}, {0.42f, 0.2f}); }, Canvas::Tint(cap, 0.25f));
  k.Fill(
      [](Vec2 p) {
        return Box(p, {-0.22f, -0.2f}, {0.05f, 0.4f}, 0.05f);
      },
      Color{1, 1, 1, 0.55f});
}

void WedgePicture(Canvas& k, Color cheese, Color holes) {
  std::array<Vec2, 3> wedge = {Vec2{-0.85f, -0.6f}, Vec2{0.85f, -0.6f}, Vec2{0.55f, 0.6f}};
  k.Outlined([&](Vec2 p) { return Polygon(p, wedge); }, cheese);
  std::array<Vec2, 4> side = {Vec2{-0.85f, -0.6f}, Vec2{0.85f, -0.6f}, Vec2{0.85f, -0.35f},
                              Vec2{-0.85f, -0.35f}};
  k.Fill([&](Vec2 p) { return std::max(Polygon(p, side), Polygon(p, wedge)); },
         Canvas::Shade(cheese, 0.85f));
  const Vec2 at[] = {{0.05f, 0.0f}, {0.45f, 0.15f}, {-0.35f, -0.15f}, {0.4f, -0.3f}};
  const float r[] = {0.13f, 0.09f, 0.1f, 0.07f};
  for (int i = 0; i < 4; ++i)
    k.Fill([&, i](Vec2 p) { return std::max(Circle(p, at[i], r[i]), Polygon(p, wedge)); }, holes);
}

void WheelPicture(Canvas& k, Color rind, Color inside, bool veins, Color vein) {
  auto wheel = [](Vec2 p) { return Ellipse(p, {0, 0}, {0.85f, 0.6f}); };
  k.Outlined(wheel, rind);
  k.Fill([](Vec2 p) { return Ellipse(p, {0, 0}, {0.72f, 0.48f}); }, Canvas::Tint(rind, 0.3f));
  if (veins) {
    const Vec2 at[] = {
        {-0.4f, 0.1f}, {0.1f, 0.25f}, {0.3f, -0.15f}, {-0.15f, -0.2f}, {0.45f, 0.2f}};
    for (Vec2 c : at) k.Fill([c](Vec2 p) { return Circle(p, c, 0.08f); }, vein);
  }
  // A cut-out wedge shows the paste, with the rind's dark edge along the cut.
  std::array<Vec2, 3> cut = {Vec2{0.05f, 0}, Vec2{0.95f, -0.3f}, Vec2{0.95f, 0.3f}};
  k.Fill([&](Vec2 p) { return std::max(Polygon(p, cut), wheel(p)) - 0.04f; },
         Canvas::Shade(rind, 0.45f));
  k.Fill([&](Vec2 p) { return std::max(Polygon(p, cut), wheel(p)); }, inside);
}

}  // namespace

std::string_view BuiltinSpriteName(BuiltinSprite s) { return kNames[static_cast<size_t>(s)]; }

BuiltinSprite ItemIcon(int kind) {
  if (kind < 1 || kind > kItemKindCount) return BuiltinSprite::Square;
  return static_cast<BuiltinSprite>(static_cast<int>(BuiltinSprite::IconMoney) + kind - 1);
}

SpriteBitmap DrawBuiltinSprite(BuiltinSprite s, int size) {
  Canvas k(size);
  const Color white = Color::White();
  switch (s) {
    case BuiltinSprite::Square:
      k.Fill([](Vec2) { return -1.0f; }, white);
      break;
    case BuiltinSprite::RoundedRect:
      k.Fill([](Vec2 p) { return Box(p, {0, 0}, {1, 1}, 0.4f); }, white);
      break;
    case BuiltinSprite::Circle:
      k.Fill([](Vec2 p) { return Circle(p, {0, 0}, 0.98f); }, white);
      break;
    case BuiltinSprite::Ring:
      k.Fill([](Vec2 p) { return std::fabs(Circle(p, {0, 0}, 0.86f)) - 0.12f; }, white);
      break;
    case BuiltinSprite::Coin:
    case BuiltinSprite::IconMoney:
      CoinPicture(k);
      break;
    case BuiltinSprite::Arrow: {
      std::array<Vec2, 3> head = {Vec2{-0.8f, 0.05f}, Vec2{0.8f, 0.05f}, Vec2{0, 0.9f}};
      k.Fill(
          [&](Vec2 p) {
            return std::min(Polygon(p, head), Box(p, {0, -0.42f}, {0.3f, 0.5f}));
          },
          white);
      break;
    }
    case BuiltinSprite::JoystickBase:
      k.Fill([](Vec2 p) { return Circle(p, {0, 0}, 0.96f); }, Color{1, 1, 1, 0.22f});
      k.Fill(
          [](Vec2 p) {
            return std::fabs(Circle(p, {0, 0}, 0.9f)) - 0.06f;
          },
          Color{1, 1, 1, 0.85f});
      break;
    case BuiltinSprite::JoystickKnob:
      k.Fill([](Vec2 p) { return Circle(p, {0, 0}, 0.96f); }, Color{0.85f, 0.87f, 0.9f, 1});
      k.Fill([](Vec2 p) { return Circle(p, {-0.08f, 0.1f}, 0.8f); }, white);
      break;
    case BuiltinSprite::Gear: {
      auto gear = [](Vec2 p) {
        float a = std::atan2(p.y, p.x);
        // Eight flat-topped teeth: a square wave in angle, softened a little.
        float tooth = Clamp01((std::cos(a * 8.0f) + 0.15f) * 4.0f);
        float body = p.Length() - (0.64f + 0.3f * tooth);
        return std::max(body, -Circle(p, {0, 0}, 0.28f));
      };
      k.Fill(gear, white);
      break;
    }
    case BuiltinSprite::AdBadge: {
      k.Fill(
          [](Vec2 p) {
            return Box(p, {0, 0}, {0.95f, 0.7f}, 0.3f);
          },
          Color{0.98f, 0.55f, 0.12f});
      std::array<Vec2, 3> play = {Vec2{-0.25f, -0.38f}, Vec2{0.42f, 0}, Vec2{-0.25f, 0.38f}};
      k.Fill([&](Vec2 p) { return Polygon(p, play) - 0.04f; }, white);
      break;
    }
    case BuiltinSprite::IconEgg:
      EggPicture(k, {0.98f, 0.95f, 0.86f}, false, {});
      break;
    case BuiltinSprite::IconOstrichEgg:
      EggPicture(k, {0.93f, 0.84f, 0.66f}, true, {0.75f, 0.62f, 0.45f});
      break;
    case BuiltinSprite::IconDinosaurEgg:
      EggPicture(k, {0.55f, 0.80f, 0.40f}, true, {0.30f, 0.55f, 0.25f});
      break;
    case BuiltinSprite::IconWool:
      WoolPicture(k, {0.96f, 0.96f, 0.94f});
      break;
    case BuiltinSprite::IconAlpacaWool:
      WoolPicture(k, {0.86f, 0.72f, 0.54f});
      break;
    case BuiltinSprite::IconDragonWool:
      WoolPicture(k, {0.88f, 0.28f, 0.22f});
      break;
    case BuiltinSprite::IconYarn:
      YarnPicture(k, {0.93f, 0.45f, 0.58f});
      break;
    case BuiltinSprite::IconAlpacaYarn:
      YarnPicture(k, {0.72f, 0.52f, 0.34f});
      break;
    case BuiltinSprite::IconDragonYarn:
      YarnPicture(k, {0.82f, 0.16f, 0.14f});
      break;
    case BuiltinSprite::IconMilk:
      BottlePicture(k, {0.97f, 0.97f, 0.97f}, {0.25f, 0.55f, 0.95f});
      break;
    case BuiltinSprite::IconBuffaloMilk:
      BottlePicture(k, {0.97f, 0.93f, 0.84f}, {0.50f, 0.33f, 0.20f});
      break;
    case BuiltinSprite::IconUnicornMilk:
      BottlePicture(k, {0.96f, 0.88f, 1.0f}, {0.78f, 0.40f, 0.90f});
      break;
    case BuiltinSprite::IconCheese:
      WedgePicture(k, {1.0f, 0.82f, 0.25f}, {0.90f, 0.66f, 0.12f});
      break;
    case BuiltinSprite::IconBuffaloCheese:
      WedgePicture(k, {0.98f, 0.64f, 0.24f}, {0.82f, 0.46f, 0.12f});
      break;
    case BuiltinSprite::IconUnicornCheese:
      WedgePicture(k, {0.96f, 0.70f, 0.90f}, {0.78f, 0.48f, 0.86f});
      break;
    case BuiltinSprite::IconCheeseBlue:
      WheelPicture(k, {0.88f, 0.90f, 0.86f}, {0.96f, 0.97f, 0.93f}, true, {0.30f, 0.45f, 0.70f});
      break;
    case BuiltinSprite::IconCheeseBrie:
      WheelPicture(k, {0.97f, 0.95f, 0.88f}, {0.99f, 0.90f, 0.60f}, false, {});
      break;
  }
  return k.Bitmap();
}

}  // namespace hl

// Procedural drawing of the built-in sprites. Each picture is a few shapes given by
// signed distance functions (negative inside), painted back to front with one pixel of
// anti-aliasing, in a square space from -1 to 1 with y up.
#include "platform/render/sprites.h"

namespace hl {

namespace {

using namespace sdf;

// Turns a built-in sprite id into either its registered name or a finished bitmap. Drawing starts
// from a clear canvas, each case paints its shapes over what is already there, and the float
// pixels become bytes only at the end, so the order of the fills decides what shows. The names are
// looked up by enum value, so this table must keep the order of BuiltinSprite.
constexpr std::array<std::string_view, kBuiltinSpriteCount> kNames = {
    "Square", "RoundedRect",  "Circle",       "Ring", "Coin",
    "Arrow",  "JoystickBase", "JoystickKnob", "Gear", "AdBadge"};

void CoinPicture(SpriteCanvas& k) {
  Color rim{0.86f, 0.56f, 0.08f}, face{1.0f, 0.80f, 0.18f};
  k.Outlined([](Vec2 p) { return Circle(p, {0, 0}, 0.86f); }, rim, 0.07f);
  k.Fill([](Vec2 p) { return Circle(p, {0, 0}, 0.68f); }, face);
  // Taking the absolute distance and subtracting 0.025 turns the circle into a thin band, from
  // radius 0.595 to 0.645.
  k.Fill([](Vec2 p) { return std::fabs(Circle(p, {0, 0}, 0.62f)) - 0.025f; }, rim);
  k.Fill([](Vec2 p) { return Star(p, {0, -0.02f}, 0.42f, 0.18f); }, rim);
  k.Fill([](Vec2 p) { return Ellipse(p, {-0.36f, 0.4f}, {0.14f, 0.08f}); }, Color{1, 1, 1, 0.7f});
}

}  // namespace

SpriteBitmap SpriteCanvas::Bitmap() const {
  SpriteBitmap b;
  b.width = b.height = size;
  b.rgba.resize(px.size() * 4);
  // Fill already divides colour by the resulting alpha, so the channels are straight and need only
  // clamping and rounding: 0.5 becomes 128.
  for (size_t i = 0; i < px.size(); ++i) {
    const Color& c = px[i];
    b.rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(Clamp01(c.r) * 255));
    b.rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(Clamp01(c.g) * 255));
    b.rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(Clamp01(c.b) * 255));
    b.rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(Clamp01(c.a) * 255));
  }
  return b;
}

std::string_view BuiltinSpriteName(BuiltinSprite s) { return kNames[static_cast<size_t>(s)]; }

SpriteBitmap DrawBuiltinSprite(BuiltinSprite s, int size) {
  SpriteCanvas k(size);
  const Color white = Color::White();
  switch (s) {
    case BuiltinSprite::Square:
      k.Fill([](Vec2) { return -1.0f; }, white);
      break;
    case BuiltinSprite::RoundedRect:
      // The side is 2 units, so a radius of 0.4 rounds off a fifth of it: 25.6 pixels at size 128.
      k.Fill([](Vec2 p) { return Box(p, {0, 0}, {1, 1}, 0.4f); }, white);
      break;
    case BuiltinSprite::Circle:
      k.Fill([](Vec2 p) { return Circle(p, {0, 0}, 0.98f); }, white);
      break;
    case BuiltinSprite::Ring:
      k.Fill([](Vec2 p) { return std::fabs(Circle(p, {0, 0}, 0.86f)) - 0.12f; }, white);
      break;
    case BuiltinSprite::Coin:
      CoinPicture(k);
      break;
    case BuiltinSprite::Arrow: {
      std::array<Vec2, 3> head = {Vec2{-0.8f, 0.05f}, Vec2{0.8f, 0.05f}, Vec2{0, 0.9f}};
      k.Fill(
          [&](Vec2 p) {
            // The minimum joins both shapes. The shaft reaches y = 0.08, just past the head's base
            // at 0.05, so no seam shows.
            return std::min(Polygon(p, head), Box(p, {0, -0.42f}, {0.3f, 0.5f}));
          },
          white);
      break;
    }
    case BuiltinSprite::JoystickBase:
      k.Fill([](Vec2 p) { return Circle(p, {0, 0}, 0.96f); }, Color{1, 1, 1, 0.22f});
      k.Fill(
          [](Vec2 p) {
            // Covers radius 0.84 to 0.96, ending flush with the disc. Over it the alpha becomes
            // 0.85 + 0.22 * 0.15 = 0.883.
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
        // The maximum with the negated circle cuts out the hub hole.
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
      // Corners must run counter-clockwise, or Polygon's outward normals would point inward.
      std::array<Vec2, 3> play = {Vec2{-0.25f, -0.38f}, Vec2{0.42f, 0}, Vec2{-0.25f, 0.38f}};
      k.Fill([&](Vec2 p) { return Polygon(p, play) - 0.04f; }, white);
      break;
    }
  }
  return k.Bitmap();
}

}  // namespace hl

// The sprites every world starts with, drawn procedurally: "white" (flat rectangles),
// "particle" (a soft round puff), "feather", "heart" and a stand-in "coin" that the
// interface may replace by registering its own under the same name. Each shape is a
// signed distance, turned into coverage with a one-texel soft edge.
#include <cmath>
#include <functional>

#include "platform/render/render.h"

namespace hl {
namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// `shade(x, y)` gets the texel centre in [-1, 1] (y up) and returns a straight-alpha colour.
std::vector<uint8_t> Paint(int w, int h, const std::function<Color(float, float)>& shade) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      float x = (static_cast<float>(col) + 0.5f) / static_cast<float>(w) * 2 - 1;
      float y = 1 - (static_cast<float>(row) + 0.5f) / static_cast<float>(h) * 2;
      Color c = shade(x, y);
      uint8_t* p =
          &px[(static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)) * 4];
      p[0] = Byte(c.r);
      p[1] = Byte(c.g);
      p[2] = Byte(c.b);
      p[3] = Byte(c.a);
    }
  return px;
}

// Coverage of a shape with signed distance `d` (negative inside), `texel` wide edges.
float Cover(float d, float texel) { return Clamp01(0.5f - d / texel); }

}  // namespace

void RegisterBuiltinSprites(RenderWorld& world) {
  world.RegisterSprite("white", 4, 4, std::vector<uint8_t>(64, 255));

  const int n = 64;
  const float texel = 2.0f / n;
  world.RegisterSprite("particle", n, n, Paint(n, n, [](float x, float y) {
                         float r = std::sqrt(x * x + y * y);
                         float a = Clamp01(1 - r);
                         return Color{1, 1, 1, a * a * (3 - 2 * a)};
                       }));

  world.RegisterSprite("feather", n / 2, n, Paint(n / 2, n, [&](float x, float y) {
                         // A leaf-shaped vane, widest below the middle, with a darker shaft.
                         float half = 0.9f * std::sqrt(std::max(0.0f, 1 - y * y)) * (1 - 0.35f * y);
                         float vane = Cover(std::fabs(x) - half, texel * 2);
                         float shaft =
                             Cover(std::fabs(x) - 0.08f, texel * 2) * (y < 0.9f ? 1.0f : 0.0f);
                         float tone = 1 - 0.25f * shaft;
                         return Color{tone, tone, tone * 0.97f, std::max(vane, shaft)};
                       }));

  world.RegisterSprite("heart", n, n, Paint(n, n, [&](float x, float y) {
                         // The classic implicit heart, (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, sampled 4
                         // x 4 per texel for its coverage (it is not a distance, so no soft edge
                         // from it directly).
                         int inside = 0;
                         for (int i = 0; i < 4; ++i)
                           for (int j = 0; j < 4; ++j) {
                             float sx = (x + (static_cast<float>(i) - 1.5f) * texel * 0.25f) * 1.2f;
                             float sy =
                                 (y + (static_cast<float>(j) - 1.5f) * texel * 0.25f) * 1.2f + 0.1f;
                             float q = sx * sx + sy * sy - 1;
                             if (q * q * q - sx * sx * sy * sy * sy <= 0) ++inside;
                           }
                         float light = y > 0.25f && x < -0.1f ? 1.0f : 0.88f;
                         return Color{light, light, light, static_cast<float>(inside) / 16.0f};
                       }));

  world.RegisterSprite(
      "coin", n, n, Paint(n, n, [&](float x, float y) {
        // A gold disc with a darker rim, a raised inner ring and a soft highlight.
        float r = std::sqrt(x * x + y * y);
        float a = Cover(r - 0.96f, texel);
        Color rim{0.78f, 0.52f, 0.08f, a};
        Color face{1.0f, 0.80f, 0.20f, a};
        Color c = r > 0.80f ? rim : face;
        if (r > 0.56f && r < 0.66f) c = Color{0.90f, 0.64f, 0.12f, a};
        float glow =
            Clamp01(1 - std::sqrt((x + 0.35f) * (x + 0.35f) + (y - 0.35f) * (y - 0.35f)) / 0.5f);
        c.r = std::min(1.0f, c.r + 0.25f * glow);
        c.g = std::min(1.0f, c.g + 0.25f * glow);
        c.b = std::min(1.0f, c.b + 0.25f * glow);
        return c;
      }));
}

}  // namespace hl

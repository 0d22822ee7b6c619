// Pictures of the item icons: eggs, wool, yarn, bottles and cheeses in each animal's
// colours, with a dark outline so they read on any background.
#include "core/item_icons.h"

#include <array>
#include <string>

#include "platform/ui/ui.h"

namespace hl {

namespace {

using namespace sdf;

// Indexed by the numeric value of ItemType, so the order must follow the enum. The size comes from
// kItemTypeNames: a type added there without a name here gets an empty one, and the build does not
// complain.
constexpr std::array<std::string_view, kItemTypeNames.size()> kIconNames = {"",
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

// The pictures are signed distance shapes, negative inside, painted in call order with later ones
// on top. Here y grows upwards, and the spot colour is unused when spots is false.
void EggPicture(SpriteCanvas& k, Color shell, bool spots, Color spot) {
  // Wider at the bottom: the horizontal radius shrinks towards the top.
  auto egg = [](Vec2 p) {
    // Near the bottom, at y = -0.85, the radius is 0.58 + 0.08 = 0.66; near the top, at y = 0.75,
    // it is 0.50. The clamp keeps it between 0.48 and 0.68 however far out the point lies.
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

void WoolPicture(SpriteCanvas& k, Color wool) {
  const Vec2 puffs[] = {{-0.45f, -0.2f}, {0.45f, -0.2f}, {-0.22f, 0.2f},
                        {0.22f, 0.22f},  {0, -0.3f},     {0, 0.05f}};
  auto cloud = [&](Vec2 p) {
    // Starts above any distance on the canvas so that the first puff replaces it. The minimum
    // joins the circles into one shape, which gives the cloud a single outline instead of one
    // around each puff.
    float d = 1e9f;
    for (Vec2 c : puffs) d = std::min(d, Circle(p, c, 0.36f));
    return d;
  };
  k.Outlined(cloud, wool);
  k.Fill([](Vec2 p) { return Circle(p, {-0.25f, 0.32f}, 0.1f); }, SpriteCanvas::Tint(wool, 0.6f));
}

void YarnPicture(SpriteCanvas& k, Color yarn) {
  k.Outlined([](Vec2 p) { return Segment(p, {0.45f, -0.6f}, {0.85f, -0.8f}, 0.04f); }, yarn, 0.04f);
  k.Outlined([](Vec2 p) { return Circle(p, {0, 0.05f}, 0.7f); }, yarn);
  Color strand = SpriteCanvas::Shade(yarn, 0.7f);
  // Strands wound across the ball, clipped to it.
  for (int i = -2; i <= 2; ++i) {
    float off = static_cast<float>(i) * 0.26f;
    k.Fill(
        [off](Vec2 p) {
          // The strip follows the slanted line x = 0.6y + off and is negative within 0.035 of it,
          // measured along x. For i = 1, off is 0.26: the strand's middle is at x = 0.26 where y =
          // 0, and at x = 0.41 where y = 0.25.
          float band = std::fabs((p.x - p.y * 0.6f) - off) - 0.035f;
          // The maximum keeps only what lies in both shapes. The clipping circle, 0.64 against the
          // ball's 0.7, ends the strands just short of the ball's edge.
          return std::max(band, Circle(p, {0, 0.05f}, 0.64f));
        },
        strand);
  }
}

void BottlePicture(SpriteCanvas& k, Color milk, Color cap) {
  auto bottle = [](Vec2 p) {
    // Body and neck are joined before outlining, so no dark line crosses the bottle where they
    // meet.
    return std::min(Box(p, {0, -0.25f}, {0.42f, 0.6f}, 0.16f),
                    Box(p, {0, 0.5f}, {0.2f, 0.3f}, 0.06f));
  };
  k.Outlined(bottle, milk);
  k.Fill([](Vec2 p) { return Box(p, {0, 0.78f}, {0.25f, 0.1f}, 0.04f); }, cap);
  // The label takes the body's width, 0.42, to run from edge to edge; change the two together. Its
  // colour is derived from the cap's, so one argument sets both.
  k.Fill([](Vec2 p) { return Box(p, {0, -0.3f}, {0.42f, 0.2f}); }, SpriteCanvas::Tint(cap, 0.25f));
  k.Fill(
      [](Vec2 p) {
        return Box(p, {-0.22f, -0.2f}, {0.05f, 0.4f}, 0.05f);
      },
      Color{1, 1, 1, 0.55f});
}

void WedgePicture(SpriteCanvas& k, Color cheese, Color holes) {
  std::array<Vec2, 3> wedge = {Vec2{-0.85f, -0.6f}, Vec2{0.85f, -0.6f}, Vec2{0.55f, 0.6f}};
  k.Outlined([&](Vec2 p) { return Polygon(p, wedge); }, cheese);
  std::array<Vec2, 4> side = {Vec2{-0.85f, -0.6f}, Vec2{0.85f, -0.6f}, Vec2{0.85f, -0.35f},
                              Vec2{-0.85f, -0.35f}};
  // The strip is a plain rectangle, wider than the wedge above the base: at y = -0.35 the wedge
  // runs only from about x = -0.56 to 0.79. The maximum trims the strip to the sloping sides.
  k.Fill([&](Vec2 p) { return std::max(Polygon(p, side), Polygon(p, wedge)); },
         SpriteCanvas::Shade(cheese, 0.85f));
  // Centres and radii pair up by index, and the loop's count must match both arrays. The third
  // centre lies just outside the sloping side, which is at x = -0.325 at that height, so clipping
  // leaves a bite in the edge.
  const Vec2 at[] = {{0.05f, 0.0f}, {0.45f, 0.15f}, {-0.35f, -0.15f}, {0.4f, -0.3f}};
  const float r[] = {0.13f, 0.09f, 0.1f, 0.07f};
  for (int i = 0; i < 4; ++i)
    k.Fill([&, i](Vec2 p) { return std::max(Circle(p, at[i], r[i]), Polygon(p, wedge)); }, holes);
}

void WheelPicture(SpriteCanvas& k, Color rind, Color inside, bool veins, Color vein) {
  auto wheel = [](Vec2 p) { return Ellipse(p, {0, 0}, {0.85f, 0.6f}); };
  k.Outlined(wheel, rind);
  // Smaller than the wheel by 0.13 at the sides and 0.12 at top and bottom, which leaves a ring of
  // plain rind around the lighter face.
  k.Fill([](Vec2 p) { return Ellipse(p, {0, 0}, {0.72f, 0.48f}); }, SpriteCanvas::Tint(rind, 0.3f));
  if (veins) {
    const Vec2 at[] = {
        {-0.4f, 0.1f}, {0.1f, 0.25f}, {0.3f, -0.15f}, {-0.15f, -0.2f}, {0.45f, 0.2f}};
    for (Vec2 c : at) k.Fill([c](Vec2 p) { return Circle(p, c, 0.08f); }, vein);
  }
  // A cut-out wedge shows the paste, with the rind's dark edge along the cut.
  std::array<Vec2, 3> cut = {Vec2{0.05f, 0}, Vec2{0.95f, -0.3f}, Vec2{0.95f, 0.3f}};
  // Subtracting 0.04 from the distance grows the shape by about that much all round. The next fill
  // covers the middle, leaving a dark border, so the order of the two matters. The cut reaches x =
  // 0.95, past the wheel's 0.85, and the maximum trims it to the wheel's curve.
  k.Fill([&](Vec2 p) { return std::max(Polygon(p, cut), wheel(p)) - 0.04f; },
         SpriteCanvas::Shade(rind, 0.45f));
  k.Fill([&](Vec2 p) { return std::max(Polygon(p, cut), wheel(p)); }, inside);
}

}  // namespace

// The empty name means no icon: it is returned for None and for a value beyond the table, so a
// damaged kind does not index past the end.
std::string_view ItemIconName(ItemType kind) {
  auto i = static_cast<size_t>(kind);
  return i < kIconNames.size() ? kIconNames[i] : std::string_view();
}

SpriteBitmap DrawItemIcon(ItemType kind, int size) {
  SpriteCanvas k(size);
  // There is no default case, so compilers that check enum switches can point out a type left
  // without a picture. A value that matches no case returns the canvas with nothing drawn on it.
  switch (kind) {
    case ItemType::None:
      return DrawBuiltinSprite(BuiltinSprite::Square, size);
    case ItemType::Money:
      return DrawBuiltinSprite(BuiltinSprite::Coin, size);
    case ItemType::Egg:
      EggPicture(k, {0.98f, 0.95f, 0.86f}, false, {});
      break;
    case ItemType::OstrichEgg:
      EggPicture(k, {0.93f, 0.84f, 0.66f}, true, {0.75f, 0.62f, 0.45f});
      break;
    case ItemType::DinosaurEgg:
      EggPicture(k, {0.55f, 0.80f, 0.40f}, true, {0.30f, 0.55f, 0.25f});
      break;
    case ItemType::Wool:
      WoolPicture(k, {0.96f, 0.96f, 0.94f});
      break;
    case ItemType::AlpacaWool:
      WoolPicture(k, {0.86f, 0.72f, 0.54f});
      break;
    case ItemType::DragonWool:
      WoolPicture(k, {0.88f, 0.28f, 0.22f});
      break;
    case ItemType::Yarn:
      YarnPicture(k, {0.93f, 0.45f, 0.58f});
      break;
    case ItemType::AlpacaYarn:
      YarnPicture(k, {0.72f, 0.52f, 0.34f});
      break;
    case ItemType::DragonYarn:
      YarnPicture(k, {0.82f, 0.16f, 0.14f});
      break;
    case ItemType::Milk:
      BottlePicture(k, {0.97f, 0.97f, 0.97f}, {0.25f, 0.55f, 0.95f});
      break;
    case ItemType::BuffaloMilk:
      BottlePicture(k, {0.97f, 0.93f, 0.84f}, {0.50f, 0.33f, 0.20f});
      break;
    case ItemType::UnicornMilk:
      BottlePicture(k, {0.96f, 0.88f, 1.0f}, {0.78f, 0.40f, 0.90f});
      break;
    case ItemType::Cheese:
      WedgePicture(k, {1.0f, 0.82f, 0.25f}, {0.90f, 0.66f, 0.12f});
      break;
    case ItemType::BuffaloCheese:
      WedgePicture(k, {0.98f, 0.64f, 0.24f}, {0.82f, 0.46f, 0.12f});
      break;
    case ItemType::UnicornCheese:
      WedgePicture(k, {0.96f, 0.70f, 0.90f}, {0.78f, 0.48f, 0.86f});
      break;
    case ItemType::CheeseBlue:
      WheelPicture(k, {0.88f, 0.90f, 0.86f}, {0.96f, 0.97f, 0.93f}, true, {0.30f, 0.45f, 0.70f});
      break;
    case ItemType::CheeseBrie:
      WheelPicture(k, {0.97f, 0.95f, 0.88f}, {0.99f, 0.90f, 0.60f}, false, {});
      break;
  }
  return k.Bitmap();
}

void RegisterItemIcons(UI& ui) {
  // Starts at 1 because None has no name to register under.
  for (size_t i = 1; i < kIconNames.size(); ++i) {
    auto kind = static_cast<ItemType>(i);
    // The kind is captured by value, so the function stays valid after the loop has moved on; the
    // size is chosen by whoever calls it.
    ui.RegisterSprite(std::string(kIconNames[i]),
                      [kind](int size) { return DrawItemIcon(kind, size); });
  }
}

}  // namespace hl

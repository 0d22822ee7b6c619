// The built-in sprite set, drawn procedurally into CPU RGBA bitmaps: interface shapes
// (squares, rounded rectangles, circles, rings, an arrow, the joystick, a gear, the
// advert badge), the coin that rich text shows for <sprite=0>, and an icon for every
// item kind. Same size in, same pixels out; rows run top to bottom as in image files.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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
  // Item icons, in the order of the game's item kinds (Money = 1 ... CheeseBrie = 18).
  IconMoney,
  IconEgg,
  IconWool,
  IconYarn,
  IconMilk,
  IconCheese,
  IconOstrichEgg,
  IconAlpacaWool,
  IconAlpacaYarn,
  IconBuffaloMilk,
  IconBuffaloCheese,
  IconDinosaurEgg,
  IconDragonWool,
  IconDragonYarn,
  IconUnicornMilk,
  IconUnicornCheese,
  IconCheeseBlue,
  IconCheeseBrie,
};
inline constexpr int kBuiltinSpriteCount = static_cast<int>(BuiltinSprite::IconCheeseBrie) + 1;
inline constexpr int kItemKindCount = 18;  // item kinds with an icon: Money .. CheeseBrie

// The name a built-in sprite is registered under ("Circle", "IconEgg", ...).
std::string_view BuiltinSpriteName(BuiltinSprite s);
// The icon of item kind `kind` (1 = Money ... 18 = CheeseBrie); Square for anything else.
BuiltinSprite ItemIcon(int kind);

struct SpriteBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, straight alpha
};

// Draws a built-in sprite `size` pixels square (the rounded rectangle is stretchable: its
// corners are a fixed fraction of the side).
SpriteBitmap DrawBuiltinSprite(BuiltinSprite s, int size = 128);

}  // namespace hl

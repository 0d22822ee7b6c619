// What the game registers by name at start-up: its layers, sounds and item icons, and
// level files checked against those names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/item_icons.h"
#include "core/sounds.h"
#include "platform/engine.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

TEST(GameNames, LayersKeepTheirNumbersAndLevelsNameThem) {
  GameWorld w;
  const LayerNames& layers = w.engine.scene.layers;
  EXPECT_EQ(layers.NameToLayer("Player"), 2);
  EXPECT_EQ(layers.NameToLayer("Animal"), 3);
  EXPECT_EQ(layers.NameToLayer("Zone"), 4);
  EXPECT_EQ(layers.NameToLayer("Ring"), 5);
  // The child has no name and gives only its layer, which must come out as its own 3 and not its
  // parent's 2.
  GameObject* g = w.Build(R"({"name": "P", "layer": "Player", "children": [{"layer": "Animal"}]})");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->layer, 2);
  EXPECT_EQ(g->transform()->GetChild(0)->gameObject()->layer, 3);
  // The catch ring touches animals only.
  EXPECT_TRUE(w.engine.physics.GetIgnoreLayerCollision(5, 2));
  EXPECT_FALSE(w.engine.physics.GetIgnoreLayerCollision(5, 3));
}

TEST(GameNames, EverySoundIsShortAudibleRepeatableAndNamedInLevels) {
  GameWorld w;
  Audio& audio = w.engine.audio;
  // Equal counts here and a successful Find for each name below mean that nothing is registered
  // outside kAll.
  EXPECT_EQ(audio.soundCount(), static_cast<int>(std::size(sounds::kAll)));
  for (std::string_view name : sounds::kAll) {
    SCOPED_TRACE(std::string(name));
    SoundId id = audio.Find(name);
    ASSERT_TRUE(id.valid());
    const AudioClip& c = audio.clip(id);
    EXPECT_GT(c.length(), 0.01f);
    if (name == sounds::kMusic) {
      EXPECT_GT(c.length(), 4.0f) << "a loop long enough not to nag";
      // The loop's end runs straight into its start: with both the first and last sample under 200
      // in size, the jump at the seam stays below 400.
      EXPECT_LT(std::abs(static_cast<int>(c.samples.front())), 200) << "starts from silence";
    } else {
      EXPECT_LT(c.length(), 1.0f) << "feedback sounds are short";
    }
    int peak = 0;
    // Widened to int, where the magnitude of the lowest 16-bit sample, 32768, still fits.
    for (int16_t v : c.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 4000) << "audible";
    EXPECT_LT(std::abs(static_cast<int>(c.samples.back())), 200) << "ends without a pop";

    // A second world registers its sounds anew while the first still lives, so samples that
    // depended on chance or on earlier runs would differ.
    GameWorld again;
    EXPECT_EQ(again.engine.audio.clip(again.engine.audio.Find(name)).samples, c.samples)
        << "the same samples on every run";
  }
  GameObject* g = w.Build(R"({"components": {"AudioSource": {"clip": "Coin"}}})");
  ASSERT_NE(g, nullptr);
  g->GetComponent<AudioSource>()->Play();
  EXPECT_EQ(audio.plays(sounds::kCoin), 1);

  std::vector<std::string> faults;
  // One letter off: the load must give no object and exactly one fault that quotes the wrong name.
  // The size is asserted first because faults[0] is read next.
  EXPECT_EQ(w.templates->LoadText("t.json", R"({"components": {"AudioSource": {"clip": "Coim"}}})",
                                  &faults),
            nullptr);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("unknown sound \"Coim\""), std::string::npos) << faults[0];
}

TEST(GameNames, EveryItemKindHasItsOwnIconUnderItsName) {
  GameWorld w;
  GameObject* canvas = CreateUIObject(w.engine.scene, "Canvas", nullptr);
  canvas->AddComponent<Canvas>();
  auto* image = CreateUIObject(w.engine.scene, "Icon", canvas->transform())->AddComponent<Image>();
  std::vector<std::vector<uint8_t>> seen;
  // Starts at 1 because the names are indexed by the ItemType value and None, checked after the
  // loop, has no icon name.
  for (size_t i = 1; i < kItemTypeNames.size(); ++i) {
    auto kind = static_cast<ItemType>(i);
    std::string name(ItemIconName(kind));
    SCOPED_TRACE(name);
    EXPECT_EQ(name, "Icon" + std::string(kItemTypeNames[i])) << "as item prefabs name it";
    ASSERT_TRUE(image->SetSprite(name));
    SpriteBitmap b = DrawItemIcon(kind, 32);
    int opaque = 0;
    // Pixels are four bytes with alpha last, so alpha sits at 3, 7, 11 and so on. The bound is
    // 1024 / 10 = 102 in whole numbers, so at least 103 pixels must be more than half opaque.
    for (size_t p = 3; p < b.rgba.size(); p += 4) opaque += b.rgba[p] > 128 ? 1 : 0;
    EXPECT_GT(opaque, 32 * 32 / 10) << "something is drawn";
    EXPECT_EQ(b.rgba[3], 0) << "corners stay clear";
    // Compared byte for byte with each earlier icon, so two kinds sharing a drawing fail; the
    // bitmap is moved away only after this last use.
    for (const auto& other : seen) EXPECT_NE(other, b.rgba) << "an icon of its own";
    seen.push_back(std::move(b.rgba));
  }
  EXPECT_EQ(ItemIconName(ItemType::None), "");
}

}  // namespace
}  // namespace hl

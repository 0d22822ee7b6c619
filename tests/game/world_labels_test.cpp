// World labels where they meet on the screen, under the game's camera: each one lifted
// straight up just clear of the figure and of the labels below it, the first one kept on
// the figure, and every one back where its owner put it once nothing is in its way;
// zoomed out, every label's digits stay readable.
#include "shared/world_labels.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"
#include "support/world.h"

namespace hl {
namespace {

class WorldLabels : public ::testing::Test {
 protected:
  test::World w;
  Camera* cam = nullptr;
  LabelSpacer spacer;
  Vec3 up;  // the camera's up: a world point's height on the screen is its dot with it
  // The player with a pile of three on his back, as the game's figure: feet to pile top.
  std::vector<Vec3> figure{{0, 0, 0}, {0, 2.6f, 0}, {0, 1.3f, 0.9f}, {0, 4.6f, 0.9f}};

  void SetUp() override {
    // The game's rig: orthographic, 50 degrees down.
    cam = w.Make<Camera>("Camera");
    cam->transform()->SetPosition({0, 30.64f, -22.21f});
    cam->transform()->SetEulerAngles({50, 0, 0});
    cam->orthographic = true;
    cam->orthographicSize = 13;
    up = cam->transform()->rotation() * Vec3::Up();
  }
  TextLabel* Label(const char* text, Vec3 at) {
    auto* l = w.Make<TextLabel>(text);
    l->text = text;
    l->size = 0.9f;
    l->transform()->SetPosition(at);
    return l;
  }
  // A second of frames: long enough for any lift to ease all the way.
  void Settle(const std::vector<Vec3>& on, TextLabel* first = nullptr) {
    for (int i = 0; i < 60; ++i) {
      w.Frame();
      spacer.Place(*cam, on, 0.6f, first, test::World::kFrame);
    }
  }
  ScreenBox Box(TextLabel* l) const { return LabelSpacer::BoxOf(*cam, *l); }
  // How high a digit of `l` stands on the screen, in pixels: the label's line projected
  // by the camera, times the share of it a digit takes in the game's font (DejaVu Sans
  // Bold: digits 1493 units of 2048, the line 1901 above the baseline and 483 below).
  float DigitPixels(TextLabel* l) const {
    Vec3 at = l->transform()->position();
    Vec3 half = up * (l->size * l->transform()->lossyScale().y * 0.5f);
    float line = cam->WorldToScreenPoint(at + half).y - cam->WorldToScreenPoint(at - half).y;
    return line * 1493.0f / (1901 + 483);
  }
  float Top(const std::vector<Vec3>& points) const {
    float top = -1e9f;
    for (Vec3 p : points) top = std::max(top, Vec3::Dot(p, up));
    return top;
  }
};

TEST_F(WorldLabels, TwoLabelsAtOnePlacePrintOneAboveTheOther) {
  TextLabel* low = Label("<sprite=0>\n10", {0, 2.2f, 0});
  TextLabel* high = Label("<sprite=0>\n15", {0.4f, 2.2f, 0.3f});  // a little nearer the camera
  Settle({});
  EXPECT_FALSE(Box(low).Meets(Box(high)));
  EXPECT_EQ(low->transform()->position(), (Vec3{0, 2.2f, 0})) << "the lower one stays";
  EXPECT_NEAR(Box(high).bottom, Box(low).top + spacer.gap, 1e-3f) << "the other just above it";
  Vec3 at = high->transform()->position();
  EXPECT_FLOAT_EQ(at.x, 0.4f) << "lifted straight up";
  EXPECT_FLOAT_EQ(at.z, 0.3f);
}

// A crowd of labels at one place (a row of tills all showing coins): they stack in the
// order they came, each just above the one before, however many there are.
TEST_F(WorldLabels, LabelsAtOnePlaceStackInTheOrderTheyCame) {
  std::vector<TextLabel*> crowd;
  for (int i = 0; i < 24; ++i) crowd.push_back(Label("40", {0, 2.2f, 0}));
  Settle({});
  EXPECT_EQ(crowd[0]->transform()->position(), (Vec3{0, 2.2f, 0})) << "the first stays";
  for (size_t i = 1; i < crowd.size(); ++i)
    EXPECT_NEAR(Box(crowd[i]).bottom, Box(crowd[i - 1]).top + spacer.gap, 1e-3f)
        << "label " << i << " right above label " << i - 1;
}

TEST_F(WorldLabels, ALabelOverThePileKeepsAboveItsTopAndComesBackWhenItLeaves) {
  TextLabel* cost = Label("<sprite=0>\n15", {0.2f, 2.2f, -0.4f});  // the pad the player stands on
  Settle(figure);
  EXPECT_NEAR(Box(cost).bottom, Top(figure) + spacer.gap, 1e-3f);
  std::vector<Vec3> away = figure;  // he walks on, six units to the right
  for (Vec3& p : away) p.x += 6;
  Settle(away);
  EXPECT_EQ(cost->transform()->position(), (Vec3{0.2f, 2.2f, -0.4f})) << "back at its place";
  // Half a step aside is not aside: the boxes would still overlap.
  for (Vec3& p : away) p.x -= 5.5f;
  Settle(away);
  EXPECT_NEAR(Box(cost).bottom, Top(figure) + spacer.gap, 1e-3f);
}

TEST_F(WorldLabels, TheFirstLabelSitsOnThePileAndOthersStackAboveIt) {
  TextLabel* cost = Label("<sprite=0>\n15", {0, 2.2f, -0.4f});
  TextLabel* max = Label("MAX", {0, 4.6f, 0.9f});  // the owner puts it on the pile's top
  Settle(figure, max);
  EXPECT_NEAR(Box(max).bottom, Top(figure) + spacer.gap, 1e-3f) << "MAX right on the pile";
  EXPECT_NEAR(Box(cost).bottom, Box(max).top + spacer.gap, 1e-3f) << "the cost above MAX";
  // The owner moves MAX with the pile every frame: each new place is its new home.
  max->transform()->SetPosition({3, 4.6f, 0.9f});
  for (Vec3& p : figure) p.x += 3;
  Settle(figure, max);
  EXPECT_NEAR(Box(max).bottom, Top(figure) + spacer.gap, 1e-3f);
  EXPECT_FLOAT_EQ(max->transform()->position().x, 3);
  EXPECT_EQ(cost->transform()->position(), (Vec3{0, 2.2f, -0.4f})) << "the pile has left it";
}

// In front of the player's feet, a label that meets only its neighbour is lifted over that
// one, which brings it up into the player: it goes on up, clear of both.
TEST_F(WorldLabels, LiftedOverOneItClearsWhatItMeetsThere) {
  TextLabel* side = Label("<sprite=0>\n15", {1.6f, 2.2f, -3});  // beside the figure, not on it
  TextLabel* front = Label("40", {0.9f, 1.2f, -2.3f});
  ScreenBox fig{-0.6f, Vec3::Dot(figure[0], up), 0.6f, Top(figure)};
  ASSERT_FALSE(Box(side).Meets(fig));
  ASSERT_FALSE(Box(front).Meets(fig));
  ASSERT_TRUE(Box(front).Meets(Box(side)));
  ASSERT_LT(Box(side).bottom, Box(front).bottom) << "so the side label is placed first";
  Settle(figure);
  EXPECT_EQ(side->transform()->position(), (Vec3{1.6f, 2.2f, -3}));
  EXPECT_FALSE(Box(front).Meets(Box(side)));
  EXPECT_NEAR(Box(front).bottom, Top(figure) + spacer.gap, 1e-3f);
}

TEST_F(WorldLabels, OnlyLabelsInViewAreMovedAndAHiddenOneGoesHome) {
  // Two far off to the side, one on the other: in view they would be set apart.
  TextLabel* off = Label("<sprite=0>\n40", {60, 2.2f, 0});
  TextLabel* under = Label("<sprite=0>\n40", {60, 2.2f, 0});
  TextLabel* cost = Label("<sprite=0>\n15", {0, 2.2f, 0});
  Settle(figure);
  EXPECT_EQ(off->transform()->position(), (Vec3{60, 2.2f, 0})) << "out of view: left alone";
  EXPECT_EQ(under->transform()->position(), (Vec3{60, 2.2f, 0}));
  EXPECT_NEAR(Box(cost).bottom, Top(figure) + spacer.gap, 1e-3f);
  cost->SetEnabled(false);
  Settle(figure);
  EXPECT_EQ(cost->transform()->position(), (Vec3{0, 2.2f, 0})) << "hidden, it goes home";
}

TEST_F(WorldLabels, ZoomedOutEveryLabelStaysReadableAndZoomedInItKeepsItsOwnSize) {
  struct Case {
    const char* text;
    float size, scale;  // as authored: a worker's timer, a pad's cost, a pad made smaller
  };
  const Case cases[] = {
      {"0:30", 0.5f, 1}, {"<sprite=0>\n10", 0.9f, 1}, {"<sprite=0>\n10", 0.9f, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " size " << c.size << " scale " << c.scale);
    GameObject* pad = w.Make("Pad");
    pad->transform()->SetLocalScale(Vec3::One() * c.scale);
    TextLabel* l = Label(c.text, {0, 0, 0});
    l->transform()->SetParent(pad->transform(), false);
    l->transform()->SetLocalPosition({0, 2.2f, 0});
    l->size = c.size;
    cam->orthographicSize = 22;  // the widest step, 1080 x 1920
    Settle({});
    EXPECT_GE(DigitPixels(l), 28 - 0.1f);
    EXPECT_LE(DigitPixels(l), 30) << "grown only as far as it needs";
    l->transform()->SetLocalScale(Vec3::One() * 1.25f);  // a punch of the cost at its peak
    Settle({});
    EXPECT_GT(DigitPixels(l), 28 * 1.2f) << "the punch still shows";
    l->transform()->SetLocalScale(Vec3::One());
    cam->orthographicSize = 8;  // a close-up
    Settle({});
    EXPECT_FLOAT_EQ(l->size, c.size) << "close, the authored size";
    EXPECT_GT(DigitPixels(l), 28);
    cam->orthographicSize = 13;
    pad->SetActive(false);
  }
}

}  // namespace
}  // namespace hl

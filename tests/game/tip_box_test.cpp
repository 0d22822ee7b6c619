// The tip box: its minutes:seconds countdown from the bonus or a resumed share of it, the
// pulse while it runs, the stored use, and its place on the city's main chain.
#include "rewards/tip_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data.h"
#include "platform/render/render.h"
#include "rewards/reward.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

// Builds one object that carries both a Reward and a TipBox, with a model and its timer label
// beneath, and drives it through the reward's events. The tests invoke onReceive, onResume or
// onFinish by hand, move the world's time on, then read the label, the tipping flag and the
// model's scale. The constructor has already offered the box before a test body runs.
struct TipBoxWorld : GameWorld {
  TipBox* box = nullptr;
  Reward* reward = nullptr;

  explicit TipBoxWorld(int duration = 120) {
    GameObject* g = Build(R"({"name": "TipBox", "components": {
        "Reward": {"id": "Tips", "duration": )" +
                          std::to_string(duration) + R"(},
        "TipBox": {"reward": "$", "tipBoxModel": "$Model", "timer": "$Model/Timer",
                   "positionInMarkedList": 2}},
      "children": [{"name": "Model", "children": [
        {"name": "Timer", "components": {"TextLabel": {}}}]}]})");
    box = g->GetComponent<TipBox>();
    reward = g->GetComponent<Reward>();
    box->CheckAvailable(2);
  }
  // The label keeps its text while disabled, so the enabled flag decides what counts as shown.
  std::string shown() const { return box->timer->enabled() ? box->timer->text : "(hidden)"; }
  // What the countdown reads at each of the next `n` seconds, starting now.
  std::vector<std::string> Countdown(int n) {
    // The first reading is taken before time moves, so n readings span n - 1 seconds: Countdown(3)
    // advances 2 s.
    std::vector<std::string> read{shown()};
    for (int i = 1; i < n; ++i) {
      Advance(1);
      read.push_back(shown());
    }
    return read;
  }
};

TEST(TipBox, TheBonusCountsDownOncePerSecondAndEndsWithTheZone) {
  TipBoxWorld w(120);
  EXPECT_EQ(w.shown(), "(hidden)");
  // Set before the bonus is received, because the stored end counts from this clock: 500 + 120 =
  // 620.
  Data::SetTime(500);
  w.reward->onReceive.Invoke();
  EXPECT_TRUE(w.box->isTipping);
  EXPECT_EQ(w.Countdown(3), (std::vector<std::string>{"2:00", "1:59", "1:58"}));
  EXPECT_EQ(w.reward->useCount(), 1) << "the box uses its zone at once";
  EXPECT_EQ(w.reward->finishTime(), 620) << "the end is stored on the play-time clock";

  // Countdown has used 2 s, so this reaches 119.9 of 120.
  w.Advance(117.9f);
  EXPECT_TRUE(w.box->isTipping) << "still 0.1 s to go";
  EXPECT_EQ(w.shown(), "0:01");
  w.Advance(0.2f);
  EXPECT_FALSE(w.box->isTipping);
  EXPECT_EQ(w.shown(), "(hidden)");
  // The raw text is compared, since shown() would read "(hidden)" even if the label were still
  // being rewritten.
  std::string last = w.box->timer->text;
  w.Advance(2);
  EXPECT_EQ(w.box->timer->text, last) << "the countdown stopped";
}

TEST(TipBox, AResumedBonusCountsDownFromItsShare) {
  struct Case {
    int duration;
    float share;
    const char* first;
  } cases[] = {{90, 0.5f, "0:45"}, {600, 0.25f, "2:30"}, {60, 0.999f, "0:59"}, {10, 1, "0:10"}};
  for (const Case& c : cases) {
    TipBoxWorld w(c.duration);
    // The time left is duration times share with the fraction dropped: 60 x 0.999 = 59.94 reads
    // 0:59.
    w.reward->onResume.Invoke(c.share);
    EXPECT_TRUE(w.box->isTipping);
    EXPECT_EQ(w.shown(), c.first) << c.duration << " s x " << c.share;
    EXPECT_EQ(w.reward->useCount(), 0) << "a resume is not a new use";
  }
}

TEST(TipBox, TheBoxPulsesWhileTippingAndStopsWhereItIs) {
  TipBoxWorld w(60);
  Transform* model = w.box->tipBoxModel.get();
  w.reward->onReceive.Invoke();
  float most = 1;
  for (int i = 0; i < 60; ++i) {
    w.Frame();
    most = std::max(most, model->localScale().x);
  }
  EXPECT_NEAR(most, 1.1f, 0.01f) << "it swells to 1.1 and back each half second";
  w.Advance(0.2f);
  // Fired long before the 60 s are up, so it is this event that stops the pulse.
  w.reward->onFinish.Invoke();
  float kept = model->localScale().x;
  w.Advance(1);
  EXPECT_FLOAT_EQ(model->localScale().x, kept);
}

TEST(TipBox, ItIsOfferedOnceTheMainChainReachesItsPlace) {
  struct Case {
    int marked;
    bool offered;
  } cases[] = {{0, false}, {1, false}, {2, true}, {5, true}};
  for (const Case& c : cases) {
    TipBoxWorld w;
    // The constructor already passed 2, so the cases 0 and 1 also show that an offer is withdrawn.
    w.box->CheckAvailable(c.marked);
    EXPECT_EQ(w.reward->active, c.offered) << "marked " << c.marked;
    EXPECT_EQ(w.box->tipBoxModel->gameObject()->activeSelf(), c.offered) << "marked " << c.marked;
  }
}

}  // namespace
}  // namespace hl

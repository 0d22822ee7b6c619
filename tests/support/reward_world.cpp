/*
 * Sets up a town with a fake advertising network and a reward menu, and gives tests the moves of a
 * player and of the network. A test builds zones from ZoneJson, stands the player in one or
 * presses its menu button, then calls Grant to play the network's part. Results are read from the
 * RewardOwner's counters, the fake's recorded shows and the analytics' design events. Zones are
 * looked up afresh in the current city at each call.
 */
#include "support/reward_world.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine.h"
#include "platform/ui/ui.h"
#include "player/player.h"
#include "rewards/bubble.h"
#include "rewards/reward_button.h"
#include "rewards/reward_menu.h"
#include "services/ad.h"
#include "services/analytics.h"
#include "town/city.h"

namespace hl::test {

void RewardOwner::Awake() {
  if (Reward* r = reward.get()) {
    r->onReceive.Add(this, &RewardOwner::Receive);
    r->onFinish.Add(this, &RewardOwner::Finish);
    r->onResume.Add(this, &RewardOwner::Resumed);
  }
}

void RewardOwner::Receive() {
  ++receives;
  if (useAtOnce)
    if (Reward* r = reward.get()) r->Use();
}

// `fields` is pasted right after the icon's closing quote, so a non-empty one must begin with a
// comma.
std::string ZoneJson(const std::string& name, const std::string& id, float x,
                     const std::string& fields, const std::string& icon) {
  return R"({"prefab": "rewards/reward_zone", "name": ")" + name + R"(", "position": [)" +
         std::to_string(x) + R"(, 0, 6], "components": {"Reward": {"id": ")" + id +
         R"(", "icon": ")" + icon + "\"" + fields + R"(}, "RewardOwner": {"reward": "$)" + name +
         R"("}}})";
}

RewardWorld::RewardWorld() {
  registry.Add<RewardOwner>("RewardOwner");
  auto fake = std::make_unique<FakeAds>();
  ads = fake.get();
  engine.SetAds(std::move(fake));
  Make<Analytics>("Analytics");  // the play-time clock
  ad = Make<Ad>("Ad");
  ads->CompleteInitialization();
  ads->Loaded(AdFormat::Rewarded);
  GameObject* g = Build(R"({"name": "Rewards", "components": {"Canvas": {"sortOrder": 20},
      "RewardMenu": {"buttonsParent": "$", "buttonPrefab": "$Template"}},
    "children": [{"name": "Template", "active": false, "position": [-400, 200, 0], "components": {
        "RectTransform": {"sizeDelta": [230, 270]}, "Image": {}, "Button": {},
        "RewardButton": {"icon": "$Template/Icon", "duration": "$Template/Duration"}},
      "children": [{"name": "Icon", "components": {"RectTransform": {}, "Image": {}}},
                   {"name": "Duration", "components": {"RectTransform": {}, "Label": {}}}]}]})");
  menu = g ? g->GetComponent<RewardMenu>() : nullptr;
  menuMadeAt = engine.clock.time();
}

bool RewardWorld::ButtonShown(const std::string& id) const {
  RewardButton* b = menu->ButtonOf(id);
  return b && b->gameObject()->activeInHierarchy();
}

void RewardWorld::Press(const std::string& id) {
  RewardButton* b = menu->ButtonOf(id);
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_NE(b, nullptr) << "no button " << id;
  b->GetComponent<Button>()->onClick();
}

// Whole frames are run, so time may end slightly past the target; the small tolerance keeps
// rounding from adding a frame. A target already passed runs none.
void RewardWorld::AdvanceTo(double seconds) {
  double until = menuMadeAt + seconds;
  while (engine.clock.time() < until - 1e-6) Frame();
}

// Inactive zones are found too. A missing name fails the test but still returns null, which the
// callers here check for.
Reward* RewardWorld::zone(const std::string& name) const {
  std::vector<Reward*> all;
  if (City* c = city()) c->GetComponentsInChildren(all, true);
  for (Reward* r : all)
    if (r->name() == name) return r;
  ADD_FAILURE() << "no reward zone " << name;
  return nullptr;
}

RewardOwner* RewardWorld::owner(const std::string& name) const {
  Reward* r = zone(name);
  return r ? r->GetComponent<RewardOwner>() : nullptr;
}

Bubble* RewardWorld::bubble(const std::string& name) const {
  Reward* r = zone(name);
  return r ? r->bubble.get() : nullptr;
}

bool RewardWorld::Shown(const std::string& name) const {
  Reward* r = zone(name);
  return r && r->coll->enabled() && r->area->gameObject()->activeInHierarchy();
}

void RewardWorld::StandIn(const std::string& name) {
  if (Reward* r = zone(name)) player()->transform()->SetPosition(r->transform()->position());
}

void RewardWorld::Leave() { player()->transform()->SetPosition({0, 0, -10}); }

int RewardWorld::RewardedShows() const {
  int n = 0;
  for (const FakeAds::Call& c : ads->shows) n += c.format == AdFormat::Rewarded;
  return n;
}

// The network's callbacks in the order of one watched advertisement; the last Loaded has the next
// one ready, so Grant can follow each new request.
void RewardWorld::Grant() {
  ads->Displayed(AdFormat::Rewarded);
  ads->RewardReceived();
  ads->Hidden(AdFormat::Rewarded);
  ads->Loaded(AdFormat::Rewarded);
}

int RewardWorld::Events(const std::string& prefix) {
  int n = 0;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; an
  // empty prefix counts every event.
  for (const auto& e : analytics().designEvents) n += e.id.rfind(prefix, 0) == 0;
  return n;
}

}  // namespace hl::test

/*
 * Keeps one button per zone id and rotates through those flagged active. Add makes a button or
 * points a known one at a new zone; Show by id only sets the flag, and Hide clears it. The timer
 * from Awake hides the current button in Next and picks the following one in ShowNext. The map
 * serves lookup by id, the list gives the turn order, and index_ points into the list.
 */
#include "rewards/reward_menu.h"

#include "core/data.h"
#include "platform/engine.h"
#include "platform/templates/templates.h"
#include "rewards/reward.h"
#include "rewards/reward_button.h"

namespace hl {

void RewardMenu::Reflect(Fields<RewardMenu>& f) {
  f("buttonsParent", &RewardMenu::buttonsParent)("buttonPrefab", &RewardMenu::buttonPrefab)(
      "showTime", &RewardMenu::showTime, Range::NonNegative())("showDelay", &RewardMenu::showDelay,
                                                               Range::NonNegative());
}

RewardMenu* RewardMenu::active() { return FindInstance(active_); }

// The rotation: at showDelay the first Next; each Next takes the button away and the
// next one comes showDelay later, so a button stays showTime.
void RewardMenu::Awake() {
  index_ = -1;
  // With showDelay 5 and showTime 15, Next runs at 5 and 25 seconds and ShowNext at 10 and 30, so
  // a button is up from 10 to 25.
  InvokeRepeating("Next", showDelay, showDelay + showTime, [this] { Next(); });
}

void RewardMenu::Next() {
  if (RewardButton* b = current()) b->Hide(true);
  Invoke("ShowNext", showDelay, [this] { ShowNext(); });
}

void RewardMenu::ShowNext() {
  int n = static_cast<int>(buttons.size());
  for (int i = 0; i < n; ++i) {
    // The search ends on the button shown last: with three buttons and index_ 2 it tries 0, 1, 2,
    // so a lone active button comes back.
    int at = (index_ + 1 + i) % n;
    RewardButton* b = buttons[static_cast<size_t>(at)].get();
    if (b && b->active) {
      b->Show(true);
      index_ = at;
      return;
    }
  }
}

RewardButton* RewardMenu::current() const {
  if (index_ < 0 || index_ >= static_cast<int>(buttons.size())) return nullptr;
  return buttons[static_cast<size_t>(index_)].get();
}

RewardButton* RewardMenu::ButtonOf(std::string_view id) const {
  auto it = rewards_.find(id);
  return it == rewards_.end() ? nullptr : it->second.get();
}

void RewardMenu::Add(Reward* reward) {
  if (!reward || reward->icon.empty()) return;
  // A zone of a new level under a known id takes the button over, icon and label as
  // they were first made.
  if (RewardButton* known = ButtonOf(reward->id)) {
    known->reward = reward;
    return;
  }
  RewardButton* prefab = buttonPrefab.get();
  if (!prefab) return;
  Transform* parent = buttonsParent.get();
  GameObject* copy = Instantiate(prefab->gameObject(), parent ? parent : transform());
  RewardButton* b = copy ? copy->GetComponent<RewardButton>() : nullptr;
  if (!b) return;
  copy->name = "Reward" + reward->id;
  b->Init(reward);
  rewards_[reward->id] = b;
  buttons.push_back(b);
}

void RewardMenu::Show(std::string_view id) {
  RewardButton* b = ButtonOf(id);
  if (b && !Data::creative()) b->active = true;
}

void RewardMenu::Hide(std::string_view id) { Hide(id, true); }
void RewardMenu::Destroy(std::string_view id) { Hide(id, false); }

void RewardMenu::Hide(std::string_view id, bool animate) {
  RewardButton* b = ButtonOf(id);
  if (!b) return;
  b->active = false;
  // index_ stays, so the rotation goes on from this place.
  if (current() == b) b->Hide(animate);
}

void RewardMenu::Clear() {
  index_ = -1;
  rewards_.clear();
  // The qualifier is needed because the member Destroy(id) hides the free function.
  for (Ref<RewardButton>& b : buttons)
    if (RewardButton* button = b.get()) hl::Destroy(button->gameObject());
  buttons.clear();
}

}  // namespace hl

// The on-screen reward menu: one button per reward-zone id, shown one at a time in turn
// among the zones on offer, each for `showTime` seconds with `showDelay` between them.
// It lives with the game for the whole run, so a zone of the next level that reuses an
// id takes over that id's button. The zones tell it when they are offered (Show), stop
// being offered or are rewarded (Hide) and go (Destroy).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Reward;
class RewardButton;

class RewardMenu : public Behaviour {
 public:
  Ref<Transform> buttonsParent;
  Ref<RewardButton> buttonPrefab;          // an inactive button, copied for each id
  std::vector<Ref<RewardButton>> buttons;  // in order of creation: the rotation's order
  float showTime = 15;                     // seconds a button stays on screen
  float showDelay = 5;                     // seconds before the first button and between two

  static void Reflect(Fields<RewardMenu>& f);
  static RewardMenu* active();
  // The menu found before, while it lives; never searches (for zones that are going).
  static RewardMenu* existing() { return active_.get(); }

  // Every zone at its creation; a zone without an icon gets no button.
  void Add(Reward* reward);
  // The zone of `id` is on offer (never in creative mode); its turn comes in the rotation.
  void Show(std::string_view id);
  void Hide(std::string_view id);
  // As Hide, without animation: the zone is going.
  void Destroy(std::string_view id);
  // Removes every button (the progress reset).
  void Clear();

  RewardButton* ButtonOf(std::string_view id) const;
  // The button shown last, or null.
  RewardButton* current() const;

 protected:
  void Awake() override;

 private:
  void Next();
  void ShowNext();
  void Hide(std::string_view id, bool animate);

  std::map<std::string, Ref<RewardButton>, std::less<>> rewards_;
  int index_ = -1;  // in `buttons`, of the button shown last; -1: none yet
  static inline Ref<RewardMenu> active_;
};

}  // namespace hl

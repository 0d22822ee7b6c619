// One button of the reward menu: the zone's icon and its bonus length, and a press that
// moves the player onto the zone and requests its reward at once, without the fill. It
// acts only on a zone of its id that is on offer, so a press never starts a second bonus
// while one of that id runs.
#pragma once

#include <string>

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui/ui.h"

namespace hl {

class Reward;

class RewardButton : public Behaviour {
 public:
  Ref<Image> back;
  Ref<Image> icon;
  Ref<Image> ad;
  Ref<Label> duration;
  Ref<Button> button;   // the press; empty: a Button on the same object
  bool active = false;  // its zone is on offer, so the rotation may show it
  Ref<Reward> reward;   // the latest zone registered under its id
  std::string id;

  static void Reflect(Fields<RewardButton>& f);

  void Init(Reward* zone);
  void Show(bool animate);
  void Hide(bool animate);
  void Watch();
  // "{minutes} min", or what the zone's owner has it read instead.
  void WriteLabel();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The zone a press acts on: the latest of the id when it is on offer, else another
  // zone of the id that is; none while a zone of the id has its reward or bonus.
  Reward* Offered() const;
  Button* pressed() const;
};

}  // namespace hl

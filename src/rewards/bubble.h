// The floating panel above a reward zone: it pops up while the player is near (inside the
// bubble's own trigger), shows whether the next use is free or needs an advertisement and
// how long the bonus lasts, and carries the fill bar that runs while the player stands in
// the zone. The zone switches it on and off through `active`.
#pragma once

#include <functional>

#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"
#include "player/zone.h"

namespace hl {

class Bubble : public Zone {
 public:
  Ref<Transform> model;     // the panel
  Ref<Transform> progress;  // the fill bar: its local x scale, 0 to 1, is the fill
  Ref<Transform> free;      // badge of a free next use
  Ref<Transform> ad;        // badge of a next use that needs an advertisement
  Ref<TextLabel> duration;  // the bonus length
  bool active = true;       // reacts to the player; the zone sets it

  static void Reflect(Fields<Bubble>& f);

  void ClearProgress();
  void SetProgress(float value, float duration, std::function<void()> onComplete);
  void SetFree(bool isFree);
  // Whole minutes, the rest dropped: 90 s reads "1 min", 30 s "0 min".
  void SetDuration(int seconds);
  void Show();
  void Hide(std::function<void()> onComplete = nullptr);
  // The panel folded away and the bar empty, as at enable; also ends a hide still running,
  // whose completion would switch off a bubble that is being shown again.
  void Reset();

  void PlayerEnter() override;
  void PlayerExit() override;

 protected:
  void OnEnable() override { Reset(); }
};

}  // namespace hl

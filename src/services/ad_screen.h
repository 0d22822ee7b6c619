// The house advertisement as the player sees it: a little farm of the game's own models
// filmed by its own camera over the whole screen, a title banner, a countdown that turns
// into a close button, and a call to action. It is the view the house network draws with
// (AdView): the network says when it opens, how long is left and when it closes; this
// hands back the player's presses. Everything here runs on real time, since the game's
// clock stands still while an advertisement shows. The game's other canvases are hidden
// meanwhile: the picture is drawn by a camera, under every canvas. Escape (a phone's back button)
// closes it at any moment, before the countdown too.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ads.h"
#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/scene.h"
#include "platform/ui/ui.h"

namespace hl {

class AdScreen : public Behaviour, public AdView {
 public:
  Ref<Transform> cover;      // the screen interface: banner, countdown, buttons
  Ref<Transform> stage;      // the picture: its models and the camera filming them
  Ref<Transform> turntable;  // the part of the picture that turns slowly
  Ref<Transform> banner;     // title and subtitle panel, popped in on open
  Ref<Transform> timer;      // the countdown's badge
  Ref<Transform> time;       // the countdown's labels (text and outline)
  Ref<Transform> caption;    // the line under the picture's labels
  Ref<Button> close;
  Ref<Button> action;    // the call to action: a press is a click on the advertisement
  float turnSpeed = 12;  // degrees a second

  static void Reflect(Fields<AdScreen>& f);

  void Open(AdFormat format, float countdown) override;
  void SetTimeLeft(float seconds) override;
  void Close() override;
  bool isOpen() const { return open_; }

  // Sets the text of every label under `group`: a text drawn over its dark outline copies.
  static void SetText(Transform* group, std::string_view text);

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void PressClose();
  void PressAction();
  void Pop(Transform* t, float delay);

  // The game's own canvases, hidden while the advertisement covers them.
  void HideGameInterface(bool hide);
  std::vector<Ref<Canvas>> hidden_;
  bool open_ = false;
  bool closeable_ = false;
  AdFormat format_ = AdFormat::Interstitial;
  int shownSeconds_ = -1;
};

}  // namespace hl

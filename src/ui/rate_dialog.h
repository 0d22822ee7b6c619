// The game's own "rate us" dialogue: the view the desktop's and the web's review service
// draws with (ReviewView). Five stars and a "not now" button on a panel that pops in
// over everything; a press hands the answer to the service, which closes the dialogue.
// Escape (a phone's back button) answers "not now".
#pragma once

#include "platform/reflect.h"
#include "platform/review.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace hl {

class RateDialog : public Behaviour, public ReviewView {
 public:
  Ref<Canvas> canvas;
  Ref<Transform> panel;
  Ref<Transform> stars;  // its Button children, in order, are one to five stars
  Ref<Button> later;

  static void Reflect(Fields<RateDialog>& f);

  void Open() override;
  void Close() override;
  bool isOpen() const { return open_; }
  // What a press of the n-th star (1 to 5) or of "not now" (0) does.
  void Press(int stars);

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void PressLater() { Press(0); }
  bool open_ = false;
  Tween pop_;
};

}  // namespace hl

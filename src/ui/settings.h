// The settings panel, opened from the money display's settings button: switches for
// vibration, sound and shadows, the picture's quality (Auto, High, Low: a press moves to
// the next), the camera's zoom slider and a button that asks for a rating. The five
// preferences are stored (and read by the feedback and the camera rig
// through the same keys); every change is reported to analytics as "Settings", with the
// switch's name and its new value.
//
// The component's own enabled state tells whether the panel takes presses: off while it
// scales in or out and while a rating request runs. Close is the one press taken during
// a request too, and the request gives up after a while, so a review service that never
// answers can neither keep the panel open nor the joystick hidden.
#pragma once

#include "platform/reflect.h"
#include "platform/render/quality.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "ui/review_request.h"

namespace hl {

class Settings : public Behaviour {
 public:
  static constexpr float kScaleTime = 0.25f;
  static constexpr float kZoomTime = 0.5f;

  Ref<Canvas> canvas;  // off while the panel is closed
  Ref<Transform> panel;
  Ref<Image> vibroOn, soundOn, shadowOn;  // the switches' on-marks
  Ref<Slider> zoomSlider;
  Ref<Button> closeButton, vibroButton, soundButton, shadowButton, rateButton, qualityButton;
  Ref<Label> qualityLabel;                        // the quality's name, translated
  float reviewTimeout = ReviewRequest::kTimeout;  // seconds of real time

  static void Reflect(Fields<Settings>& f);
  static Settings* active();

  // Stored "Sound", "Vibro", "Shadow" (1 on, 0 off; a fresh game has all on) and "Zoom".
  static bool sound();
  static void SetSound(bool on);
  static bool vibro();
  static void SetVibro(bool on);
  static bool shadow();
  static void SetShadow(bool on);
  static int zoom();
  static void SetZoom(int step);
  // Stored "Quality": 0 Auto (a fresh game), 1 High, 2 Low.
  static QualityMode quality();
  static void SetQuality(QualityMode mode);

  void Show();
  void Hide();
  void ToggleVibro();
  void ToggleSound();
  void ToggleShadow();
  void NextQuality();
  void ChangeZoom();
  void Rate();

  bool isOpen() const;
  bool isReviewing() const { return review_.isRunning(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ZoomMoved(float) { ChangeZoom(); }
  void ShowMarks();
  static void ApplyShadow();
  static void ApplyQuality();
  void Bind(bool on);

  Tween scale_;
  bool closing_ = false;
  ReviewRequest review_;
  static inline Ref<Settings> active_;
};

}  // namespace hl

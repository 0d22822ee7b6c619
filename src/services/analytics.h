// The game's facade over the analytics service. At creation it starts the service, the
// remote configuration and the social service, and starts the play-time clock: the
// stored "Time", whole seconds of play over all runs, which it alone advances. Its static
// operations turn purchases, settings and every step of an advertisement into design
// events named message:param:TimeNNNNNN, and advertisements also into the service's own
// advertisement events.
#pragma once

#include <string>
#include <string_view>

#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Analytics : public Behaviour {
 public:
  // Seconds the play-time clock adds at each step, and the period of its steps.
  static inline int deltaTime = 1;

  static void Reflect(Fields<Analytics>&) {}
  static Analytics* active();

  // The design event message:param:time with `value`.
  static void Event(std::string_view message, std::string_view param, float value);
  // A building's first purchase and a later raise: "Build" or "Upgrade", the name
  // followed by the level (Farm0), valued at the play-time clock.
  static void Build(std::string_view id, int level);
  static void Upgrade(std::string_view id, int level);

  // Advertisement reports, with the place of the request ("" when there is none). Each
  // sends "Ad" events for the place and for the kind, then the service's own event
  // (Paid… have none). Fail… join "Fail" and the reason ("Ready", "Load", "Display").
  static void RequestRewarded(std::string_view place);
  static void ShowRewarded(std::string_view place);
  static void ReceiveRewarded(std::string_view place);
  static void FailRewarded(std::string_view place, std::string_view reason);
  static void ClickRewarded(std::string_view place);
  static void PaidRewarded(std::string_view place);
  static void RequestInterstitial(std::string_view place);
  static void ShowInterstitial(std::string_view place);
  static void FailInterstitial(std::string_view place, std::string_view reason);
  static void ClickInterstitial(std::string_view place);
  static void PaidInterstitial(std::string_view place);

  // "Time" and the play-time clock in at least six digits: Time000042, Time1234567.
  static std::string TimeText(int seconds);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // One step of the play-time clock.
  void UpdateTime();
  static std::string time() { return TimeText(PlayTime()); }
  static int PlayTime();

  static inline Ref<Analytics> active_;
};

}  // namespace hl

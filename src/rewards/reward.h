// A reward zone: a marked spot that grants a timed bonus for a rewarded advertisement, or
// for nothing on its first use when `firstFree`. While the player stands in it the bubble's
// bar fills over `delay` seconds, then the zone asks for the advertisement; on reward the
// owner (a building, worker or box) hears `onReceive`, starts its bonus and calls `Use`,
// and after `duration` seconds hears `onFinish`. The zone never knows what the bonus is.
//
// Stored under `id`: the use count, and under `id` + "Time" the finish time on the
// play-time clock (seconds of play, so a bonus does not run down while the game is
// closed). A bonus still running when the game closed resumes at the next start for the
// time that was left (`onResume` with the share of `duration`); one whose finish time has
// passed finishes at start. Zones that share an `id`, on any level, share both values and
// the reward menu's button.
//
// While the player stands in an offered zone, paced interstitials wait; the zone lets them
// go again whenever it stops being the reason: the player leaves, the zone hides or is
// switched off under him, or its reward arrives (also the free one).
#pragma once

#include <functional>
#include <string>

#include "platform/event.h"
#include "platform/physics/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"
#include "player/zone.h"

namespace hl {

class Bubble;

class Reward : public Zone {
 public:
  std::string id;
  Ref<Collider> coll;   // the zone's trigger; enabled exactly while the zone is shown
  Ref<Transform> area;  // the floor marking, pulsing while shown
  Ref<Transform> item;  // the power-up shown on reward; owners move it during the bonus
  Ref<Bubble> bubble;
  float delay = 3;    // seconds the player stands in the zone before the request
  int duration = 10;  // seconds of bonus
  bool firstFree = false;
  std::string icon;    // sprite of the menu's button; none: no button
  bool active = true;  // the owner's switch: whether the zone may be offered at all
  Event<> onReceive, onFinish;
  Event<float> onResume;
  // What the menu's button reads instead of the bonus length (the money box's amount);
  // empty: "{minutes} min".
  std::function<std::string()> buttonLabel;
  Tween scaling;  // the pulse of `area`

  static void Reflect(Fields<Reward>& f);

  int useCount() const;
  void SetUseCount(int value);
  int finishTime() const;
  void SetFinishTime(int value);
  // The end of a bonus is scheduled on this zone.
  bool isUsing() const;
  // The reward was received and the owner has not called Use yet.
  bool isReceived() const { return received_; }
  // Shown and switched on: the player may fill it and the menu's button may request it.
  bool isOffered() const;
  // This zone holds the paced interstitials while the player stands in it.
  bool isPausing() const { return pausing_; }
  // Whether the next use is free.
  bool isFree() const { return firstFree && useCount() == 0; }

  // Requests the reward now: the fill's end and the menu's button. Only a zone on offer
  // takes a request, so no second bonus can start while one runs.
  void Watch();
  // The owner's bonus starts: the use is stored and its end scheduled.
  void Use();
  // Shows or hides the zone; nothing when it already is so.
  void Toggle(bool show, bool animate);

  void PlayerEnter() override;
  void PlayerExit() override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void CheckRewarded();
  void StartChecks(float firstDelay);
  void OnReceive();
  void OnFinish();
  void Resume();
  void HideParts();
  void PauseInterstitials();
  void ResumeInterstitials();
  std::string timeKey() const { return id + "Time"; }

  Tween hideItem_, hideArea_;
  bool received_ = false;
  bool pausing_ = false;
};

}  // namespace hl

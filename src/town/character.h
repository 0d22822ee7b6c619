// Everything that travels a route of roads: it advances one segment at a time with a
// tween sequence, brakes on pick-up and drop-off segments to exchange items with its
// building's stacks, and goes on when its stack reports full (pick-up) or empty
// (drop-off). Subclasses say when it may advance (canMove) and where it must stop
// (needStop). Items move only through stack sources, so an exchange ends only on those
// two notifications; a subclass may raise them itself.
#pragma once

#include <string_view>

#include "core/stack.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"
#include "town/road.h"

namespace hl {

class Building;

class Character : public Behaviour {
 public:
  Ref<Stack> stack;
  float speed = 5;  // units per second
  Ref<hl::Building> building;
  Ref<RoadPath> path;
  Ref<Road> road;
  bool isMoving = false;  // travelling without stopping

  static void Reflect(Fields<Character>& f);

  // Base: while the building's output is not full.
  virtual bool canMove();
  // Base: never.
  virtual bool needStop();
  virtual void Move();
  // Called as the traveller starts to brake.
  virtual void Stop() {}
  virtual void EnterInput();
  virtual void EnterOutput();
  virtual void ExitInput();
  virtual void ExitOutput();
  // The wish is met at a pick-up: stop pulling and drive on.
  virtual void OnFull();
  // Everything is handed over at a drop-off: stop giving and drive on.
  virtual void OnEmpty();
  // Lets the next frame decide again.
  void Next() { SetEnabled(true); }

  // Seconds a tween on `segment` lasts at this traveller's speed.
  float SegmentTime(const Road* segment) const;

 protected:
  void Update() override;
  void OnDestroy() override;

  // Whether OnFull / OnEmpty wait for the stack's notification. The handlers stay on the
  // stack once added (adding and removing them at every stop would allocate in play);
  // these say whether they are listening.
  void ListenFull(bool on);
  void ListenEmpty(bool on);

 private:
  void Subscribe();
  void FullReported();
  void EmptyReported();
  // The braking traveller's pick-up: a stack already full when the pull starts (a wish of
  // nothing) would never report full, so it is done at once.
  void StartPickUp();

  Sequence moving_;
  Ref<Stack> subscribed_;  // the stack the handlers were added to
  bool listenFull_ = false;
  bool listenEmpty_ = false;
};

class MeshRenderer;

// The first renderer named `name` under `root`, depth first: a walker's body and hat
// parts, which its look colours.
MeshRenderer* FindRenderer(Transform* root, std::string_view name);

}  // namespace hl

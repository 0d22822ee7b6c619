// The character the thumb steers: runs with a physics body along the joystick, carries a
// pile on its back (the carry stack) and a money count (a counting stack that mirrors
// the wallet), trades with every stack it walks into according to that stack's mode, and
// tells a zone it walks into (player/zone.h). Scripted shows take his controls with
// TakeControl and give them back with GiveControl; shows may overlap, and he steers again
// only when the last of them has given back.
#pragma once

#include <functional>
#include <vector>

#include "core/stack.h"
#include "core/wallet.h"
#include "platform/anim/animator.h"
#include "platform/event.h"
#include "platform/physics/physics.h"
#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/scene.h"
#include "player/energy.h"
#include "player/occluder_fade.h"
#include "shared/hand_ik.h"
#include "shared/world_labels.h"

namespace hl {

class Player : public Behaviour {
 public:
  Ref<Animator> animator;
  Ref<Transform> model;
  Ref<Rigidbody> body;
  Ref<Stack> stack;
  Ref<Stack> money;
  Ref<TextLabel> maxText;
  Ref<ParticleSystem> dust;
  Ref<HandIK> ik;
  Ref<Energy> energy;
  Ref<Renderer> skin;
  Color color = Color::White();
  std::vector<Ref<Transform>> skins;  // other looks (animals), each shown alone
  int skinIndex = -1;
  float speed = 15;
  bool setDirection = false;
  Vec3 direction;

  // Each frame: whether the thumb steers him. His catch ring pulls its animals along
  // only while it does.
  Event<bool> onSteer;

  static void Reflect(Fields<Player>& f);
  // The level's player, or null.
  static Player* active();

  void Toggle(bool active);
  // Counted take-over: the first take switches him off, the give-back matching the last
  // take switches him on again; a give-back without a take is ignored.
  void TakeControl();
  void GiveControl();
  bool isControlled() const { return takers_ > 0; }
  // The weight-lifting show: walk up to `item`, lift it with both hands, put it back.
  void LiftShow(Transform* item, float xSize, std::function<void()> onComplete = nullptr);
  // Steps `delta` looks on, from the own body (-1) through `skins`, stopping at either end.
  void NextSkin(int delta);

  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;

 private:
  void Punch(Stack* other, bool entering);
  void StackEnter(Stack* other);
  void StackExit(Stack* other);
  Stack* SideFor(const Stack* other) const;
  void MoneyArrived();
  void MoneyLeft();
  void MoneyEmpty();
  void MoneyChanged(int money, int delta, MoneyChange kind);
  void CarryChanged();
  void LiftUp();
  void LiftDown();
  void ShowLook(int index, bool visible);
  Vec3 Slide(Vec3 velocity, Vec3 contactNormal);

  // The world labels kept clear of the player, his pile and each other.
  LabelSpacer labels_;
  OccluderFade occluders_;
  std::vector<Vec3> seenAt_;
  std::vector<Vec3> figure_;

  // The lifting show's state, kept between its steps.
  Ref<Transform> liftItem_, liftParent_;
  Vec3 liftLocal_;
  float liftSize_ = 0;
  std::function<void()> liftDone_;
  int takers_ = 0;  // scripted shows holding his controls
  // The face he last slid along, for a few steps after he left it, and which way round
  // he went (+1 to the left of its normal, -1 to the right).
  Vec3 slideNormal_;
  int slideSteps_ = 0;
  float slideSide_ = 1;
  static inline Ref<Player> active_;
};

}  // namespace hl

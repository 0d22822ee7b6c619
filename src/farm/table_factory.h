// Table factories turn one item of their input stack into one finer item on their output
// stack per step: the yarn table spins wool into yarn, the cheese table turns milk into
// cheese. The kinds in and out are the stacks' types, so the same two classes serve the
// rarer animals' goods (alpaca and dragon wool, buffalo and unicorn milk, the fine
// cheeses). A table grows with its level: each of levels 1 to 3 has its own model, a
// wider grid on both stacks and a faster step. Level 1 is bought on the pay pad; each
// level above comes from the hammer reward: the player takes the hammer, walks up to the
// table and hammers it one level up.
#pragma once

#include <vector>

#include "core/item.h"
#include "farm/factory.h"
#include "platform/reflect.h"
#include "platform/tween/tween.h"
#include "rewards/reward.h"

namespace hl {

class Player;

class TableFactory : public Factory {
 public:
  // The stacks' grid per level (capacity x * y * z).
  static constexpr Int3 sizes[] = {{2, 1, 2}, {3, 1, 2}, {4, 1, 2}};
  static constexpr int kLevels = static_cast<int>(std::size(sizes));

  Ref<Reward> reward;      // the hammer reward zone; optional
  Ref<Transform> hammer;   // the zone's power-up object, the hammer the player swings
  Ref<Transform> point;    // where the player stands to hammer
  float baseDuration = 4;  // step length at level 1, seconds
  float factor = 0.25f;    // speed gained per level above 1
  // The table's model per level, one shown at a time (children of `model`).
  std::vector<Ref<Transform>> meshes;
  // The tray each level's model has for the input and for the output stack: the stack
  // moves onto the tray of its level and bumps it when touched. Optional.
  std::vector<Ref<Transform>> inputMeshes, outputMeshes;
  Ref<Transform> baseSize;  // the table base; its width follows the level. Optional.

  static void Reflect(Fields<TableFactory>& f);

  // The step length at `level` (1 for anything lower, the top level's above it).
  float DurationAt(int level) const;
  // The hammer may be offered: the table is built and below its top level. An unbuilt
  // table is bought with money on its pad, never hammered into being.
  bool canHammer() const;
  // Applies the current level to the model, both stacks and `duration`; nothing for
  // level 0 or above the last row of `sizes`.
  void ApplyLevel();

  bool canMake() const override;
  void Upgrade(float delay) override;
  void ForceUpgrade() override;
  void Restart() override;

  // The hammer scene; ends in an upgrade by one level.
  void ReceiveReward();
  void FinishReward();

 protected:
  void Awake() override;
  void OnDestroy() override;
  // A table's step pushes its own item from inside its sequence.
  void Deliver() override {}

  // The new item of the output's kind from the pool, under `parent`; null without one.
  Item* NewOutput(Transform* parent);
  // A finished input item back to the pool at full size.
  static void Recycle(Item* item);
  // The made item onto the output stack, or back to the pool if the stack filled up.
  void Finish(Item* made);
  // Whether the hammer reward is offered, from the table's state now.
  void UpdateOffer();

 private:
  void InputStarted() { RestartInvokes(1); }
  void UseReward();

  Vec3 hammerLocal_;
  bool hammering_ = false;
};

// Spins the input on the wheel into the output kind: the input item jumps onto `woolPos`
// and shrinks while the new item grows at `yarnPos`; the wheel makes three turns a step.
class YarnFactory : public TableFactory {
 public:
  Ref<Transform> wheel, woolPos, yarnPos;

  static void Reflect(Fields<YarnFactory>& f);

  Sequence StartStep() override;
  void Animate() override;
};

// Pours the input into the vat (`center`): it jumps onto `enter` and melts into the milk,
// the vat spins and tips, and the new item grows at `exit`. With `madeByPlayer` the player
// is taken to the vat and works it through each step, the camera close on him.
class CheeseFactory : public TableFactory {
 public:
  Ref<Transform> milk;  // the milk in the vat
  bool madeByPlayer = false;

  static constexpr Vec3 kMilkRest{0, 1.4f, 0};
  static constexpr float kMilkRestScale = 0.3f;

  static void Reflect(Fields<CheeseFactory>& f);

  Sequence StartStep() override;

 protected:
  void Awake() override;

 private:
  // The player's part in one step of length `d`; `in`, `out` the stacks' push times.
  void ActOut(Player* player, float d, float in, float out);
};

}  // namespace hl

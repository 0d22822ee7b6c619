// Humanoid animation: an Animator with float and trigger parameters drives a procedural
// body (legs and arms swing with "Run", a cheer on the "Victory" trigger), then runs the
// hand-goal pass: behaviours on the animator's object get OnAnimatorIK once per frame,
// set goal positions and weights for the hands, and two-bone arms bend to reach them.
// The engine runs the whole pass after LateUpdate (Animation::Step).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/enum_names.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace hl {

template <class T>
class Fields;
class ComponentRegistry;

enum class AvatarIKGoal : uint8_t { LeftHand, RightHand };

// The transforms the animator poses. Side index 0 is the character's left (-x), 1 its right.
// Each limb bone sits at its joint with the limb running down its local -y.
struct HumanoidBones {
  Ref<Transform> hips, spine, head;
  std::array<Ref<Transform>, 2> upperArm, lowerArm, hand;
  std::array<Ref<Transform>, 2> upperLeg, lowerLeg;
};

// Bone names that BuildHumanoid gives and that Bind looks for in authored bodies.
namespace bone_names {
inline constexpr std::string_view kHips = "Hips", kSpine = "Spine", kHead = "Head";
inline constexpr std::array<std::string_view, 2> kUpperArm = {"UpperArm.L", "UpperArm.R"};
inline constexpr std::array<std::string_view, 2> kLowerArm = {"LowerArm.L", "LowerArm.R"};
inline constexpr std::array<std::string_view, 2> kHand = {"Hand.L", "Hand.R"};
inline constexpr std::array<std::string_view, 2> kUpperLeg = {"UpperLeg.L", "UpperLeg.R"};
inline constexpr std::array<std::string_view, 2> kLowerLeg = {"LowerLeg.L", "LowerLeg.R"};
}  // namespace bone_names

class Animator : public Behaviour {
 public:
  // Parameters the built-in humanoid graph reads.
  static constexpr std::string_view kRun = "Run";          // float: body speed, units/s
  static constexpr std::string_view kVictory = "Victory";  // trigger: cheer once
  static constexpr float kCheerLength = 1.6f;              // seconds

  HumanoidBones bones;
  float speed = 1.0f;  // playback rate of the whole body animation
  static void Reflect(Fields<Animator>& f);

  // Parameters. An unknown float reads 0; setting one declares it.
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  // A trigger stays set until the graph consumes it on the next animation pass.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;

  // Hand goals, for OnAnimatorIK. Weights start each pass at 0, so a goal holds only
  // while some behaviour keeps setting it: a disabled hand controller lets go.
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKPosition(AvatarIKGoal goal, Vec3 worldPosition);
  float GetIKPositionWeight(AvatarIKGoal goal) const { return goals_[Index(goal)].weight; }
  Vec3 GetIKPosition(AvatarIKGoal goal) const { return goals_[Index(goal)].position; }

  // Finds the bones by their names under this object (for authored bodies) and takes
  // their current local placement as the rest pose. Runs at creation when bones are unset.
  void Bind();
  bool isBound() const { return bound_; }
  // Seconds into the current cheer, or a negative value when not cheering.
  float cheerTime() const { return cheerTime_; }
  float runPhase() const { return phase_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Animation;
  struct Parameter {
    std::string name;
    float value = 0;
    bool isTrigger = false;
  };
  struct Goal {
    Vec3 position;
    float weight = 0;
  };
  struct Rest {
    Vec3 position;
    Quat rotation;
  };
  static size_t Index(AvatarIKGoal g) { return static_cast<size_t>(g); }
  Parameter* Find(std::string_view name);
  const Parameter* Find(std::string_view name) const;
  // Consumes a set trigger; true if it was set.
  bool Consume(std::string_view name);

  // The animation pass, in order.
  void Pose(float deltaTime);
  void RunIKCallbacks();
  void SolveHands();
  void SolveArm(int side, Vec3 goal);

  std::vector<Parameter> parameters_;
  std::array<Goal, 2> goals_;
  std::vector<Rest> rest_;  // per bone, in BoneList order
  float phase_ = 0;         // locomotion cycle, radians
  float runBlend_ = 0;      // smoothed amount of running, 0..1
  float cheerTime_ = -1;
  bool bound_ = false;
  int32_t listIndex_ = -1;  // place in Animation's list
};

// The engine's animation service: every enabled animator in an active object, posed and
// solved once per frame.
class Animation {
 public:
  void Step(Scene& scene, float deltaTime);
  size_t animatorCount() const { return animators_.size() - holes_; }

 private:
  friend class Animator;
  void Add(Animator* a);
  void Remove(Animator* a);

  std::vector<Animator*> animators_;  // null where one was removed during a pass
  size_t holes_ = 0;
  bool stepping_ = false;
};

// Hats tell people apart at a glance: a straw hat's wide brim, a cap's visor, a beanie's
// pompom, a bowler's dome.
enum class HatStyle { Straw, Cap, Beanie, Bowler };
inline constexpr std::string_view kHatStyleNames[] = {"Straw", "Cap", "Beanie", "Bowler"};
constexpr EnumTable EnumNames(HatStyle) { return {"HatStyle", kHatStyleNames}; }

// How a built humanoid looks.
struct HumanoidLook {
  Color skin{0.96f, 0.78f, 0.62f};
  Color shirt{0.22f, 0.55f, 0.85f};
  Color pants{0.25f, 0.27f, 0.35f};
  Color hat{0.93f, 0.78f, 0.30f};
  bool hasHat = true;
  HatStyle hatStyle = HatStyle::Straw;
};

// A humanoid body of primitives built at creation under this object, for level files:
// put it before the object's Animator, which then binds to the bones it made.
class HumanoidBody : public Behaviour {
 public:
  Color skin = HumanoidLook{}.skin;
  Color shirt = HumanoidLook{}.shirt;
  Color pants = HumanoidLook{}.pants;
  Color hat = HumanoidLook{}.hat;
  bool hasHat = true;
  HatStyle hatStyle = HatStyle::Straw;
  static void Reflect(Fields<HumanoidBody>& f);

 protected:
  void Awake() override;
};

// Builds the body parts and bones of a humanoid under `root` (no animator).
void BuildHumanoidParts(Scene& scene, Transform* root, const HumanoidLook& look);

// Builds a humanoid of primitives (body, head, arms, legs, hat) under `parent`, standing
// on its local origin facing +z and about 3.3 units tall. Returns its bound Animator.
Animator* BuildHumanoid(Scene& scene, Transform* parent, const HumanoidLook& look = {},
                        std::string name = "Humanoid");

// Registers the animation components under the names level files use.
void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace hl

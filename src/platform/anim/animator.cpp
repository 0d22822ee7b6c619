// The animator: parameters, the body graph (locomotion and cheer), the hand-goal pass
// with its two-bone arm solver, and the engine's animation service.
#include "platform/anim/animator.h"

#include <cassert>
#include <cmath>

#include "platform/engine.h"

namespace hl {

namespace {

constexpr int kBoneCount = 13;

// Every bone slot in a fixed order, so the rest pose is a flat array.
std::array<Ref<Transform>*, kBoneCount> BoneList(HumanoidBones& b) {
  return {&b.hips,        &b.spine,       &b.head,       &b.upperArm[0], &b.upperArm[1],
          &b.lowerArm[0], &b.lowerArm[1], &b.hand[0],    &b.hand[1],     &b.upperLeg[0],
          &b.upperLeg[1], &b.lowerLeg[0], &b.lowerLeg[1]};
}

Transform* FindDeep(Transform* t, std::string_view name) {
  for (int i = 0; i < t->childCount(); ++i) {
    Transform* c = t->GetChild(i);
    if (c->gameObject()->name == name) return c;
    if (Transform* found = FindDeep(c, name)) return found;
  }
  return nullptr;
}

float Smooth(float current, float target, float rate, float dt) {
  return current + (target - current) * (1.0f - std::exp(-rate * dt));
}

// Where an elbow points when the arm bends, in the character's frame: mostly backwards,
// somewhat out and down. Reaching forward bends the elbow down and out, reaching down
// bends it back, as a person's would.
constexpr Vec3 kElbowHint{0.45f, -0.35f, -0.8f};

}  // namespace

// ---- parameters ----

Animator::Parameter* Animator::Find(std::string_view name) {
  for (Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}
const Animator::Parameter* Animator::Find(std::string_view name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
  Parameter* p = Find(name);
  if (!p) p = &parameters_.emplace_back(Parameter{std::string(name), 0, false});
  assert(!p->isTrigger && "SetFloat on a trigger parameter; use SetTrigger");
  p->value = value;
}

float Animator::GetFloat(std::string_view name) const {
  const Parameter* p = Find(name);
  return p && !p->isTrigger ? p->value : 0.0f;
}

void Animator::SetTrigger(std::string_view name) {
  Parameter* p = Find(name);
  if (!p) p = &parameters_.emplace_back(Parameter{std::string(name), 0, true});
  assert(p->isTrigger && "SetTrigger on a float parameter; use SetFloat");
  p->value = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  if (Parameter* p = Find(name); p && p->isTrigger) p->value = 0;
}

bool Animator::GetTrigger(std::string_view name) const {
  const Parameter* p = Find(name);
  return p && p->isTrigger && p->value != 0;
}

bool Animator::Consume(std::string_view name) {
  Parameter* p = Find(name);
  if (!p || !p->isTrigger || p->value == 0) return false;
  p->value = 0;
  return true;
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  goals_[Index(goal)].weight = Clamp01(weight);
}
void Animator::SetIKPosition(AvatarIKGoal goal, Vec3 worldPosition) {
  goals_[Index(goal)].position = worldPosition;
}

// ---- binding ----

void Animator::Bind() {
  auto list = BoneList(bones);
  if (!bones.hips) {
    using namespace bone_names;
    Transform* root = transform();
    auto find = [&](std::string_view n) { return Ref<Transform>(FindDeep(root, n)); };
    bones.hips = find(kHips);
    bones.spine = find(kSpine);
    bones.head = find(kHead);
    for (int s = 0; s < 2; ++s) {
      bones.upperArm[s] = find(kUpperArm[s]);
      bones.lowerArm[s] = find(kLowerArm[s]);
      bones.hand[s] = find(kHand[s]);
      bones.upperLeg[s] = find(kUpperLeg[s]);
      bones.lowerLeg[s] = find(kLowerLeg[s]);
    }
  }
  rest_.assign(kBoneCount, Rest{});
  for (int i = 0; i < kBoneCount; ++i)
    if (Transform* t = list[static_cast<size_t>(i)]->get())
      rest_[static_cast<size_t>(i)] = {t->localPosition(), t->localRotation()};
  bound_ = bones.hips.get() != nullptr;
}

void Animator::Awake() {
  if (!bound_) Bind();
}

void Animator::OnEnable() { CurrentEngine().animation.Add(this); }
void Animator::OnDisable() { CurrentEngine().animation.Remove(this); }

// ---- the body graph ----

// Locomotion and cheer are both written as Euler offsets from the rest pose and blended
// by the cheer's weight, so a cheer started mid-run eases in and out of the stride.
void Animator::Pose(float deltaTime) {
  float dt = deltaTime * speed;
  if (Consume(kVictory)) cheerTime_ = 0;
  if (cheerTime_ >= 0) {
    cheerTime_ += dt;
    if (cheerTime_ >= kCheerLength) cheerTime_ = -1;
  }
  if (!bound_) return;

  float run = std::max(0.0f, GetFloat(kRun));
  // A stride of about 2.4 units per cycle looks right for a body this tall; the cadence
  // is capped so a fast run does not turn into a blur.
  float cadence = std::min(run / 2.4f, 2.6f);
  phase_ = std::fmod(phase_ + dt * 2.0f * kPi * cadence, 2.0f * kPi);
  runBlend_ = Smooth(runBlend_, Clamp01(run / 3.0f), 10.0f, dt);
  float r = runBlend_;
  float c = 0;
  if (cheerTime_ >= 0)
    c = std::min(Clamp01(cheerTime_ / 0.15f), Clamp01((kCheerLength - cheerTime_) / 0.25f));

  float swing = std::sin(phase_);
  float t = cheerTime_ >= 0 ? cheerTime_ : 0;
  float hop = std::fabs(std::sin(t * 2.0f * kPi * 1.25f));
  float wave = std::sin(t * 14.0f);

  auto mix = [c](Vec3 loco, Vec3 cheer) { return Vec3::LerpUnclamped(loco, cheer, c); };
  auto pose = [&](Ref<Transform>& bone, int restIndex, Vec3 euler, Vec3 offset = {}) {
    Transform* tr = bone.get();
    if (!tr) return;
    const Rest& rest = rest_[static_cast<size_t>(restIndex)];
    tr->SetLocalPosition(rest.position + offset);
    tr->SetLocalRotation(rest.rotation * Quat::Euler(euler));
  };

  // Hips bob twice per stride and hop while cheering; the spine leans into the run and
  // twists against the legs.
  float bob = std::fabs(std::cos(phase_)) * 0.09f * r;
  pose(bones.hips, 0, {}, {0, LerpUnclamped(bob, hop * 0.3f, c), 0});
  pose(bones.spine, 1, mix({8.0f * r, -swing * 8.0f * r, 0}, {-4.0f, 0, wave * 3.0f}));
  pose(bones.head, 2, mix({-4.0f * r, swing * 4.0f * r, 0}, {-15.0f, 0, 0}));

  for (int s = 0; s < 2; ++s) {
    float side = s == 0 ? -1.0f : 1.0f;  // -1 left, +1 right
    float legSwing = swing * side;       // legs in opposite phase
    // Legs: a positive x rotation carries the foot backwards (limb along -y).
    Vec3 thigh{legSwing * 38.0f * r, 0, 0};
    float kneeBend = (18.0f + 40.0f * std::max(0.0f, -std::cos(phase_ + side * 0.5f * kPi))) * r;
    Vec3 knee{kneeBend, 0, 0};
    Vec3 cheerThigh{hop * 10.0f, 0, side * 4.0f};
    pose(bones.upperLeg[static_cast<size_t>(s)], 9 + s, mix(thigh, cheerThigh));
    pose(bones.lowerLeg[static_cast<size_t>(s)], 11 + s, mix(knee, {hop * 20.0f, 0, 0}));

    // Arms swing against their leg, slightly out from the body so the hands clear the hips;
    // the cheer raises them overhead and waves.
    Vec3 arm{-legSwing * 34.0f * r, 0, side * (6.0f + 4.0f * r)};
    Vec3 cheerArm{-10.0f, 0, side * (155.0f + wave * 12.0f)};
    Vec3 elbow{-(8.0f + 50.0f * r), 0, 0};
    pose(bones.upperArm[static_cast<size_t>(s)], 3 + s, mix(arm, cheerArm));
    pose(bones.lowerArm[static_cast<size_t>(s)], 5 + s, mix(elbow, {-20.0f, 0, 0}));
  }
}

// ---- the hand-goal pass ----

void Animator::RunIKCallbacks() {
  for (Goal& g : goals_) g.weight = 0;
  GameObject* g = gameObject();
  // By index: a callback may add components; new ones wait for the next frame.
  size_t n = g->components().size();
  for (size_t i = 0; i < n && i < g->components().size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(g->components()[i].get());
    if (b && b != this && b->isActiveAndEnabled()) b->OnAnimatorIK(0);
  }
}

void Animator::SolveHands() {
  if (!bound_) return;
  for (int s = 0; s < 2; ++s) {
    const Goal& goal = goals_[static_cast<size_t>(s)];
    Transform* hand = bones.hand[static_cast<size_t>(s)].get();
    if (goal.weight <= 0 || !hand) continue;
    // The weight blends the goal with the animated hand, so 0.5 reaches half-way.
    SolveArm(s, Vec3::LerpUnclamped(hand->position(), goal.position, goal.weight));
  }
}

// Two-bone solve: keep both bone lengths, put the hand on the goal (or as near as a
// straight arm gets), and choose the elbow on the circle of solutions nearest the hint.
void Animator::SolveArm(int side, Vec3 goal) {
  Transform* upper = bones.upperArm[static_cast<size_t>(side)].get();
  Transform* lower = bones.lowerArm[static_cast<size_t>(side)].get();
  Transform* hand = bones.hand[static_cast<size_t>(side)].get();
  if (!upper || !lower) return;

  Vec3 s = upper->position(), e = lower->position(), h = hand->position();
  float a = Vec3::Distance(s, e), b = Vec3::Distance(e, h);
  Vec3 toGoal = goal - s;
  float dist = toGoal.Length();
  if (a < kEpsilon || b < kEpsilon || dist < kEpsilon) return;
  Vec3 dir = toGoal / dist;
  dist = Clamp(dist, std::fabs(a - b), a + b);

  Vec3 hint = transform()->TransformDirection(
      Vec3{kElbowHint.x * (side == 0 ? -1.0f : 1.0f), kElbowHint.y, kElbowHint.z});
  Vec3 bend = hint - dir * Vec3::Dot(hint, dir);
  if (bend.SqrLength() < 1e-8f) bend = transform()->TransformDirection(Vec3::Back());
  bend = (bend - dir * Vec3::Dot(bend, dir)).Normalized();

  // Law of cosines for the angle at the shoulder.
  float cosA = Clamp((a * a + dist * dist - b * b) / (2.0f * a * dist), -1.0f, 1.0f);
  float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
  Vec3 elbow = s + dir * (a * cosA) + bend * (a * sinA);
  Vec3 reach = s + dir * dist;

  upper->SetRotation(Quat::FromToRotation(e - s, elbow - s) * upper->rotation());
  Vec3 handNow = hand->position();
  Vec3 elbowNow = lower->position();
  lower->SetRotation(Quat::FromToRotation(handNow - elbowNow, reach - elbowNow) *
                     lower->rotation());
}

// ---- the service ----

void Animation::Add(Animator* a) {
  if (a->listIndex_ >= 0) return;
  a->listIndex_ = static_cast<int32_t>(animators_.size());
  animators_.push_back(a);
}

void Animation::Remove(Animator* a) {
  if (a->listIndex_ < 0) return;
  size_t i = static_cast<size_t>(a->listIndex_);
  a->listIndex_ = -1;
  if (stepping_) {
    // Leave a hole; the pass compacts when it is done so indices stay valid meanwhile.
    animators_[i] = nullptr;
    ++holes_;
    return;
  }
  animators_[i] = animators_.back();
  if (animators_[i]) animators_[i]->listIndex_ = static_cast<int32_t>(i);
  animators_.pop_back();
}

void Animation::Step(Scene& scene, float deltaTime) {
  stepping_ = true;
  // Pose first, then goals, then solve: a goal set in OnAnimatorIK reads this frame's
  // pose, and the solved arms are what gets drawn.
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i];
    if (!a) continue;
    a->Pose(deltaTime);
    a->RunIKCallbacks();
    if (animators_[i] == a) a->SolveHands();
  }
  stepping_ = false;
  if (holes_ == 0) return;
  size_t w = 0;
  for (Animator* a : animators_)
    if (a) {
      a->listIndex_ = static_cast<int32_t>(w);
      animators_[w++] = a;
    }
  animators_.resize(w);
  holes_ = 0;
}

}  // namespace hl

// The procedural humanoid: a bone hierarchy with the names the animator binds to, and a
// primitive for each body part hung under its bone so that posing a bone moves its part.
// Proportions are cartoon ones: long arms, so hands can hold a pile in front of the chest.
#include <string>

#include "platform/anim/animator.h"
#include "platform/render/render.h"

namespace hl {

namespace {

Color Darker(Color c, float k = 0.6f) { return {c.r * k, c.g * k, c.b * k, c.a}; }

struct Builder {
  Scene& scene;

  Transform* Bone(std::string_view name, Transform* parent, Vec3 local) {
    GameObject* g = scene.CreateObject(std::string(name), parent);
    g->transform()->SetLocalPosition(local);
    return g->transform();
  }
  // A visible part under `bone`: a primitive centred at `center` (bone-local) whose box
  // is `size`. Cylinders and capsules are two units tall in the mesh library.
  void Part(Transform* bone, std::string_view name, std::string_view mesh, Vec3 center, Vec3 size,
            Color color) {
    GameObject* g = scene.CreateObject(std::string(name), bone);
    bool tall = mesh == "Cylinder" || mesh == "Capsule";
    g->transform()->SetLocalPosition(center);
    g->transform()->SetLocalScale({size.x, tall ? size.y * 0.5f : size.y, size.z});
    g->AddComponent<MeshRenderer>(mesh)->SetColor(color);
  }
};

}  // namespace

Animator* BuildHumanoid(Scene& scene, Transform* parent, const HumanoidLook& look,
                        std::string name) {
  // One batch: the animator wakes up after the whole body exists and binds to it.
  CreationBatch batch(scene);
  GameObject* root = scene.CreateObject(std::move(name), parent);
  BuildHumanoidParts(scene, root->transform(), look);
  auto* animator = root->AddComponent<Animator>();
  return animator;
}

void HumanoidBody::Awake() {
  BuildHumanoidParts(gameObject()->scene(), transform(),
                     {skin, shirt, pants, hat, hasHat, hatStyle});
}

void BuildHumanoidParts(Scene& scene, Transform* r, const HumanoidLook& look) {
  using namespace bone_names;
  Builder b{scene};

  Transform* hips = b.Bone(kHips, r, {0, 1.3f, 0});
  b.Part(hips, "Pelvis", "Cube", {0, 0.02f, 0}, {0.74f, 0.3f, 0.46f}, look.pants);
  Transform* spine = b.Bone(kSpine, hips, {0, 0.05f, 0});
  b.Part(spine, "Body", "Capsule", {0, 0.55f, 0}, {0.86f, 1.3f, 0.56f}, look.shirt);
  Transform* head = b.Bone(kHead, spine, {0, 1.2f, 0});
  // A big head with eyes: what reads first of a person at phone size.
  b.Part(head, "Face", "Sphere", {0, 0.42f, 0}, {0.92f, 0.88f, 0.88f}, look.skin);
  b.Part(head, "Nose", "Sphere", {0, 0.36f, 0.44f}, {0.14f, 0.12f, 0.12f}, Darker(look.skin, 0.9f));
  for (float x : {-0.17f, 0.17f})
    b.Part(head, x < 0 ? "EyeL" : "EyeR", "Sphere", {x, 0.5f, 0.39f}, {0.12f, 0.15f, 0.08f},
           {0.13f, 0.12f, 0.14f});
  if (look.hasHat) {
    Transform* hat = b.Bone("Hat", head, {0, 0.74f, 0});
    Color band = Darker(look.hat);
    switch (look.hatStyle) {
      case HatStyle::Straw:
        b.Part(hat, "Brim", "Cylinder", {0, 0, 0}, {1.25f, 0.06f, 1.25f}, look.hat);
        b.Part(hat, "Crown", "Cylinder", {0, 0.15f, 0}, {0.72f, 0.32f, 0.72f}, look.hat);
        break;
      case HatStyle::Cap:
        b.Part(hat, "Crown", "Sphere", {0, -0.06f, 0}, {0.96f, 0.6f, 0.96f}, look.hat);
        b.Part(hat, "Visor", "Cube", {0, -0.14f, 0.52f}, {0.7f, 0.07f, 0.45f}, band);
        break;
      case HatStyle::Beanie:
        b.Part(hat, "Crown", "Sphere", {0, -0.08f, 0}, {0.98f, 0.74f, 0.98f}, look.hat);
        b.Part(hat, "Cuff", "Cylinder", {0, -0.24f, 0}, {0.98f, 0.16f, 0.98f}, band);
        b.Part(hat, "Pompom", "Sphere", {0, 0.34f, 0}, {0.3f, 0.3f, 0.3f}, band);
        break;
      case HatStyle::Bowler:
        b.Part(hat, "Brim", "Cylinder", {0, -0.06f, 0}, {1.08f, 0.06f, 1.08f}, look.hat);
        b.Part(hat, "Crown", "Sphere", {0, 0.08f, 0}, {0.76f, 0.56f, 0.76f}, look.hat);
        b.Part(hat, "Band", "Cylinder", {0, -0.02f, 0}, {0.78f, 0.1f, 0.78f}, band);
        break;
    }
  }

  for (int s = 0; s < 2; ++s) {
    float x = s == 0 ? -1.0f : 1.0f;
    Transform* upperArm = b.Bone(kUpperArm[s], spine, {0.52f * x, 1.05f, 0});
    b.Part(upperArm, "Sleeve", "Capsule", {0, -0.33f, 0}, {0.26f, 0.8f, 0.26f}, look.shirt);
    Transform* lowerArm = b.Bone(kLowerArm[s], upperArm, {0, -0.66f, 0});
    b.Part(lowerArm, "Forearm", "Capsule", {0, -0.32f, 0}, {0.22f, 0.74f, 0.22f}, look.skin);
    Transform* hand = b.Bone(kHand[s], lowerArm, {0, -0.64f, 0});
    b.Part(hand, "Fist", "Sphere", {0, 0, 0}, {0.24f, 0.24f, 0.24f}, look.skin);

    Transform* upperLeg = b.Bone(kUpperLeg[s], hips, {0.22f * x, -0.02f, 0});
    b.Part(upperLeg, "Thigh", "Capsule", {0, -0.32f, 0}, {0.32f, 0.78f, 0.32f}, look.pants);
    Transform* lowerLeg = b.Bone(kLowerLeg[s], upperLeg, {0, -0.64f, 0});
    b.Part(lowerLeg, "Shin", "Capsule", {0, -0.3f, 0}, {0.28f, 0.72f, 0.28f}, look.pants);
    b.Part(lowerLeg, "Shoe", "Cube", {0, -0.6f, 0.08f}, {0.28f, 0.12f, 0.42f}, Darker(look.pants));
  }
}

}  // namespace hl

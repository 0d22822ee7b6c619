// The showcase scene: the still scenery from assets/showcase.json, with what moves
// (a runner, the interface) built here.
#include "app/showcase.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "core/sounds.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/templates/templates.h"

namespace hl {
namespace {

// Runs a circle on the path with its right hand on a ball that bobs in front of it.
class ShowcaseRunner : public Behaviour {
 public:
  Vec3 centre{1.5f, 0, -1.5f};
  // Speed is measured along the circle, in units a second, not as a turning rate. Update divides
  // by radius, so it must not be zero.
  float radius = 2, speed = 3, angle = 0;
  // May be empty: Update then moves no ball, and OnAnimatorIK leaves the hand to the animation.
  Ref<Transform> goal;

 protected:
  void Update() override {
    float dt = CurrentEngine().clock.deltaTime();
    float t = static_cast<float>(CurrentEngine().clock.time());
    // Arc length over radius gives the angle, so the ground speed stays the same whatever the
    // circle's size. With the radius of 1.4 set in BuildShowcase and a speed of 3, that is about
    // 2.14 radians a second, or a lap in about 2.9 seconds.
    angle += dt * speed / radius;
    // Angle 0 is the +Z side of the circle. The cross product below gives the tangent: for dir (0,
    // 0, 1) it is (1, 0, 0), the way the runner moves as the angle grows.
    Vec3 dir{std::sin(angle), 0, std::cos(angle)};
    transform()->SetPositionAndRotation(centre + dir * radius,
                                        Quat::LookRotation(Vec3::Cross(Vec3::Up(), dir)));
    GetComponent<Animator>()->SetFloat(Animator::kRun, speed);
    // Local x sways between 0.35 and 0.75 and y between 1.55 and 2.45, at different rates so that
    // the path is not one plain loop.
    if (goal)
      goal->SetLocalPosition(
          {0.55f + 0.2f * std::sin(t * 2.1f), 2.0f + 0.45f * std::sin(t * 3.3f), 0.75f});
  }

 public:
  void OnAnimatorIK(int) override {
    if (!goal) return;
    auto* a = GetComponent<Animator>();
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
    // Takes the goal's position with its parent's move, turn and scale applied, not the local one
    // that Update wrote.
    a->SetIKPosition(AvatarIKGoal::RightHand, goal->position());
  }
};

// The interface over the world: a money counter, a button that adds to it with a click,
// and a zoom slider for the camera.
void BuildInterface(Engine& e) {
  // Captures by reference, so it must not outlive this call; the click handler below captures by
  // value instead.
  auto element = [&](const char* name, Transform* parent, Vec2 anchor, Vec2 size, Vec2 offset) {
    GameObject* g = CreateUIObject(e.scene, name, parent);
    g->GetComponent<RectTransform>()->Place(anchor, size, offset);
    return g;
  };
  GameObject* hud = CreateUIObject(e.scene, "HUD", nullptr);
  hud->AddComponent<Canvas>();
  auto* click = hud->AddComponent<AudioSource>();
  click->clip = std::string(sounds::kClick);

  GameObject* panel = element("MoneyBack", hud->transform(), {0.5f, 1}, {440, 140}, {0, -60});
  auto* back = panel->AddComponent<Image>();
  back->SetSprite(BuiltinSprite::RoundedRect);
  back->color = {0, 0, 0, 0.45f};
  back->sliceBorder = 40;
  GameObject* text = element("Money", panel->transform(), {0.5f, 0.5f}, {}, {});
  text->GetComponent<RectTransform>()->Stretch(18);
  auto* money = text->AddComponent<Label>();
  money->size = 88;
  money->autoSize = true;
  // Must agree with the starting count of 120 below. The click handler replaces the whole text,
  // sprite tag included.
  money->text = "<sprite=0>120";

  GameObject* add = element("AddMoney", hud->transform(), {1, 0}, {230, 230}, {-60, 260});
  auto* addImage = add->AddComponent<Image>();
  addImage->SetSprite(BuiltinSprite::RoundedRect);
  addImage->color = {0.98f, 0.62f, 0.16f};
  addImage->sliceBorder = 48;
  auto* addLabel =
      element("Label", add->transform(), {0.5f, 0.5f}, {200, 120}, {})->AddComponent<Label>();
  addLabel->text = "+10";
  addLabel->size = 80;
  auto* button = add->AddComponent<Button>();
  Ref<Label> moneyRef = money;
  Ref<AudioSource> clickRef = click;
  // Shared, so that copies of the handler add to one number. It is a total of its own, apart from
  // the game's wallet: the first click shows 130.
  auto count = std::make_shared<int>(120);
  button->onClick.Add(
      [moneyRef, clickRef, count, add] {
        *count += 10;
        if (moneyRef) moneyRef->text = "<sprite=0>" + std::to_string(*count);
        if (clickRef) clickRef->Play();
        tween::PunchScale(add->transform(), Vec3::One() * 0.2f, 0.25f, 1, 1);
      },
      add);

  GameObject* track = element("Zoom", hud->transform(), {0.5f, 0}, {640, 56}, {0, 120});
  auto* trackImage = track->AddComponent<Image>();
  trackImage->SetSprite(BuiltinSprite::RoundedRect);
  trackImage->color = {0.15f, 0.15f, 0.2f, 0.6f};
  trackImage->sliceBorder = 28;
  GameObject* fill = element("Fill", track->transform(), {0, 0}, {}, {});
  fill->GetComponent<RectTransform>()->Stretch(6);
  auto* fillImage = fill->AddComponent<Image>();
  fillImage->SetSprite(BuiltinSprite::RoundedRect);
  fillImage->color = {0.35f, 0.8f, 0.35f};
  fillImage->sliceBorder = 22;
  GameObject* handle = element("Handle", track->transform(), {0, 0.5f}, {110, 110}, {});
  handle->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  handle->AddComponent<Image>()->SetSprite(BuiltinSprite::JoystickKnob);
  auto* slider = track->AddComponent<Slider>();
  slider->targetGraphic = handle->GetComponent<Image>();
  slider->minValue = 0;
  slider->maxValue = 4;
  slider->wholeNumbers = true;
  slider->fillRect = fill->GetComponent<RectTransform>();
  slider->handleRect = handle->GetComponent<RectTransform>();
  // Sets the middle step without running handlers, so the camera keeps its size until the slider
  // is moved.
  slider->SetValueWithoutNotify(2);
  // Steps 0 to 4 give sizes 7 to 13, 1.5 apart; step 2 is 10. The camera is looked up at each
  // change, and without a main camera nothing happens.
  slider->onValueChanged.Add([](float v) {
    if (Camera* c = Camera::main()) c->orthographicSize = 7 + v * 1.5f;
  });
}

}  // namespace

void BuildShowcase(Engine& e, const std::string& assetsRoot) {
  RegisterGameSounds(e.audio);  // the button's click
  // The still part of the scene is a level file like any other.
  {
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    TemplateLibrary library(registry, assetsRoot);
    DeclareMeshAssets(library.assets);
    // If the level does not load, only the still scenery is left out; the runner and the interface
    // are built all the same.
    if (const Template* scene = library.Load("showcase.json")) Instantiate(*scene);
  }

  // A farmer running a circle beside the path, holding a bobbing ball.
  Animator* farmer = BuildHumanoid(e.scene, nullptr, {}, "Runner");
  farmer->transform()->SetLocalScale(Vec3::One() * 0.6f);
  // Has to sit on the Animator's own object, because the runner finds the Animator there with
  // GetComponent.
  auto* runner = farmer->gameObject()->AddComponent<ShowcaseRunner>();
  runner->centre = {1.3f, 0, -5};
  runner->radius = 1.4f;
  // As the farmer's child the ball travels with him and takes on his scale: 0.4 of 0.6 is 0.24
  // overall, and a local height of 2 is 1.2 above his origin.
  GameObject* ball = e.scene.CreateObject("Goal", farmer->transform());
  ball->transform()->SetLocalScale(Vec3::One() * 0.4f);
  ball->AddComponent<MeshRenderer>("Sphere")->SetColor({0.95f, 0.35f, 0.3f});
  runner->goal = ball->transform();
  BuildInterface(e);
}

}  // namespace hl

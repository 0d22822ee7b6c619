// Costs of the interface pass (a HUD of images, labels and buttons laid out and drawn
// into the overlay) and of the animation pass (running humanoids reaching for goals),
// with the allocations of a steady frame, which should be none.
#include <benchmark/benchmark.h>

#include <string>

#include "alloc_counter.h"
#include "core/item_icons.h"
#include "platform/engine.h"

namespace {

using namespace hl;

void BuildHud(Engine& e, int panels) {
  RegisterItemIcons(e.ui);
  Canvas* canvas = CreateUIObject(e.scene, "HUD", nullptr)->AddComponent<Canvas>();
  for (int i = 0; i < panels; ++i) {
    GameObject* panel = CreateUIObject(e.scene, "Panel", canvas->transform());
    panel->GetComponent<RectTransform>()->Place(
        {0.5f, 1}, {300, 120}, {static_cast<float>(i % 3) * 320 - 320, -60.0f - 130 * (i / 3)});
    panel->AddComponent<Image>()->SetSprite(BuiltinSprite::RoundedRect);
    GameObject* icon = CreateUIObject(e.scene, "Icon", panel->transform());
    icon->GetComponent<RectTransform>()->Place({0, 0.5f}, {90, 90}, {20, 0});
    icon->AddComponent<Image>()->SetSprite(ItemIconName(static_cast<ItemType>(1 + i % 18)));
    GameObject* text = CreateUIObject(e.scene, "Count", panel->transform());
    text->GetComponent<RectTransform>()->Stretch(10);
    auto* label = text->AddComponent<Label>();
    label->text = "<sprite=0>" + std::to_string(100 * i);
    label->autoSize = true;
    panel->AddComponent<Button>();
  }
}

// Holds both hands on a point in front of the chest, as a carrying character does.
struct Carry : Behaviour {
  void OnAnimatorIK(int) override {
    auto* a = GetComponent<Animator>();
    for (AvatarIKGoal g : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
      float x = g == AvatarIKGoal::LeftHand ? -0.3f : 0.3f;
      a->SetIKPositionWeight(g, 1);
      a->SetIKPosition(g, transform()->TransformPoint({x, 1.9f, 0.7f}));
    }
  }
};

template <class Build>
void SteadyFrames(benchmark::State& state, Build build) {
  Engine engine;
  build(engine, static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);  // warm-up: fonts, sprites, pools
  long long before = bench::allocations.load();
  for (auto _ : state) engine.Frame(1.0f / 60);
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
}

void HudFrame(benchmark::State& state) { SteadyFrames(state, BuildHud); }
BENCHMARK(HudFrame)->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);

void RunningCarriersFrame(benchmark::State& state) {
  SteadyFrames(state, [](Engine& e, int count) {
    for (int i = 0; i < count; ++i) {
      Animator* a = BuildHumanoid(e.scene, nullptr);
      a->transform()->SetPosition(
          {static_cast<float>(i % 10) * 3, 0, static_cast<float>(i / 10) * 3});
      a->SetFloat(Animator::kRun, 4);
      a->gameObject()->AddComponent<Carry>();
    }
  });
}
BENCHMARK(RunningCarriersFrame)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

/*
 * Sets up a GameWorld with the shell, a level, a camera and a kinematic catch ring, then lets a
 * test add animals, pens and barriers from JSON text. Time moves only when a call runs frames: Add
 * and AddWithBaby run one so that a new animal has started, and Walk, Stand and WaitHome run as
 * many as they need.
 */
#include "support/farm.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/level.h"
#include "game/game.h"

namespace hl::test {

namespace {
// std::to_string writes six decimals, so (1.5, 0, -3) becomes [1.500000, 0.000000, -3.000000],
// which JSON reads as an array; finer positions are rounded.
std::string Vec(Vec3 v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}
}  // namespace

Farm::Farm(bool isLine) : w(HAYLOFT_ASSETS) {
  shell = w.BuildShell();
  // The level's following mode, which each animal reads when it first runs: the shell's
  // own (empty) level, or one of the farm's.
  Level* level = Level::active();
  if (!level)
    if (GameObject* g = w.Build(R"({"name": "Level", "components": {"Level": {}}})"))
      level = g->GetComponent<Level>();
  if (level) level->isLine = isLine;
  // Straight down on a field of 120 x 120 units, so every animal of a test is seen.
  w.Build(R"({"name": "Camera", "position": [0, 50, 0], "rotation": [90, 0, 0],
              "components": {"Camera": {"orthographic": true, "orthographicSize": 60}}})");
  GameObject* g = w.Build(R"({"name": "Ring", "layer": "Ring", "position": [0, 0, -30],
      "components": {"Rigidbody": {"isKinematic": true},
                     "SphereCollider": {"isTrigger": true, "radius": 2},
                     "Shepherd": {"sphere": "$", "model": "$", "maxCount": 10, "isPlayer": true}}})");
  ring = g ? g->GetComponent<Shepherd>() : nullptr;
  w.Frame();
}

Animal* Farm::Add(const std::string& kind, Vec3 at) {
  GameObject* g = w.Build(R"({"prefab": "kit/animals/)" + kind + R"(", "name": ")" + kind +
                          R"(", "position": )" + Vec(at) + "}");
  w.Frame();
  return g ? g->GetComponent<Animal>() : nullptr;
}

Animal* Farm::AddWithBaby(const std::string& kind, Vec3 at, Vec3 babyAt) {
  GameObject* g = w.Build(R"({"name": "Family", "children": [
      {"prefab": "kit/animals/)" +
                          kind + R"(", "name": "Parent", "position": )" + Vec(at) +
                          R"(, "components": {"Animal": {"baby": "$Baby"}}},
      {"prefab": "kit/animals/)" +
                          kind + R"(Baby", "name": "Baby", "position": )" + Vec(babyAt) + "}]}");
  w.Frame();
  return g ? g->transform()->Find("Parent")->gameObject()->GetComponent<Animal>() : nullptr;
}

// Runs no frame, unlike Add. The text of `fields` lands between the component's braces, so an
// empty one leaves {}.
Paddock* Farm::AddPen(const std::string& kind, Vec3 at, const std::string& fields) {
  GameObject* g = w.Build(R"({"name": "Pen", "position": )" + Vec(at) + R"(,
      "components": {"BoxCollider": {"isTrigger": true, "size": [6, 2, 6]}, ")" +
                          kind + R"(": {)" + fields + "}}}");
  return g ? g->GetComponent<Paddock>() : nullptr;
}

GameObject* Farm::AddBarrier(Vec3 at) {
  return w.Build(R"({"name": "Fence", "position": )" + Vec(at) + R"(,
      "components": {"BoxCollider": {"isTrigger": true, "size": [2, 2, 2]}, "Barrier": {}}})");
}

void Farm::Walk(Vec3 to, float speed) {
  Transform* t = ring->transform();
  Vec3 from = t->position();
  Vec3 way = to - from;
  // When `to` equals the current position there is no direction to normalize, so the ring keeps
  // its facing.
  if (way.SqrLength() > 0) t->SetForward(way.Normalized());
  // The count is cut to a whole number, which can stretch the steps: at 0.2 units a frame, a way
  // of 0.5 takes 2 frames of 0.25. A walk of no length still runs one frame.
  int frames = std::max(1, static_cast<int>(way.Length() / (speed * World::kFrame)));
  ring->active = true;
  for (int i = 1; i <= frames; ++i) {
    // The last step has a factor of 1, so the ring ends on `to` without error from summed steps.
    t->SetPosition(Vec3::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
    w.Frame();
  }
}

void Farm::Stand(float seconds) {
  ring->active = false;
  w.Advance(seconds);
}

bool Farm::InRing(const Animal* a) const {
  return std::any_of(ring->animals.begin(), ring->animals.end(),
                     [a](const Ref<Animal>& r) { return r.get() == a; });
}

// Tests the animal after each frame, so with `seconds` at zero it returns false at once, even for
// an animal already home.
bool Farm::WaitHome(Animal* a, float seconds) {
  for (float t = 0; t < seconds; t += World::kFrame) {
    w.Frame();
    if (a->inZone && !a->isWalkingHome()) return true;
  }
  return false;
}

}  // namespace hl::test

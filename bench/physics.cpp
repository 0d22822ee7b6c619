// Physics step cost on a crowded farm: 2,000 dynamic spheres random-walking among 500
// triggers and 200 static boxes. Times one fixed step of our physics and, when Box2D 2.4
// is present, of Box2D on the same scene in the same program, then prints the ratio.
// Also counts the pairs found and the heap allocations per step (after warm-up).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "platform/engine.h"

#ifdef HAYLOFT_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

using namespace hl;

constexpr int kSpheres = 2000, kTriggers = 500, kBoxes = 200;
constexpr float kHalfWorld = 80;  // a 160 x 160 field
constexpr float kRadius = 0.5f;
constexpr float kDt = 0.02f;
constexpr float kMaxSpeed = 6;
constexpr int kWarmUp = 100;

// The scene, drawn once from a seed so both engines get the same one. Ground x, z map to
// Box2D's x, y.
struct Layout {
  struct Spot {
    float x, z;
  };
  struct Shape {
    float x, z;
    bool box;
    float r;            // sphere
    float hx, hz, yaw;  // box, yaw in degrees
  };
  std::vector<Spot> spheres;
  std::vector<Shape> triggers, boxes;
};

Layout MakeLayout() {
  Random r(42);
  Layout l;
  auto spot = [&] {
    return Layout::Spot{r.Range(-kHalfWorld, kHalfWorld), r.Range(-kHalfWorld, kHalfWorld)};
  };
  for (int i = 0; i < kSpheres; ++i) l.spheres.push_back(spot());
  for (int i = 0; i < kTriggers; ++i) {
    auto s = spot();
    l.triggers.push_back({s.x, s.z, i % 2 == 0, r.Range(1.0f, 2.5f), r.Range(1.0f, 2.5f),
                          r.Range(1.0f, 2.5f), r.Range(0.0f, 90.0f)});
  }
  for (int i = 0; i < kBoxes; ++i) {
    auto s = spot();
    l.boxes.push_back(
        {s.x, s.z, true, 0, r.Range(0.5f, 3.0f), r.Range(0.5f, 3.0f), r.Range(0.0f, 90.0f)});
  }
  return l;
}

// One random-walk step of a sphere's velocity: a small random turn of speed, kept
// under the top speed, and turned back at the field's edge.
void Walk(Random& r, float x, float z, float& vx, float& vz) {
  vx += r.Range(-1.5f, 1.5f);
  vz += r.Range(-1.5f, 1.5f);
  float s = std::sqrt(vx * vx + vz * vz);
  if (s > kMaxSpeed) vx *= kMaxSpeed / s, vz *= kMaxSpeed / s;
  if ((x > kHalfWorld && vx > 0) || (x < -kHalfWorld && vx < 0)) vx = -vx;
  if ((z > kHalfWorld && vz > 0) || (z < -kHalfWorld && vz < 0)) vz = -vz;
}

// What a game's trigger zone does on contact, at its cheapest.
struct Counter : Behaviour {
  long long events = 0;
  void OnTriggerEnter(Collider*) override { ++events; }
  void OnTriggerExit(Collider*) override { ++events; }
};

void HayloftStep(benchmark::State& state) {
  Layout layout = MakeLayout();
  Engine engine;
  std::vector<Rigidbody*> bodies;
  for (const auto& s : layout.spheres) {
    GameObject* g = engine.scene.CreateObject("sphere");
    g->transform()->SetPosition({s.x, 0, s.z});
    bodies.push_back(g->AddComponent<Rigidbody>());
    g->AddComponent<SphereCollider>()->radius = kRadius;
  }
  std::vector<Counter*> counters;
  for (const auto& t : layout.triggers) {
    GameObject* g = engine.scene.CreateObject("trigger");
    g->transform()->SetPosition({t.x, 0, t.z});
    g->transform()->SetEulerAngles({0, t.yaw, 0});
    Collider* c;
    if (t.box) {
      auto* b = g->AddComponent<BoxCollider>();
      b->size = {t.hx * 2, 2, t.hz * 2};
      c = b;
    } else {
      auto* s = g->AddComponent<SphereCollider>();
      s->radius = t.r;
      c = s;
    }
    c->isTrigger = true;
    counters.push_back(g->AddComponent<Counter>());
  }
  for (const auto& b : layout.boxes) {
    GameObject* g = engine.scene.CreateObject("box");
    g->transform()->SetPosition({b.x, 0, b.z});
    g->transform()->SetEulerAngles({0, b.yaw, 0});
    g->AddComponent<BoxCollider>()->size = {b.hx * 2, 2, b.hz * 2};
  }

  Random walk(7);
  auto step = [&] {
    for (Rigidbody* b : bodies) {
      Vec3 p = b->position();
      Walk(walk, p.x, p.z, b->velocity.x, b->velocity.z);
    }
    engine.physics.Step(kDt);
  };
  for (int i = 0; i < kWarmUp; ++i) step();

  long long allocations = 0, candidates = 0, solids = 0, triggers = 0, events = 0;
  for (auto _ : state) {
    long long before = bench::allocations.load();
    step();
    allocations += bench::allocations.load() - before;
    const PhysicsStats& s = engine.physics.stats();
    candidates += s.candidatePairs;
    solids += s.solidContacts;
    triggers += s.triggerContacts;
    events += s.enters + s.exits;
  }
  auto perStep = [&](long long v) {
    return benchmark::Counter(static_cast<double>(v) / static_cast<double>(state.iterations()));
  };
  state.counters["allocs/step"] = perStep(allocations);
  state.counters["candidates/step"] = perStep(candidates);
  state.counters["solid/step"] = perStep(solids);
  state.counters["touching/step"] = perStep(triggers);
  state.counters["events/step"] = perStep(events);
}

#ifdef HAYLOFT_HAVE_BOX2D

struct SensorCounter : b2ContactListener {
  long long events = 0;
  void BeginContact(b2Contact* c) override {
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) ++events;
  }
  void EndContact(b2Contact* c) override {
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) ++events;
  }
};

void Box2DStep(benchmark::State& state) {
  Layout layout = MakeLayout();
  b2World world(b2Vec2(0, 0));
  SensorCounter listener;
  world.SetContactListener(&listener);
  std::vector<b2Body*> bodies;
  for (const auto& s : layout.spheres) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(s.x, s.z);
    def.fixedRotation = true;  // ours do not turn either
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = kRadius;
    b2FixtureDef f;
    f.shape = &circle;
    f.density = 1;
    f.friction = 0;
    body->CreateFixture(&f);
    bodies.push_back(body);
  }
  auto addStatic = [&](const Layout::Shape& s, bool sensor) {
    b2BodyDef def;
    def.position.Set(s.x, s.z);
    def.angle = -s.yaw * b2_pi /
                180;  // our yaw turns +x towards -z; Box2D's angle is counter-clockwise in x, y
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef f;
    if (s.box) {
      box.SetAsBox(s.hx, s.hz);
      f.shape = &box;
    } else {
      circle.m_radius = s.r;
      f.shape = &circle;
    }
    f.isSensor = sensor;
    body->CreateFixture(&f);
  };
  for (const auto& t : layout.triggers) addStatic(t, true);
  for (const auto& b : layout.boxes) addStatic(b, false);

  Random walk(7);
  auto step = [&] {
    for (b2Body* b : bodies) {
      b2Vec2 p = b->GetPosition();
      b2Vec2 v = b->GetLinearVelocity();
      Walk(walk, p.x, p.y, v.x, v.y);
      b->SetLinearVelocity(v);
    }
    world.Step(kDt, 8, 3);  // Box2D's recommended iterations
  };
  for (int i = 0; i < kWarmUp; ++i) step();

  long long contacts = 0;
  long long eventsBefore = listener.events;
  for (auto _ : state) {
    step();
    contacts += world.GetContactCount();
  }
  auto perStep = [&](long long v) {
    return benchmark::Counter(static_cast<double>(v) / static_cast<double>(state.iterations()));
  };
  state.counters["contacts/step"] = perStep(contacts);
  state.counters["events/step"] = perStep(listener.events - eventsBefore);
}

#endif

// Prints the table as usual and remembers each benchmark's time per step for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> microseconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration)
        microseconds[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("HayloftStep", HayloftStep)->Unit(benchmark::kMicrosecond);
#ifdef HAYLOFT_HAVE_BOX2D
  benchmark::RegisterBenchmark("Box2DStep", Box2DStep)->Unit(benchmark::kMicrosecond);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ours = reporter.microseconds.find("HayloftStep");
  auto theirs = reporter.microseconds.find("Box2DStep");
  if (ours != reporter.microseconds.end() && theirs != reporter.microseconds.end())
    std::printf("step time, ours / Box2D: %.1f us / %.1f us = %.2f (goal: at most 0.50)\n",
                ours->second, theirs->second, ours->second / theirs->second);
  benchmark::Shutdown();
  return 0;
}

// Physics step cost on a crowded farm: 2,000 or 8,000 dynamic spheres random-walking among
// 500 triggers and 200 static boxes on a 160 x 160 field. Times one fixed step of our physics
// and, when Box2D 2.4 is present, of Box2D on the same scene in the same program.
//
// Box2D runs as its users would run this scene: continuous collision off (at these speeds,
// under a tenth of a radius per step, nothing can tunnel, and on it costs a large part of
// Box2D's step), its recommended iterations. Box2D's packaged build times its own phases with
// gettimeofday on every step and island; this program stands in for gettimeofday so that it
// can count those calls and, for one measurement, freeze them, and prints their share of
// Box2D's step (measured with Debian's Box2D 2.4.1: about 13,400 calls and a fifth of the
// step at 2,000 bodies, about 45,000 calls and a tenth at 8,000; users of that build pay
// it, so the fair step keeps it). The comparison that counts interleaves rounds of both engines on
// live scenes and prints the median of the per-round ratios, so that a busy machine slows both
// alike. Also counts the pairs found and the heap allocations per step (after warm-up).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "platform/engine.h"

#ifdef HAYLOFT_HAVE_BOX2D
#include <box2d/box2d.h>
#include <dlfcn.h>
#include <sys/time.h>
#endif

namespace {

using namespace hl;

constexpr int kTriggers = 500, kBoxes = 200;
constexpr int kBodyCounts[] = {2000, 8000};
constexpr float kHalfWorld = 80;  // a 160 x 160 field
constexpr float kRadius = 0.5f;
constexpr float kDt = 0.02f;
constexpr float kMaxSpeed = 6;
constexpr int kWarmUp = 100;
constexpr double kGoal = 0.35;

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

Layout MakeLayout(int spheres) {
  Random r(42);
  Layout l;
  auto spot = [&] {
    return Layout::Spot{r.Range(-kHalfWorld, kHalfWorld), r.Range(-kHalfWorld, kHalfWorld)};
  };
  for (int i = 0; i < spheres; ++i) l.spheres.push_back(spot());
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

class HayloftScene {
 public:
  explicit HayloftScene(int spheres) {
    Layout layout = MakeLayout(spheres);
    for (const auto& s : layout.spheres) {
      GameObject* g = engine_.scene.CreateObject("sphere");
      g->transform()->SetPosition({s.x, 0, s.z});
      bodies_.push_back(g->AddComponent<Rigidbody>());
      g->AddComponent<SphereCollider>()->radius = kRadius;
    }
    for (const auto& t : layout.triggers) {
      GameObject* g = engine_.scene.CreateObject("trigger");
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
      g->AddComponent<Counter>();
    }
    for (const auto& b : layout.boxes) {
      GameObject* g = engine_.scene.CreateObject("box");
      g->transform()->SetPosition({b.x, 0, b.z});
      g->transform()->SetEulerAngles({0, b.yaw, 0});
      g->AddComponent<BoxCollider>()->size = {b.hx * 2, 2, b.hz * 2};
    }
    for (int i = 0; i < kWarmUp; ++i) Step();
  }
  void Step() {
    for (Rigidbody* b : bodies_) {
      Vec3 p = b->position();
      Walk(walk_, p.x, p.z, b->velocity.x, b->velocity.z);
    }
    engine_.physics.Step(kDt);
  }
  const PhysicsStats& stats() const { return engine_.physics.stats(); }
  // Every body's pose, bit for bit, folded into one number: equal runs give equal digests.
  uint64_t Digest() const {
    uint64_t h = 1469598103934665603ull;
    for (Rigidbody* b : bodies_) {
      Vec3 p = b->position();
      for (float f : {p.x, p.z, b->velocity.x, b->velocity.z}) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
      }
    }
    return h;
  }

 private:
  Engine engine_;
  std::vector<Rigidbody*> bodies_;
  Random walk_{7};
};

void HayloftStep(benchmark::State& state) {
  HayloftScene scene(static_cast<int>(state.range(0)));
  long long allocations = 0, candidates = 0, solids = 0, triggers = 0, events = 0;
  for (auto _ : state) {
    long long before = bench::allocations.load();
    scene.Step();
    allocations += bench::allocations.load() - before;
    const PhysicsStats& s = scene.stats();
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

// Box2D's timers, seen from here: every call is counted, and while `frozen` they all read
// one fixed time, which costs next to nothing.
struct ClockCalls {
  using Real = int (*)(struct timeval*, void*);
  Real real = nullptr;
  long long calls = 0;
  bool frozen = false;
};
ClockCalls clockCalls;

}  // namespace

// Stands in for the C library's gettimeofday, which Box2D's b2Timer calls.
extern "C" int gettimeofday(struct timeval* tv, void* tz) noexcept {
  ++clockCalls.calls;
  if (clockCalls.frozen) {
    *tv = {1, 0};
    return 0;
  }
  if (!clockCalls.real)
    clockCalls.real = reinterpret_cast<ClockCalls::Real>(dlsym(RTLD_NEXT, "gettimeofday"));
  return clockCalls.real(tv, tz);
}

namespace {

struct SensorCounter : b2ContactListener {
  long long events = 0;
  void BeginContact(b2Contact* c) override {
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) ++events;
  }
  void EndContact(b2Contact* c) override {
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) ++events;
  }
};

class Box2DScene {
 public:
  explicit Box2DScene(int spheres) : world_(b2Vec2(0, 0)) {
    Layout layout = MakeLayout(spheres);
    world_.SetContactListener(&listener_);
    world_.SetContinuousPhysics(false);
    for (const auto& s : layout.spheres) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(s.x, s.z);
      def.fixedRotation = true;  // ours do not turn either
      b2Body* body = world_.CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = kRadius;
      b2FixtureDef f;
      f.shape = &circle;
      f.density = 1;
      f.friction = 0;
      body->CreateFixture(&f);
      bodies_.push_back(body);
    }
    for (const auto& t : layout.triggers) AddStatic(t, true);
    for (const auto& b : layout.boxes) AddStatic(b, false);
    for (int i = 0; i < kWarmUp; ++i) Step();
  }
  void Step() {
    for (b2Body* b : bodies_) {
      b2Vec2 p = b->GetPosition();
      b2Vec2 v = b->GetLinearVelocity();
      Walk(walk_, p.x, p.y, v.x, v.y);
      b->SetLinearVelocity(v);
    }
    world_.Step(kDt, 8, 3);  // Box2D's recommended iterations
  }
  int contactCount() const { return world_.GetContactCount(); }
  long long events() const { return listener_.events; }

 private:
  void AddStatic(const Layout::Shape& s, bool sensor) {
    b2BodyDef def;
    def.position.Set(s.x, s.z);
    // Our yaw turns +x towards -z; Box2D's angle is counter-clockwise in x, y.
    def.angle = -s.yaw * b2_pi / 180;
    b2Body* body = world_.CreateBody(&def);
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
  }

  b2World world_;
  SensorCounter listener_;
  std::vector<b2Body*> bodies_;
  Random walk_{7};
};

void Box2DStep(benchmark::State& state) {
  Box2DScene scene(static_cast<int>(state.range(0)));
  long long contacts = 0;
  long long eventsBefore = scene.events();
  long long callsBefore = clockCalls.calls;
  for (auto _ : state) {
    scene.Step();
    contacts += scene.contactCount();
  }
  auto perStep = [&](long long v) {
    return benchmark::Counter(static_cast<double>(v) / static_cast<double>(state.iterations()));
  };
  state.counters["contacts/step"] = perStep(contacts);
  state.counters["events/step"] = perStep(scene.events() - eventsBefore);
  state.counters["timer calls/step"] = perStep(clockCalls.calls - callsBefore);
}

// Microseconds per step of `steps` steps.
template <class Scene>
double TimeSteps(Scene& scene, int steps) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) scene.Step();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / steps;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Rounds of `steps` steps, ours then Box2D's, on scenes that keep running; the median of the
// rounds' ratios. Then the same Box2D scene with its timers frozen against running, for the
// timers' share of its step.
void CompareInterleaved(int spheres, int rounds, int steps) {
  HayloftScene ours(spheres);
  Box2DScene theirs(spheres);
  std::vector<double> oursUs, theirsUs, ratios;
  for (int r = 0; r < rounds; ++r) {
    double a = TimeSteps(ours, steps);
    double b = TimeSteps(theirs, steps);
    oursUs.push_back(a);
    theirsUs.push_back(b);
    ratios.push_back(a / b);
  }
  std::printf(
      "%5d bodies: step ours %.1f us, Box2D %.1f us (medians); median ratio ours / Box2D "
      "%.3f = %.2f of the goal (at most %.2f)\n",
      spheres, Median(oursUs), Median(theirsUs), Median(ratios), Median(ratios) / kGoal, kGoal);

  std::vector<double> shares;
  long long calls = 0;
  for (int r = 0; r < rounds; ++r) {
    long long before = clockCalls.calls;
    double running = TimeSteps(theirs, steps);
    calls += clockCalls.calls - before;
    clockCalls.frozen = true;
    double frozen = TimeSteps(theirs, steps);
    clockCalls.frozen = false;
    shares.push_back(1 - frozen / running);
  }
  std::printf(
      "%5d bodies: Box2D's profiling timers: %.0f gettimeofday calls per step, %.1f %% of its "
      "step (median)\n",
      spheres, static_cast<double>(calls) / (rounds * steps), 100 * Median(shares));
}

#endif

}  // namespace

int main(int argc, char** argv) {
  for (int n : kBodyCounts) {
    benchmark::RegisterBenchmark("HayloftStep", HayloftStep)->Arg(n)->Unit(benchmark::kMicrosecond);
#ifdef HAYLOFT_HAVE_BOX2D
    benchmark::RegisterBenchmark("Box2DStep", Box2DStep)->Arg(n)->Unit(benchmark::kMicrosecond);
#endif
  }
  benchmark::Initialize(&argc, argv);
  // --no_compare: the benchmarks alone (for a profiler), without the interleaved rounds.
  // --digest: a digest of our scenes' poses after 300 steps, to tell that a change to the
  // physics left every result as it was.
  bool compare = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg != "--no_compare" && arg != "--digest") continue;
    if (arg == "--digest") {
      for (int n : kBodyCounts) {
        HayloftScene scene(n);
        for (int k = 0; k < 300; ++k) scene.Step();
        std::printf("%5d bodies: digest %016llx\n", n,
                    static_cast<unsigned long long>(scene.Digest()));
      }
      return 0;
    }
    compare = false;
    std::copy(argv + i + 1, argv + argc, argv + i);
    --argc;
    --i;
  }
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
#ifdef HAYLOFT_HAVE_BOX2D
  if (compare) {
    std::printf("Interleaved, 21 rounds of 20 steps each:\n");
    for (int n : kBodyCounts) CompareInterleaved(n, 21, 20);
  }
#endif
  benchmark::Shutdown();
  return 0;
}

// Physics: which pairs report trigger contacts and to whom, what ends a contact, pushing
// solids apart, drag, interpolation, queries, and the broad phase and shape tests below.
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/physics/geometry.h"
#include "platform/physics/grid.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;
using Lines = std::vector<std::string>;

// With None no Rigidbody is added, so the collider is static unless an object above it has a body.
enum class Body { None, Kinematic, Dynamic };

// Writes "self enter other" / "self exit other" for every trigger event it hears; may run
// an action on its first enter.
class Probe : public Behaviour {
 public:
  // Borrowed from the Lab and set as soon as the probe is added, since both handlers write through
  // it unchecked.
  Lines* journal = nullptr;
  std::function<void(Collider*)> onFirstEnter;
  // The line is written before the action runs, so it stands even if the action destroys this
  // object. The exchange empties the member first: the action runs once, from a local copy that
  // outlives whatever it does to the probe.
  void OnTriggerEnter(Collider* other) override {
    journal->push_back(name() + " enter " + other->name());
    if (auto f = std::exchange(onFirstEnter, nullptr)) f(other);
  }
  void OnTriggerExit(Collider* other) override {
    journal->push_back(name() + " exit " + other->name());
  }
};

class StepCounter : public Behaviour {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

// A world of named colliders, each with a Probe writing to one journal.
struct Lab {
  // Comes before `counter`, whose initializer already creates an object in it.
  World w;
  Lines journal;
  StepCounter* counter = w.Make<StepCounter>("counter");

  GameObject* Object(const std::string& name, Vec3 at, Body body, Transform* parent = nullptr) {
    GameObject* g = w.Make(name, parent);
    // Set after parenting, as a world position: a child made at {20, 0, 0} under a parent at {20,
    // 0, 0} sits on top of it.
    g->transform()->SetPosition(at);
    // The assignment happens only when a body is asked for; the comparison turns the enum into the
    // flag.
    if (body != Body::None) g->AddComponent<Rigidbody>()->isKinematic = body == Body::Kinematic;
    g->AddComponent<Probe>()->journal = &journal;
    return g;
  }
  SphereCollider* Sphere(const std::string& name, Vec3 at, float radius, Body body,
                         bool trigger = false, Transform* parent = nullptr) {
    auto* c = Object(name, at, body, parent)->AddComponent<SphereCollider>();
    c->radius = radius;
    c->isTrigger = trigger;
    return c;
  }
  BoxCollider* Box(const std::string& name, Vec3 at, Vec3 size, Body body, bool trigger = false,
                   float yaw = 0) {
    GameObject* g = Object(name, at, body);
    // The turn is in place before the collider exists, so the box is never seen unturned.
    g->transform()->SetEulerAngles({0, yaw, 0});
    auto* c = g->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }
  // Runs frames until `n` more physics steps have run (each right after its FixedUpdate).
  void Steps(int n = 1) {
    // Frames and steps do not pair up (60 frames to 50 steps a second), so the loop counts steps
    // and lets a frame without one pass by. The target is relative, which makes repeated calls add
    // up.
    int until = counter->steps + n;
    while (counter->steps < until) w.Frame();
  }
  // Empties the journal as it reads it, so each expectation sees just the events since the last
  // one.
  Lines Take() { return std::exchange(journal, {}); }
};

// Used for colliders that were made with a body on their own object; the result is dereferenced
// without a check.
Rigidbody* BodyOf(Collider* c) { return c->GetComponent<Rigidbody>(); }

// ---- who hears a contact ----

struct Side {
  bool trigger;
  Body body;
};
struct RuleRow {
  Side a, b;
  // The table comes down to one rule: at least one side is a trigger and at least one side has a
  // body, kinematic or dynamic. Two static triggers stay silent, and so do two solids whatever
  // their bodies.
  bool reports;
};
// Two kinds of collider times three kinds of body make 6 sides, hence 6 * 7 / 2 = 21 rows. A new
// kind of body needs its rows added here as well as a name in Describe.
constexpr Body D = Body::Dynamic, K = Body::Kinematic, N = Body::None;
// Every unordered pair of (trigger or solid) x (dynamic, kinematic or no body).
const RuleRow kRules[] = {
    {{true, D}, {true, D}, true},    {{true, D}, {true, K}, true},
    {{true, D}, {true, N}, true},    {{true, D}, {false, D}, true},
    {{true, D}, {false, K}, true},   {{true, D}, {false, N}, true},
    {{true, K}, {true, K}, true},    {{true, K}, {true, N}, true},
    {{true, K}, {false, D}, true},   {{true, K}, {false, K}, true},
    {{true, K}, {false, N}, true},   {{true, N}, {true, N}, false},
    {{true, N}, {false, D}, true},   {{true, N}, {false, K}, true},
    {{true, N}, {false, N}, false},  {{false, D}, {false, D}, false},
    {{false, D}, {false, K}, false}, {{false, D}, {false, N}, false},
    {{false, K}, {false, K}, false}, {{false, K}, {false, N}, false},
    {{false, N}, {false, N}, false},
};

std::string Describe(const RuleRow& r, bool swapped, bool ignored) {
  auto side = [](Side s) {
    return std::string(s.trigger ? "trigger" : "solid") + "/" +
           (s.body == D   ? "dynamic"
            : s.body == K ? "kinematic"
                          : "static");
  };
  return side(r.a) + " with " + side(r.b) + (swapped ? " (made in reverse)" : "") +
         (ignored ? " on ignored layers" : "");
}

TEST(PhysicsContacts, ReportingRulesForEveryPairing) {
  // Each row is run in four fresh worlds: both orders of creation, with the layers colliding and
  // ignored.
  for (const RuleRow& row : kRules)
    for (bool swapped : {false, true})
      for (bool ignored : {false, true}) {
        SCOPED_TRACE(Describe(row, swapped, ignored));
        Lab lab;
        // Swapping changes which kind of side is made first, while "a" stays the first made; the
        // expected lines therefore need no swapping.
        const Side& first = swapped ? row.b : row.a;
        const Side& second = swapped ? row.a : row.b;
        Collider* a = lab.Sphere("a", {0, 0, 0}, 0.5f, first.body, first.trigger);
        // The centres are 0.4 apart against radii adding up to 1, well inside each other.
        Collider* b = lab.Sphere("b", {0.4f, 0, 0}, 0.5f, second.body, second.trigger);
        // The other sphere stays on layer 0, so the one ignored layer pair below decides the
        // outcome.
        b->gameObject()->layer = 3;
        lab.w.engine.physics.IgnoreLayerCollision(0, 3, ignored);
        lab.Steps(2);
        // Ignored layers silence a trigger pair completely, and then there is no contact to end
        // later either.
        bool expected = row.reports && !ignored;
        EXPECT_EQ(lab.Take(), expected ? (Lines{"a enter b", "b enter a"}) : Lines{});
        // Far apart: the exit goes to the same two, once each.
        b->transform()->SetPosition({10, 0, 0});
        a->transform()->SetPosition({-10, 0, 0});
        lab.Steps(2);
        EXPECT_EQ(lab.Take(), expected ? (Lines{"a exit b", "b exit a"}) : Lines{});
      }
}

TEST(PhysicsContacts, KinematicBodyWithATriggerTouchingAStaticTrigger) {
  // The player's shape: a kinematic body (while a scripted animation has it), a trigger
  // ring on a child, walking over a stack's static trigger zone.
  Lab lab;
  // Covers x from 4 to 6, out of reach of the ring of radius 1 while the player stands at the
  // origin.
  lab.Box("Stack", {5, 0, 0}, {2, 1, 2}, N, true);
  GameObject* player = lab.Object("Player", {0, 0, 0}, K);
  player->AddComponent<SphereCollider>()->radius = 0.3f;  // the body's own, inside the ring
  // Has no body of its own and so counts as part of the player's kinematic body above it. That
  // body is what lets a contact with the static stack be reported.
  lab.Sphere("Ring", {0, 0, 0}, 1.0f, N, true, player->transform());
  lab.Steps(2);
  EXPECT_EQ(lab.Take(), Lines{}) << "one body's own colliders never meet";

  // The ring now reaches x = 4.5, past the stack's edge at 4, while the player's own sphere ends
  // at 3.8. "Player enter Stack" can thus come only from the ring, passed up to the body's object.
  player->transform()->SetPosition({3.5f, 0, 0});  // as a tween moves it
  lab.Steps();
  // The stack's side first (made first), then the ring and the body's object above it.
  EXPECT_EQ(lab.Take(), (Lines{"Stack enter Ring", "Ring enter Stack", "Player enter Stack"}));
  lab.Steps(3);
  EXPECT_EQ(lab.Take(), Lines{}) << "staying inside reports nothing more";

  player->transform()->SetPosition({0, 0, 0});
  lab.Steps();
  EXPECT_EQ(lab.Take(), (Lines{"Stack exit Ring", "Ring exit Stack", "Player exit Stack"}));
}

TEST(PhysicsContacts, AStaticTriggerMovedByHandMeetsWhatIsWhereItNowIs) {
  Lab lab;
  lab.Sphere("Sheep", {10, 0, 0}, 0.5f, D);
  BoxCollider* zone = lab.Box("Zone", {0, 0, 0}, {2, 1, 2}, N, true);
  lab.Steps(3);
  EXPECT_EQ(lab.Take(), Lines{});
  // The zone has no body, so no body's motion tells physics about the move; the step has to take
  // the collider's place from its transform as it is now.
  zone->transform()->SetPosition({10, 0, 0.5f});
  lab.Steps();
  EXPECT_EQ(lab.Take(), (Lines{"Sheep enter Zone", "Zone enter Sheep"}));
  zone->transform()->SetPosition({-10, 0, 0});
  lab.Steps();
  EXPECT_EQ(lab.Take(), (Lines{"Sheep exit Zone", "Zone exit Sheep"}));
}

TEST(PhysicsContacts, AStaticTriggerGrownOrShiftedInPlaceMeetsWhatItNowCovers) {
  // The zone's object stays put; only the collider's own fields change.
  struct Row {
    const char* what;
    std::function<void(Collider*)> change;
  };
  // The sheep's near side is at x = 2.5, beyond the starting reach of 1 for the sphere and 0.5 for
  // the box. Radius 4 covers it, a centre at 3.5 spans 2.5 to 4.5 around its middle, and size 8
  // reaches x = 4.
  const Row rows[] = {
      {"sphere radius", [](Collider* c) { static_cast<SphereCollider*>(c)->radius = 4; }},
      {"sphere centre",
       [](Collider* c) {
         c->center = {3.5f, 0, 0};
       }},
      {"box size",
       [](Collider* c) {
         static_cast<BoxCollider*>(c)->size = {8, 1, 8};
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Lab lab;
    lab.Sphere("Sheep", {3, 0, 0}, 0.5f, D);
    // The row's name picks the shape: one starting with "box" gets a box, any other a sphere. The
    // casts inside the changes rely on this, so a new row must be named to match. The cast here
    // gives both arms of the conditional one type.
    Collider* zone = std::string(row.what).rfind("box", 0) == 0
                         ? static_cast<Collider*>(lab.Box("Zone", {0, 0, 0}, {1, 1, 1}, N, true))
                         : lab.Sphere("Zone", {0, 0, 0}, 1, N, true);
    lab.Steps(2);
    EXPECT_EQ(lab.Take(), Lines{});
    row.change(zone);
    lab.Steps();
    EXPECT_EQ(lab.Take(), (Lines{"Sheep enter Zone", "Zone enter Sheep"}));
  }
}

TEST(PhysicsContacts, AZoneTurnedScaledOrShiftedMeetsWhatItNowCovers) {
  // A long box along z, beside a sheep on the x axis: each change swings it over the sheep.
  struct Row {
    const char* what;
    std::function<void(BoxCollider*)> change;
  };
  // Before the change the box reaches only x = 0.5. Turned by 90 degrees its half length of 4 lies
  // along x, scaled by 8 its half width becomes 4, and shifted it spans x from 2.5 to 3.5. Each
  // covers the sheep's centre at 3.
  const Row rows[] = {
      {"turned",
       [](BoxCollider* c) {
         c->transform()->SetEulerAngles({0, 90, 0});
       }},
      {"scaled",
       [](BoxCollider* c) {
         c->transform()->SetLocalScale({8, 1, 1});
       }},
      {"centre shifted",
       [](BoxCollider* c) {
         c->center = {3, 0, 0};
       }},
  };
  // Repeated for each kind of owner, because a collider with a body could follow that body's pose
  // and miss a change made to the transform's turn or scale, or to its own centre.
  for (Body owner : {N, K, D}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (owner == N   ? " static"
                                            : owner == K ? " kinematic"
                                                         : " dynamic"));
      Lab lab;
      lab.Sphere("Sheep", {3, 0, 0}, 0.5f, D);
      BoxCollider* zone = lab.Box("Zone", {0, 0, 0}, {1, 1, 8}, owner, true);
      lab.Steps(2);
      EXPECT_EQ(lab.Take(), Lines{});
      row.change(zone);
      lab.Steps();
      EXPECT_EQ(lab.Take(), (Lines{"Sheep enter Zone", "Zone enter Sheep"}));
      // Moved away whole, it leaves the sheep behind.
      zone->transform()->SetPosition({-20, 0, 0});
      lab.Steps();
      EXPECT_EQ(lab.Take(), (Lines{"Sheep exit Zone", "Zone exit Sheep"}));
    }
  }
}

TEST(PhysicsContacts, AZoneWhoseBodyIsRemovedStaysWhereItIs) {
  Lab lab;
  Collider* sheep = lab.Sphere("Sheep", {10, 0, 0.5f}, 0.5f, D);
  Collider* zone = lab.Sphere("Zone", {10, 0, 0}, 1, K, true);
  lab.Steps();
  EXPECT_EQ(lab.Take(), (Lines{"Sheep enter Zone", "Zone enter Sheep"}));
  // Removes the body alone; collider and probe stay. The sheep's dynamic body keeps the pair
  // reportable, so losing this one must bring neither an exit nor a second enter.
  Destroy(BodyOf(zone));
  lab.Steps(2);
  EXPECT_EQ(lab.Take(), Lines{}) << "still touching, now as a zone without a body";
  // Moving the other side proves that the contact was really kept: an exit can only come from a
  // contact still on record.
  sheep->transform()->SetPosition({-10, 0, 0});
  lab.Steps();
  EXPECT_EQ(lab.Take(), (Lines{"Sheep exit Zone", "Zone exit Sheep"}));
}

TEST(PhysicsContacts, ColliderBelongsToTheNearestBodyAbove) {
  Lab lab;
  lab.Sphere("Zone", {0, 0, 0}, 1, N, true);
  GameObject* first = lab.Object("First", {20, 0, 0}, K);
  GameObject* second = lab.Object("Second", {40, 0, 0}, K);
  GameObject* middle = lab.Object("Middle", {20, 0, 0}, N, first->transform());
  // Neither the hand nor the object above it has a body, so the search for one has to climb two
  // levels to First.
  Collider* hand = lab.Sphere("Hand", {20, 0, 0}, 0.5f, N, false, middle->transform());
  // Carries the hand, two levels down, to the origin and into the zone.
  first->transform()->SetPosition({0, 0, 0});
  lab.Steps();
  EXPECT_EQ(lab.Take(), (Lines{"Zone enter Hand", "Hand enter Zone", "First enter Zone"}))
      << "the body two levels up hears it; the plain object between does not";

  // The new parent stands at x = 40, but the hand keeps its world place inside the zone. The
  // change of body alone is no event.
  hand->transform()->SetParent(second->transform());
  lab.Steps();
  EXPECT_EQ(lab.Take(), Lines{}) << "still touching, now through the second body";
  // The object that hears the exit is looked up by the body the hand has now: Second hears it
  // although First heard the enter.
  hand->transform()->SetPosition({30, 0, 0});
  lab.Steps();
  EXPECT_EQ(lab.Take(), (Lines{"Zone exit Hand", "Hand exit Zone", "Second exit Zone"}))
      << "after reparenting, the new body's object hears it";
}

// ---- what ends a contact ----

struct EndingRow {
  const char* what;
  // Runs between steps while the two are touching, and must end the contact without any exit being
  // sent.
  std::function<void(Collider* ball, Collider* zone)> end;
  std::function<void(Collider* ball, Collider* zone)> undo;  // null: gone for good
};

TEST(PhysicsContacts, SwitchingOffDropsContactsSilentlyAndOnAgainEntersAfresh) {
  const EndingRow rows[] = {
      {"ball disabled", [](Collider* b, Collider*) { b->SetEnabled(false); },
       [](Collider* b, Collider*) { b->SetEnabled(true); }},
      {"zone disabled", [](Collider*, Collider* z) { z->SetEnabled(false); },
       [](Collider*, Collider* z) { z->SetEnabled(true); }},
      {"ball deactivated", [](Collider* b, Collider*) { b->gameObject()->SetActive(false); },
       [](Collider* b, Collider*) { b->gameObject()->SetActive(true); }},
      {"zone's parent deactivated",
       [](Collider*, Collider* z) { z->transform()->parent()->gameObject()->SetActive(false); },
       [](Collider*, Collider* z) { z->transform()->parent()->gameObject()->SetActive(true); }},
      {"ball destroyed", [](Collider* b, Collider*) { Destroy(b->gameObject()); }, nullptr},
      {"zone collider destroyed", [](Collider*, Collider* z) { Destroy(z); }, nullptr},
  };
  for (const EndingRow& row : rows) {
    SCOPED_TRACE(row.what);
    Lab lab;
    // Gives the zone a parent in every row, since one of them switches the parent off rather than
    // the zone.
    GameObject* holder = lab.w.Make("holder");
    Collider* zone = lab.Sphere("zone", {0, 0, 0}, 2, N, true, holder->transform());
    Collider* ball = lab.Sphere("ball", {0.5f, 0, 0}, 0.5f, D);
    lab.Steps(2);
    ASSERT_EQ(lab.Take(), (Lines{"zone enter ball", "ball enter zone"}));

    row.end(ball, zone);
    lab.Steps(3);
    EXPECT_EQ(lab.Take(), Lines{}) << "no exit";
    // After a destroy the pointers must not be used again, so those rows stop here.
    if (!row.undo) continue;
    row.undo(ball, zone);
    lab.Steps(2);
    EXPECT_EQ(lab.Take(), (Lines{"zone enter ball", "ball enter zone"})) << "a fresh enter";
  }
}

TEST(PhysicsContacts, DisabledAndEnabledAgainBetweenTwoStepsStillEntersAfresh) {
  Lab lab;
  Collider* zone = lab.Sphere("zone", {0, 0, 0}, 2, N, true);
  lab.Sphere("ball", {0.5f, 0, 0}, 0.5f, D);
  lab.Steps(2);
  lab.Take();
  // Both steps see the same two overlapping shapes, so comparing overlaps from step to step would
  // find no change. The switching off itself has to drop the contact for the next step to enter
  // afresh.
  zone->SetEnabled(false);
  zone->SetEnabled(true);
  lab.Steps();
  EXPECT_EQ(lab.Take(), (Lines{"zone enter ball", "ball enter zone"}));
}

// ---- handlers that change colliders ----

struct HandlerRow {
  const char* what;
  // `self` is the zone in every row, and `other` is what it met first.
  std::function<void(Collider* self, Collider* other)> action;
  // What one step writes, with the action running inside it, and what the next three steps add.
  Lines atEnter, afterwards;
};

TEST(PhysicsContacts, HandlersMayChangeCollidersDuringTheirOwnEvent) {
  // The zone runs the action on its first enter (ball1); ball2 enters in the same step.
  const HandlerRow rows[] = {
      {"nothing",
       [](Collider*, Collider*) {},
       {"zone enter ball1", "ball1 enter zone", "zone enter ball2", "ball2 enter zone"},
       {}},
      {"destroys the other",
       [](Collider*, Collider* o) { Destroy(o->gameObject()); },
       {"zone enter ball1", "zone enter ball2", "ball2 enter zone"},
       {}},
      {"destroys itself",
       [](Collider* s, Collider*) { Destroy(s->gameObject()); },
       {"zone enter ball1"},
       {}},
      {"disables the other",
       [](Collider*, Collider* o) { o->SetEnabled(false); },
       {"zone enter ball1", "zone enter ball2", "ball2 enter zone"},
       {}},
      {"disables itself",
       [](Collider* s, Collider*) { s->SetEnabled(false); },
       {"zone enter ball1"},
       {}},
      {"moves the other away",
       [](Collider*, Collider* o) {
         o->transform()->SetPosition({9, 0, 9});
       },
       {"zone enter ball1", "ball1 enter zone", "zone enter ball2", "ball2 enter zone"},
       {"zone exit ball1", "ball1 exit zone"}},
  };
  for (const HandlerRow& row : rows) {
    SCOPED_TRACE(row.what);
    Lab lab;
    Collider* zone = lab.Sphere("zone", {0, 0, 0}, 1, N, true);
    // The balls are 0.8 apart with radius 0.2, so they stay clear of each other and the zone is
    // all they touch.
    lab.Sphere("ball1", {-0.4f, 0, 0}, 0.2f, D);
    lab.Sphere("ball2", {0.4f, 0, 0}, 0.2f, D);
    // `row` is captured by reference, which holds because the steps that call this run inside the
    // same pass of the loop.
    zone->GetComponent<Probe>()->onFirstEnter = [&, zone](Collider* other) {
      row.action(zone, other);
    };
    lab.Steps();
    EXPECT_EQ(lab.Take(), row.atEnter);
    lab.Steps(3);
    EXPECT_EQ(lab.Take(), row.afterwards);
  }
}

TEST(PhysicsContacts, ExitsGoOutBeforeEntersAndEachInCreationOrder) {
  Lab lab;
  // Made before "left" on purpose, though the ball reaches it later. In the second step creation
  // order alone would put its enter first; it comes last because exits go out before enters.
  lab.Box("right", {3, 0, 0}, {2, 1, 2}, N, true);
  lab.Box("left", {0, 0, 0}, {2, 1, 2}, N, true);
  Collider* ball = lab.Sphere("ball", {0, 0, 0}, 0.25f, K, true);
  lab.Sphere("other", {0, 0, 0.4f}, 0.25f, K, true);
  lab.Steps();
  // Pairs are ordered by the earlier made collider and then by the later made one, and within a
  // pair the earlier made one hears it first.
  EXPECT_EQ(lab.Take(), (Lines{"left enter ball", "ball enter left", "left enter other",
                               "other enter left", "ball enter other", "other enter ball"}));
  // In one step: ball leaves left and other for right.
  ball->transform()->SetPosition({3, 0, 0});
  lab.Steps();
  EXPECT_EQ(lab.Take(), (Lines{"left exit ball", "ball exit left", "ball exit other",
                               "other exit ball", "right enter ball", "ball enter right"}));
}

// ---- solids ----

TEST(PhysicsSolids, DynamicSphereNeverPassesThroughABoxAtSpeed20) {
  // A step of 0.02 s at speed 20 covers 0.4. The small sphere and the thin wall together are only
  // 0.2 + 0.1 = 0.3 across, so the ball can jump from one side to the other without overlapping
  // the wall at any step's end.
  struct Row {
    const char* what;
    float radius, thickness, yaw;
    Vec3 velocity;  // in the box's frame: +x runs into the near face
  };
  const Row rows[] = {
      {"thick box", 0.5f, 1.0f, 0, {20, 0, 0}},
      {"thin wall", 0.5f, 0.1f, 0, {20, 0, 0}},
      {"small sphere, thin wall", 0.1f, 0.1f, 0, {20, 0, 0}},
      {"glancing, slides along", 0.1f, 0.1f, 0, {20, 0, 5}},
      {"turned wall", 0.25f, 0.2f, 30, {20, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Lab lab;
    Collider* wall = lab.Box("wall", {0, 0, 0}, {row.thickness, 2, 20}, N, false, row.yaw);
    // Start and velocity are both turned with the wall, so every row is the same head-on run in
    // the wall's own frame.
    Quat turn = Quat::Euler(0, row.yaw, 0);
    auto* ball = lab.Sphere("ball", turn * Vec3{-3, 0, 0}, row.radius, D);
    BodyOf(ball)->velocity = turn * row.velocity;
    // The speeds in the rows say something about tunnelling only at this step length.
    ASSERT_EQ(lab.w.engine.clock.fixedDeltaTime, 0.02f);

    // Half the wall plus the radius, on the near side: the thick box gives -(0.5 + 0.5) = -1, the
    // small sphere at the thin wall -(0.05 + 0.1) = -0.15.
    float face = -(row.thickness * 0.5f + row.radius);  // where the centre must stop
    float deepest = -1e9f;
    // Thirty frames are half a second, enough to cover the 3 units to the wall many times over.
    // The deepest point is kept from every frame, because a ball that went in and was pushed back
    // would look right at the end.
    for (int frame = 0; frame < 30; ++frame) {
      lab.w.Frame();
      // In the wall's frame x is the distance along its face normal, whatever its yaw.
      Vec3 local = wall->transform()->InverseTransformPoint(BodyOf(ball)->position());
      deepest = std::max(deepest, local.x);
    }
    EXPECT_LE(deepest, face + 1e-3f) << "the centre went past the face";
    Vec3 local = wall->transform()->InverseTransformPoint(BodyOf(ball)->position());
    EXPECT_NEAR(local.x, face, 1e-3f) << "rests against the face";
    // The opposite yaw brings the world velocity back into the wall's frame, to be compared with
    // the row.
    Vec3 v = Quat::Euler(0, -row.yaw, 0) * BodyOf(ball)->velocity;
    EXPECT_NEAR(v.x, 0, 1e-3f) << "the velocity into the face is gone";
    EXPECT_NEAR(v.z, row.velocity.z, 1e-3f) << "the velocity along it stays";
  }
}

TEST(PhysicsSolids, PushesApartByWhatCanMove) {
  struct Row {
    const char* what;
    Body other;
    bool ignored;
    // The dynamic pair moves to 0.04 and 0.56, overlaps by 1 - 0.52 = 0.48, and each takes 0.24:
    // -0.2 and 0.8. Against something that cannot be pushed the ball overlaps by 0.44 and takes
    // all of it: 0.04 - 0.44 = -0.4.
    float ballX, otherX;  // after one step, from 0 and 0.6 with radii 0.5
  };
  const Row rows[] = {
      {"dynamic pair: half each", D, false, -0.2f, 0.8f},
      {"kinematic: pushes, never pushed", K, false, -0.4f, 0.6f},
      {"static", N, false, -0.4f, 0.6f},
      {"ignored layers pass through", D, true, 0, 0.6f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Lab lab;
    auto* ball = lab.Sphere("ball", {0, 0, 0}, 0.5f, D);
    auto* other = lab.Sphere("other", {0.6f, 0, 0}, 0.5f, row.other);
    other->gameObject()->layer = 3;
    lab.w.engine.physics.IgnoreLayerCollision(0, 3, row.ignored);
    BodyOf(ball)->velocity = {2, 0, 0};
    if (row.other == D) BodyOf(other)->velocity = {-2, 0, 0};
    // Called directly instead of through frames, so that exactly one step runs and the numbers
    // above hold.
    lab.w.engine.physics.Step(0.02f);
    // Approaching at 2 each, 0.04 is moved in the step before the push.
    float moved = row.ignored ? 0.04f : 0;
    EXPECT_NEAR(ball->transform()->position().x, row.ballX + moved, 1e-4f);
    EXPECT_NEAR(other->transform()->position().x, row.otherX - (row.other == D ? moved : 0), 1e-4f);
    // The speed at which the two approach: 2 - (-2) = 4 is untouched on ignored layers and gone
    // after a push. A kinematic or static partner counts as 0.
    float closing = BodyOf(ball)->velocity.x - (row.other == D ? BodyOf(other)->velocity.x : 0);
    EXPECT_NEAR(closing, row.ignored ? 4 : 0, 1e-4f);
  }
}

TEST(PhysicsSolids, AFloorUnderABodyDoesNotPushItSideways) {
  Lab lab;
  lab.Box("floor", {0, -0.5f, 0}, {50, 1, 50}, N);
  // The floor's top is at y = 0, so this ball starts 0.1 deep in it. Neither that overlap nor the
  // upward 7 may change its height, and x must advance by just 3 * 0.02 * 10 = 0.6.
  auto* ball = lab.Sphere("ball", {1, 0.4f, 2}, 0.5f, D);
  BodyOf(ball)->velocity = {3, 7, 0};
  lab.Steps(10);
  Vec3 p = BodyOf(ball)->position();
  EXPECT_FLOAT_EQ(p.y, 0.4f) << "dynamic bodies keep their height";
  EXPECT_EQ(BodyOf(ball)->velocity.y, 0);
  EXPECT_NEAR(p.x, 1 + 3 * 0.02f * 10, 1e-3f);
  EXPECT_FLOAT_EQ(p.z, 2);
}

// ---- bodies ----

TEST(PhysicsBodies, DragTenBringsABodyToRest) {
  Lab lab;
  // No collider here: a body moves and slows down without having any shape.
  Rigidbody* body = lab.Object("body", {0, 0, 0}, D)->GetComponent<Rigidbody>();
  body->velocity = {15, 0, 0};
  body->drag = 10;
  // After 50 steps 15 * 0.8^50 is about 0.0002, below the limit that follows.
  lab.Steps(50);
  EXPECT_LT(body->velocity.Length(), 1e-3f);
  // Each 0.02 s step keeps 80% of the speed, then moves: 15 * 0.02 * (0.8 + 0.64 + ...).
  EXPECT_NEAR(body->position().x, 1.2f, 1e-3f);
  EXPECT_NEAR(body->transform()->position().x, 1.2f, 1e-3f);
}

TEST(PhysicsBodies, MovingTheTransformPlacesTheBody) {
  Lab lab;
  Rigidbody* body = lab.Object("body", {0, 0, 0}, D)->GetComponent<Rigidbody>();
  body->velocity = {1, 0, 0};
  // Interpolation is on because it is the risky case: a pose blended from the places before the
  // move would drag the transform back towards them.
  body->interpolate = true;
  lab.Steps(5);
  body->transform()->SetPosition({-7, 0, 3});
  body->velocity = {};
  lab.Steps(2);
  // Compared exactly: with the velocity cleared, two more steps have no reason to change even the
  // last bit.
  EXPECT_EQ(body->position(), (Vec3{-7, 0, 3}));
  EXPECT_EQ(body->transform()->position(), (Vec3{-7, 0, 3}));
}

TEST(PhysicsBodies, ABodyUnderAParentMovesFromWhereTheParentPutIt) {
  Lab lab;
  GameObject* cart = lab.w.Make("cart");
  cart->transform()->SetPosition({10, 0, -4});
  // The object is first put at the world's origin; the local position set next takes it to {11, 0,
  // -4}, where the body has to start from.
  Rigidbody* body = lab.Object("body", {}, D, cart->transform())->GetComponent<Rigidbody>();
  body->transform()->SetLocalPosition({1, 0, 0});
  body->velocity = {0, 0, 5};
  lab.Steps(2);
  // Two steps of 0.02 s at 5 per second, from the world place the parent gives it.
  EXPECT_LT(Vec3::Distance(body->position(), {11, 0, -3.8f}), 1e-4f);
  EXPECT_LT(Vec3::Distance(body->transform()->localPosition(), {1, 0, 0.2f}), 1e-4f);
}

TEST(PhysicsBodies, InterpolationDrawsBetweenSteps) {
  for (bool interpolate : {false, true}) {
    SCOPED_TRACE(interpolate ? "interpolated" : "not interpolated");
    Lab lab;
    Rigidbody* body = lab.Object("body", {0, 0, 0}, D)->GetComponent<Rigidbody>();
    body->velocity = {10, 0, 0};
    body->interpolate = interpolate;
    // Leaves two steps behind the body, so there are poses to draw between before frames are
    // counted.
    lab.Steps(2);
    // Counts the frames in which the drawn place did not change at all.
    int still = 0;
    float last = body->transform()->position().x;
    for (int frame = 0; frame < 30; ++frame) {
      lab.w.Frame();
      float x = body->transform()->position().x;
      float physics = body->position().x;
      if (x == last) ++still;
      last = x;
      if (interpolate) {
        // The drawn place trails the body: at speed 10 one step is 0.2, so it lies between the
        // body's place and 0.2 behind it, with a little room for rounding.
        EXPECT_LE(x, physics + 1e-5f);
        EXPECT_GE(x, physics - 10 * 0.02f - 1e-5f) << "less than one step behind";
      } else {
        // Without interpolation the transform is the body's place exactly, and stands still in the
        // 30 - 25 = 5 frames that have no step.
        EXPECT_EQ(x, physics);
      }
    }
    // 60 frames a second and 50 steps: one frame in six has no step.
    EXPECT_EQ(still, interpolate ? 0 : 5);
  }
}

// ---- queries ----

TEST(PhysicsQueries, OverlapsAtAPointOrSphereFollowShapesAsPlaced) {
  Lab lab;
  lab.Sphere("ball", {0, 0, 0}, 1, N);
  lab.Box("plank", {5, 0, 0}, {4, 1, 1}, N, false, 90);  // along z now: x 4.5..5.5, z -2..2
  GameObject* big = lab.Object("big", {-5, 0, 0}, N);
  big->transform()->SetLocalScale({2, 2, 2});
  big->AddComponent<SphereCollider>()->radius = 0.5f;  // radius 1 in the world
  // Shares its place with "hidden", so the three queries there differ just by the layer and
  // trigger filters.
  lab.Box("zone", {0, 0, 5}, {2, 2, 2}, N, true);
  lab.Box("hidden", {0, 0, 5}, {2, 2, 2}, N)->gameObject()->layer = 1;  // "Ignore"
  // Large enough to cover the ball's point and the sphere queries, where its name would show up if
  // disabled colliders were found.
  lab.Sphere("off", {0, 0, 0}, 3, N)->SetEnabled(false);

  using T = Physics::Triggers;
  struct Row {
    const char* what;
    Vec3 at;
    float radius;  // < 0: a point query
    uint32_t layers;
    T triggers;
    Lines found;
  };
  // The last two rows bracket the reach: from x = 2.75 both the ball's edge at 1 and the turned
  // plank's edge at 4.5 are 1.75 away, so 1.8 finds the two and 1.7 finds neither.
  const Row rows[] = {
      {"point in the sphere",
       {0.5f, 0.5f, 0.5f},
       -1,
       Physics::kDefaultQueryLayers,
       T::Include,
       {"ball"}},
      {"point in the turned plank",
       {5, 0, 1.8f},
       -1,
       Physics::kDefaultQueryLayers,
       T::Include,
       {"plank"}},
      {"point where the plank was before turning",
       {6.5f, 0, 0},
       -1,
       Physics::kDefaultQueryLayers,
       T::Include,
       {}},
      {"point in the scaled sphere",
       {-5.9f, 0, 0},
       -1,
       Physics::kDefaultQueryLayers,
       T::Include,
       {"big"}},
      {"point in the zone", {0, 0, 5}, -1, Physics::kDefaultQueryLayers, T::Include, {"zone"}},
      {"all layers", {0, 0, 5}, -1, Physics::kAllLayers, T::Include, {"zone", "hidden"}},
      {"without triggers", {0, 0, 5}, -1, Physics::kAllLayers, T::Ignore, {"hidden"}},
      {"sphere over ball and plank",
       {2.75f, 0, 0},
       1.8f,
       Physics::kDefaultQueryLayers,
       T::Include,
       {"ball", "plank"}},
      {"sphere short of both", {2.75f, 0, 0}, 1.7f, Physics::kDefaultQueryLayers, T::Include, {}},
  };
  // Shared by all the rows, so a query that appended to it instead of clearing it would carry
  // names over from the row before.
  std::vector<Collider*> out;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Physics& p = lab.w.engine.physics;
    int n = row.radius < 0 ? p.OverlapPoint(row.at, out, row.layers, row.triggers)
                           : p.OverlapSphere(row.at, row.radius, out, row.layers, row.triggers);
    Lines names;
    for (Collider* c : out) names.push_back(c->name());
    // The order counts as well: colliders are listed in the order they were made.
    EXPECT_EQ(names, row.found);
    EXPECT_EQ(n, static_cast<int>(row.found.size()));
  }
}

// ---- the same run twice ----

std::string Numbered(const char* prefix, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%d", prefix, i);
  return name;
}

// Hundreds of contacts beginning in one step, met by the grid in the order of its cells,
// still go out in the order the colliders were made: zone before sheep, then sheep by sheep.
TEST(PhysicsContacts, ManyEntersInOneStepComeInCreationOrder) {
  Lab lab;
  const int zones = 4, sheep = 60;
  // A corner of the area the sheep are spread over is 7 * 1.41 = 9.9 from the middle, inside the
  // radius of 12, so each sheep is in each zone: 240 contacts, 480 lines. The zones are static
  // triggers and do not report one another.
  for (int z = 0; z < zones; ++z) lab.Sphere(Numbered("zone", z), {0, 0, 0}, 12, N, true);
  Random& random = lab.w.engine.random;
  for (int i = 0; i < sheep; ++i)
    lab.Sphere(Numbered("s", i), {random.Range(-7.0f, 7.0f), 0, random.Range(-7.0f, 7.0f)}, 0.3f,
               K);
  lab.Steps();
  Lines expected;
  for (int z = 0; z < zones; ++z) {
    for (int i = 0; i < sheep; ++i) {
      expected.push_back(Numbered("zone", z) + " enter " + Numbered("s", i));
      expected.push_back(Numbered("s", i) + " enter " + Numbered("zone", z));
    }
  }
  EXPECT_EQ(lab.Take(), expected);
}

// Repeats itself only if a new world starts its random numbers from the same state and nothing in
// physics depends on addresses or on leftovers of an earlier run.
Lines CrowdRun() {
  Lab lab;
  Random& random = lab.w.engine.random;
  // Inside braces the draws run from left to right, so x is drawn before z on every compiler.
  auto spot = [&] { return Vec3{random.Range(-8.0f, 8.0f), 0, random.Range(-8.0f, 8.0f)}; };
  for (int i = 0; i < 20; ++i) lab.Sphere(Numbered("zone", i), spot(), 1.5f, N, true);
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 60; ++i)
    bodies.push_back(BodyOf(lab.Sphere(Numbered("b", i), spot(), 0.4f, D)));
  for (int frame = 0; frame < 120; ++frame) {
    // New velocities every frame keep contacts beginning and ending for all of the 120 frames.
    for (Rigidbody* b : bodies)
      b->velocity = {random.Range(-4.0f, 4.0f), 0, random.Range(-4.0f, 4.0f)};
    lab.w.Frame();
  }
  Lines out = lab.Take();
  for (Rigidbody* b : bodies) {
    char place[64];
    // Nine significant digits tell any two different floats apart, so equal text means equal
    // places.
    std::snprintf(place, sizeof place, "%.9g,%.9g", b->position().x, b->position().z);
    out.push_back(place);
  }
  return out;
}

TEST(PhysicsDeterminism, TheSameRunTwiceGivesTheSameEventsAndPlaces) {
  Lines first = CrowdRun();
  // Keeps the comparison below from passing on two nearly empty runs. The 60 place lines are part
  // of this count.
  EXPECT_GT(first.size(), 200u) << "the crowd should meet the zones";
  EXPECT_EQ(first, CrowdRun());
}

// A pen packed with sheep pushed against its walls and each other: the places they settle in
// depend on the order the solver meets the pairs in. The digest of every pose, bit for bit,
// was taken from the physics before its broad phase was rewritten: a change that keeps the
// results exact keeps it.
TEST(PhysicsDeterminism, ACrowdedPenSettlesExactlyAsItAlwaysHas) {
  Lab lab;
  Random& random = lab.w.engine.random;
  lab.Box("north", {0, 0, 6}, {14, 2, 1}, N);
  lab.Box("south", {0, 0, -6}, {14, 2, 1}, N);
  lab.Box("west", {-6.5f, 0, 0}, {1, 2, 12}, N, false, 10);
  lab.Box("east", {6.5f, 0, 0}, {1, 2, 12}, N);
  lab.Box("trough", {1, 0, 1}, {3, 2, 0.6f}, N, false, 30);
  std::vector<Rigidbody*> sheep;
  // The circles cover about 150 * 0.64 = 95 of the 100 square units they are scattered over, so
  // nearly every sheep pushes on others and the order of solving shows in the result.
  for (int i = 0; i < 150; ++i) {
    Vec3 at{random.Range(-5.0f, 5.0f), 0, random.Range(-5.0f, 5.0f)};
    sheep.push_back(BodyOf(lab.Sphere(Numbered("s", i), at, 0.45f, D)));
  }
  for (int frame = 0; frame < 90; ++frame) {
    for (Rigidbody* b : sheep) {
      Vec3 p = b->position();
      // A pull of 0.3 per unit of distance towards the middle keeps the pack tight, and the random
      // part keeps it stirring. One draw more or fewer here would shift all the later ones and
      // change the digest.
      b->velocity += Vec3{-p.x, 0, -p.z} * 0.3f +
                     Vec3{random.Range(-1.0f, 1.0f), 0, random.Range(-1.0f, 1.0f)};
    }
    lab.w.Frame();
  }
  uint64_t digest = 1469598103934665603ull;
  for (Rigidbody* b : sheep) {
    // Order matters, because each value is mixed into the result of those before it. Both the
    // sheep and the four fields must stay in this sequence for the expected text to hold.
    for (float f : {b->position().x, b->position().z, b->velocity.x, b->velocity.z}) {
      uint32_t bits;
      // Copies the bit pattern rather than converting the number, so even 0.0 and -0.0 count as
      // different.
      std::memcpy(&bits, &f, sizeof bits);
      digest = (digest ^ bits) * 1099511628211ull;
    }
  }
  char hex[32];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  // Bound to everything above: the pen, the number of sheep, the draws, the frames and the hash
  // constants. A mismatch with none of those touched means that the physics results themselves
  // moved.
  EXPECT_STREQ(hex, "693ee72b3fc756eb");
}

// ---- broad phase ----

TEST(PhysicsGrid, FindsEveryOverlappingPairExactlyOnce) {
  Random random(7);
  std::vector<physics::Aabb> boxes;
  for (int i = 0; i < 400; ++i) {
    // Heights vary by up to 2 while every box is 1 tall, so some boxes cross in x and z and still
    // miss each other in y. The grid must not report those.
    Vec3 c{random.Range(-30.0f, 30.0f), random.Range(-1.0f, 1.0f), random.Range(-30.0f, 30.0f)};
    // Mostly small, some spanning many cells, a few huge.
    float s = i % 50 == 0 ? 25.0f : i % 7 == 0 ? 6.0f : random.Range(0.1f, 2.0f);
    Vec3 e{s * random.Range(0.2f, 1.0f), 0.5f, s * random.Range(0.2f, 1.0f)};
    boxes.push_back({c - e, c + e});
  }
  // The yardstick tests every pair directly, with the lower index first.
  std::set<std::pair<uint32_t, uint32_t>> expected;
  for (uint32_t i = 0; i < boxes.size(); ++i)
    for (uint32_t j = i + 1; j < boxes.size(); ++j)
      if (boxes[i].Overlaps(boxes[j])) expected.insert({i, j});

  // Cells of 1 make the large boxes span very many of them, and cells of 50 put nearly everything
  // together; the set of pairs may not depend on the choice.
  for (float cell : {1.0f, 4.0f, 50.0f}) {
    SCOPED_TRACE(cell);
    physics::BroadPhaseGrid grid;
    grid.Clear(cell);
    for (uint32_t i = 0; i < boxes.size(); ++i) grid.Insert(i, boxes[i]);
    grid.Build();
    // A list rather than a set, so that a pair reported twice is still there to be counted. Each
    // is put lower index first, since this test does not fix which side comes out as `a`.
    std::vector<std::pair<uint32_t, uint32_t>> found;
    grid.ForEachPair([&](uint32_t a, uint32_t b, physics::BroadPhaseGrid::PairRef) {
      found.push_back({std::min(a, b), std::max(a, b)});
    });
    std::set<std::pair<uint32_t, uint32_t>> unique(found.begin(), found.end());
    EXPECT_EQ(unique.size(), found.size()) << "a pair came out twice";
    EXPECT_EQ(unique, expected);
  }
}

// The order the solver has always met solid pairs in: every box in the cells it covers,
// hashed into a table of two buckets per entry, bucket by bucket and in insert order
// within one, each pair from the low corner of the cells it shares; then the boxes spanning
// too many cells, each against every other box. Written out plainly here as the yardstick.
std::vector<std::pair<uint32_t, uint32_t>> ReferenceOrder(const std::vector<physics::Aabb>& boxes,
                                                          float cell) {
  // Rounds down rather than towards zero: with cells of 1, -0.5 belongs to cell -1. A plain cast
  // would give 0 and make the cells on both sides of zero one double-width cell.
  auto toCell = [&](float v) { return static_cast<int32_t>(std::floor(v / cell)); };
  // The cells a box covers, both ends included: x0 = 2 and x1 = 4 are three cells.
  struct Range {
    int32_t x0, z0, x1, z1;
    bool big;
  };
  // One box in one cell; a box covering 2 by 3 cells has six of these.
  struct Entry {
    uint32_t item;
    int32_t cx, cz;
  };
  std::vector<Range> ranges;
  std::vector<Entry> entries;
  std::vector<uint32_t> big;
  for (uint32_t i = 0; i < boxes.size(); ++i) {
    Range r{toCell(boxes[i].min.x), toCell(boxes[i].min.z), toCell(boxes[i].max.x),
            toCell(boxes[i].max.z), false};
    // Decided by the number of cells alone. Such a box gets no entries and is met in the last loop
    // instead.
    r.big = (r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1) > physics::BroadPhaseGrid::kMaxCellsPerBox;
    ranges.push_back(r);
    if (r.big) {
      big.push_back(i);
      continue;
    }
    // Row by row along x: this is the insert order that the stable sort preserves within a bucket.
    for (int32_t z = r.z0; z <= r.z1; ++z)
      for (int32_t x = r.x0; x <= r.x1; ++x) entries.push_back({i, x, z});
  }
  // Stays a power of two, as the mask in `bucket` requires, and grows to at least twice the
  // entries: 100 entries need 200 and get 256.
  uint32_t buckets = 64;
  while (buckets < entries.size() * 2) buckets *= 2;
  auto bucket = [&](const Entry& e) {
    // Unsigned arithmetic lets negative cells wrap in a defined way. Different cells may still
    // land in one bucket, so entries from the same bucket have to be compared by cell afterwards.
    uint32_t h =
        static_cast<uint32_t>(e.cx) * 0x9E3779B1u ^ static_cast<uint32_t>(e.cz) * 0x85EBCA77u;
    return (h ^ (h >> 15)) & (buckets - 1);
  };
  // Must be stable: entries of one bucket compare equal, and a plain sort could put them in any
  // order.
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const Entry& a, const Entry& b) { return bucket(a) < bucket(b); });
  std::vector<std::pair<uint32_t, uint32_t>> order;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Entries of a bucket are neighbours after the sort, so the scan can stop at the first one
    // from another bucket.
    for (size_t j = i + 1; j < entries.size() && bucket(entries[j]) == bucket(entries[i]); ++j) {
      const Entry& e = entries[i];
      const Entry& f = entries[j];
      // Same bucket, different cell: just a collision of the hash.
      if (f.cx != e.cx || f.cz != e.cz) continue;
      const Range& a = ranges[e.item];
      const Range& b = ranges[f.item];
      // Boxes that share several cells meet in each of them, and the pair is taken only in the
      // lowest. With x cells 0 to 3 and 2 to 5 they share 2 and 3, and 2, the larger of the two
      // starts, is the one that counts.
      if (std::max(a.x0, b.x0) != e.cx || std::max(a.z0, b.z0) != e.cz) continue;
      if (boxes[e.item].Overlaps(boxes[f.item])) order.push_back({e.item, f.item});
    }
  }
  for (uint32_t k : big)
    for (uint32_t m = 0; m < boxes.size(); ++m) {
      // Two big boxes would find each other twice, so the pair is left to the one with the lower
      // index. A small box is taken whatever its index, and the big one is written first.
      if (m == k || (ranges[m].big && m < k)) continue;
      if (boxes[k].Overlaps(boxes[m])) order.push_back({k, m});
    }
  return order;
}

// A crowd of small boxes in a few tight clumps, some long ones across them, a few huge.
std::vector<physics::Aabb> Crowd(uint32_t seed) {
  Random random(seed);
  std::vector<physics::Aabb> boxes;
  for (int i = 0; i < 600; ++i) {
    // Two boxes in three lie within 4 of the middle and share crowded cells; the rest spread out
    // to 30.
    float spread = i % 3 == 0 ? 30.0f : 4.0f;
    Vec3 c{random.Range(-spread, spread), 0, random.Range(-spread, spread)};
    // Used as half sizes after scaling, so the rare boxes reach up to 20 to each side and those at
    // every eleventh index up to 5.
    float s = i % 97 == 0 ? 20.0f : i % 11 == 0 ? 5.0f : random.Range(0.2f, 1.0f);
    Vec3 e{s * random.Range(0.3f, 1.0f), 0.5f, s * random.Range(0.3f, 1.0f)};
    boxes.push_back({c - e, c + e});
  }
  return boxes;
}

TEST(PhysicsGrid, PairsSortedByTheirKeysComeInTheGridsOwnOrder) {
  for (uint32_t seed : {3u, 11u}) {
    std::vector<physics::Aabb> boxes = Crowd(seed);
    for (float cell : {1.0f, 4.0f}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", cell " << cell);
      physics::BroadPhaseGrid grid;
      grid.Clear(cell);
      for (uint32_t i = 0; i < boxes.size(); ++i) grid.Insert(i, boxes[i]);
      grid.Build();
      // Keeps each pair exactly as the grid gives it, without putting the lower index first,
      // because which side is `a` is part of the order being compared.
      std::vector<std::pair<physics::BroadPhaseGrid::Key, std::pair<uint32_t, uint32_t>>> found;
      // The grid's own sort, on all the pairs and on a few of them (as the solver's are).
      std::vector<physics::BroadPhaseGrid::OrderedPair> all, few;
      grid.ForEachPair([&](uint32_t a, uint32_t b, physics::BroadPhaseGrid::PairRef ref) {
        found.push_back({grid.KeyOf(ref), {a, b}});
        all.push_back(grid.Ordered(ref));
        // Every ninth pair, as a thin selection: sorting a part must give the same relative order
        // as sorting the whole.
        if (found.size() % 9 == 0) few.push_back(grid.Ordered(ref));
      });
      // Compares keys and nothing else, and std::sort may reorder equals, so the keys have to
      // differ from pair to pair for the result to match the yardstick.
      std::sort(found.begin(), found.end(),
                [](const auto& x, const auto& y) { return x.first < y.first; });
      std::vector<std::pair<uint32_t, uint32_t>> order;
      for (const auto& f : found) order.push_back(f.second);
      EXPECT_EQ(order, ReferenceOrder(boxes, cell));

      // Turns the grid's internal references back into the numbers given to Insert, for comparison
      // with the lists above.
      auto ids = [&](const std::vector<physics::BroadPhaseGrid::OrderedPair>& pairs) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& p : pairs) out.push_back({grid.IdOf(p.pair.a), grid.IdOf(p.pair.b)});
        return out;
      };
      grid.SortInOrder(all);
      EXPECT_EQ(ids(all), order);
      std::vector<std::pair<uint32_t, uint32_t>> fewSorted;
      // Walks the fully sorted list and keeps the pairs that are in `few`, which yields the
      // selection in its expected order without using the sort under test.
      for (const auto& f : found)
        for (const auto& p : few)
          if (std::pair{grid.IdOf(p.pair.a), grid.IdOf(p.pair.b)} == f.second)
            fewSorted.push_back(f.second);
      grid.SortInOrder(few);
      EXPECT_EQ(ids(few), fewSorted);
    }
  }
}

TEST(PhysicsGrid, BoxesThatCannotMoveMeetOnlyMovingOnesAndAreFoundWhereTheyAreNow) {
  using physics::Aabb;
  auto box = [](float x, float z, float half) {
    return Aabb{{x - half, -0.5f, z - half}, {x + half, 0.5f, z + half}};
  };
  // One grid serves all four calls, so anything it keeps from one step to the next, such as where
  // the walls were, is put to the test by the calls that follow.
  physics::BroadPhaseGrid grid;
  // The last argument of Insert says whether a box can move. The two walls overlap from x = 0.5 to
  // 1 and must still not be paired, while the body, from 0 to 1, touches both.
  auto pairs = [&](float wallX) {
    grid.Clear(4);
    grid.Insert(0, box(0, 0, 1), false);       // a wall
    grid.Insert(1, box(1.5f, 0, 1), false);    // another, touching it
    grid.Insert(2, box(0.5f, 0, 0.5f), true);  // a body against both
    grid.Insert(3, box(wallX, 20, 1), false);  // a wall that may be moved onto the next body
    grid.Insert(4, box(30, 20, 0.5f), true);
    grid.Build();
    std::set<std::pair<uint32_t, uint32_t>> found;
    grid.ForEachPair([&](uint32_t a, uint32_t b, physics::BroadPhaseGrid::PairRef) {
      found.insert({std::min(a, b), std::max(a, b)});
    });
    return found;
  };
  using Set = std::set<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(pairs(10), (Set{{0, 2}, {1, 2}})) << "the walls never meet each other";
  EXPECT_EQ(pairs(10), (Set{{0, 2}, {1, 2}})) << "a second step with nothing moved";
  // Only the wall's box has changed since the last call; anything remembered for boxes that cannot
  // move has to be dropped or the pair {3, 4} would be missed.
  EXPECT_EQ(pairs(30), (Set{{0, 2}, {1, 2}, {3, 4}})) << "a wall moved by hand";
  EXPECT_EQ(pairs(10), (Set{{0, 2}, {1, 2}})) << "and moved back";
}

// ---- shapes ----

TEST(PhysicsGeometry, OverlapOfShapesWhoseBoundsMeet) {
  using physics::WorldShape;
  // Turned by 45 degrees, a box of half size 1 reaches 1.414 along x and z instead of 1.
  Quat turned = Quat::Euler(0, 45, 0);
  struct Row {
    const char* what;
    WorldShape a, b;
    bool overlap;
  };
  // Distances are chosen close to the limit. Exactly touching counts as apart. The corner row is
  // 0.6 * 1.414 = 0.85 away against a radius of 0.8, the turned corner reaches 1.414 + 1 = 2.41
  // against 2.3, and the tipped edges reach 2 * 1.414 = 2.83, between the gaps of 3 and 2.7.
  const Row rows[] = {
      {"spheres apart by a hair", WorldShape::Sphere({0, 0, 0}, 1),
       WorldShape::Sphere({2.001f, 0, 0}, 1), false},
      {"spheres just touching", WorldShape::Sphere({0, 0, 0}, 1), WorldShape::Sphere({2, 0, 0}, 1),
       false},
      {"spheres overlapping", WorldShape::Sphere({0, 0, 0}, 1), WorldShape::Sphere({1.9f, 0, 0}, 1),
       true},
      {"sphere off a box corner", WorldShape::Box({0, 0, 0}, {1, 1, 1}),
       WorldShape::Sphere({1.6f, 0, 1.6f}, 0.8f), false},
      {"sphere on a box face", WorldShape::Box({0, 0, 0}, {1, 1, 1}),
       WorldShape::Sphere({1.7f, 0, 0}, 0.8f), true},
      {"sphere inside a box", WorldShape::Box({0, 0, 0}, {1, 1, 1}),
       WorldShape::Sphere({0.2f, 0, 0}, 0.1f), true},
      {"sphere above a box", WorldShape::Box({0, 0, 0}, {1, 1, 1}),
       WorldShape::Sphere({0, 2.1f, 0}, 1), false},
      {"turned boxes corner to corner, apart", WorldShape::Box({0, 0, 0}, {1, 1, 1}, turned),
       WorldShape::Box({1.5f, 0, 1.5f}, {1, 1, 1}, turned), false},
      {"turned box corner into a face", WorldShape::Box({0, 0, 0}, {1, 1, 1}, turned),
       WorldShape::Box({2.3f, 0, 0}, {1, 1, 1}), true},
      // Tipped over: only the axis across their two edges (straight up) parts them.
      {"tipped boxes edge over edge, apart",
       WorldShape::Box({0, 0, 0}, {1, 1, 1}, Quat::Euler(0, 0, 45)),
       WorldShape::Box({0, 3, 0}, {1, 1, 1}, Quat::Euler(45, 0, 0)), false},
      {"tipped boxes edge into edge", WorldShape::Box({0, 0, 0}, {1, 1, 1}, Quat::Euler(0, 0, 45)),
       WorldShape::Box({0, 2.7f, 0}, {1, 1, 1}, Quat::Euler(45, 0, 0)), true},
      {"boxes at different heights", WorldShape::Box({0, 0, 0}, {1, 1, 1}),
       WorldShape::Box({0.5f, 2.5f, 0}, {1, 1, 1}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(physics::Overlap(row.a, row.b), row.overlap);
    // The answer may not depend on which shape is given first, also when a box meets a sphere.
    EXPECT_EQ(physics::Overlap(row.b, row.a), row.overlap) << "swapped";
    // Shapes that overlap must have bounds that overlap, or the broad phase would discard a real
    // contact. The reverse is not required: bounds may meet while the shapes are apart.
    EXPECT_TRUE(physics::BoundsOf(row.a).Overlaps(physics::BoundsOf(row.b)) || !row.overlap);
  }
}

// A sphere of radius 0.5 against a still box of half size 1, where it is and where it was
// at the start of the step: the push that parts them, or none.
TEST(PhysicsGeometry, SphereOutOfABoxByWhereItIsAndWhereItCameFrom) {
  using physics::WorldShape;
  struct Row {
    const char* what;
    Vec3 prev, now;
    bool touching;
    // The way the sphere has to go to leave the box, as a unit vector.
    Vec3 direction;  // when touching
    float distance;
  };
  // The sphere is clear once its centre is 1 + 0.5 = 1.5 from the middle, so the push is the way
  // back to 1.5 on the side it came from: from 1.3 it is 0.2, from 0.9 it is 0.6. Having crossed
  // to -1.6 it is 1.5 + 1.6 = 3.1 back, even though it no longer touches the box there. The
  // nearest face would be the wrong one.
  const Row rows[] = {
      {"clear of a face", {1.7f, 0, 0}, {1.6f, 0, 0}, false, {}, 0},
      {"off a face by just the radius", {1.5f, 0, 0}, {1.5f, 0, 0}, false, {}, 0},
      {"clear of the far side face", {0, 0, -1.65f}, {0, 0, -1.6f}, false, {}, 0},
      {"into a face from outside", {1.4f, 0, 0}, {1.3f, 0, 0}, true, {1, 0, 0}, 0.2f},
      {"into the far side face", {0, 0, -1.5f}, {0, 0, -1.4f}, true, {0, 0, -1}, 0.1f},
      {"centre in through a face this step", {1.6f, 0, 0}, {0.9f, 0, 0}, true, {1, 0, 0}, 0.6f},
      {"right through in one step", {1.6f, 0, 0}, {-1.6f, 0, 0}, true, {1, 0, 0}, 3.1f},
      {"through and clear of the far face", {-1.7f, 0, 0}, {1.6f, 0, 0}, true, {-1, 0, 0}, 3.1f},
  };
  const WorldShape box = WorldShape::Box({}, {1, 1, 1});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    physics::Separation sep;
    // The box's own centre is passed as its earlier place too, which makes it still for this step.
    const bool touching =
        physics::Separate(box, box.center, WorldShape::Sphere(row.now, 0.5f), row.prev, sep);
    ASSERT_EQ(touching, row.touching);
    // Without a contact the separation has no meaning, so it is not looked at.
    if (!touching) continue;
    EXPECT_LT(Vec3::Distance(sep.direction, row.direction), 1e-5f);
    EXPECT_NEAR(sep.distance, row.distance, 1e-5f);
  }
}

}  // namespace
}  // namespace hl

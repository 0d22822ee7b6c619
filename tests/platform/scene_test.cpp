// Lifecycle and frame order of scene objects, behaviours and transforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;

// Records every hook it receives into a shared journal as "name:Hook".
class Probe : public Behaviour {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string tagName;
  int updates = 0;
  // Hooks are dropped while journal is null. A Probe added without a batch would run Awake and
  // OnEnable inside AddComponent, before the caller could set journal, and both would be lost.
  void Note(const char* hook) {
    if (journal) journal->push_back(tagName + ":" + hook);
  }
  void Awake() override { Note("Awake"); }
  void Start() override { Note("Start"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Update() override {
    ++updates;
    Note("Update");
  }
  void FixedUpdate() override { Note("FixedUpdate"); }
};

// The batch closes as the function returns, so on an active object Awake and OnEnable are already
// in the journal when the caller gets the pointer. On an inactive one they wait for the
// activation.
Probe* AddProbe(GameObject* g, std::vector<std::string>& journal, std::string name) {
  // Inside a batch so the fields are set before Awake, as a template would.
  CreationBatch batch(g->scene());
  auto* p = g->AddComponent<Probe>();
  p->journal = &journal;
  p->tagName = std::move(name);
  return p;
}

TEST(Lifecycle, CreationStepsOfABatchRunBeforeAnyStart) {
  World w;
  std::vector<std::string> j;
  {
    CreationBatch batch(w.engine.scene);
    GameObject* root = w.Make("root");
    GameObject* child = w.Make("child", root->transform());
    for (auto [g, n] : {std::pair{root, "root"}, std::pair{child, "child"}}) {
      auto* p = g->AddComponent<Probe>();
      p->journal = &j;
      p->tagName = n;
    }
    EXPECT_TRUE(j.empty()) << "nothing runs while the batch is open";
  }
  // The creation steps go object by object in the order of adding: root gets both Awake and
  // OnEnable before child gets its Awake.
  EXPECT_EQ(j, (std::vector<std::string>{"root:Awake", "root:OnEnable", "child:Awake",
                                         "child:OnEnable"}));
  j.clear();
  w.Frame();
  // An ASSERT, because the next lines index into the journal.
  ASSERT_GE(j.size(), 4u);
  EXPECT_EQ(j[0], "root:Start");
  // With the two Starts at positions 0 and 1, no other hook of either behaviour can have run
  // before both were started.
  EXPECT_EQ(j[1], "child:Start");
  // Start comes before the first FixedUpdate and Update of the behaviour.
  auto first = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
  // The lambda gives the position of the first match, so a smaller number means an earlier hook.
  EXPECT_LT(first("root:Start"), first("root:FixedUpdate"));
  EXPECT_LT(first("child:Start"), first("child:Update"));
}

TEST(Lifecycle, InactiveObjectAwakesOnFirstActivationOnly) {
  World w;
  std::vector<std::string> j;
  GameObject* g = w.Make("g");
  // Must come before AddProbe. On an active object the batch inside AddProbe would run Awake at
  // once, and there would be nothing left to defer.
  g->SetActive(false);
  AddProbe(g, j, "g");
  EXPECT_TRUE(j.empty()) << "Awake waits for the object to be active";
  g->SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"g:Awake", "g:OnEnable"}));
  j.clear();
  g->SetActive(false);
  g->SetActive(true);
  // The second activation brings OnEnable alone. Awake belongs to the first activation and is not
  // repeated, so per-activation work has to sit in OnEnable.
  EXPECT_EQ(j, (std::vector<std::string>{"g:OnDisable", "g:OnEnable"}));
}

TEST(Lifecycle, OnAwakeSeesEachBehaviourBetweenItsAwakeAndOnEnable) {
  World w;
  std::vector<std::string> j;
  // The handler sees every behaviour the scene awakes, so the cast picks out the probes. It writes
  // to the same journal as the hooks, which is what makes the relative order visible.
  auto token = w.engine.scene.onAwake.Add([&](Behaviour* b) {
    if (auto* p = dynamic_cast<Probe*>(b)) j.push_back(p->tagName + ":onAwake");
  });
  GameObject* later = w.Make("later");
  later->SetActive(false);
  AddProbe(w.Make("now"), j, "now");
  AddProbe(later, j, "later");
  EXPECT_EQ(j, (std::vector<std::string>{"now:Awake", "now:onAwake", "now:OnEnable"}));
  j.clear();
  later->SetActive(true);  // an inactive object is created when it is first active
  EXPECT_EQ(j, (std::vector<std::string>{"later:Awake", "later:onAwake", "later:OnEnable"}));
  // The handler holds j by reference, and j is destroyed before w because it was declared after
  // it. Removing the handler keeps the scene from holding a callback to a dead journal.
  w.engine.scene.onAwake.Remove(token);
}

TEST(Lifecycle, DeactivatingAParentDisablesTheSubtreeAndStopsUpdates) {
  World w;
  std::vector<std::string> j;
  GameObject* root = w.Make("root");
  GameObject* child = w.Make("child", root->transform());
  Probe* p = AddProbe(child, j, "child");
  w.Frame();
  EXPECT_EQ(p->updates, 1);
  root->SetActive(false);
  // activeSelf is the object's own flag and stays true. activeInHierarchy also takes in the
  // ancestors, so switching off root changes it for child without touching child's own flag.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  w.Frame();
  EXPECT_EQ(p->updates, 1);
  root->SetActive(true);
  w.Frame();
  // One Update before the pause and one after it. The frame spent inactive is not made up for
  // later.
  EXPECT_EQ(p->updates, 2);
}

TEST(Lifecycle, ActivatingAParentReachesEveryChildHoweverMany) {
  for (int n : {1, 16, 17, 40}) {
    World w;
    std::vector<std::string> j;
    GameObject* parent = w.Make("parent");
    parent->SetActive(false);
    std::vector<Probe*> kids;
    for (int i = 0; i < n; ++i)
      kids.push_back(AddProbe(w.Make("kid", parent->transform()), j, std::to_string(i)));
    parent->SetActive(true);
    // Each child adds two entries, Awake then OnEnable, so child i begins at index 2 * i. With 17
    // children the journal holds 34 entries and the last child, number 16, has its Awake at index
    // 32.
    ASSERT_EQ(j.size(), static_cast<size_t>(2 * n)) << n << " children";
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(j[static_cast<size_t>(2 * i)], std::to_string(i) + ":Awake") << n << " children";
      EXPECT_TRUE(kids[static_cast<size_t>(i)]->isActiveAndEnabled()) << i << " of " << n;
    }
    parent->SetActive(false);
    // The kids are still alive here, only inactive, so the kept pointers can be read.
    for (Probe* k : kids) EXPECT_FALSE(k->isActiveAndEnabled()) << n << " children";
  }
}

TEST(Lifecycle, DisabledBehaviourIsAwokenButNotStartedUntilEnabled) {
  World w;
  std::vector<std::string> j;
  GameObject* g = w.Make("g");
  Probe* p;
  {
    // The batch holds back the creation steps until SetEnabled(false) has been applied. Without it
    // AddComponent would run OnEnable before the behaviour could be disabled.
    CreationBatch batch(w.engine.scene);
    p = g->AddComponent<Probe>();
    p->journal = &j;
    p->tagName = "g";
    p->SetEnabled(false);
  }
  w.Frame();
  EXPECT_EQ(j, (std::vector<std::string>{"g:Awake"}));
  p->SetEnabled(true);
  w.Frame();
  // The journal was not cleared, so index 0 still holds the Awake from the first frame and the new
  // entries follow from 1.
  EXPECT_EQ(j[1], "g:OnEnable");
  EXPECT_EQ(j[2], "g:Start");
}

TEST(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndRefsReadNull) {
  World w;
  std::vector<std::string> j;
  GameObject* root = w.Make("root");
  GameObject* child = w.Make("child", root->transform());
  Probe* p = AddProbe(child, j, "child");
  Ref<GameObject> rootRef = root;
  Ref<Probe> probeRef = p;
  w.Frame();
  j.clear();
  // Only root is passed to Destroy, while the Probe sits on child. The lookup below therefore
  // shows that the pending state covers the whole subtree, although the Refs still read as alive.
  Destroy(root);
  EXPECT_TRUE(rootRef) << "still there until the end of the frame";
  EXPECT_EQ(w.engine.scene.FindObjectOfType<Probe>(), nullptr)
      << "lookups skip what is being destroyed";
  // Called directly instead of through a whole frame, so no Update or FixedUpdate entries get in
  // between and the journal can be compared exactly.
  w.engine.scene.ProcessDestroys();
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(probeRef) << "children go with their parent";
  EXPECT_EQ(j, (std::vector<std::string>{"child:OnDisable", "child:OnDestroy"}));
}

TEST(Lifecycle, DestroyedComponentLeavesItsObject) {
  World w;
  std::vector<std::string> j;
  GameObject* g = w.Make("g");
  Probe* p = AddProbe(g, j, "g");
  Ref<Probe> ref = p;
  w.Frame();
  Destroy(p);
  w.Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(g->GetComponent<Probe>(), nullptr);
  // Destroying a component removes that component alone; its object g is still counted.
  EXPECT_EQ(w.engine.scene.objectCount(), 1u);
}

class Singleton : public Behaviour {
 public:
  static Singleton* active(bool inactiveToo = false) {
    return FindInstance(remembered, inactiveToo);
  }
  // Static, so it outlives every World and is shared by all tests that use this class. That works
  // only because a Ref to an object that is gone reads null instead of keeping the old address.
  static inline Ref<Singleton> remembered;
};

TEST(Lifecycle, SingleInstanceLookupForgetsDestroyedAndFindsTheNext) {
  World w;
  EXPECT_EQ(Singleton::active(), nullptr);
  auto* first = w.Make<Singleton>("first");
  EXPECT_EQ(Singleton::active(), first);
  Destroy(first->gameObject());
  // The destroy is carried out within this frame. Only then is there no first instance left to be
  // found.
  w.Frame();
  EXPECT_EQ(Singleton::active(), nullptr);
  auto* second = w.Make<Singleton>("second");
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Singleton::active(), nullptr) << "active objects only by default";
  // The inactive instance is returned only on request, and the failed lookup just before it must
  // not hide it.
  EXPECT_EQ(Singleton::active(true), second);
}

TEST(Lifecycle, RefsFromAnEarlierEngineReadNullInANewOne) {
  // Declared outside the inner block so that it outlives the first World and everything made in
  // it.
  Ref<Singleton> stale;
  {
    World w;
    stale = w.Make<Singleton>("old");
    EXPECT_TRUE(stale);
  }
  World w2;
  // The new world gets an object of the same type, so a Ref that went by place or address alone
  // could take it for the old one.
  w2.Make<Singleton>("new");
  EXPECT_FALSE(stale);
}

TEST(Lifecycle, ABehaviourDestroyingItselfInUpdateIsSafe) {
  struct SelfDestruct : Behaviour {
    // The behaviour asks for the end of its own object while its Update is still on the stack.
    // Since destruction waits for the end of the frame, the object stays valid until the call
    // returns.
    void Update() override { Destroy(gameObject()); }
  };
  World w;
  for (int i = 0; i < 5; ++i) w.Make<SelfDestruct>("s" + std::to_string(i));
  w.Frame();
  // All five objects went at the end of the first frame. The second one would run into any entry
  // for them left in the update lists.
  w.Frame();
  EXPECT_EQ(w.engine.scene.objectCount(), 0u);
}

TEST(Lifecycle, BehaviourEnabledDuringUpdateStartsNextFrame) {
  World w;
  std::vector<std::string> j;
  struct Spawner : Behaviour {
    // Has no initial value and is set only after Make has returned. This class overrides nothing
    // but Update, so the pointer is not read before the first frame.
    std::vector<std::string>* journal;
    bool done = false;
    void Update() override {
      // Without this guard the second frame would spawn another probe and add its hooks to the
      // journal.
      if (done) return;
      done = true;
      AddProbe(CurrentScene().CreateObject("late"), *journal, "late");
    }
  };
  auto* s = w.Make<Spawner>("spawner");
  s->journal = &j;
  w.Frame();
  // Awake and OnEnable run right inside the spawner's Update, but Start is left for the next
  // frame, even though the current one is still going on.
  EXPECT_EQ(j, (std::vector<std::string>{"late:Awake", "late:OnEnable"}));
  w.Frame();
  EXPECT_EQ(j[2], "late:Start");
}

TEST(Transform, WorldPlacementThroughTheHierarchy) {
  World w;
  Transform* parent = w.Make("p")->transform();
  Transform* child = w.Make("c", parent)->transform();
  parent->SetPosition({1, 0, 0});
  parent->SetEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  child->SetLocalPosition({0, 0, 1});
  // +90 about y turns forward (+z) into right (+x).
  Vec3 p = child->position();
  // Scale, then turn, then move: (0,0,1) doubles to (0,0,2), the turn makes it (2,0,0), and the
  // parent's position brings it to (3,0,0).
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  EXPECT_NEAR(child->forward().x, 1, 1e-5);
  child->SetPosition({0, 0, 0});
  EXPECT_NEAR(child->localPosition().x, 0, 1e-5);
  // The same steps backwards: the world origin less (1,0,0) is (-1,0,0), turned back it is
  // (0,0,-1), and halved by the scale of 2 it is (0,0,-0.5).
  EXPECT_NEAR(child->localPosition().z, -0.5f, 1e-5);
}

TEST(Transform, SetParentKeepsWorldPlacementOrLocalValues) {
  World w;
  Transform* a = w.Make("a")->transform();
  Transform* b = w.Make("b")->transform();
  a->SetPosition({5, 0, 0});
  b->SetPosition({1, 2, 3});
  b->SetParent(a, true);
  EXPECT_NEAR(b->position().x, 1, 1e-5);
  // Keeping the world place means new local values: x is 1 - 5 = -4.
  EXPECT_NEAR(b->localPosition().x, -4, 1e-5);
  // Detaching with the world place kept turns the local position back into (1,2,3), the starting
  // point the next call needs.
  b->SetParent(nullptr, true);
  b->SetParent(a, false);
  EXPECT_NEAR(b->position().x, 6, 1e-5) << "local kept: (1,2,3) under (5,0,0)";
  EXPECT_EQ(a->Find("b"), b);
}

// A chain root > mid > leaf whose world matrices are kept between reads. After any change
// above (or to) the leaf, whatever was read before, the leaf's matrix and rotation are the
// ones made afresh from the three local placements, to the bit.
TEST(Transform, KeptWorldPlacementFollowsEveryChangeAbove) {
  struct Step {
    const char* name;
    void (*change)(Transform* root, Transform* mid, Transform* leaf, Transform* other);
  };
  // The steps add up: each one changes the hierarchy as the previous one left it. Their order
  // matters, since turning the other object reaches the leaf only while the leaf is its child.
  const Step steps[] = {
      {"root moves",
       [](Transform* r, Transform*, Transform*, Transform*) {
         r->SetLocalPosition({3, -1, 2});
       }},
      {"root turns",
       [](Transform* r, Transform*, Transform*, Transform*) {
         r->SetLocalEulerAngles({10, 70, -5});
       }},
      {"root grows",
       [](Transform* r, Transform*, Transform*, Transform*) {
         r->SetLocalScale({1, 1.3f, 2});
       }},
      {"mid turns",
       [](Transform*, Transform* m, Transform*, Transform*) {
         m->SetLocalEulerAngles({0, -40, 25});
       }},
      {"leaf moves",
       [](Transform*, Transform*, Transform* l, Transform*) {
         l->SetLocalPosition({0.5f, 0, -2});
       }},
      {"mid set to what it has, then root turns",
       [](Transform* r, Transform* m, Transform*, Transform*) {
         m->SetLocalPosition(m->localPosition());
         r->SetLocalEulerAngles({0, 200, 0});
       }},
      {"leaf moves under the other, locals kept",
       [](Transform*, Transform*, Transform* l, Transform* o) { l->SetParent(o, false); }},
      {"the other turns",
       [](Transform*, Transform*, Transform*, Transform* o) {
         o->SetLocalEulerAngles({90, 0, 0});
       }},
      {"leaf back under mid, world kept",
       [](Transform*, Transform* m, Transform* l, Transform*) { l->SetParent(m, true); }},
  };
  // What was read before each change: nothing, the matrix only, or the rotation.
  enum class Read { Nothing, Matrix, Rotation };
  for (Read read : {Read::Nothing, Read::Matrix, Read::Rotation}) {
    World w;
    Transform* root = w.Make("root")->transform();
    Transform* mid = w.Make("mid", root)->transform();
    Transform* leaf = w.Make("leaf", mid)->transform();
    Transform* other = w.Make("other")->transform();
    mid->SetLocalPosition({0, 2, 0});
    mid->SetLocalScale({0.5f, 0.5f, 0.5f});
    leaf->SetLocalPosition({1, 0, 0});
    leaf->SetLocalEulerAngles({0, 0, 30});
    other->SetLocalPosition({-4, 0, 0});
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.name) + ", read before: " +
                   (read == Read::Nothing  ? "nothing"
                    : read == Read::Matrix ? "matrix"
                                           : "rotation"));
      if (read == Read::Matrix) leaf->localToWorldMatrix();
      if (read == Read::Rotation) leaf->rotation();
      // Taken before the change, so that a version which fails to move shows up after it.
      uint32_t version = leaf->worldVersion();
      step.change(root, mid, leaf, other);
      Mat4 want = Mat4::Identity();
      Quat turn = Quat::Identity();
      std::vector<Transform*> chain;
      // The walk goes upwards from the leaf, and inserting at the front leaves the chain with the
      // root first.
      for (Transform* t = leaf; t; t = t->parent()) chain.insert(chain.begin(), t);
      for (Transform* t : chain) {
        // Parents multiply from the left, root * mid * leaf. Float products depend on grouping, so
        // the exact comparison below holds only if the engine combines them in this same order.
        want = want * Mat4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        turn = turn * t->localRotation();
      }
      const Mat4& got = leaf->localToWorldMatrix();
      EXPECT_NE(leaf->worldVersion(), version) << "a cache of the old matrix would look current";
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(got.m[c][r], want.m[c][r]) << c << "," << r;
      Quat q = leaf->rotation();
      EXPECT_EQ(q.x, turn.x);
      EXPECT_EQ(q.y, turn.y);
      EXPECT_EQ(q.z, turn.z);
      EXPECT_EQ(q.w, turn.w);
      // Read again with nothing changed: the same matrix, still current.
      version = leaf->worldVersion();
      leaf->SetLocalScale(leaf->localScale());
      leaf->localToWorldMatrix();
      EXPECT_EQ(leaf->worldVersion(), version) << "setting what it has changes nothing";
    }
  }
}

TEST(Transform, LookAtFacesTheTarget) {
  World w;
  Transform* t = w.Make("t")->transform();
  t->SetPosition({1, 0, 1});
  // The target is 5 units away along -z, so facing it from the default direction, +z, is half a
  // turn about y.
  t->LookAt(Vec3{1, 0, -4});
  EXPECT_NEAR(t->forward().z, -1, 1e-5);
  EXPECT_NEAR(t->eulerAngles().y, 180, 1e-3);
}

TEST(Scene, FindByTypeTagAndLayerNames) {
  World w;
  GameObject* a = w.Make("a");
  a->tag = "Player";
  a->AddComponent<Singleton>();
  std::vector<GameObject*> tagged;
  w.engine.scene.FindWithTag("Player", tagged);
  EXPECT_EQ(tagged, std::vector<GameObject*>{a});
  EXPECT_EQ(w.engine.scene.Find("a"), a);
  LayerNames& layers = w.engine.scene.layers;
  EXPECT_EQ(layers.NameToLayer("Default"), 0);
  EXPECT_EQ(layers.NameToLayer("Animal"), -1) << "the engine names no layer of the game";
  int custom = layers.Declare("Water");
  // Layer 2 being the first free one means that 0 and 1 already have names.
  EXPECT_EQ(custom, 2) << "the first free layer";
  // Declaring a known name gives back its number and uses up no further layer.
  EXPECT_EQ(layers.Declare("Water"), custom);
  EXPECT_EQ(layers.LayerToName(custom), "Water");
  EXPECT_EQ(layers.NameToLayer("Nope"), -1);
}

TEST(FrameOrder, PhasesRunInTheDocumentedOrder) {
  World w;
  std::vector<std::string> j;
  struct Phases : Behaviour {
    std::vector<std::string>* journal;
    void FixedUpdate() override { journal->push_back("fixed"); }
    void Update() override {
      journal->push_back("update");
      // A delay of 0 does not call back at once. The timer runs after Update has returned, yet
      // still before LateUpdate of the same frame.
      Invoke("tick", 0, [this] { journal->push_back("timer"); });
    }
    void LateUpdate() override { journal->push_back("late"); }
  };
  auto* p = w.Make<Phases>("p");
  p->journal = &j;
  w.Frame();
  j.clear();
  // 0.02 seconds is the length of one fixed step, so exactly one "fixed" entry is expected.
  w.engine.Frame(0.02f);
  EXPECT_EQ(j, (std::vector<std::string>{"fixed", "update", "timer", "late"}));
}

TEST(FrameOrder, FixedStepsFollowGameTime) {
  World w;
  int steps = 0;
  struct Counter : Behaviour {
    int* n;
    void FixedUpdate() override { ++*n; }
  };
  w.Make<Counter>("c")->n = &steps;
  w.Advance(1.0f);
  // 50 steps in one second make a fixed step of 0.02 seconds.
  EXPECT_EQ(steps, 50);
  w.engine.clock.timeScale = 0.5f;
  w.Advance(1.0f);
  // At half speed one second of real time is 0.5 seconds of game time, or 25 more steps. The
  // counter is not reset, so 50 becomes 75.
  EXPECT_EQ(steps, 75);
}

}  // namespace
}  // namespace hl

// The render world without a GPU: camera projections, visibility notifications,
// per-renderer colour, particles, primitive meshes, text measuring and the overlay.
#include "platform/render/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/render/mesh.h"
#include "platform/render/text.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;

// Compares axis by axis, so eps is a tolerance per component and not a distance. The label is
// printed on failure, which tells the cases of a table apart.
void ExpectNear(Vec3 got, Vec3 want, float eps, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
  EXPECT_NEAR(got.z, want.z, eps) << what;
}

// The meaning of size depends on ortho: half the view height in world units for an orthographic
// camera, the field of view in degrees for a perspective one. The scene owns the returned camera.
Camera* MakeCamera(World& w, Vec3 position, Vec3 euler, bool ortho, float size) {
  auto* cam = w.Make<Camera>("Camera");
  cam->transform()->SetPosition(position);
  cam->transform()->SetEulerAngles(euler);
  cam->orthographic = ortho;
  if (ortho)
    cam->orthographicSize = size;
  else
    cam->fieldOfView = size;
  return cam;
}

// ---- cameras ----

struct ProjectionCase {
  const char* name;
  Vec3 cameraPosition, cameraEuler;
  bool ortho;
  float size;  // orthographic size or field of view
  // Screen x and y are pixels counted from the bottom-left corner. Screen z is the depth along the
  // viewing direction in world units: a point at z = 3 seen from a camera at z = -10 has depth 13.
  Vec3 world, screen;
};

// The screen is the headless default, 1080 x 1920 (aspect 0.5625).
const ProjectionCase kProjections[] = {
    {"ortho centre", {0, 0, -10}, {0, 0, 0}, true, 5, {0, 0, 0}, {540, 960, 10}},
    {"ortho top edge", {0, 0, -10}, {0, 0, 0}, true, 5, {0, 5, 0}, {540, 1920, 10}},
    {"ortho bottom-right corner", {0, 0, -10}, {0, 0, 0}, true, 5, {2.8125f, -5, 0}, {1080, 0, 10}},
    {"ortho off-centre, deeper", {0, 0, -10}, {0, 0, 0}, true, 5, {1, 2, 3}, {732, 1344, 13}},
    {"ortho looking down: world +z is screen up",
     {0, 10, 0},
     {90, 0, 0},
     true,
     5,
     {0, 0, 5},
     {540, 1920, 10}},
    {"ortho turned about y: world +x is straight ahead",
     {0, 0, 0},
     {0, 90, 0},
     true,
     5,
     {7, 0, 0},
     {540, 960, 7}},
    {"perspective centre", {0, 0, 0}, {0, 0, 0}, false, 90, {0, 0, 10}, {540, 960, 10}},
    {"perspective top edge at 45 degrees",
     {0, 0, 0},
     {0, 0, 0},
     false,
     90,
     {0, 10, 10},
     {540, 1920, 10}},
    {"perspective right edge", {0, 0, 0}, {0, 0, 0}, false, 90, {5.625f, 0, 10}, {1080, 960, 10}},
    {"perspective halves with distance",
     {0, 0, 0},
     {0, 0, 0},
     false,
     90,
     {0, 5, 20},
     {540, 960 + 240, 20}},
};

// Worked orthographic case: size 5 makes the view 10 units high, so 1920 / 10 = 192 pixels per
// unit, and (1, 2) lands at 540 + 192 = 732 and 960 + 384 = 1344. With a 90 degree perspective the
// half-height equals the depth: at depth 20 a height of 5 is a quarter of 20, so it moves the
// point 960 / 4 = 240 pixels up.
TEST(Camera, WorldToScreenOfKnownPoints) {
  for (const ProjectionCase& c : kProjections) {
    // A fresh world for each case keeps the cameras of earlier cases out of it.
    World w;
    Camera* cam = MakeCamera(w, c.cameraPosition, c.cameraEuler, c.ortho, c.size);
    ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 0.05f, c.name);
    // And back again from the pixel and its depth.
    ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, 1e-3f, std::string(c.name) + " (back)");
  }
}

TEST(Camera, FollowsTheScreenAndItsViewport) {
  World w;
  Camera* cam = MakeCamera(w, {0, 0, -10}, {0, 0, 0}, true, 5);
  // A landscape window widens the view; the height in world units stays.
  w.engine.render.SetScreenSize(1920, 1080);
  // The height stays 10 units, now 108 pixels each, so the half-width is 5 * 1920 / 1080, about
  // 8.89 units, and that point sits exactly in the top-right corner.
  ExpectNear(cam->WorldToScreenPoint({5 * 1920.0f / 1080.0f, 5, 0}), {1920, 1080, 10}, 0.05f,
             "landscape corner");
  // A camera on the right half of the screen centres there.
  cam->rect = {0.5f, 0, 0.5f, 1};
  // The rect is given in fractions of the screen. The right half covers x from 960 to 1920, so the
  // view centre is at 1440 while y stays at 1080 / 2 = 540.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {1440, 540, 10}, 0.05f, "right half");
}

// The ray is built from the pixel alone, without the depth that WorldToScreenPoint returned, so it
// has to recover the whole line of points that share this pixel.
TEST(Camera, RaysStartOnTheNearPlaneAndPassThroughThePixel) {
  World w;
  for (bool ortho : {true, false}) {
    Camera* cam = MakeCamera(w, {1, 8, -6}, {40, 20, 0}, ortho, ortho ? 6.0f : 50.0f);
    Vec3 target{2, 0, 3};
    Vec3 screen = cam->WorldToScreenPoint(target);
    Ray ray = cam->ScreenPointToRay({screen.x, screen.y});
    // Projecting the origin back must give the near plane distance as depth. This holds for both
    // projections, although perspective rays fan out and orthographic ones run parallel.
    EXPECT_NEAR(cam->WorldToScreenPoint(ray.origin).z, cam->nearClipPlane, 1e-3f);
    // The target lies on the ray.
    Vec3 toTarget = target - ray.origin;
    // The part of toTarget that runs along the ray, which relies on direction having unit length.
    // What remains after subtracting it is the perpendicular distance from the target to the ray.
    Vec3 along = ray.direction * Vec3::Dot(toTarget, ray.direction);
    EXPECT_LT((toTarget - along).Length(), 1e-3f) << (ortho ? "ortho" : "perspective");
    // Both passes share one world, so the old camera is removed here. Destruction is deferred, and
    // the frame that follows carries it out before the next camera is made.
    w.engine.scene.Destroy(cam->gameObject());
    w.Frame();
  }
}

// Without a tagged camera the one created first is returned. The tag takes precedence over
// creation order, but a disabled camera is passed over even when it is tagged.
TEST(Camera, MainPrefersTheTaggedEnabledCamera) {
  World w;
  Camera* plain = MakeCamera(w, {}, {}, true, 5);
  Camera* tagged = MakeCamera(w, {}, {}, true, 5);
  EXPECT_EQ(Camera::main(), plain);
  tagged->gameObject()->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), tagged);
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::main(), plain);
}

// ---- visibility ----

struct Watcher : Behaviour {
  // Counters instead of flags, so a test can also detect a notification that is sent twice.
  int shown = 0, hidden = 0;
  void OnBecameVisible() override { ++shown; }
  void OnBecameInvisible() override { ++hidden; }
};

// Plain pointers into objects owned by the scene. They are valid until the object is destroyed or
// its World ends.
struct Watched {
  GameObject* object;
  MeshRenderer* renderer;
  Watcher* watcher;
};

// The watcher sits on the same object as the renderer, because that is where the visibility hooks
// are delivered.
Watched MakeWatched(World& w, Vec3 at) {
  GameObject* g = w.Make("Box");
  g->transform()->SetPosition(at);
  auto* r = g->AddComponent<MeshRenderer>("Cube");
  return {g, r, g->AddComponent<Watcher>()};
}

// Visibility is worked out during a frame, so each move is followed by w.Frame() before the result
// is read.
TEST(Visibility, FollowsTheObjectOutOfTheViewAndBack) {
  World w;
  MakeCamera(w, {0, 0, -10}, {0, 0, 0}, true, 5);  // sees x in +-2.8125, y in +-5
  Watched box = MakeWatched(w, {0, 0, 0});
  w.Frame();
  EXPECT_TRUE(box.renderer->isVisible());
  EXPECT_EQ(box.watcher->shown, 1);

  // Half a unit past the edge the cube's own half-width keeps it in view.
  box.object->transform()->SetPosition({2.8125f + 0.4f, 0, 0});
  w.Frame();
  // The cube's centre is at 3.2125, outside the edge at 2.8125, but its left face is at 2.7125 and
  // still inside. Testing the centre alone would report it as hidden.
  EXPECT_TRUE(box.renderer->isVisible());
  box.object->transform()->SetPosition({40, 0, 0});
  w.Frame();
  EXPECT_FALSE(box.renderer->isVisible());
  EXPECT_EQ(box.watcher->hidden, 1);
  w.Advance(0.5f);  // no repeats while it stays out
  EXPECT_EQ(box.watcher->hidden, 1);

  box.object->transform()->SetPosition({0, 0, 0});
  w.Frame();
  EXPECT_TRUE(box.renderer->isVisible());
  EXPECT_EQ(box.watcher->shown, 2);
  EXPECT_EQ(box.watcher->hidden, 1);
}

// The box is at y = 30 while the view ends at 5. A renderer starts out as not visible, so the
// first frame brings no change and OnBecameInvisible is not sent.
TEST(Visibility, StartsUnseenSoAnObjectOffScreenHearsNothing) {
  World w;
  MakeCamera(w, {0, 0, -10}, {0, 0, 0}, true, 5);
  Watched box = MakeWatched(w, {0, 30, 0});
  w.Advance(0.2f);
  EXPECT_FALSE(box.renderer->isVisible());
  EXPECT_EQ(box.watcher->shown + box.watcher->hidden, 0);
}

// Each case hides the box in one way and then undoes it. The functions capture nothing, which lets
// them be stored as plain function pointers; the box and both cameras are passed in instead.
TEST(Visibility, EndsWhenTheRendererOrEveryCameraStopsDrawing) {
  struct Case {
    const char* name;
    void (*hide)(Watched&, Camera*, Camera*);
    void (*show)(Watched&, Camera*, Camera*);
  };
  const Case cases[] = {
      {"renderer disabled", [](Watched& b, Camera*, Camera*) { b.renderer->SetEnabled(false); },
       [](Watched& b, Camera*, Camera*) { b.renderer->SetEnabled(true); }},
      {"object deactivated", [](Watched& b, Camera*, Camera*) { b.object->SetActive(false); },
       [](Watched& b, Camera*, Camera*) { b.object->SetActive(true); }},
      {"both cameras disabled",
       [](Watched&, Camera* a, Camera* c) {
         // Either camera alone would keep the box visible, so both have to go off. The matching
         // show step turns on just the second one, which must be enough to bring the box back.
         a->SetEnabled(false);
         c->SetEnabled(false);
       },
       [](Watched&, Camera*, Camera* c) { c->SetEnabled(true); }},
      {"behind the near plane",
       [](Watched& b, Camera*, Camera*) {
         // The cameras stand at z = -10 and look towards +z, so z = -30 is 20 units behind them.
         // The box is still centred in x and y, which leaves depth as the sole reason to reject
         // it.
         b.object->transform()->SetPosition({0, 0, -30});
       },
       [](Watched& b, Camera*, Camera*) {
         b.object->transform()->SetPosition({0, 0, 0});
       }},
  };
  for (const Case& c : cases) {
    World w;
    Camera* a = MakeCamera(w, {0, 0, -10}, {0, 0, 0}, true, 5);
    // The second camera is perspective, so the depth case has to be rejected by both kinds of
    // projection.
    Camera* b = MakeCamera(w, {0, 0, -10}, {0, 0, 0}, false, 60);
    Watched box = MakeWatched(w, {0, 0, 0});
    w.Frame();
    // If the box is not visible to begin with, the hide step proves nothing, so the test stops
    // here.
    ASSERT_TRUE(box.renderer->isVisible()) << c.name;
    c.hide(box, a, b);
    w.Frame();
    EXPECT_FALSE(box.renderer->isVisible()) << c.name;
    c.show(box, a, b);
    w.Frame();
    EXPECT_TRUE(box.renderer->isVisible()) << c.name;
    // Two shows, one from the first frame and one from the return, with a single hide between
    // them.
    EXPECT_EQ(box.watcher->shown, 2) << c.name;
    EXPECT_EQ(box.watcher->hidden, 1) << c.name;
  }
}

// A renderer keeps its world box between frames; whatever moves it, from above or by
// itself, and whatever its mesh becomes, the box is the one made afresh and visibility
// follows it.
TEST(Visibility, TheKeptBoxFollowsTheParentTheObjectAndTheMesh) {
  World w;
  MakeCamera(w, {0, 0, -10}, {0, 0, 0}, true, 5);  // sees x in +-2.8125, y in +-5
  GameObject* herd = w.Make("Herd");
  GameObject* pivot = w.Make("Pivot", herd->transform());
  GameObject* g = w.Make("Box", pivot->transform());
  auto* box = g->AddComponent<MeshRenderer>("Cube");
  auto* watcher = g->AddComponent<Watcher>();
  Mesh grown = MakeCube();
  grown.name = "KeptBoxTestCube";
  MeshLibrary::Get().Add(grown);
  auto expectFresh = [&](const char* what) {
    const Mesh& m = MeshLibrary::Get().mesh(box->mesh());
    Bounds want = Bounds::FromMinMax(m.boundsMin, m.boundsMax)
                      .Transformed(g->transform()->localToWorldMatrix());
    Bounds got = box->bounds();
    ExpectNear(got.center, want.center, 0, what);
    ExpectNear(got.extents, want.extents, 0, what);
  };
  struct Step {
    const char* name;
    std::function<void()> change;
    bool visible;
  };
  const Step steps[] = {
      {"as made", [] {}, true},
      {"the grandparent moves away",
       [&] {
         herd->transform()->SetPosition({40, 0, 0});
       },
       false},
      {"nothing changes", [] {}, false},
      {"the parent moves it back",
       [&] {
         pivot->transform()->SetLocalPosition({-40, 0, 0});
       },
       true},
      {"the grandparent turns it out",
       [&] {
         herd->transform()->SetEulerAngles({0, 0, 180});
       },
       false},
      {"the grandparent turns it back",
       [&] {
         herd->transform()->SetEulerAngles({0, 0, 0});
       },
       true},
      {"it moves past the edge",
       [&] {
         g->transform()->SetLocalPosition({3.6f, 0, 0});
       },
       false},
      {"the parent shrinks it back in",
       [&] {
         pivot->transform()->SetLocalScale({0.7f, 1, 1});
       },
       true},
      {"it moves further out",
       [&] {
         g->transform()->SetLocalPosition({6, 0, 0});
       },
       false},
      {"it grows back in",
       [&] {
         g->transform()->SetLocalScale({5, 5, 5});
       },
       true},
      {"a mesh of the same size", [&] { box->SetMesh("KeptBoxTestCube"); }, true},
      {"that mesh replaced by a tiny one",
       [&] {
         Mesh tiny = MakeCube();
         tiny.name = "KeptBoxTestCube";
         for (MeshVertex& v : tiny.vertices) v.position = v.position * 0.01f;
         tiny.ComputeBounds();
         MeshLibrary::Get().Add(tiny);
       },
       false},
      {"the cube again", [&] { box->SetMesh("Cube"); }, true},
      {"a flat quad", [&] { box->SetMesh("Quad"); }, true},
  };
  int flips = 0;
  bool was = false;
  for (const Step& step : steps) {
    step.change();
    w.Frame();
    expectFresh(step.name);
    EXPECT_EQ(box->isVisible(), step.visible) << step.name;
    if (box->isVisible() != was) ++flips;
    was = box->isVisible();
  }
  EXPECT_EQ(watcher->shown + watcher->hidden, flips) << "one call for each change, no more";
}

// The world matrix of `t` made from its local values up the chain, without any kept one.
Mat4 FreshWorld(const Transform* t) {
  Mat4 m = Mat4::TRS(t->localPosition(), t->localRotation(), t->localScale());
  return t->parent() ? FreshWorld(t->parent()) * m : m;
}

// A field of renderers under a few parents, some in view and some out, some moving and
// some still, and some switched off; after every kind of change each renderer's matrix,
// box and visibility are the ones made afresh from its local values and the view.
TEST(Visibility, MovedStillAndHiddenRenderersMatchAFreshLook) {
  World w;
  Camera* cam = MakeCamera(w, {0, 0, -10}, {0, 0, 0}, true, 5);  // x in +-2.8125, y in +-5
  GameObject* left = w.Make("Left");
  GameObject* right = w.Make("Right");
  right->transform()->SetPosition({6, 0, 0});
  std::vector<MeshRenderer*> boxes;
  auto make = [&](GameObject* parent, Vec3 at, const char* mesh) {
    GameObject* g = w.Make("Box", parent->transform());
    g->transform()->SetLocalPosition(at);
    boxes.push_back(g->AddComponent<MeshRenderer>(mesh));
    return g;
  };
  for (int i = 0; i < 4; ++i) {
    make(left, {static_cast<float>(i) - 1.5f, 2, 0}, "Cube");
    make(right, {static_cast<float>(i) - 1.5f, -2, 0}, "Sphere");
  }
  GameObject* child = make(left, {0, -3, 0}, "Cube");
  GameObject* grandchild = make(child, {0.5f, 0.5f, 0}, "Sphere");
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"as made", [] {}},
      {"still", [] {}},
      {"the right parent moves into view",
       [&] {
         right->transform()->SetPosition({1, 0, 0});
       }},
      {"the left parent turns",
       [&] {
         left->transform()->SetEulerAngles({0, 0, 90});
       }},
      {"the left parent scales",
       [&] {
         left->transform()->SetLocalScale({2, 0.5f, 1});
       }},
      {"a child is moved to the other parent, keeping its place",
       [&] { child->transform()->SetParent(right->transform(), true); }},
      {"and back, keeping its local values",
       [&] { child->transform()->SetParent(left->transform(), false); }},
      {"a renderer disabled, then its object moved",
       [&] {
         boxes[0]->SetEnabled(false);
         boxes[0]->transform()->SetLocalPosition({0, 0, 0});
       }},
      {"the renderer enabled again", [&] { boxes[0]->SetEnabled(true); }},
      {"the right parent deactivated and moved away",
       [&] {
         right->SetActive(false);
         right->transform()->SetPosition({40, 0, 0});
       }},
      {"the right parent back, active, in view",
       [&] {
         right->SetActive(true);
         right->transform()->SetPosition({0, 1, 0});
       }},
      {"a renderer in the middle of the list destroyed",
       [&] {
         w.engine.scene.Destroy(boxes[3]->gameObject());
         boxes.erase(boxes.begin() + 3);
       }},
      {"the camera moves",
       [&] {
         cam->transform()->SetPosition({3, 0, -10});
       }},
      {"a new renderer, still",
       [&] {
         make(right, {0.5f, 0, 0}, "Cube");
       }},
      {"the grandchild alone moves",
       [&] {
         grandchild->transform()->SetLocalPosition({4, 4, 0});
       }},
  };
  for (const Step& step : steps) {
    step.change();
    w.Frame();
    Frustum view(cam->viewProjection());
    for (size_t i = 0; i < boxes.size(); ++i) {
      MeshRenderer* r = boxes[i];
      std::string what = std::string(step.name) + ", renderer " + std::to_string(i);
      Mat4 fresh = FreshWorld(r->transform());
      const Mat4& kept = r->transform()->localToWorldMatrix();
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(kept.m[c][k], fresh.m[c][k], 1e-5f) << what;
      const Mesh& m = MeshLibrary::Get().mesh(r->mesh());
      Bounds want = Bounds::FromMinMax(m.boundsMin, m.boundsMax).Transformed(fresh);
      ExpectNear(r->bounds().center, want.center, 1e-5f, what);
      ExpectNear(r->bounds().extents, want.extents, 1e-5f, what);
      EXPECT_EQ(r->isVisible(), r->isActiveAndEnabled() && view.Meets(want)) << what;
    }
  }
}

// The views are centred at x = 0 and x = 100 and reach 2.8125 to each side. At x = 50 the box lies
// between them, so a single range joined from both views would wrongly include it.
TEST(Visibility, AnyCameraIsEnough) {
  World w;
  MakeCamera(w, {0, 0, -10}, {0, 0, 0}, true, 5);
  MakeCamera(w, {100, 0, -10}, {0, 0, 0}, true, 5);
  Watched box = MakeWatched(w, {100, 0, 0});
  w.Frame();
  EXPECT_TRUE(box.renderer->isVisible());
  box.object->transform()->SetPosition({50, 0, 0});  // between the two views
  w.Frame();
  EXPECT_FALSE(box.renderer->isVisible());
}

// The handlers add renderers and destroy their own object while notifications are being sent, so
// the sender must cope with its set of renderers changing under it.
TEST(Visibility, AHandlerMayDestroyAndCreateRenderers) {
  struct Spawner : Behaviour {
    World* w = nullptr;
    void OnBecameVisible() override {
      // The new box is created in full view, so it is due a notification of its own.
      MakeWatched(*w, {0, 0, 0});
      CurrentScene().Destroy(gameObject());
    }
  };
  World w;
  MakeCamera(w, {0, 0, -10}, {0, 0, 0}, true, 5);
  for (int i = 0; i < 3; ++i) {
    GameObject* g = w.Make("Spawner");
    g->AddComponent<MeshRenderer>("Sphere");
    // The pointer can be set after AddComponent because OnBecameVisible is not called until a
    // frame runs.
    g->AddComponent<Spawner>()->w = &w;
  }
  w.Frame();
  // The second frame gives the boxes born during the first one their turn. Each must have been
  // told exactly once by then, whichever of the two frames did it.
  w.Frame();
  std::vector<Watcher*> born;
  w.engine.scene.FindObjectsOfType(born);
  ASSERT_EQ(born.size(), 3u);
  for (Watcher* b : born) EXPECT_EQ(b->shown, 1);
  // The three spheres have left the list along with their objects, and just the three new boxes
  // remain.
  EXPECT_EQ(w.engine.render.renderers().size(), 3u);
}

// ---- per-renderer colour ----

TEST(RendererColor, DoesNotLeakToRenderersSharingTheMeshAndMaterial) {
  // Two renderers share one mesh and one material. The test changes the colour of one and checks
  // after each step that the other renderer and the material keep theirs.
  World w;
  auto* a = w.Make("A")->AddComponent<MeshRenderer>("Cube");
  auto* b = w.Make("B")->AddComponent<MeshRenderer>("Cube");
  auto shared = w.engine.render.CreateMaterial("Paint", {0.2f, 0.4f, 0.6f});
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);
  const Color red{1, 0, 0};

  MaterialPropertyBlock block;
  // The block is read, changed and written back, so values already set on the renderer are carried
  // over. Editing the local block has no effect until SetPropertyBlock hands it over.
  a->GetPropertyBlock(block);
  block.SetColor("_Color", red);
  a->SetPropertyBlock(block);
  // color() gives the colour in effect: the one from the block if there is one, otherwise that of
  // the material.
  EXPECT_EQ(a->color(), red);
  EXPECT_EQ(b->color(), (Color{0.2f, 0.4f, 0.6f}));
  EXPECT_EQ(shared->color, (Color{0.2f, 0.4f, 0.6f}));
  EXPECT_EQ(&a->sharedMaterial(), &b->sharedMaterial());  // still shared, not copied
  EXPECT_EQ(a->mesh(), b->mesh());

  // The shorthand behaves the same...
  b->SetColor({0, 1, 0});
  EXPECT_EQ(b->color(), (Color{0, 1, 0}));
  EXPECT_EQ(a->color(), red);
  EXPECT_EQ(shared->color, (Color{0.2f, 0.4f, 0.6f}));
  // ...and a block wins over later changes to the material.
  shared->color = Color::White();
  EXPECT_EQ(a->color(), red);
  EXPECT_EQ(b->color(), (Color{0, 1, 0}));

  // An own material is a copy: changing it leaves the shared one alone.
  auto* c = w.Make("C")->AddComponent<MeshRenderer>("Cube");
  c->SetSharedMaterial(shared);
  // Asking for material() gives this renderer its own copy, which then takes the place of the
  // shared one. Reading through sharedMaterial() does not do that, as the pointer comparison for a
  // and b above shows.
  c->material().color = {0, 0, 1};
  EXPECT_EQ(c->color(), (Color{0, 0, 1}));
  EXPECT_EQ(shared->color, Color::White());
  EXPECT_NE(&c->sharedMaterial(), shared.get());
}

// ---- particles ----

TEST(Particles, BurstOnPlayEmitOnAskAndDieAfterTheirLifetime) {
  // Play() emits the burst at once, before any frame has run, while adding the component emits
  // nothing.
  World w;
  GameObject* g = w.Make("Fx");
  auto* puff = g->AddComponent<ParticleSystem>(ParticlePreset::Puff);
  EXPECT_EQ(puff->particleCount(), 0);
  puff->Play();
  EXPECT_EQ(puff->particleCount(), puff->settings.burst);
  // Waits for the longer of the two spans, the longest particle lifetime (lifetime.y) and the
  // emission cycle, so that both checks below hold. The extra 0.05 seconds absorbs the rounding to
  // whole frames.
  w.Advance(std::max(puff->settings.lifetime.y, puff->settings.duration) + 0.05f);
  EXPECT_EQ(puff->particleCount(), 0);
  EXPECT_FALSE(puff->isPlaying());  // one cycle, not looping

  auto* dust = w.Make("Dust")->AddComponent<ParticleSystem>(ParticlePreset::Dust);
  dust->Emit(3);
  EXPECT_EQ(dust->particleCount(), 3);
  // Emit() adds particles without starting the system, so no emission cycle begins.
  EXPECT_FALSE(dust->isPlaying());
  dust->Emit(1000);
  // The limit applies to all living particles, so the three already out count towards it and the
  // surplus of the request is dropped.
  EXPECT_EQ(dust->particleCount(), dust->settings.maxParticles);
}

// Stop() ends emission but leaves the living particles to run out their time, so the count falls
// to zero by itself.
TEST(Particles, LoopingEmitsUntilStoppedAndTheRestFadeOut) {
  World w;
  auto* hearts = w.Make("Love")->AddComponent<ParticleSystem>(ParticlePreset::Hearts);
  hearts->settings.looping = true;
  hearts->Play();
  w.Advance(3);
  EXPECT_TRUE(hearts->isPlaying());
  EXPECT_GT(hearts->particleCount(), 0);
  hearts->Stop();
  int left = hearts->particleCount();
  w.Frame();
  // At most as many as before, not exactly as many, since some particles may reach the end of
  // their lifetime in this very frame.
  EXPECT_LE(hearts->particleCount(), left);  // nothing new
  // Even a particle emitted just before Stop() is gone after the longest lifetime.
  w.Advance(hearts->settings.lifetime.y + 0.05f);
  EXPECT_EQ(hearts->particleCount(), 0);
}

TEST(Particles, ScaleWithTheObject) {
  // The same generator sequence at scale 1 and 4: every particle lies 4 times as far out
  // and is 4 times as big.
  auto spread = [](float scale, float& size) {
    // A new world for each scale restarts the random sequence. With different draws the ratios
    // below would not come out at 4.
    World w;
    GameObject* g = w.Make("Fx");
    g->transform()->SetPosition({10, 0, 0});
    g->transform()->SetLocalScale(Vec3::One() * scale);
    auto* p = g->AddComponent<ParticleSystem>(ParticlePreset::Puff);
    p->Play();
    w.Advance(0.2f);
    float far = 0;
    size = 0;
    for (const Particle& q : p->particles()) {
      // Measured from the object at x = 10 and not from the world origin, so the offset of the
      // object does not distort the ratio.
      far = std::max(far, Vec3::Distance(q.position, {10, 0, 0}));
      size = std::max(size, p->SizeAt(q));
    }
    return far;
  };
  float size1 = 0, size4 = 0;
  float far1 = spread(1, size1), far4 = spread(4, size4);
  // Makes sure the particles have moved; otherwise the ratio would divide by almost nothing.
  EXPECT_GT(far1, 0.1f);
  EXPECT_NEAR(far4 / far1, 4, 1e-3f);
  EXPECT_NEAR(size4 / size1, 4, 1e-3f);
}

// Time that passes while the object is inactive must neither remove particles nor add any, so the
// two emitted ones are still counted after five seconds.
TEST(Particles, FreezeWhileTheirObjectIsInactive) {
  World w;
  GameObject* g = w.Make("Fx");
  auto* p = g->AddComponent<ParticleSystem>(ParticlePreset::Feathers);
  p->Emit(2);
  g->SetActive(false);
  w.Advance(5);
  EXPECT_EQ(p->particleCount(), 2);
}

// ---- meshes ----

struct MeshCase {
  const char* name;
  // Bounds in the mesh's own units, before any transform. Cylinder and Capsule are 2 units high,
  // while Plane and Quad are flat, so one of their axes has no extent.
  Vec3 min, max;
};

// The triangles must agree in three ways: the winding order, the stored normals and the outward
// direction. A mesh with reversed winding could still have correct bounds, so bounds alone are not
// enough.
TEST(Meshes, PrimitivesHaveTheirSizesAndFaceOutwards) {
  const MeshCase cases[] = {
      {"Cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"Cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"Plane", {-5, 0, -5}, {5, 0, 5}},
      {"Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
  };
  MeshLibrary& lib = MeshLibrary::Get();
  for (const MeshCase& c : cases) {
    int id = lib.Find(c.name);
    ASSERT_GE(id, 0) << c.name;
    const Mesh& m = lib.mesh(id);
    ExpectNear(m.boundsMin, c.min, 1e-3f, c.name);
    ExpectNear(m.boundsMax, c.max, 1e-3f, c.name);
    ASSERT_GT(m.triangleCount(), 0) << c.name;
    // The indices form a flat list with three consecutive entries per triangle, so t / 3 is the
    // triangle number shown in a failure.
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const MeshVertex& a = m.vertices[m.indices[t]];
      const MeshVertex& b = m.vertices[m.indices[t + 1]];
      const MeshVertex& d = m.vertices[m.indices[t + 2]];
      // Clockwise seen from outside: the left-handed cross product is the face normal...
      Vec3 n = Vec3::Cross(b.position - a.position, d.position - a.position).Normalized();
      // A dot product of 0.999 allows about 2.5 degrees of rounding error. It also needs the
      // stored normal to have unit length.
      ASSERT_GT(Vec3::Dot(n, a.normal), 0.999f) << c.name << " triangle " << t / 3;
      // ...all three corners share it (flat shading)...
      ASSERT_EQ(a.normal, b.normal) << c.name;
      ASSERT_EQ(a.normal, d.normal) << c.name;
      // ...and it points away from the centre (all these shapes are convex).
      Vec3 centroid = (a.position + b.position + d.position) / 3.0f;
      std::string name = c.name;
      // For a closed shape around the origin the centroid of a triangle points outwards. Plane and
      // Quad pass through the origin, so the centroid lies within their own surface and the dot
      // product would be 0; they are checked against their known facing instead.
      Vec3 out = name == "Plane" ? Vec3::Up() : name == "Quad" ? Vec3::Back() : centroid;
      ASSERT_GT(Vec3::Dot(n, out), 0) << c.name;
    }
  }
}

// The shapes for models: every one closed (each edge met by exactly two triangles, once
// each way), its triangles' winding agreeing with their normals, and enclosing a
// positive volume (which only outward faces give) within what the shape should hold:
// exact for flat-sided shapes, a little under the smooth shape for faceted curves.
struct ShapeCase {
  const char* name;
  Vec3 min, max;
  float volume, lowest;  // the smooth shape's volume, and the least a faceting may keep
};

TEST(Meshes, ShapesAreClosedFaceOutwardsAndHoldTheirVolume) {
  const float pi = kPi;
  const float cone = pi * 0.25f / 3;
  const ShapeCase cases[] = {
      // A cube less 12 edge prisms (0.1 x 0.1 / 2 x 0.8) and 8 corner pieces.
      {"BevelBox",
       {-0.5f, -0.5f, -0.5f},
       {0.5f, 0.5f, 0.5f},
       1 - 12 * 0.005f * 0.8f - 8 * 0.000833f,
       0.99f},
      // Inner box, six slabs, twelve quarter cylinders and one sphere of the corners.
      {"RoundBox",
       {-0.5f, -0.5f, -0.5f},
       {0.5f, 0.5f, 0.5f},
       0.216f + 6 * 0.36f * 0.2f + 3 * pi * 0.04f * 0.6f + 4.0f / 3 * pi * 0.008f,
       0.97f},
      // A cylinder less its two rims' rounding (a ring of (1 - pi / 4) r^2 cross-section).
      {"BevelCylinder",
       {-0.5f, -0.5f, -0.5f},
       {0.5f, 0.5f, 0.5f},
       pi * 0.25f - 2 * 2 * pi * 0.45f * 0.01f * (1 - pi / 4),
       0.96f},
      // At least the cone without its rounded rim, at most the cone grown by its tip.
      {"RoundedCone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, cone * 1.3f, 0.75f},
      {"Dome", {-0.5f, 0, -0.5f}, {0.5f, 0.5f, 0.5f}, 2.0f / 3 * pi * 0.125f, 0.93f},
      {"Torus", {-0.5f, -0.12f, -0.5f}, {0.5f, 0.12f, 0.5f}, 2 * pi * pi * 0.38f * 0.0144f, 0.88f},
      {"TorusThin",
       {-0.5f, -0.05f, -0.5f},
       {0.5f, 0.05f, 0.5f},
       2 * pi * pi * 0.45f * 0.0025f,
       0.88f},
      {"TorusFat", {-0.5f, -0.2f, -0.5f}, {0.5f, 0.2f, 0.5f}, 2 * pi * pi * 0.3f * 0.04f, 0.92f},
      {"Prism", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.5f, 0.99f},
      {"Wedge", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.5f, 0.99f},
      {"House", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.6f + 0.2f, 0.99f},
      {"Arrow", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.36f * 0.5f + 0.25f, 0.99f},
      // Ten triangles of the centre, an outer and an inner corner each.
      {"Star",
       {-0.4755f, -0.4045f, -0.5f},
       {0.4755f, 0.5f, 0.5f},
       10 * 0.5f * 0.5f * 0.2f * std::sin(pi / 5),
       0.99f},
      {"HexPrism", {-0.433f, -0.5f, -0.5f}, {0.433f, 0.5f, 0.5f}, 6 * 0.5f * 0.25f * 0.866f, 0.99f},
  };
  MeshLibrary& lib = MeshLibrary::Get();
  for (const ShapeCase& c : cases) {
    int id = lib.Find(c.name);
    ASSERT_GE(id, 0) << c.name;
    const Mesh& m = lib.mesh(id);
    ExpectNear(m.boundsMin, c.min, 2e-3f, c.name);
    ExpectNear(m.boundsMax, c.max, 2e-3f, c.name);
    // Edges by their corners' positions (faces do not share vertices), rounded so that
    // the same corner reached from two faces compares equal.
    auto key = [](Vec3 p) {
      return std::to_string(std::lround(p.x * 1e4f)) + "," +
             std::to_string(std::lround(p.y * 1e4f)) + "," +
             std::to_string(std::lround(p.z * 1e4f));
    };
    std::map<std::pair<std::string, std::string>, int> edges;
    float volume = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const MeshVertex* v[3] = {&m.vertices[m.indices[t]], &m.vertices[m.indices[t + 1]],
                                &m.vertices[m.indices[t + 2]]};
      Vec3 n = Vec3::Cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
      ASSERT_GT(Vec3::Dot(n.Normalized(), v[0]->normal), 0.99f) << c.name << " triangle " << t / 3;
      volume += Vec3::Dot(v[0]->position, Vec3::Cross(v[1]->position, v[2]->position)) / 6;
      for (int i = 0; i < 3; ++i) ++edges[{key(v[i]->position), key(v[(i + 1) % 3]->position)}];
    }
    // Each directed edge once, and its reverse once: no hole, no flipped neighbour. (An
    // edge may be split by a neighbour's corner in a T; none of these shapes has one.)
    for (const auto& [edge, count] : edges) {
      ASSERT_EQ(count, 1) << c.name << ": edge " << edge.first << " - " << edge.second;
      ASSERT_EQ(edges.count({edge.second, edge.first}), 1u)
          << c.name << ": open edge " << edge.first << " - " << edge.second;
    }
    EXPECT_LE(volume, c.volume * 1.01f) << c.name;
    EXPECT_GE(volume, c.volume * c.lowest) << c.name;
  }
}

// Parts that cover few pixels are drawn coarse: each curved shape's coarse variant fills
// the same box with at most three quarters of its triangles, and is chosen only below
// the threshold.
TEST(Meshes, CoarseVariantsKeepTheBoxWithFewerTrianglesForSmallParts) {
  MeshLibrary& lib = MeshLibrary::Get();
  const char* curved[] = {"Sphere",   "Cylinder",      "Cone",        "Capsule",
                          "RoundBox", "BevelCylinder", "RoundedCone", "Dome",
                          "Torus",    "TorusThin",     "TorusFat"};
  for (const char* name : curved) {
    int id = lib.Find(name);
    ASSERT_GE(id, 0) << name;
    int coarse = lib.coarse(id);
    ASSERT_GE(coarse, 0) << name << " has no coarse variant";
    ASSERT_NE(coarse, id) << name;
    const Mesh& fine = lib.mesh(id);
    const Mesh& rough = lib.mesh(coarse);
    ExpectNear(rough.boundsMin, fine.boundsMin, 1e-3f, name);
    ExpectNear(rough.boundsMax, fine.boundsMax, 1e-3f, name);
    EXPECT_LE(rough.triangleCount() * 4, fine.triangleCount() * 3) << name;
    EXPECT_EQ(lib.ForSize(id, MeshLibrary::kCoarseBelowPixels - 1), coarse) << name;
    EXPECT_EQ(lib.ForSize(id, MeshLibrary::kCoarseBelowPixels), id) << name;
  }
  // Flat-sided shapes have nothing to drop.
  for (const char* name : {"Cube", "BevelBox", "Prism", "House"})
    EXPECT_EQ(lib.ForSize(lib.Find(name), 1), lib.Find(name)) << name;
}

// ---- the ground ----

float Lightness(Color c) { return (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) * 0.5f; }

TEST(Ground, LawnPatchesStayWithinTheirAmountAndShow) {
  const Color grass{0.486f, 0.812f, 0.357f};
  const float base = Lightness(grass);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 4000; ++i) {
    Vec2 p{static_cast<float>(i % 63) * 1.37f - 40, static_cast<float>(i / 63) * 1.91f - 60};
    Color c = LawnColor(grass, 7, 0.06f, p);
    float l = Lightness(c) / base;
    lo = std::min(lo, l);
    hi = std::max(hi, l);
    // The grass keeps its hue: every channel scaled alike.
    ASSERT_NEAR(c.g / c.r, grass.g / grass.r, 1e-3f);
  }
  EXPECT_GE(lo, 0.94f - 1e-4f);
  EXPECT_LE(hi, 1.06f + 1e-4f);
  EXPECT_GT(hi - lo, 0.06f) << "patches should be seen, not only allowed";
  // Patches are broad: a step of a tenth of their size changes the grass only a little.
  Color a = LawnColor(grass, 7, 0.06f, {3, 4}), b = LawnColor(grass, 7, 0.06f, {3.7f, 4});
  EXPECT_LT(std::fabs(Lightness(a) - Lightness(b)) / base, 0.03f);
}

struct GroundProbe {
  const char* what;
  Vec2 at;
  float cover;  // expected cover, within 0.05
  Color color;  // expected straight colour where covered, within 0.04 (alpha ignored)
};

TEST(Ground, ShapesBakeWithSoftEdgesInTheirOrder) {
  World w;
  auto* lane = w.Make<GroundShape>("Lane");
  lane->kind = GroundKind::Path;
  lane->form = GroundForm::Line;
  lane->points = {{0, 0}, {0, 10}, {10, 10}};
  lane->width = 2;
  lane->softness = 0.5f;
  auto* yard = w.Make<GroundShape>("Yard");
  yard->transform()->SetPosition({20, 0, 0});
  // Turned 30 degrees about y: its long side follows the object's x axis.
  yard->transform()->SetEulerAngles({0, 30, 0});
  Vec3 end = yard->transform()->TransformPoint({3.5f, 0, 0});
  Vec3 mirrored = Vec3{20, 0, 0} + Quat::Euler(0, -30, 0) * Vec3{3.5f, 0, 0};
  yard->kind = GroundKind::Yard;
  yard->size = {8, 2};
  auto* plot = w.Make<GroundShape>("Plot");
  plot->kind = GroundKind::Field;
  plot->form = GroundForm::Polygon;
  plot->points = {{-10, 0}, {-4, 0}, {-4, 6}};  // a right triangle
  plot->color = {0.5f, 0.3f, 0.1f};
  // The pond lies over the lane's corner; listed first, it still draws over the path.
  auto* pond = w.Make<GroundShape>("Pond");
  pond->kind = GroundKind::Water;
  pond->form = GroundForm::Circle;
  pond->size = {6, 6};
  pond->transform()->SetPosition({10, 0, 10});
  w.Frame();

  const GroundMap& map = w.engine.render.groundMap();
  const Color path = GroundKindColor(GroundKind::Path),
              yardColor = GroundKindColor(GroundKind::Yard);
  const GroundProbe probes[] = {
      {"on the lane", {0, 5}, 1, path},
      {"the lane's round joint", {0.7f, 10.7f}, 1, path},
      {"beside the lane, past its soft edge", {1.6f, 5}, 0, {}},
      {"on the lane's edge: half", {1, 5}, 0.5f, path},
      {"the turned yard's far end", {end.x, end.z}, 1, yardColor},
      {"where the far end would be turned the other way", {mirrored.x, mirrored.z}, 0, {}},
      {"inside the triangle", {-5, 1}, 1, {0.5f, 0.3f, 0.1f}},
      {"outside its long side", {-8, 4}, 0, {}},
      {"far away", {60, 60}, 0, {}},
  };
  for (const GroundProbe& p : probes) {
    Color c = map.At(p.at);
    EXPECT_NEAR(c.a, p.cover, 0.05f) << p.what;
    if (p.cover > 0.3f && p.what != std::string("inside the triangle")) {
      EXPECT_NEAR(c.r, p.color.r, 0.04f) << p.what;
      EXPECT_NEAR(c.g, p.color.g, 0.04f) << p.what;
      EXPECT_NEAR(c.b, p.color.b, 0.04f) << p.what;
    }
  }
  // Field rows: the soil darkens and lightens across the rows (along z), not along them.
  float rowLo = 9, rowHi = 0;
  for (float z = 0.5f; z < 1.5f; z += 0.1f) {
    float l = Lightness(map.At({-4.5f, z}));
    rowLo = std::min(rowLo, l);
    rowHi = std::max(rowHi, l);
  }
  EXPECT_GT(rowHi - rowLo, 0.03f) << "furrows";
  EXPECT_NEAR(Lightness(map.At({-5, 1})), Lightness(map.At({-4.5f, 1})), 0.01f) << "along a row";
  // Water: over the lane, lighter at its shore than in its middle.
  Color middle = map.At({10, 10}), shore = map.At({10, 12.8f});
  EXPECT_NEAR(middle.a, 1, 0.02f);
  EXPECT_GT(middle.b, middle.r + 0.2f) << "water, not the path below it";
  EXPECT_GT(Lightness(shore), Lightness(middle) + 0.05f);

  // Moving a shape bakes again; an unchanged frame does not.
  uint64_t version = map.version;
  w.Frame();
  EXPECT_EQ(map.version, version);
  lane->transform()->SetPosition({0, 0, -30});
  w.Frame();
  EXPECT_GT(map.version, version);
  EXPECT_NEAR(map.At({0, 5}).a, 0, 0.05f) << "the lane left";
  EXPECT_NEAR(map.At({0, -25}).a, 1, 0.05f) << "the lane arrived";
  // Disabled shapes leave the map.
  pond->SetEnabled(false);
  w.Frame();
  EXPECT_NEAR(map.At({10, 10}).a, 0, 0.05f);
}

// ---- text ----

class Text : public ::testing::Test {
 protected:
  // Skipping in SetUp keeps the body of the test from running, so the text tests can rely on a
  // loaded font.
  void SetUp() override {
    if (!Font::Default().loaded())
      GTEST_SKIP() << "DejaVu Sans Bold is not installed (fonts-dejavu-core)";
  }
};

// Doubling the size has to double the width, so glyph advances may not be rounded to whole pixels
// at each size.
TEST_F(Text, MeasuresPlainTextLinearlyInSize) {
  float a = MeasureText("Hayloft", 36);
  EXPECT_GT(a, 36);
  EXPECT_NEAR(MeasureText("Hayloft", 72), 2 * a, 0.01f);
  EXPECT_LT(MeasureText("Hay", 36), a);
  EXPECT_EQ(MeasureText("", 36), 0);
}

// The expected widths are built from the plain width at size 40: <size=80> doubles it and
// <size=50%> halves it. Two of the cases leave their tag unclosed, which then holds to the end of
// the text.
TEST_F(Text, MarkupTakesNoRoomButSpritesTakeTheirAdvance) {
  float plain = MeasureText("120", 40);
  const struct {
    const char* text;
    float width;
  } cases[] = {
      {"<color=#ff0000>120</color>", plain},
      {"<b>120</b>", plain},
      {"<sprite=0>120", plain + 40 * kInlineSpriteAdvance},
      {"<size=80>120</size>", 2 * plain},
      {"<size=50%>120", 0.5f * plain},
      {"120\n1", plain},  // the widest line
      {"1<br>120", plain},
  };
  for (const auto& c : cases) EXPECT_NEAR(MeasureText(c.text, 40), c.width, 0.01f) << c.text;
  // Unknown tags and broken colours are text.
  EXPECT_GT(MeasureText("<nope>120", 40), plain);
  // A named colour is not accepted, so the whole tag is laid out as ordinary characters and widens
  // the text.
  EXPECT_GT(MeasureText("<color=red>120", 40), plain);
}

TEST_F(Text, LinesStackDownAndAlignInTheirBox) {
  TextStyle style;
  style.size = 30;
  Vec2 one = MeasureText("Coins", style);
  Vec2 two = MeasureText("Coins\nCoins", style);
  EXPECT_NEAR(one.y, 30, 0.01f);
  // A lower limit only, because the line spacing may be larger than the text size.
  EXPECT_GT(two.y, 2 * 30 - 0.01f);
  EXPECT_NEAR(two.x, one.x, 0.01f);

  // The box spans x from 100 to 500 and y from 200 to 300, with y growing upwards. Text at the top
  // therefore has its bottom at 300 minus its height, and the centre is (300, 250).
  Rect box{100, 200, 400, 100};
  TextLayout layout;
  const struct {
    TextAlign align;
    TextVAlign valign;
    float left, bottom;
  } cases[] = {
      {TextAlign::Left, TextVAlign::Top, 100, 300 - one.y},
      {TextAlign::Right, TextVAlign::Bottom, 500 - one.x, 200},
      {TextAlign::Center, TextVAlign::Middle, 300 - one.x / 2, 250 - one.y / 2},
  };
  for (const auto& c : cases) {
    style.align = c.align;
    style.valign = c.valign;
    Font::Default().Layout("Coins", style, box, layout);
    EXPECT_NEAR(layout.bounds.x, c.left, 0.01f);
    EXPECT_NEAR(layout.bounds.y, c.bottom, 0.01f);
    // One quad for each letter of "Coins".
    ASSERT_EQ(layout.quads.size(), 5u);
    for (const TextQuad& q : layout.quads) {
      // The bounds come from the measured text, while a glyph's quad may reach slightly past them,
      // hence the 5 units of slack.
      EXPECT_GE(q.rect.x, layout.bounds.x - 5);
      EXPECT_LE(q.rect.x + q.rect.width, layout.bounds.x + layout.bounds.width + 5);
    }
  }
}

// An outline is a rim beneath each glyph: the same quad, cut further out in the field,
// in the outline colour at the glyph's alpha. Every rim comes before the first glyph, so
// no letter's rim covers its neighbour; inline sprites get none and keep their place.
TEST_F(Text, OutlinesDrawARimBeneathEveryGlyph) {
  TextStyle style;
  style.size = 60;
  style.color = {1, 1, 1, 0.5f};
  TextLayout plain, rimmed;
  Font::Default().Layout("<sprite=0>Ab", style, {0, 0, 400, 100}, plain);
  ASSERT_EQ(plain.quads.size(), 3u);
  for (const TextQuad& q : plain.quads) EXPECT_FLOAT_EQ(q.edge, 0.5f) << "no outline asked";

  style.outline = 0.05f;
  style.outlineColor = {0.1f, 0.2f, 0.3f, 0.8f};
  Font::Default().Layout("<sprite=0>Ab", style, {0, 0, 400, 100}, rimmed);
  ASSERT_EQ(rimmed.quads.size(), 5u) << "the coin, two rims, two glyphs";
  EXPECT_EQ(rimmed.quads[0].inlineSprite, 0);
  EXPECT_FLOAT_EQ(rimmed.quads[0].edge, 0.5f);
  for (int i = 0; i < 2; ++i) {
    const TextQuad& rim = rimmed.quads[1 + i];
    const TextQuad& glyph = rimmed.quads[3 + i];
    EXPECT_EQ(rim.rect, glyph.rect);
    EXPECT_EQ(rim.uv, glyph.uv);
    EXPECT_EQ(glyph.rect, plain.quads[1 + i].rect) << "the glyphs do not move";
    EXPECT_EQ(glyph.color, style.color);
    EXPECT_FLOAT_EQ(glyph.edge, 0.5f);
    EXPECT_LT(rim.edge, 0.5f);
    EXPECT_EQ(rim.color, (Color{0.1f, 0.2f, 0.3f, 0.4f})) << "faded with the text";
  }
  EXPECT_EQ(rimmed.bounds, plain.bounds) << "an outline does not change the layout";

  // Wider asks cut further out, up to what the field holds.
  float last = 0.5f;
  for (float w : {0.02f, 0.05f, kMaxOutline, 0.5f}) {
    style.outline = w;
    Font::Default().Layout("A", style, {0, 0, 400, 100}, rimmed);
    ASSERT_EQ(rimmed.quads.size(), 2u);
    float edge = rimmed.quads[0].edge;
    if (w <= kMaxOutline) {
      EXPECT_LT(edge, last) << w;
    }
    EXPECT_GT(edge, 0.0f) << "inside the distance field's padding at " << w;
    last = edge;
  }
}

TEST_F(Text, WrapsAtSpacesAndFitsToABox) {
  TextStyle style;
  style.size = 40;
  float word = MeasureText("meadow", 40);
  // One and a half words: one word fits on a line, but two words and the space between them do
  // not, so three words need three lines.
  style.wrapWidth = word * 1.5f;
  TextLayout layout;
  Font::Default().Layout("meadow meadow meadow", style, {0, 0, 0, 0}, layout);
  EXPECT_EQ(layout.lineCount, 3);
  // The space at which a line breaks does not add to its width. The box has no size here, so the
  // wrapping follows wrapWidth alone.
  EXPECT_NEAR(layout.bounds.width, word, 0.01f);

  TextStyle plain;
  plain.size = 100;
  float fit = FitTextSize("<sprite=0>12345", plain, {200, 100}, 10);
  EXPECT_LT(fit, 100);
  // Measuring again at the returned size confirms the fit, with the inline sprite included. The
  // 0.01 covers rounding.
  EXPECT_LE(MeasureText("<sprite=0>12345", fit), 200.01f);
  // Text that already fits keeps the size of its style; it is not enlarged to fill the box.
  EXPECT_EQ(FitTextSize("1", plain, {1000, 1000}), 100);
}

// ---- overlay and sprites ----

TEST(Overlay, QuadsKeepOrderTurnAboutTheirCentreAndClear) {
  World w;
  Overlay& o = w.engine.render.overlay;
  int white = w.engine.render.WhiteSprite();
  o.AddRect({0, 0, 10, 20}, Color::Black());
  o.AddSprite({100, 100, 20, 10}, 90, white);
  // Stops the test if a quad is missing, since both are accessed by index below.
  ASSERT_EQ(o.quads().size(), 2u);
  EXPECT_EQ(o.quads()[0].color, Color::Black());
  // Turned a quarter counter-clockwise about (110, 105): bottom-left goes to bottom-right.
  const OverlayQuad& q = o.quads()[1];
  // Corner 0 starts 10 left of and 5 below the centre. A quarter turn takes (-10, -5) to (5, -10),
  // which gives (115, 95). Corner 2, the opposite one, goes from (10, 5) to (-5, 10) and so to
  // (105, 115).
  EXPECT_NEAR(q.corner[0].x, 115, 1e-4f);
  EXPECT_NEAR(q.corner[0].y, 95, 1e-4f);
  EXPECT_NEAR(q.corner[2].x, 105, 1e-4f);
  EXPECT_NEAR(q.corner[2].y, 115, 1e-4f);
  o.AddSprite({0, 0, 1, 1}, 0, 12345);  // unknown sprites are skipped
  EXPECT_EQ(o.quads().size(), 2u);
  o.Clear();
  EXPECT_TRUE(o.quads().empty());
}

TEST(Overlay, InlineSpriteZeroIsTheCoinEvenAfterItIsReplaced) {
  World w;
  RenderWorld& r = w.engine.render;
  int coin = r.FindSprite("coin");
  ASSERT_GE(coin, 0);
  EXPECT_EQ(r.InlineSprite(0), coin);
  // Registering under a name already in use replaces the picture and keeps the index, so stored
  // indices and inline sprites stay valid. The 256 bytes are 8 * 8 pixels with 4 bytes each.
  EXPECT_EQ(r.RegisterSprite("coin", 8, 8, std::vector<uint8_t>(256, 200)), coin);
  // Placed after the sprite checks, which need no font and so still run without one.
  if (!Font::Default().loaded()) GTEST_SKIP() << "no font: the glyphs cannot be checked";
  TextStyle style;
  Rect laid = r.overlay.AddText("<sprite=0>5", {0, 0, 300, 100}, style);
  EXPECT_GT(laid.width, style.size);
  int coins = 0, glyphs = 0;
  for (const OverlayQuad& q : r.overlay.quads()) {
    // The comparison counts as 1 or 0, so this adds up the quads that show the coin.
    coins += q.sprite == coin;
    glyphs += q.sprite == OverlayQuad::kGlyphSprite;
  }
  EXPECT_EQ(coins, 1);
  EXPECT_EQ(glyphs, 1);
}

// The widths run from 300 to 410 and add up to 4260 pixels, more than a single row of even the
// grown atlas can hold, so the sprites have to be placed in several rows.
TEST(Sprites, PlacesNeverOverlapAndTheAtlasGrowsWhenFull) {
  World w;
  RenderWorld& r = w.engine.render;
  for (int i = 0; i < 12; ++i) {
    int width = 300 + i * 10;
    r.RegisterSprite(std::to_string(i), width, 200,
                     std::vector<uint8_t>(static_cast<size_t>(width) * 200 * 4));
  }
  // A sprite 3000 pixels wide cannot fit into an atlas 2048 pixels wide.
  int wide = r.RegisterSprite("wide", 3000, 16, std::vector<uint8_t>(3000 * 16 * 4));
  EXPECT_EQ(r.atlasSize(), 4096);
  EXPECT_EQ(r.sprite(wide).width, 3000);
  // Goes through all sprites of the world, including those it had before this test, such as the
  // coin. Places are read after the last registration, so this covers the layout after growth.
  for (int a = 0; a < r.spriteCount(); ++a) {
    const Sprite& s = r.sprite(a);
    EXPECT_LE(s.atlasX + s.width, r.atlasSize());
    EXPECT_LE(s.atlasY + s.height, r.atlasSize());
    for (int b = a + 1; b < r.spriteCount(); ++b) {
      const Sprite& t = r.sprite(b);
      // Two rectangles are apart if one ends at or before the start of the other on either axis.
      // Sharing an edge is allowed.
      bool apart = s.atlasX + s.width <= t.atlasX || t.atlasX + t.width <= s.atlasX ||
                   s.atlasY + s.height <= t.atlasY || t.atlasY + t.height <= s.atlasY;
      EXPECT_TRUE(apart) << s.name << " overlaps " << t.name;
    }
  }
}

}  // namespace
}  // namespace hl

// The gallery: each group of the kit fills rows of equal cells; a group shares one scale
// (so a chicken stays smaller than a cow), except buildings, each fitted to its cell
// (their sizes differ too much to share one). The camera looks down as the game's does.
#include "app/gallery.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/library.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/templates/templates.h"

namespace hl {
namespace {

constexpr float kPitch = 42;         // the game camera's angle down from the horizon
constexpr float kWidth = 30;         // world units across the picture
constexpr float kLabelSize = 0.55f;  // one line of a name, world units
constexpr int kColumns = 7;
constexpr float kYaw = 155;  // models face +z; turn them to show front and side

struct Group {
  std::string name;
  bool fitEach;  // each model fitted to its cell instead of one scale for the group
  bool newRow;   // starts on a row of its own
};

struct Shown {
  GameObject* object;
  std::string name;
  float width, height;  // on screen, world units, at scale 1
  Vec2 centre;          // on screen at scale 1, relative to the object's origin
};

// "CheeseTableLarge" -> "Cheese Table\nLarge": words apart, long names on two lines.
std::string Caption(const std::string& name) {
  std::vector<std::string> words;
  for (char c : name) {
    if (words.empty() || (std::isupper(static_cast<unsigned char>(c)) && !words.back().empty()))
      words.emplace_back();
    words.back() += c;
  }
  std::string out;
  size_t length = name.size() + words.size() - 1, run = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) {
      bool breakHere = length > 12 && run >= length / 2 - 2 && out.find('\n') == std::string::npos;
      out += breakHere ? '\n' : ' ';
      run += 1;
    }
    out += words[i];
    run += words[i].size();
  }
  return out;
}

// The screen box of everything drawn under `g`: x across, y up the screen.
bool ScreenBox(GameObject* g, Vec2& lo, Vec2& hi) {
  std::vector<Renderer*> renderers;
  g->GetComponentsInChildren(renderers);
  float s = std::sin(kPitch * kDeg2Rad), c = std::cos(kPitch * kDeg2Rad);
  lo = {1e9f, 1e9f};
  hi = {-1e9f, -1e9f};
  for (Renderer* r : renderers) {
    Bounds b = r->bounds();
    for (int k = 0; k < 8; ++k) {
      Vec3 p = b.center + Vec3{(k & 1) ? b.extents.x : -b.extents.x,
                               (k & 2) ? b.extents.y : -b.extents.y,
                               (k & 4) ? b.extents.z : -b.extents.z};
      Vec2 q{p.x, p.y * c + p.z * s};
      lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
      hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
  }
  return !renderers.empty();
}

}  // namespace

int BuildGallery(Engine& e, const std::string& assetsRoot, float aspect) {
  namespace fs = std::filesystem;
  std::unique_ptr<GameLibrary> game = MakeGameLibrary(e, assetsRoot);
  TemplateLibrary& library = *game->templates;
  DeclareMeshAssets(library.assets);

  const std::vector<Group> groups = {{"buildings", true, true},
                                     {"animals", false, true},
                                     {"people", false, true},
                                     {"vehicles", false, true},
                                     {"zones", false, false}};
  float sinP = std::sin(kPitch * kDeg2Rad), cosP = std::cos(kPitch * kDeg2Rad);
  float cell = kWidth / static_cast<float>(kColumns), room = cell * 0.88f;
  float rowHeight = cell + kLabelSize * 2.3f;
  float top = 0;  // screen y of the current row's top edge
  int col = 0, shown = 0;
  bool faults = false;
  GameObject* root = e.scene.CreateObject("Gallery");
  for (const Group& group : groups) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry :
         fs::directory_iterator(fs::path(assetsRoot) / "prefabs/kit" / group.name, ec))
      if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    std::vector<Shown> models;
    for (const std::string& name : names) {
      const Template* t = library.LoadPrefab("kit/" + group.name + "/" + name);
      if (!t) {
        faults = true;
        continue;
      }
      GameObject* g = Instantiate(*t, root->transform());
      g->transform()->SetLocalEulerAngles({0, group.name == "buildings" ? -25.0f : kYaw, 0});
      Vec2 lo, hi;
      if (!ScreenBox(g, lo, hi)) lo = hi = {};
      models.push_back({g, name, hi.x - lo.x, hi.y - lo.y, (lo + hi) * 0.5f});
    }
    if (models.empty()) continue;
    float groupScale = 1e9f;
    for (const Shown& m : models)
      groupScale = std::min(groupScale, room / std::max({m.width, m.height, 0.01f}));
    if (group.newRow && col > 0) {
      col = 0;
      top -= rowHeight;
    }
    for (const Shown& m : models) {
      if (col == kColumns) {
        col = 0;
        top -= rowHeight;
      }
      // Fitted buildings stay near their group's scale: a tip jar is not shown as big as a barn.
      float scale = group.fitEach
                        ? std::min(room / std::max({m.width, m.height, 0.01f}), groupScale * 3.0f)
                        : groupScale;
      // Cells fill from the left; the picture's centre is x = 0.
      Vec2 at{(static_cast<float>(col) + 0.5f) * cell - kWidth * 0.5f, top - cell * 0.5f};
      Vec2 shift = at - m.centre * scale;
      // A prefab's own scale (a baby's) is kept: it was measured with it.
      m.object->transform()->SetLocalScale(m.object->transform()->localScale() * scale);
      m.object->transform()->SetLocalPosition({shift.x, 0, shift.y / sinP});
      // The name stands above the ground, so that no part of it sinks into the lawn.
      GameObject* caption = e.scene.CreateObject(m.name + "Name", root->transform());
      float y = 2, v = top - cell - kLabelSize * 0.9f;
      caption->transform()->SetLocalPosition({at.x, y, (v - y * cosP) / sinP});
      auto* text = caption->AddComponent<TextLabel>();
      text->text = Caption(m.name);
      text->size = kLabelSize;
      ++col;
      ++shown;
    }
  }
  top -= rowHeight;
  if (faults) return -1;

  // The lawn under it all, the sun as the game has it, and a camera that frames the rows.
  GameObject* lawn = e.scene.CreateObject("Lawn", root->transform());
  lawn->transform()->SetLocalScale({40, 1, 40});
  lawn->transform()->SetLocalPosition({0, -0.02f, top * 0.5f / sinP});
  Color grass;
  Color::FromHex("#7ccf5b", grass);
  lawn->AddComponent<MeshRenderer>("Plane")->SetColor(grass);
  GameObject* sun = e.scene.CreateObject("Sun", root->transform());
  sun->transform()->SetLocalEulerAngles({50, -35, 0});
  sun->AddComponent<Light>()->shadows = LightShadows::Soft;

  GameObject* cam = e.scene.CreateObject("Main Camera", root->transform());
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographic = true;
  float height = -top;
  camera->orthographicSize = std::max(height, (kWidth + 1) / aspect) * 0.5f;
  camera->backgroundColor = grass;
  // The screen's middle is the point (0, 0, zc) on the ground; back off along the view.
  float zc = top * 0.5f / sinP;
  Vec3 forward{0, -sinP, cosP};
  cam->transform()->SetLocalPosition(Vec3{0, 0, zc} - forward * 80.0f);
  cam->transform()->SetLocalEulerAngles({kPitch, 0, 0});
  camera->farClipPlane = 400;
  return shown;
}

}  // namespace hl

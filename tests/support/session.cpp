#include "support/session.h"

#include "core/game.h"
#include "core/stack.h"
#include "platform/prefs.h"
#include "player/player.h"
#include "town/building.h"
#include "town/city.h"
#include "town/upgrade.h"

namespace hl::test {
namespace {

EngineOptions Options(const std::filesystem::path& save) {
  EngineOptions o;
  o.prefs = OpenSqlitePrefs((save / "save.db").string());
  return o;
}

}  // namespace

Session::Session(const std::filesystem::path& save) : engine_(Options(save)) {
  engine_.log.echo = false;
  game_ = BootGame(engine_, HAYLOFT_ASSETS);
  thumb_ = std::make_unique<ScriptedInput>(engine_.input);
}

Session::~Session() {
  thumb_.reset();
  game_.reset();
}

bool Session::booted() const { return game_ && game_->root; }

void Session::Frames(int n) {
  for (int i = 0; i < n; ++i) {
    engine_.Frame(1.0f / 60);
    if (afterFrame) afterFrame();
  }
}

City* Session::city() const {
  Game* g = Game::active();
  return g ? g->city.get() : nullptr;
}

Player* Session::player() const {
  Game* g = Game::active();
  return g ? g->player() : nullptr;
}

Stack* Session::StackAt(const char* path) const {
  City* c = city();
  Transform* t = c ? c->transform()->Find(path) : nullptr;
  return t ? t->GetComponent<Stack>() : nullptr;
}

Vec3 Session::At(const char* path) const {
  City* c = city();
  Transform* t = c ? c->transform()->Find(path) : nullptr;
  return t ? t->position() : Vec3{};
}

bool Session::WalkTo(Vec3 target, float radius, int maxFrames) {
  City* start = city();
  for (int i = 0; i < maxFrames; ++i) {
    if (city() != start) {
      // Through a gate: the old level goes behind the cover, the new one comes out.
      bool arrived = WaitFor([&] { return city() && player() && player()->enabled(); }, 3);
      thumb_->Release();
      Frames(30);
      return arrived;
    }
    Player* p = player();
    if (!p) break;
    Vec3 d = target - p->transform()->position();
    d.y = 0;
    if (d.Length() <= radius) {
      thumb_->Release();
      Frames(30);  // come to rest
      return true;
    }
    Vec3 n = d.Normalized();
    thumb_->Hold({n.x, n.z});
    Frames(1);
  }
  thumb_->Release();
  return false;
}

bool Buy(Session& s, Building* b) {
  if (!s.WaitFor([&] { return b->upgrade->gameObject()->activeInHierarchy(); }, 3)) return false;
  if (!s.WalkTo(b->upgrade->transform()->position(), 0.3f)) return false;
  return s.WaitFor([&] { return b->level() == 1; }, 6);
}

}  // namespace hl::test

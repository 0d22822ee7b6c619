/*
 * Drives a traveller along linked road segments, with the component's enabled flag deciding whose
 * turn it is. Update polls only while enabled; Move switches it off, makes the next segment
 * current and builds one tween sequence for it, and Next switches it on again at the end. At a
 * pick-up or drop-off stop the stack releases the traveller instead: a full or empty report leads
 * to OnFull or OnEmpty, which unlink the stacks and call Next.
 */
#include "town/character.h"

#include "building/building.h"
#include "platform/render/render.h"

namespace hl {
namespace {

// An index past the end gives the last point and an empty list gives zero: index 4 of three points
// reads the third.
Vec3 PointAt(const std::vector<Vec3>& list, size_t i) {
  return list.empty() ? Vec3::Zero() : list[std::min(i, list.size() - 1)];
}

}  // namespace

void Character::Reflect(Fields<Character>& f) {
  f("stack", &Character::stack)("speed", &Character::speed, Range::Positive())(
      "building", &Character::building)("path", &Character::path)("road", &Character::road);
}

float Character::SegmentTime(const Road* segment) const {
  return segment && speed > 0 ? segment->length / speed : 0.0f;
}

bool Character::canMove() {
  Building* b = building.get();
  Stack* out = b ? b->output.get() : nullptr;
  return !out || !out->isFull();
}

bool Character::needStop() { return false; }

void Character::Update() {
  if (canMove()) Move();
}

// The queued callbacks capture this, so the sequence must not outlive the traveller.
void Character::OnDestroy() { moving_.Kill(); }

void Character::Move() {
  Road* current = road.get();
  if (!current || !current->next) return;  // a route that ends nowhere: stay and keep checking
  SetEnabled(false);
  moving_.Kill();  // normally over already; never two sequences on one traveller
  Road* segment = current->next.get();
  road = segment;
  Transform* t = transform();
  // Reparented first, because the path and turn points used below are local to the segment.
  t->SetParent(segment->transform(), true);

  // An open route brings the traveller from its end back to its entry.
  RoadPath* route = path.get();
  if (segment->mode == Mode::In && route && !route->isLoop) {
    t->SetLocalPosition(PointAt(segment->path, 0));
    t->SetLocalEulerAngles(PointAt(segment->turn, 0));
  }

  moving_ = NewSequence();
  float T = SegmentTime(segment);
  float total = 0;
  if (!isMoving) {  // pulling away from rest
    moving_.Append(tween::LocalRotate(t, PointAt(segment->turn, 0), T).SetEase(Ease::InSine))
        .Join(tween::LocalMove(t, PointAt(segment->path, 0), T).SetEase(Ease::InSine));
    total += T;
  }

  // Asked again with the new segment as the current one: a traveller that looks at the
  // segment after its own now looks one further ahead.
  if (canMove() && !needStop()) {
    isMoving = true;
    moving_.Append(tween::LocalRotate(t, Vec3::Zero(), T).SetEase(Ease::Linear))
        .Join(tween::LocalPath(t, segment->path, T, PathType::Linear, 10).SetEase(Ease::Linear));
    total += T;
    // With length 10 at speed 5, T is 2. From rest, total is 2 + 2 = 4 and the call falls at 3;
    // already rolling, total is 2 and it falls at 1.
    float half = total - T / 2;  // half-way along this segment
    if (segment->mode == Mode::In) {
      moving_.InsertCall(half, [this] { EnterInput(); }).AppendCall([this] { ExitInput(); });
    } else if (segment->mode == Mode::Out) {
      moving_.InsertCall(half, [this] { EnterOutput(); }).AppendCall([this] { ExitOutput(); });
    }
    // isMoving stays true, so the next segment skips the pull-away leg.
    moving_.AppendCall([this] { Next(); });
    return;
  }

  isMoving = false;
  moving_.AppendCall([this] { Stop(); });
  moving_
      .Append(tween::LocalRotate(t, PointAt(segment->turn, segment->turn.size() / 2), T)
                  .SetEase(Ease::OutSine))
      .Join(tween::LocalMove(t, PointAt(segment->path, segment->path.size() / 2), T)
                .SetEase(Ease::OutSine));
  if (segment->mode == Mode::In) {
    ListenFull(true);
    moving_.AppendCall([this] { StartPickUp(); });
  } else if (segment->mode == Mode::Out) {
    ListenEmpty(true);
    moving_.AppendCall([this] { EnterOutput(); });
  } else {
    // Neither pick-up nor drop-off, so no stack report is awaited; Next lets Update poll until
    // canMove allows the next leg.
    moving_.AppendCall([this] { Next(); });
  }
}

void Character::StartPickUp() {
  EnterInput();
  Stack* s = stack.get();
  // If the pull has already led to OnFull, listenFull_ is down again, and this check keeps it from
  // running twice.
  if (listenFull_ && s && s->isFull()) OnFull();
}

void Character::EnterInput() {
  Building* b = building.get();
  Stack* in = b ? b->input.get() : nullptr;
  if (Stack* s = stack.get(); s && in) s->AddSource(in);
}

void Character::ExitInput() {
  Building* b = building.get();
  Stack* in = b ? b->input.get() : nullptr;
  if (Stack* s = stack.get(); s && in) s->RemoveSource(in);
}

// The building's output does the pulling here, the reverse of a pick-up, where the traveller's
// stack pulls from the building's input.
void Character::EnterOutput() {
  Building* b = building.get();
  Stack* out = b ? b->output.get() : nullptr;
  if (Stack* s = stack.get(); s && out) out->AddSource(s);
}

void Character::ExitOutput() {
  Building* b = building.get();
  Stack* out = b ? b->output.get() : nullptr;
  if (Stack* s = stack.get(); s && out) out->RemoveSource(s);
}

void Character::OnFull() {
  ListenFull(false);
  ExitInput();
  Next();
}

void Character::OnEmpty() {
  ListenEmpty(false);
  ExitOutput();
  Next();
}

void Character::Subscribe() {
  Stack* s = stack.get();
  if (!s || subscribed_.get() == s) return;
  // The handlers follow the traveller to a new stack; left on the old one, they would still answer
  // its reports.
  if (Stack* old = subscribed_.get()) {
    old->onFull.Remove(this, &Character::FullReported);
    old->onEmpty.Remove(this, &Character::EmptyReported);
  }
  s->onFull.Add(this, &Character::FullReported);
  s->onEmpty.Add(this, &Character::EmptyReported);
  subscribed_ = s;
}

void Character::ListenFull(bool on) {
  if (on) Subscribe();
  listenFull_ = on;
}

void Character::ListenEmpty(bool on) {
  if (on) Subscribe();
  listenEmpty_ = on;
}

void Character::FullReported() {
  if (listenFull_) OnFull();
}

void Character::EmptyReported() {
  if (listenEmpty_) OnEmpty();
}

// A matching object without a renderer does not end the search; its children are tried next.
MeshRenderer* FindRenderer(Transform* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->name() == name)
    if (auto* r = root->GetComponent<MeshRenderer>()) return r;
  for (int i = 0; i < root->childCount(); ++i)
    if (MeshRenderer* r = FindRenderer(root->GetChild(i), name)) return r;
  return nullptr;
}

}  // namespace hl

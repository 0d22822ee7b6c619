#include "player/trash.h"

#include "platform/tween/tween.h"
#include "player/player.h"

namespace hl {
namespace {
constexpr const char* kStart = "StartTaking";

// The body swells to `to` and punches by `punch`: out as he steps up, back as he leaves.
void Swell(Stack* s, float to, float punch) {
  Transform* m = s ? s->model.get() : nullptr;
  if (!m) return;
  tween::Kill(m);
  tween::NewSequence()
      .Append(tween::Scale(m, to, 0.05f).SetEase(Ease::Linear))
      .Append(tween::PunchScale(m, {punch, punch, punch}, 0.2f, 1, 1))
      .SetTarget(m);
}

Stack* PlayerPile() {
  Player* p = Player::active();
  return p ? p->stack.get() : nullptr;
}

}  // namespace

void Trash::Reflect(Fields<Trash>& f) {
  f("stack", &Trash::stack)("delay", &Trash::delay, Range::NonNegative());
}

void Trash::Awake() {
  if (Stack* s = stack.get()) {
    // Counting: an arrival is parked in the pool after its jump, and Discard forgets it.
    s->isPool = true;
    s->onPush.Add(this, &Trash::Discard);
  }
}

// A counting stack fills with what it has taken; the bin forgets each item as it lands.
void Trash::Discard() {
  if (Stack* s = stack.get()) s->SetCount(s->count() - 1, -1);
}

void Trash::PlayerEnter() {
  Swell(stack.get(), 1.1f, 0.1f);
  Invoke(kStart, delay, [this] { StartTaking(); });
}

void Trash::StartTaking() {
  Stack* s = stack.get();
  Stack* pile = PlayerPile();
  if (s && pile) s->AddSource(pile);
}

void Trash::PlayerExit() {
  Swell(stack.get(), 1.0f, -0.1f);
  CancelInvoke(kStart);
  if (Stack* s = stack.get())
    if (Stack* pile = PlayerPile()) s->RemoveSource(pile);
}

}  // namespace hl

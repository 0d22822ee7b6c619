#include "rewards/save_box.h"

#include <string>

#include "platform/tween/tween.h"

namespace hl {
namespace {
constexpr Vec3 kOpen{0, 180, 0};
// Coins pour at about twenty a second: the door stays open that long and a moment more.
constexpr float kCoinsPerSecond = 20;
}  // namespace

void SaveBox::Reflect(Fields<SaveBox>& f) {
  Range twoOffers = Range::NonNegative();
  twoOffers.nonEmpty = true;
  f("door", &SaveBox::door)("text", &SaveBox::text)("reward", &SaveBox::reward)(
      "moneyPocket", &SaveBox::moneyPocket)("moneyStack", &SaveBox::moneyStack)(
      "offer", &SaveBox::offer, twoOffers)("positionInMarkedList", &SaveBox::positionInMarkedList,
                                           Range::NonNegative());
}

void SaveBox::Awake() {
  if (hl::Reward* r = reward.get()) {
    r->active = false;  // until the city says the box is reached
    r->onReceive.Add(this, &SaveBox::ReceiveReward);
    r->onFinish.Add(this, &SaveBox::FinishReward);
    // The menu's button offers the gift, not a bonus length.
    r->buttonLabel = [box = Ref<SaveBox>(this)] {
      const SaveBox* b = box.get();
      return b ? "+" + std::to_string(b->currentOffer()) : std::string();
    };
    listening_ = true;
  }
  ShowOffer();
  if (Stack* s = moneyStack.get()) s->Load(name() + "Money");
}

void SaveBox::OnDestroy() {
  if (!listening_) return;
  if (hl::Reward* r = reward.get()) {
    r->onReceive.Remove(this, &SaveBox::ReceiveReward);
    r->onFinish.Remove(this, &SaveBox::FinishReward);
  }
  listening_ = false;
}

int SaveBox::currentOffer() const {
  if (offer.empty()) return 0;
  const hl::Reward* r = reward.get();
  bool first = !r || r->useCount() <= 0;
  return first || offer.size() < 2 ? offer[0] : offer[1];
}

void SaveBox::ShowOffer() {
  if (TextLabel* t = text.get()) t->text = "+" + std::to_string(currentOffer());
}

void SaveBox::CheckAvailable(int marked) {
  if (hl::Reward* r = reward.get()) r->active = marked >= positionInMarkedList;
}

void SaveBox::ReceiveReward() {
  // The amount is fixed now: Use, at the pour, moves the offer on.
  int amount = currentOffer();
  float pour = static_cast<float>(amount) / kCoinsPerSecond;
  Sequence seq = NewSequence().AppendInterval(0.5f);
  if (Transform* d = door.get())
    seq.Append(tween::LocalRotate(d, kOpen, 1));
  else
    seq.AppendInterval(1);
  // The power-up sinks into the safe as the door opens, before the zone puts it away.
  if (hl::Reward* r = reward.get())
    if (Transform* it = r->item.get())
      seq.Insert(0.5f, tween::Scale(it, 0.0f, 0.45f).SetEase(Ease::InBack));
  seq.AppendInterval(0.2f);
  seq.AppendCall([this, amount] { GiveMoney(amount); });
  seq.AppendInterval(pour + 0.5f);
  seq.AppendCall([this] { UseReward(); });
}

void SaveBox::GiveMoney(int amount) {
  Stack* pocket = moneyPocket.get();
  Stack* pile = moneyStack.get();
  if (pocket && pile) {
    // Added to what the last gift still owes: neither gift may lose coins to the other.
    pocket->SetCount(pocket->count() + amount, -1);
    if (!pouring_) {
      pocket->onEmpty.Add(this, &SaveBox::OnMoneyEmpty);
      pouring_ = true;
    }
    pile->AddSource(pocket);
  }
  // Counted now, with the coins on their way: the pile is stored as they land.
  if (hl::Reward* r = reward.get()) r->Use();
}

void SaveBox::OnMoneyEmpty() {
  if (!pouring_) return;
  pouring_ = false;
  if (Stack* pocket = moneyPocket.get()) pocket->onEmpty.Remove(this, &SaveBox::OnMoneyEmpty);
  if (Stack* pile = moneyStack.get()) pile->RemoveSource(moneyPocket.get());
}

void SaveBox::UseReward() {
  if (Transform* d = door.get()) d->SetLocalRotation(Quat::Identity());
}

void SaveBox::FinishReward() { ShowOffer(); }

}  // namespace hl

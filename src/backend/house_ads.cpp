// The house network's settings, its loads and its one advertisement on screen.
#include "backend/house_ads.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "backend/remote_values.h"
#include "platform/decimal.h"
#include "platform/engine.h"

namespace hl {
namespace {

constexpr const char* kNetwork = "House";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Plain decimal only (platform/decimal.h), and finite.
bool ParseFloat(std::string_view text, float& out) {
  float v = 0;
  if (!ParsePlainDecimal(text, v) || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

// Pairs are taken in order and written straight into the fields, so a later pair wins over an
// earlier one, and a setting that is not named keeps the value it had.
void HouseAdSettings::Parse(std::string_view pairs, std::vector<std::string>* faults) {
  size_t unsaid = 0;
  auto fault = [&](std::string_view pair, const char* why) {
    if (!faults) return;
    if (faults->size() >= kMaxFaults) {
      ++unsaid;
      return;
    }
    // A pair is quoted in part: a huge value must not make a huge line.
    constexpr size_t kQuoted = 80;
    std::string quoted(pair.substr(0, kQuoted));
    if (pair.size() > kQuoted) quoted += "...";
    faults->push_back("ads: " + quoted + ": " + why);
  };
  while (!pairs.empty()) {
    // With no separator left, cut is npos: substr then takes the whole rest, and pairs is emptied
    // below, which ends the loop.
    size_t cut = pairs.find_first_of(",\n");
    std::string_view pair = Trim(pairs.substr(0, cut));
    pairs = cut == std::string_view::npos ? std::string_view{} : pairs.substr(cut + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      fault(pair, "expected key=value");
      continue;
    }
    std::string_view key = Trim(pair.substr(0, eq)), value = Trim(pair.substr(eq + 1));
    struct Number {
      const char* name;
      // A pointer to member lets one loop check and store every float setting; a new one needs
      // only a row in the table.
      float HouseAdSettings::*field;
      float lo, hi;
    };
    // Both bounds are allowed values. autoClose starts at -1 because a negative value there means
    // that the advertisement waits for the player.
    static constexpr Number kNumbers[] = {
        {"initDelay", &HouseAdSettings::initDelay, 0, 3600},
        {"loadDelay", &HouseAdSettings::loadDelay, 0, 3600},
        {"fillRate", &HouseAdSettings::fillRate, 0, 1},
        {"displayFailRate", &HouseAdSettings::displayFailRate, 0, 1},
        {"rewardedCountdown", &HouseAdSettings::rewardedCountdown, 0, 3600},
        {"interstitialCountdown", &HouseAdSettings::interstitialCountdown, 0, 3600},
        {"autoClose", &HouseAdSettings::autoClose, -1, 3600},
    };
    bool known = false;
    for (const Number& n : kNumbers) {
      if (key != n.name) continue;
      known = true;
      float v = 0;
      // ParseFloat has to turn NaN away first: both range comparisons are false for NaN, so it
      // would pass as in range.
      if (!ParseFloat(value, v) || v < n.lo || v > n.hi)
        fault(pair, "not a number in range");
      else
        this->*n.field = v;
    }
    if (known) continue;
    if (key == "show") {
      // An empty value is accepted, so "show=" takes back a choice made by an earlier pair.
      if (value == "rewarded" || value == "interstitial" || value.empty())
        show = value;
      else
        fault(pair, "expected rewarded or interstitial");
    } else if (key == "seed") {
      // Read as a whole number, never through a float: 4294967296 must be refused, not
      // converted with undefined behaviour.
      uint32_t v = 0;
      // from_chars stops at the first character it cannot use, so the end is checked as well:
      // "12x" reads 12 but stops at the x and is refused. It takes no sign for an unsigned type,
      // which refuses "-1" too.
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (value.empty() || ec != std::errc() || end != value.data() + value.size())
        fault(pair, "expected a whole number from 0 to 4294967295");
      else
        seed = v;
    } else {
      fault(pair, "unknown setting");
    }
  }
  // unsaid only grows past the null check in fault, so faults is not null here. Eight bad pairs,
  // given an empty list, leave five described and a sixth line that counts 3 more.
  if (unsaid > 0) faults->push_back("ads: " + std::to_string(unsaid) + " more faults not shown");
}

// The matching lines are gathered into one string before parsing, so the limit on faults covers
// the whole text and not each line. "ads.fillRate=0.5" goes on as "fillRate=0.5", and a comma
// within a line still separates pairs.
void HouseAdSettings::ParseRemoteText(std::string_view text, std::vector<std::string>* faults) {
  std::string mine;
  while (!text.empty()) {
    size_t cut = text.find('\n');
    std::string_view l = Trim(text.substr(0, cut));
    text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
    if (l.substr(0, 4) == "ads.") {
      mine.append(l.substr(4));
      mine += '\n';
    }
  }
  Parse(mine, faults);
}

void HouseAdSettings::ReadRemoteFile(const std::string& path, std::vector<std::string>* faults) {
  std::string text, error;
  if (!ReadRemoteText(path, text, error)) {
    if (!error.empty() && faults) faults->push_back("ads: " + path + ": " + error);
    return;
  }
  ParseRemoteText(text, faults);
}

// random_ reads the seed from the settings_ member, as the parameter has been moved from by then;
// this relies on settings_ being declared before random_. The product wraps at 32 bits, and the +
// 1 gives seed 0 the state 1, since xorshift never leaves a state of 0.
HouseAds::HouseAds(Engine& engine, HouseAdSettings settings)
    : engine_(engine), settings_(std::move(settings)), random_(settings_.seed * 2654435761u + 1) {}

float HouseAds::Draw() {
  // xorshift32: the same draws on every platform, apart from the game's own generator.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  // The upper 24 bits fit a float exactly, so the largest result is 16777215/16777216 and never
  // rounds up to 1. With the "<" tests on the rates, a rate of 1 is then always met and a rate of
  // 0 never.
  return static_cast<float>(random_ >> 8) / static_cast<float>(1u << 24);
}

AdInfo HouseAds::Info(AdFormat f, std::string_view unit, double revenue) const {
  return AdInfo{std::string(unit), kNetwork, revenue};
}

// Only starts the wait; Update counts it down and sends onInitialized. Further calls neither
// restart the wait nor send the notification again.
void HouseAds::Initialize() {
  if (initializing_ || initialized_) return;
  initializing_ = true;
  initWait_ = settings_.initDelay;
}

void HouseAds::Load(AdFormat format, std::string_view adUnit) {
  Slot& s = slot(format);
  // A load while one is under way or waiting to be shown changes nothing, as with a real
  // network; the unit asked for last is the one served.
  s.adUnit = adUnit;
  // The unit above is replaced even when the load is not restarted, so a slot that is ready for
  // one unit stops being ready for it once another is asked for. A load may be asked for before
  // initialisation; its wait runs down only afterwards.
  if (s.state != State::Idle) return;
  s.state = State::Loading;
  s.wait = settings_.loadDelay;
}

bool HouseAds::IsReady(AdFormat format, std::string_view adUnit) const {
  const Slot& s = slot(format);
  return initialized_ && s.state == State::Ready && s.adUnit == adUnit;
}

void HouseAds::Show(AdFormat format, std::string_view adUnit) {
  Slot& s = slot(format);
  AdNotifications& events = this->events(format);
  if (showing_.active || !IsReady(format, adUnit)) {
    // A show refused here makes no draw and leaves the slot as it was, so a loaded advertisement
    // can still be shown later.
    events.onDisplayFailed(Info(format, adUnit),
                           AdError{-1, showing_.active ? "another is showing" : "not ready"});
    return;
  }
  // Set before the draw, so a show that fails by displayFailRate uses up the load too, and the
  // next show needs a new Load.
  s.state = State::Idle;  // shown once, as every network's advertisements are
  if (Draw() < settings_.displayFailRate) {
    events.onDisplayFailed(Info(format, adUnit), AdError{-2, "display failed"});
    return;
  }
  // Starting from a fresh Showing clears the reward flag and the closeable time of the one before.
  showing_ = Showing{};
  showing_.active = true;
  showing_.format = format;
  showing_.adUnit = adUnit;
  showing_.timeLeft =
      format == AdFormat::Rewarded ? settings_.rewardedCountdown : settings_.interstitialCountdown;
  Pause(true);
  // Without a view the advertisement still runs: Update counts down, gives the reward and can
  // close it.
  if (view_) {
    view_->onClick = [this] { Click(); };
    view_->onClose = [this] { Close(); };
    view_->Open(format, showing_.timeLeft);
  }
  events.onDisplayed(Info(format, adUnit));
  events.onRevenuePaid(Info(format, adUnit, format == AdFormat::Rewarded ? 0.012 : 0.006));
}

// As on a phone when an advertisement covers the app: the game's clock and its sound stop.
void HouseAds::Pause(bool on) { engine_.SetPaused(PauseReason::Advertisement, on); }

void HouseAds::Click() {
  if (!showing_.active) return;
  events(showing_.format).onClicked(Info(showing_.format, showing_.adUnit));
}

// Closing before the countdown ends gives no reward.
void HouseAds::Close() {
  if (!showing_.active) return;
  // The copy keeps the format and unit for onHidden. The state is cleared before the view and the
  // handlers are called, so a second Close returns at once and an onHidden handler may show the
  // next advertisement.
  Showing was = showing_;
  showing_ = Showing{};
  Pause(false);
  if (view_) {
    view_->Close();
    view_->onClick = nullptr;
    view_->onClose = nullptr;
  }
  events(was.format).onHidden(Info(was.format, was.adUnit));
}

// Ends a load with one draw against fillRate. The slot's state is set before each notification, so
// an onLoaded handler can call Show and an onLoadFailed handler can call Load straight away.
void HouseAds::Finish(Slot& s, AdFormat f) {
  if (Draw() < settings_.fillRate) {
    s.state = State::Ready;
    events(f).onLoaded(Info(f, s.adUnit));
    if ((f == AdFormat::Rewarded && settings_.show == "rewarded") ||
        (f == AdFormat::Interstitial && settings_.show == "interstitial")) {
      // Cleared before Show, so the automatic show is tried once and later loads wait to be asked
      // for.
      settings_.show.clear();
      Show(f, s.adUnit);
    }
  } else {
    s.state = State::Idle;
    events(f).onLoadFailed(s.adUnit, AdError{204, "no fill"});
  }
}

// Initialisation comes first, then loads, then the advertisement on screen, all within one call. A
// load requested by an onInitialized handler therefore already loses this frame's dt from its
// wait.
void HouseAds::Update(float dt) {
  if (initializing_) {
    initWait_ -= dt;
    if (initWait_ <= 0) {
      initializing_ = false;
      initialized_ = true;
      onInitialized();
    }
  }
  if (initialized_) {
    for (AdFormat f : {AdFormat::Rewarded, AdFormat::Interstitial}) {
      Slot& s = slot(f);
      if (s.state != State::Loading) continue;
      s.wait -= dt;
      if (s.wait <= 0) Finish(s, f);
    }
  }
  if (!showing_.active) return;
  if (showing_.timeLeft > 0) {
    showing_.timeLeft -= dt;
    // Repeated subtraction can leave a tiny remainder where the countdown should be over; snapping
    // it to 0 avoids waiting another frame for it. The view is told the final 0 as well.
    if (showing_.timeLeft <= 1e-4f) showing_.timeLeft = 0;
    if (view_) view_->SetTimeLeft(showing_.timeLeft);
    if (showing_.timeLeft > 0) return;
  }
  if (showing_.format == AdFormat::Rewarded && !showing_.rewarded) {
    // Set before the call so the reward is given once. The closeable time starts on the next
    // frame, because this one returns here.
    showing_.rewarded = true;
    rewarded.onRewardReceived(Info(AdFormat::Rewarded, showing_.adUnit), AdReward{"Reward", 1});
    return;
  }
  showing_.closeable += dt;
  // With autoClose at 0 an interstitial closes on the frame its countdown ends, and a rewarded one
  // a frame later, after its reward. A negative value leaves closing to the player.
  if (settings_.autoClose >= 0 && showing_.closeable >= settings_.autoClose) Close();
}

}  // namespace hl

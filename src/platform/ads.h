// The ad-mediation service: one network behind one interface, so a real network's adapter
// can replace the house network without the game noticing. Rewarded and interstitial
// advertisements each load, report readiness, show, and notify (loaded, load failed,
// displayed, display failed, clicked, hidden, revenue paid; rewarded also reward received).
// Every notification runs on the main thread, inside Engine::Frame. The engine holds the
// current network (Engine::ads); a network that draws its advertisements with the game's
// interface asks for an AdView, which the game supplies. Tests use FakeAds, which records
// every call and sends each notification when the test says.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"

namespace hl {

enum class AdFormat : uint8_t { Rewarded, Interstitial };

// What a notification tells about the advertisement it is about.
struct AdInfo {
  std::string adUnit;
  std::string network;
  double revenue = 0;  // in the network's currency; set for revenue paid
};

struct AdError {
  int code = 0;
  std::string message;
};

// A rewarded advertisement's reward as the network labels it.
struct AdReward {
  std::string label;
  int amount = 0;
};

// The notifications of one format. onRewardReceived only ever runs for rewarded ones.
struct AdNotifications {
  Event<const AdInfo&> onLoaded;
  Event<std::string_view, const AdError&> onLoadFailed;  // the ad unit, why
  Event<const AdInfo&> onDisplayed;
  Event<const AdInfo&, const AdError&> onDisplayFailed;
  Event<const AdInfo&> onClicked;
  Event<const AdInfo&> onHidden;
  Event<const AdInfo&> onRevenuePaid;
  Event<const AdInfo&, const AdReward&> onRewardReceived;
};

// The full-screen view of an advertisement, drawn by the game's own interface. The
// network decides what happens and when; the view draws it and hands back the player's
// presses through the two callbacks, which the network sets before Open.
class AdView {
 public:
  virtual ~AdView() = default;
  // Covers the screen with an advertisement of `format`; the close button is hidden for
  // `countdown` seconds.
  virtual void Open(AdFormat format, float countdown) = 0;
  // Seconds left before the close button shows; at 0 it shows.
  virtual void SetTimeLeft(float seconds) = 0;
  virtual void Close() = 0;

  std::function<void()> onClick;  // the player pressed the advertisement itself
  std::function<void()> onClose;  // the player pressed the close button
};

class Ads {
 public:
  virtual ~Ads() = default;

  virtual void SetSdkKey(std::string_view key) = 0;
  // Starts the network; onInitialized runs when it is ready to load.
  virtual void Initialize() = 0;
  virtual bool isInitialized() const = 0;
  Event<> onInitialized;

  virtual void Load(AdFormat format, std::string_view adUnit) = 0;
  virtual bool IsReady(AdFormat format, std::string_view adUnit) const = 0;
  virtual void Show(AdFormat format, std::string_view adUnit) = 0;

  AdNotifications rewarded, interstitial;
  AdNotifications& events(AdFormat f) { return f == AdFormat::Rewarded ? rewarded : interstitial; }

  // The view to draw with; null when there is none. Networks that draw their own
  // advertisements ignore it. The view clears it before it goes away.
  virtual void SetView(AdView* view) {}
  // Once per frame on real time, so a network's clock runs while the game's stands still.
  virtual void Update(float unscaledSeconds) {}
};

// No network at all: it never finishes initialising, so nothing is ever ready.
class NoAds final : public Ads {
 public:
  void SetSdkKey(std::string_view) override {}
  void Initialize() override {}
  bool isInitialized() const override { return false; }
  void Load(AdFormat, std::string_view) override {}
  bool IsReady(AdFormat, std::string_view) const override { return false; }
  void Show(AdFormat, std::string_view) override {}
};

// Records what the game asked for and notifies only when the test says. `ready` plays
// the network's answer to IsReady for each format.
class FakeAds final : public Ads {
 public:
  struct Call {
    AdFormat format;
    std::string adUnit;
    friend bool operator==(const Call&, const Call&) = default;
  };
  std::string sdkKey;
  int initializeCalls = 0;
  bool initialized = false;
  bool ready[2] = {false, false};
  std::vector<Call> loads, shows;

  void SetSdkKey(std::string_view key) override { sdkKey = key; }
  void Initialize() override { ++initializeCalls; }
  bool isInitialized() const override { return initialized; }
  void Load(AdFormat f, std::string_view unit) override { loads.push_back({f, std::string(unit)}); }
  bool IsReady(AdFormat f, std::string_view) const override { return ready[Index(f)]; }
  void Show(AdFormat f, std::string_view unit) override { shows.push_back({f, std::string(unit)}); }

  int loadCount(AdFormat f) const {
    int n = 0;
    for (const Call& c : loads) n += c.format == f;
    return n;
  }

  // The notifications, sent now.
  void CompleteInitialization() {
    initialized = true;
    onInitialized();
  }
  void Loaded(AdFormat f) {
    ready[Index(f)] = true;
    events(f).onLoaded(Info(f));
  }
  void LoadFailed(AdFormat f) { events(f).onLoadFailed(unit(f), AdError{204, "No fill"}); }
  void Displayed(AdFormat f) {
    ready[Index(f)] = false;
    events(f).onDisplayed(Info(f));
  }
  void DisplayFailed(AdFormat f) {
    ready[Index(f)] = false;
    events(f).onDisplayFailed(Info(f), AdError{-1, "Display failed"});
  }
  void Clicked(AdFormat f) { events(f).onClicked(Info(f)); }
  void Hidden(AdFormat f) { events(f).onHidden(Info(f)); }
  void RevenuePaid(AdFormat f) { events(f).onRevenuePaid(Info(f)); }
  void RewardReceived() {
    rewarded.onRewardReceived(Info(AdFormat::Rewarded), AdReward{"Coins", 1});
  }

 private:
  static int Index(AdFormat f) { return f == AdFormat::Rewarded ? 0 : 1; }
  std::string unit(AdFormat f) const {
    for (auto it = loads.rbegin(); it != loads.rend(); ++it)
      if (it->format == f) return it->adUnit;
    return {};
  }
  AdInfo Info(AdFormat f) const { return AdInfo{unit(f), "Fake", 0.01}; }
};

}  // namespace hl

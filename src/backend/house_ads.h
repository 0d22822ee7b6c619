// The house network: the game's own advertisements, served the way a mediation service
// serves a real network's. Initialising and loading take a while and a load fails at a
// configurable rate; a shown advertisement covers the game through the view the game
// supplies, stops the game's clock and sound until it closes, keeps its close button
// hidden for a countdown, and grants a rewarded one's reward when that countdown ends.
// Its clock is real time (Ads::Update), since the game's stands still while it shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads.h"

namespace hl {

class Engine;

struct HouseAdSettings {
  float initDelay = 0.5f;          // seconds until the network is initialised
  float loadDelay = 2.0f;          // seconds a load takes
  float fillRate = 1.0f;           // share of loads that succeed
  float displayFailRate = 0.0f;    // share of shows that fail
  float rewardedCountdown = 5.0f;  // seconds before a rewarded one can be closed
  float interstitialCountdown = 3.0f;
  float autoClose = -1.0f;  // >= 0: closes itself this long after the countdown (bots)
  std::string show;         // "rewarded" or "interstitial": shows it as soon as one loads
  uint32_t seed = 1;        // of the fill and display-failure draws

  // "key=value" pairs (loadDelay=1,fillRate=0.5) separated by commas or new lines. A
  // pair that does not parse, or a number outside its setting's range, is skipped and
  // described in `faults`; the rest apply. At most kMaxFaults pairs are described, and
  // one more line counts the others, so a file of bad lines gives a handful of lines.
  static constexpr size_t kMaxFaults = 5;
  void Parse(std::string_view pairs, std::vector<std::string>* faults = nullptr);
  // The "ads."-prefixed lines of a remote.cfg's text (ads.fillRate=0.5). Other lines
  // belong to other readers and are passed over.
  void ParseRemoteText(std::string_view text, std::vector<std::string>* faults = nullptr);
  // The same of the file at `path`, read through ReadRemoteText: a missing file is no
  // settings, and one that cannot be read (a FIFO, a directory) one fault.
  void ReadRemoteFile(const std::string& path, std::vector<std::string>* faults = nullptr);
};

class HouseAds final : public Ads {
 public:
  HouseAds(Engine& engine, HouseAdSettings settings);

  void SetSdkKey(std::string_view key) override { sdkKey_ = key; }
  void Initialize() override;
  bool isInitialized() const override { return initialized_; }
  void Load(AdFormat format, std::string_view adUnit) override;
  bool IsReady(AdFormat format, std::string_view adUnit) const override;
  void Show(AdFormat format, std::string_view adUnit) override;
  void SetView(AdView* view) override { view_ = view; }
  void Update(float unscaledSeconds) override;

  const HouseAdSettings& settings() const { return settings_; }
  bool isShowing() const { return showing_.active; }
  // The player's presses, as the view reports them.
  void Click();
  void Close();

 private:
  enum class State : uint8_t { Idle, Loading, Ready };
  struct Slot {
    State state = State::Idle;
    std::string adUnit;
    float wait = 0;  // seconds left of the load
  };
  struct Showing {
    bool active = false;
    AdFormat format = AdFormat::Interstitial;
    std::string adUnit;
    float timeLeft = 0;
    float closeable = 0;  // seconds since the close button showed
    bool rewarded = false;
  };
  Slot& slot(AdFormat f) { return slots_[f == AdFormat::Rewarded ? 0 : 1]; }
  const Slot& slot(AdFormat f) const { return slots_[f == AdFormat::Rewarded ? 0 : 1]; }
  AdInfo Info(AdFormat f, std::string_view unit, double revenue = 0) const;
  void Finish(Slot& s, AdFormat f);
  void Pause(bool on);
  // Uniform in [0, 1).
  float Draw();

  Engine& engine_;
  HouseAdSettings settings_;
  std::string sdkKey_;
  bool initializing_ = false, initialized_ = false;
  float initWait_ = 0;
  Slot slots_[2];
  Showing showing_;
  AdView* view_ = nullptr;
  uint32_t random_;
};

}  // namespace hl

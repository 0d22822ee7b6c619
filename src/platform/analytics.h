// The analytics service and the social service, as the game reaches them. Analytics takes
// design events (an identifier and a value), advertisement events, error events and a
// custom dimension, and serves remote configuration: text values by key, ready once
// fetched, with a notification whenever they change. Backends keep an event log on the
// device (src/backend); the fakes below record every call for tests and deliver their
// notifications only when the test says. The engine holds the current ones.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/enum_names.h"
#include "platform/event.h"
#include "platform/prefs.h"

namespace hl {

enum class AdAction { Request, Show, RewardReceived, FailedShow, Clicked };
inline constexpr std::array<std::string_view, 5> kAdActionNames = {
    "Request", "Show", "RewardReceived", "FailedShow", "Clicked"};
constexpr EnumTable EnumNames(AdAction) { return {"AdAction", kAdActionNames}; }

enum class AdType { RewardedVideo, Interstitial };
inline constexpr std::array<std::string_view, 2> kAdTypeNames = {"RewardedVideo", "Interstitial"};
constexpr EnumTable EnumNames(AdType) { return {"AdType", kAdTypeNames}; }

enum class ErrorSeverity { Debug, Info, Warning, Error, Critical };
inline constexpr std::array<std::string_view, 5> kErrorSeverityNames = {"Debug", "Info", "Warning",
                                                                        "Error", "Critical"};
constexpr EnumTable EnumNames(ErrorSeverity) { return {"ErrorSeverity", kErrorSeverityNames}; }

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;

  virtual void Initialize() = 0;
  virtual void DesignEvent(std::string_view id, float value) = 0;
  virtual void AdEvent(AdAction action, AdType type, std::string_view network,
                       std::string_view placement) = 0;
  virtual void ErrorEvent(ErrorSeverity severity, std::string_view message) = 0;
  // Custom dimension 1: a text the service files the installation's events under.
  virtual void SetDimension1(std::string_view value) = 0;
  // The whole seconds of play stamped on the events that follow; the game's clock says.
  virtual void SetPlayTime(int64_t seconds) = 0;

  // Whether remote values have arrived. Until then every read gives its default.
  virtual bool IsRemoteReady() = 0;
  // The remote value of `key`, or `def` when there is none (which may be none itself).
  virtual std::optional<std::string> RemoteValue(std::string_view key,
                                                 std::optional<std::string_view> def) = 0;

  // Called once per frame with its real time, on the main thread: a backend delivers its
  // notifications from here.
  virtual void Tick(float unscaledSeconds) {}

  // Remote values were updated (not their first arrival: poll IsRemoteReady).
  Event<> onRemoteUpdated;
};

class SocialService {
 public:
  virtual ~SocialService() = default;
  virtual bool isInitialized() const = 0;
  // `onComplete` runs on the main thread once the service is ready, never inside this call.
  virtual void Initialize(std::function<void()> onComplete) = 0;
  // The app came to the front (a start counts).
  virtual void ReportAppActivation() = 0;
  virtual void Tick(float unscaledSeconds) {}
};

// Records every call; remote values are whatever the test puts in `remote`, ready when
// the test sets `isReady`; DeliverRemoteUpdate fires the update notification.
class FakeAnalytics final : public AnalyticsService {
 public:
  struct Design {
    std::string id;
    float value;
  };
  struct Ad {
    AdAction action;
    AdType type;
    std::string network, placement;
  };
  struct Error {
    ErrorSeverity severity;
    std::string message;
  };

  int initializeCount = 0;
  std::vector<Design> designEvents;
  std::vector<Ad> adEvents;
  std::vector<Error> errorEvents;
  std::vector<std::string> dimensions;
  int64_t playTime = 0;
  int64_t playTimeAtInitialize = -1;  // the play time the service was started with
  bool isReady = false;
  StringMap<std::string> remote;
  int readyPolls = 0;  // IsRemoteReady calls

  void Initialize() override {
    ++initializeCount;
    playTimeAtInitialize = playTime;
  }
  void DesignEvent(std::string_view id, float value) override {
    designEvents.push_back({std::string(id), value});
  }
  void AdEvent(AdAction action, AdType type, std::string_view network,
               std::string_view placement) override {
    adEvents.push_back({action, type, std::string(network), std::string(placement)});
  }
  void ErrorEvent(ErrorSeverity severity, std::string_view message) override {
    errorEvents.push_back({severity, std::string(message)});
  }
  void SetDimension1(std::string_view value) override { dimensions.emplace_back(value); }
  void SetPlayTime(int64_t seconds) override { playTime = seconds; }
  bool IsRemoteReady() override {
    ++readyPolls;
    return isReady;
  }
  std::optional<std::string> RemoteValue(std::string_view key,
                                         std::optional<std::string_view> def) override {
    if (isReady)
      if (auto it = remote.find(key); it != remote.end()) return it->second;
    if (def) return std::string(*def);
    return std::nullopt;
  }

  void DeliverRemoteUpdate() { onRemoteUpdated(); }
  // The design event identifiers so far, in order.
  std::vector<std::string> designIds() const {
    std::vector<std::string> ids;
    for (const Design& d : designEvents) ids.push_back(d.id);
    return ids;
  }
};

// Initialisation completes when the test calls CompleteInitialize; activations are counted.
class FakeSocial final : public SocialService {
 public:
  bool initialized = false;
  int initializeCount = 0;
  int activations = 0;

  bool isInitialized() const override { return initialized; }
  void Initialize(std::function<void()> onComplete) override {
    ++initializeCount;
    pending_.push_back(std::move(onComplete));
  }
  void ReportAppActivation() override { ++activations; }
  void CompleteInitialize() {
    initialized = true;
    std::vector<std::function<void()>> calls;
    calls.swap(pending_);
    for (auto& c : calls)
      if (c) c();
  }

 private:
  std::vector<std::function<void()>> pending_;
};

}  // namespace hl

// The analytics and social services of this machine. Every call the game makes is an
// event of the device's event log (event_log.h); remote values come from remote.cfg and
// fixed values (remote_values.h) and become ready a short while after start, as a fetch
// would; the file is looked at once a second and each edit sends the update
// notification. The social service is ready on the frame after it is asked to start.
#pragma once

#include <memory>
#include <string>

#include "backend/event_log.h"
#include "backend/remote_values.h"
#include "platform/analytics.h"

namespace hl {

struct LocalAnalyticsOptions {
  std::string remoteFile;     // remote.cfg; empty: none
  RemoteValues remote;        // --remote and the page's remote=…, over the file's
  float readyDelay = 0.5f;    // seconds of real time before remote values are ready
  float pollInterval = 1.0f;  // how often remote.cfg is looked at
};

// What both services write to: the log, stamped with the latest play time.
class EventRecorder {
 public:
  explicit EventRecorder(std::unique_ptr<EventLog> log) : log_(std::move(log)) {}
  void Record(std::string_view kind, std::string_view identifier, double value) {
    log_->Append(playTime_, kind, identifier, value);
  }
  void SetPlayTime(int64_t seconds) { playTime_ = seconds; }
  EventLog& log() { return *log_; }

 private:
  std::unique_ptr<EventLog> log_;
  int64_t playTime_ = 0;
};

class LocalAnalytics final : public AnalyticsService {
 public:
  LocalAnalytics(std::shared_ptr<EventRecorder> recorder, LocalAnalyticsOptions options);

  void Initialize() override;
  void DesignEvent(std::string_view id, float value) override;
  void AdEvent(AdAction action, AdType type, std::string_view network,
               std::string_view placement) override;
  void ErrorEvent(ErrorSeverity severity, std::string_view message) override;
  void SetCustomDimension1(std::string_view value) override;
  void SetPlayTime(int64_t seconds) override { recorder_->SetPlayTime(seconds); }
  bool IsRemoteConfigsReady() override { return ready_; }
  std::optional<std::string> GetRemoteConfigsValue(std::string_view key,
                                                   std::optional<std::string_view> def) override;
  void Tick(float unscaledSeconds) override;

 private:
  std::shared_ptr<EventRecorder> recorder_;
  LocalAnalyticsOptions options_;
  RemoteFile remote_;
  float sinceStart_ = 0;
  float sincePoll_ = 0;
  bool ready_ = false;
};

class LocalSocial final : public SocialService {
 public:
  explicit LocalSocial(std::shared_ptr<EventRecorder> recorder) : recorder_(std::move(recorder)) {}
  bool isInitialized() const override { return initialized_; }
  void Initialize(std::function<void()> onComplete) override;
  void ActivateApp() override;
  void Tick(float unscaledSeconds) override;

 private:
  std::shared_ptr<EventRecorder> recorder_;
  std::vector<std::function<void()>> pending_;
  bool starting_ = false;
  bool initialized_ = false;
};

struct LocalServices {
  std::unique_ptr<LocalAnalytics> analytics;
  std::unique_ptr<LocalSocial> social;
};
// Both services over one log.
LocalServices MakeLocalServices(std::unique_ptr<EventLog> log, LocalAnalyticsOptions options);

}  // namespace hl

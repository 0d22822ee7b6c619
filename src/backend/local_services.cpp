// Each call becomes one event of the log; the kinds and identifiers are what
// `hayloft --events` shows. Advertisement events read action:type:network:placement.
#include "backend/local_services.h"

#include "platform/enum_names.h"

namespace hl {
namespace {

template <class E>
std::string_view NameOf(E value) {
  return EnumNames(value).names[static_cast<size_t>(value)];
}

}  // namespace

LocalAnalytics::LocalAnalytics(std::shared_ptr<EventRecorder> recorder,
                               LocalAnalyticsOptions options)
    : recorder_(std::move(recorder)),
      options_(std::move(options)),
      remote_(options_.remoteFile, options_.remote) {
  remote_.Load();
}

void LocalAnalytics::Initialize() { recorder_->Record("init", "Analytics", 0); }

void LocalAnalytics::DesignEvent(std::string_view id, float value) {
  recorder_->Record("design", id, value);
}

void LocalAnalytics::AdEvent(AdAction action, AdType type, std::string_view network,
                             std::string_view placement) {
  std::string id(NameOf(action));
  id.append(":").append(NameOf(type)).append(":").append(network).append(":").append(placement);
  recorder_->Record("ad", id, 0);
}

void LocalAnalytics::ErrorEvent(ErrorSeverity severity, std::string_view message) {
  // The value is the severity's rank: 0 debug up to 4 critical.
  recorder_->Record("error", message, static_cast<double>(severity));
}

void LocalAnalytics::SetCustomDimension1(std::string_view value) {
  recorder_->Record("dimension", value, 1);
}

std::optional<std::string> LocalAnalytics::GetRemoteConfigsValue(
    std::string_view key, std::optional<std::string_view> def) {
  if (ready_) {
    const RemoteValues& values = remote_.values();
    if (auto it = values.find(key); it != values.end()) return it->second;
  }
  if (def) return std::string(*def);
  return std::nullopt;
}

void LocalAnalytics::Tick(float unscaledSeconds) {
  recorder_->log().Tick(unscaledSeconds);
  sinceStart_ += unscaledSeconds;
  sincePoll_ += unscaledSeconds;
  if (sincePoll_ >= options_.pollInterval) {
    sincePoll_ = 0;
    // An edit while the values are out is news; before that they are simply read later.
    if (remote_.Poll() && ready_) onRemoteConfigsUpdated();
  }
  // No file and no fixed values is a device that never reaches its configuration.
  if (!ready_ && remote_.hasSource() && sinceStart_ >= options_.readyDelay) ready_ = true;
}

void LocalSocial::Initialize(std::function<void()> onComplete) {
  pending_.push_back(std::move(onComplete));
  if (starting_ || initialized_) return;
  starting_ = true;
  recorder_->Record("init", "Social", 0);
}

void LocalSocial::ActivateApp() { recorder_->Record("activation", "App", 0); }

void LocalSocial::Tick(float) {
  if (pending_.empty()) return;
  initialized_ = true;
  starting_ = false;
  std::vector<std::function<void()>> calls;
  calls.swap(pending_);
  for (auto& c : calls)
    if (c) c();
}

LocalServices MakeLocalServices(std::unique_ptr<EventLog> log, LocalAnalyticsOptions options) {
  auto recorder = std::make_shared<EventRecorder>(std::move(log));
  return {std::make_unique<LocalAnalytics>(recorder, std::move(options)),
          std::make_unique<LocalSocial>(recorder)};
}

}  // namespace hl

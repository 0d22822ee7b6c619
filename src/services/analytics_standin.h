// STAND-IN, to be deleted when the analytics facade (services/analytics.h) joins this
// branch: the advertisement reports of that facade, under its names, recorded as the design
// event identifiers it sends ("Ad:Request:Interval:Time000190") and nothing else.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/data.h"

namespace hl {

namespace standin {
// Every design event identifier reported since the last clear.
inline std::vector<std::string> designEvents;
}  // namespace standin

class Analytics {
 public:
  static void ReqestRewarded(std::string_view place) { Ad2("Request:", place, "Rewarded"); }
  static void ShowRewarded(std::string_view place) { Ad2("Show:", place, "Rewarded"); }
  static void ReceiveRewarded(std::string_view place) { Ad2("Receive:", place, "Rewarded"); }
  static void FailRewarded(std::string_view place, std::string_view reason) {
    Ad2("Fail" + std::string(reason) + ":", place, "Rewarded");
  }
  static void ClickRewarded(std::string_view place) { Ad2("Click:", place, "Rewarded"); }
  static void PaidRewarded(std::string_view place) { Ad2("Paid:", place, "Rewarded"); }
  static void RequestInterstitial(std::string_view place) {
    Ad2("Request:", place, "Interstitial");
  }
  static void ShowInterstitial(std::string_view place) { Ad2("Show:", place, "Interstitial"); }
  static void FailInterstitial(std::string_view place, std::string_view reason) {
    Ad2("Fail" + std::string(reason) + ":", place, "Interstitial");
  }
  static void ClickInterstitial(std::string_view place) { Ad2("Click:", place, "Interstitial"); }
  static void PaidInterstitial(std::string_view place) { Ad2("Paid:", place, "Interstitial"); }

 private:
  static void Ad2(const std::string& step, std::string_view place, std::string_view kind) {
    char time[32];
    std::snprintf(time, sizeof time, ":Time%06d", Data::time());
    standin::designEvents.push_back("Ad:" + step + std::string(place) + time);
    standin::designEvents.push_back("Ad:" + step + std::string(kind) + time);
  }
};

}  // namespace hl

// hayloft in a browser: the engine with its save on the browser's storage and the
// browser's vibration and language, the game from the preloaded bundle, sound, the state
// readout, then the browser's loop. A page has no command line; the desktop's main
// (src/app/main.cpp) is not part of this build.
#include <memory>
#include <string>

#include "app/web/state_readout.h"
#include "backend/al/openal_audio.h"
#include "backend/event_log.h"
#include "backend/house_ads.h"
#include "backend/house_review.h"
#include "backend/local_services.h"
#include "backend/snapshot_prefs.h"
#include "backend/web/browser_device.h"
#include "backend/web/browser_loop.h"
#include "backend/web/browser_storage.h"
#include "backend/web/page_address.h"
#include "game/boot.h"
#include "game/debug_keys.h"
#include "platform/engine.h"
#include "platform/system_language.h"

namespace {
// Where --preload-file puts the assets in the page's file system (cmake/web.cmake).
constexpr const char* kBundledAssets = "/assets";
}  // namespace

int main() {
  hl::EngineOptions eo;
  // Players' build: the cheat keys wait for the hidden menu.
  eo.developmentBuild = false;
  eo.prefs = hl::OpenSnapshotPrefs(std::string(hl::kBrowserSaveFolder) + "/hayloft.save",
                                   hl::SyncBrowserStorage);
  eo.haptics = std::make_unique<hl::BrowserHaptics>();
  // Analytics events go to a file beside the save; remote values come from remote.cfg
  // there and from the address (?remote=factors=1.0,3.0,2.0).
  const std::string folder = hl::kBrowserSaveFolder;
  hl::LocalAnalyticsOptions ao;
  ao.remoteFile = folder + "/remote.cfg";
  for (const std::string& argument : hl::PageQueryValues("remote")) {
    std::string key, value;
    if (hl::ParseRemoteArgument(argument, key, value)) ao.remote[key] = value;
  }
  hl::LocalServices services = hl::MakeLocalServices(
      hl::OpenFileEventLog(folder + "/events.log", hl::SyncBrowserStorage), std::move(ao));
  eo.analytics = std::move(services.analytics);
  eo.social = std::move(services.social);
  hl::SetLocaleReader(hl::BrowserLocale);  // before the game's texts are translated
  // Locals of main stay alive after it hands over to the browser (browser_loop.h).
  hl::Engine engine(std::move(eo));
  // House advertisements, tuned by ads.key=value lines of remote.cfg and ?ads=key=value.
  hl::HouseAdSettings ads;
  ads.ReadRemoteFile(folder + "/remote.cfg");
  for (const std::string& pairs : hl::PageQueryValues("ads")) ads.Parse(pairs);
  engine.SetAds(std::make_unique<hl::HouseAds>(engine, std::move(ads)));
  // The game asks for its rating itself; the answers go to the event log.
  engine.SetReview(std::make_unique<hl::HouseReview>(engine.analytics()));
  std::unique_ptr<hl::GameContext> game = hl::BootGame(engine, kBundledAssets);
  if (!game->root) {
    hl::ShowPageMessage(
        "Hayloft could not start: its data has faults (see the browser's console).");
    return 1;
  }
  // A computer's keyboard runs the same debug commands as the desktop's.
  engine.scene.CreateObject("DebugKeys")->AddComponent<hl::DebugKeys>()->commands =
      &game->library->commands;
  engine.audio.SetDevice(hl::OpenSoundDevice(engine.log));  // silent, with a log line, if none
  hl::InstallStateReadout();
  std::string error;
  if (!hl::RunInBrowser(engine, error)) {
    hl::ShowPageMessage("Hayloft cannot run in this browser: " + error + ".");
    return 1;
  }
  return 0;
}

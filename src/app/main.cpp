// hayloft: the command line, picking a backend (window or headless), the run loop.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/check.h"
#include "app/gallery.h"
#include "app/showcase.h"
#include "app/soak.h"
#include "app/walk.h"
#include "backend/al/openal_audio.h"
#include "backend/event_log.h"
#include "backend/gl/window.h"
#include "backend/headless.h"
#include "backend/house_ads.h"
#include "backend/house_review.h"
#include "backend/local_services.h"
#include "core/data.h"
#include "core/debug_commands.h"
#include "game/boot.h"
#include "game/bot.h"
#include "game/components.h"
#include "game/debug_keys.h"
#include "game/game.h"
#include "game/ledger.h"
#include "game/pacing.h"
#include "game/replay.h"
#include "game/state_hash.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "player/camera_rig.h"

namespace {

// Turns the command line into one Options value, builds an engine and its local services from it,
// fills the scene with the game, the showcase or the gallery, and then drives that engine headless
// or in a window. Parse fills and cross-checks Options; main settles the save folder first, then a
// replay's seed, then the clock, because the engine is built from all three. --check and --events
// finish before main builds its engine. The exit status is 0 for success, 1 for a failed run, 2
// for a bad command line or an unreadable replay, and 3 for no display.
struct Options {
  bool headless = false;
  bool showcase = false;
  std::string gallery;
  // Set by --size alone, so that --gallery can tell a chosen size, which it keeps, from the
  // default one, which it replaces with its own.
  bool sized = false;
  std::vector<hl::ScriptedWalk::Leg> walk;
  // For both limits a negative value means "not given". Zero is a real limit, so tests on them
  // compare with 0 rather than look for -1.
  float seconds = -1;
  long frames = -1;
  std::string screenshot;
  unsigned seed = 1;
  int zoom = -1;  // the camera's zoom step to store, or -1 to keep the stored one
  std::string save;
  std::string ads;  // the house network's settings, over those of remote.cfg
  int width = 540, height = 960;
  bool vsync = true;
  long events = -1;  // --events: how many to print; -1: run the game
  hl::RemoteValues remote;
  float remoteDelay = 0.5f;
  std::vector<std::string> commands;  // --command NAME, in order
  // Replays, the state hash, the pacing report, the soak: headless runs that look back.
  std::string record, replay, report;
  bool hash = false;
  float soak = -1;  // game seconds of the soak, or -1 for none
  // The autoplay bot: --bot, and --level N to play only level N (1 first).
  bool bot = false;
  int level = 0;
};

// The debug commands, one line each, for --help and a refused --command.
std::string CommandList() {
  // A table filled just for this list, so that the names can be printed while options are still
  // being read, before there is an engine or a game.
  hl::DebugCommands table;
  hl::RegisterGameCommands(table);
  std::string out;
  for (const hl::DebugCommand& c : table.all()) {
    // A letter key is counted from KeyCode::A: the code three after A prints as 'A' + 3, which is
    // "D". This holds while the enum keeps its letters in a row and commands use only letters,
    // Space or None.
    std::string key = c.key == hl::KeyCode::Space ? "Space"
                      : c.key == hl::KeyCode::None
                          ? ""
                          : std::string(1, static_cast<char>('A' + static_cast<int>(c.key) -
                                                             static_cast<int>(hl::KeyCode::A)));
    out += "                    " + c.name + (key.empty() ? "" : " (key " + key + ")") + ": " +
           c.what + "\n";
  }
  return out;
}

void PrintHelp() {
  std::puts(
      "usage: hayloft [options]\n"
      "  --headless        run without a window (tests, benchmarks, the bot); each\n"
      "                    advertisement closes itself after its countdown (autoClose=0)\n"
      "  --showcase        show the engine showcase scene instead of the game\n"
      "  --gallery FILE    write a picture of every model of the kit as a PNG (1080x1920)\n"
      "  --walk X,Y,T,S[;...] hold the thumb towards (X, Y) from T s for S s; legs in turn\n"
      "  --seconds S       run S seconds of game time, then exit\n"
      "  --frames N        run N frames, then exit\n"
      "  --screenshot FILE after the last frame (--frames or --seconds, else the 30th)\n"
      "                    write it as a PNG\n"
      "  --size WxH        window size (default 540x960)\n"
      "  --no-vsync        do not wait for the display between frames\n"
      "  --seed N          seed of the random generator (default 1)\n"
      "  --save PATH       the save folder (default ~/.local/share/hayloft)\n"
      "  --ads K=V[,...]   house advertisements: loadDelay, fillRate, displayFailRate,\n"
      "                    rewardedCountdown, interstitialCountdown, initDelay (seconds or\n"
      "                    shares), autoClose=S (closes itself S s after the countdown),\n"
      "                    show=interstitial|rewarded (as soon as one loads), seed=N;\n"
      "                    also read from ads.K=V lines of remote.cfg in the save folder\n"
      "  --remote KEY=VALUE a remote configuration value, over remote.cfg in the save folder\n"
      "  --remote-delay S  seconds before remote values arrive (default 0.5)\n"
      "  --events [N]      print the last N events of the event log (default 50), then exit\n"
      "  --zoom STEP       store the camera's zoom step (0 nearest, 2 widest) and start there\n"
      "  --check [FILE...] validate template files (all of assets/ by default), then exit\n"
      "  --record FILE     keep the thumb's input per frame and the seed in FILE (text)\n"
      "  --replay FILE     play a recorded run again: its seed, its input, its length\n"
      "                    (from the same save as the recording: start both from an\n"
      "                    empty --save folder)\n"
      "  --hash            print a hash of the game state at exit (stored data, positions,\n"
      "                    stack counts): the same save, seed and input give the same hash\n"
      "  --report FILE     write the pacing report (SVG plots per level) as one HTML page\n"
      "  --soak SECONDS    play SECONDS of game time, the levels in turn ten minutes each,\n"
      "                    printing memory and the money's books each hour; fails when\n"
      "                    memory grows over 1 % after the first hour or the books do not\n"
      "                    balance (these five run headless)\n"
      "  --command NAME    run a debug command once the level has loaded (repeatable);\n"
      "                    the desktop's keys run the same ones:");
  // The list is built from the command table between the two fixed halves of the text, so a newly
  // registered command shows up in the help by itself. Its lines carry their own line ends, hence
  // fputs, where puts would add an empty line.
  std::fputs(CommandList().c_str(), stdout);
  std::puts(
      "  --bot             the autoplay bot plays (the thumb only) and prints each finished\n"
      "                    level's figures; headless it plays to the last level's end;\n"
      "                    on a fresh save in a temporary folder unless --save is given\n"
      "  --level N         with --bot: start on level N (1 first) and stop at its gate\n"
      "  --help            this text");
}

// Reads the arguments once from left to right. A repeated option overwrites its earlier value,
// except --command, which adds to a list. On a bad argument it prints the reason and returns
// false, which main turns into exit status 2. Checks between two options wait until the loop is
// over, so the order in which they were typed does not matter.
bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the word after the option and moves `i` on to it, so the loop does not read that word
    // as an option too. Null means that argv has ended and the message is already printed; callers
    // only have to return false.
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "hayloft: %s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      PrintHelp();
      std::exit(0);
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--showcase") {
      o.showcase = true;
    } else if (a == "--gallery") {
      const char* v = value("--gallery");
      if (!v) return false;
      o.gallery = v;
    } else if (a == "--walk") {
      // Does not use value(): a missing argument becomes an empty list of legs, so it gets the
      // same message about the format as text that yields no legs.
      const char* v = i + 1 < argc ? argv[++i] : nullptr;
      o.walk = v ? hl::ScriptedWalk::Parse(v) : std::vector<hl::ScriptedWalk::Leg>{};
      if (o.walk.empty()) {
        std::fprintf(stderr, "hayloft: --walk needs X,Y,START,SECONDS[;X,Y,START,SECONDS...]\n");
        return false;
      }
    } else if (a == "--no-vsync") {
      o.vsync = false;
    } else if (a == "--seconds") {
      const char* v = value("--seconds");
      if (!v) return false;
      o.seconds = std::strtof(v, nullptr);
    } else if (a == "--frames") {
      const char* v = value("--frames");
      if (!v) return false;
      o.frames = std::strtol(v, nullptr, 10);
    } else if (a == "--screenshot") {
      const char* v = value("--screenshot");
      if (!v) return false;
      o.screenshot = v;
    } else if (a == "--size") {
      const char* v = value("--size");
      if (!v) return false;
      // Both numbers must be read and be positive: "540" gives one field and "0x960" a width of 0,
      // and both are refused. main later divides the width by the height for the gallery.
      if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0) {
        std::fprintf(stderr, "hayloft: --size wants WIDTHxHEIGHT, got %s\n", v);
        return false;
      }
      o.sized = true;
    } else if (a == "--seed") {
      const char* v = value("--seed");
      if (!v) return false;
      o.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
    } else if (a == "--ads") {
      const char* v = value("--ads");
      if (!v) return false;
      o.ads = v;
    } else if (a == "--events") {
      // The count is optional, so the next word is only looked at first. In `--events --save d`
      // the dash leaves --save to the loop and 50 stands; in `--events 10` the word is taken and
      // `i` moves past it. Any value from 0 up also tells main to print instead of run.
      o.events = 50;
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        char* end = nullptr;
        long n = std::strtol(argv[i + 1], &end, 10);
        if (*end != '\0' || n < 0) {
          std::fprintf(stderr, "hayloft: --events wants a count, got %s\n", argv[i + 1]);
          return false;
        }
        o.events = n;
        ++i;
      }
    } else if (a == "--remote") {
      const char* v = value("--remote");
      if (!v) return false;
      std::string key, text;
      if (!hl::ParseRemoteArgument(v, key, text)) {
        std::fprintf(stderr, "hayloft: --remote wants KEY=VALUE, got %s\n", v);
        return false;
      }
      o.remote[key] = text;
    } else if (a == "--remote-delay") {
      const char* v = value("--remote-delay");
      if (!v) return false;
      o.remoteDelay = std::strtof(v, nullptr);
      // Written as "not at least 0" because strtof also reads "nan", and each comparison with that
      // is false: a plain `< 0` would let it through.
      if (!(o.remoteDelay >= 0)) {
        std::fprintf(stderr, "hayloft: --remote-delay wants seconds, got %s\n", v);
        return false;
      }
    } else if (a == "--command") {
      const char* v = value("--command");
      if (!v) return false;
      // The name is looked up while parsing, so a misspelt command stops the program before a save
      // is opened. This table is only for the check; the run uses the one in the game's library.
      hl::DebugCommands table;
      hl::RegisterGameCommands(table);
      if (!table.Find(v)) {
        std::fprintf(stderr, "hayloft: no debug command \"%s\"; the commands are:\n%s", v,
                     CommandList().c_str());
        return false;
      }
      o.commands.push_back(v);
    } else if (a == "--zoom") {
      const char* v = value("--zoom");
      if (!v) return false;
      char* end = nullptr;
      long step = std::strtol(v, &end, 10);
      // `end == v` catches text without a number, and a character left at `end` catches a tail, as
      // in "2x". Step 0 is valid, which is why -1 can stand for "keep the stored one".
      if (end == v || *end || step < 0) {
        std::fprintf(stderr, "hayloft: --zoom wants a step from 0, got %s\n", v);
        return false;
      }
      o.zoom = static_cast<int>(step);
    } else if (a == "--record" || a == "--replay" || a == "--report") {
      const char* v = value(a.c_str());
      if (!v) return false;
      (a == "--record" ? o.record : a == "--replay" ? o.replay : o.report) = v;
      // Recording, playback and the report are handled only in main's headless branch, so asking
      // for one of them selects that branch.
      o.headless = true;
    } else if (a == "--hash") {
      o.hash = o.headless = true;
    } else if (a == "--soak") {
      const char* v = value("--soak");
      if (!v) return false;
      o.soak = std::strtof(v, nullptr);
      // Text that is no number reads as 0 and is refused together with 0 itself; the negated form
      // refuses "nan" too.
      if (!(o.soak > 0)) {
        std::fprintf(stderr, "hayloft: --soak wants game seconds, got %s\n", v);
        return false;
      }
      o.headless = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--level") {
      const char* v = value("--level");
      if (!v) return false;
      char* end = nullptr;
      long n = std::strtol(v, &end, 10);
      if (end == v || *end || n < 1) {
        std::fprintf(stderr, "hayloft: --level wants a level from 1, got %s\n", v);
        return false;
      }
      o.level = static_cast<int>(n);
    } else if (a == "--save") {
      const char* v = value("--save");
      if (!v) return false;
      o.save = v;
    } else {
      std::fprintf(stderr, "hayloft: unknown option %s (try --help)\n", a.c_str());
      return false;
    }
  }
  // A gallery is carried out as a screenshot run: its path becomes the screenshot's, and the
  // window code writes the file. This has to come before the headless check below, so that
  // --gallery with --headless is refused there as well.
  if (!o.gallery.empty()) {
    if (!o.screenshot.empty()) {
      std::fprintf(stderr, "hayloft: --gallery writes its own picture; leave out --screenshot\n");
      return false;
    }
    o.screenshot = o.gallery;
    if (!o.sized) o.width = 1080, o.height = 1920;
    if (o.frames < 0) o.frames = 3;  // nothing moves: a few frames settle the shadows
  }
  if (!o.replay.empty() && !o.walk.empty()) {
    std::fprintf(stderr, "hayloft: --replay plays a recorded thumb; leave out --walk\n");
    return false;
  }
  if (o.level > 0 && !o.bot) {
    std::fprintf(stderr, "hayloft: --level is for the bot; add --bot\n");
    return false;
  }
  // Stands after the loop because several options switch headless on by themselves: `--hash
  // --screenshot f` is refused in either order.
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr,
                 "hayloft: --screenshot needs a window; under no display use xvfb-run -a\n");
    return false;
  }
  return true;
}

// The bot's own save, made for one run and gone with it (after main's engine has closed
// the files in it).
struct BotSave {
  // Stays empty unless main has made a temporary folder, and empty means there is nothing to
  // delete. A folder named with --save never gets here, so it outlives the run.
  std::string path;
  ~BotSave() {
    // The overload with an error code reports a failed delete through `ec` instead of throwing,
    // since an exception leaving a destructor would end the program.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};
// A global, not a local of main, so that it is destroyed after main has returned and its locals
// are gone, whichever return was taken.
BotSave botSave;

// ~/.local/share/hayloft, or under XDG_DATA_HOME when that is set.
std::string DefaultSaveFolder() {
  // A variable that is set but empty counts as not set. Without a usable HOME either, the path
  // starts from the current folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/hayloft";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/hayloft";
}

// `hayloft --events N`: the end of the event log as a table.
int PrintEvents(const std::string& path, long count) {
  std::vector<hl::LoggedEvent> events;
  std::string error;
  // The cast to size_t needs a count that is not negative; main calls this only for values from 0
  // up.
  if (!hl::ReadSqliteEvents(path, static_cast<size_t>(count), events, error)) {
    std::fprintf(stderr, "hayloft: %s\n", error.c_str());
    return 1;
  }
  std::fputs(hl::FormatEventTable(events).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Validation runs before anything else: no window, no save.
  if (argc > 1 && std::strcmp(argv[1], "--check") == 0)
    return hl::RunCheck(std::vector<std::string>(argv + 2, argv + argc), HAYLOFT_ASSETS);
  Options options;
  if (!Parse(argc, argv, options)) return 2;
  std::string save = options.save.empty() ? DefaultSaveFolder() : options.save;
  if (options.bot && options.save.empty()) {
    // The bot measures a new game and must never play over the player's own save.
    std::string folder = (std::filesystem::temp_directory_path() / "hayloft-bot-XXXXXX").string();
    // mkdtemp writes the real name over the six X's, so it needs the string's own buffer, and
    // `folder` names a folder only after the call. It goes into botSave after that, so a failure
    // leaves nothing to delete.
    if (!mkdtemp(folder.data())) {
      std::fprintf(stderr, "hayloft: no temporary folder for the bot's save\n");
      return 1;
    }
    save = folder;
    botSave.path = folder;
  }
  // Needs the save folder, where events.db lies, and returns before the engine's own stores are
  // opened in it.
  if (options.events >= 0) return PrintEvents(save + "/events.db", options.events);

  hl::InputRecording replay;
  if (!options.replay.empty()) {
    std::string error;
    if (!hl::InputRecording::Load(options.replay, replay, error)) {
      std::fprintf(stderr, "hayloft: %s\n", error.c_str());
      return 2;
    }
    // The recorded seed replaces --seed. It has to be in place before eo.seed is copied below, and
    // a new recording made during this replay carries it as well.
    options.seed = replay.seed;
  }
  // The test group is drawn from the wall clock's second at a first start: a headless
  // run reads a clock that stands still, so that two runs from empty saves agree.
  if (options.headless) hl::SetWallClockReader([] { return int64_t{1767225600}; });

  hl::EngineOptions eo;
  eo.seed = options.seed;
#ifdef NDEBUG
  // A player's build: the cheat keys wait for the hidden menu.
  eo.developmentBuild = false;
#endif
  eo.prefs = hl::OpenSqlitePrefs(save + "/save.db");
  hl::LocalAnalyticsOptions ao;
  ao.remoteFile = save + "/remote.cfg";
  ao.remote = options.remote;
  ao.readyDelay = options.remoteDelay;
  hl::LocalServices services =
      hl::MakeLocalServices(hl::OpenSqliteEventLog(save + "/events.db"), std::move(ao));
  eo.analytics = std::move(services.analytics);
  eo.social = std::move(services.social);
  // Takes over the options with the stores and services in them, so `eo` must be complete here and
  // is not used afterwards. The engine is declared before `game`, so on return the game is
  // destroyed first, while the engine still exists.
  hl::Engine engine(std::move(eo));
  {
    hl::HouseAdSettings ads;
    std::vector<std::string> faults;
    // The file is read first and --ads after it, which is what puts the command line over
    // remote.cfg. Faults from both are gathered and printed, but do not stop the run.
    ads.ReadRemoteFile(save + "/remote.cfg", &faults);
    ads.Parse(options.ads, &faults);
    // Nobody presses close in a headless run: left open, the first advertisement would
    // stop the game's clock for the rest of it.
    if (options.headless && ads.autoClose < 0) ads.autoClose = 0;
    for (const std::string& f : faults) std::fprintf(stderr, "hayloft: %s\n", f.c_str());
    // The house advertisements take the engine itself, so they are attached once it exists, unlike
    // analytics and social, which went in through its options.
    engine.SetAds(std::make_unique<hl::HouseAds>(engine, std::move(ads)));
  }
  // The game asks for its rating itself; the answers go to the event log.
  engine.SetReview(std::make_unique<hl::HouseReview>(engine.analytics()));
  // Remains null for the gallery and the showcase. Later steps that need a game, such as starting
  // the bot or EndGame, test it first.
  std::unique_ptr<hl::GameContext> game;
  if (!options.gallery.empty()) {
    // The casts keep the aspect a fraction: 1080 by 1920 gives 0.5625, where whole numbers would
    // give 0, and BuildGallery divides by it.
    int shown =
        hl::BuildGallery(engine, HAYLOFT_ASSETS,
                         static_cast<float>(options.width) / static_cast<float>(options.height));
    if (shown < 0) {
      std::fprintf(stderr, "hayloft: the kit has faults (see above); try --check\n");
      return 1;
    }
    std::printf("hayloft: gallery of %d models\n", shown);
  } else if (options.showcase) {
    hl::BuildShowcase(engine, HAYLOFT_ASSETS);
  } else {
    // The option counts from 1 and the stored level from 0, so --level 3 stores 2. It is stored
    // before the boot, so that the game comes up with it.
    if (options.level > 0) hl::Data::SetLevel(options.level - 1);
    game = hl::BootGame(engine, HAYLOFT_ASSETS);
    if (!game->root) {
      std::fprintf(stderr, "hayloft: the game's scene has faults (see above); try --check\n");
      return 1;
    }
    auto* keys = engine.scene.CreateObject("DebugKeys")->AddComponent<hl::DebugKeys>();
    // A pointer into the library that `game` holds, not a copy, so the keys must not run commands
    // once `game` is gone.
    keys->commands = &game->library->commands;
    keys->pending = options.commands;
    if (options.zoom >= 0) {
      // As the settings' slider does: stored, and the rig goes there at once.
      hl::Data::Set("Zoom", options.zoom);
      if (hl::CameraRig* view = hl::CameraRig::active()) view->UpdateZoom(0);
    }
  }
  // Whoever holds the thumb besides a walk: a replay or the bot. A soak with nobody at it
  // wanders the levels: a slow square, round and round.
  bool thumbHeld = !options.replay.empty() || options.bot;
  // Each leg is X, Y, start, seconds: towards +x from 1 s, +y from 5 s, -x from 9 s and -y from 13
  // s, for 4 s each. A leg begins as the one before ends, and opposite legs are equally long, so
  // the square closes at 17 s.
  if (options.soak > 0 && options.walk.empty() && !thumbHeld)
    options.walk = hl::ScriptedWalk::Parse("1,0,1,4;0,1,5,4;-1,0,9,4;0,-1,13,4");
  if (!options.walk.empty()) {
    auto* walk = engine.scene.CreateObject("ScriptedWalk")->AddComponent<hl::ScriptedWalk>();
    walk->legs = options.walk;
    // Looping depends on the soak, not on where the legs came from: legs given with --walk repeat
    // in a soak too, and run once otherwise.
    walk->loop = options.soak > 0;
  }

  // The bot plays the levels from the one the save is on to the last (or the one --level
  // names), then stops; a soak gives it a new game each time it is done.
  hl::Bot* bot = nullptr;
  // Sets the outer `bot`, so it captures by reference; a soak calls it again from the frame
  // callback for every new game.
  auto startBot = [&] {
    hl::Game* g = hl::Game::active();
    int levels = g ? static_cast<int>(g->cityPrefabs.size()) : 0;
    bot = engine.scene.CreateObject("Bot")->AddComponent<hl::Bot>();
    // With 5 levels and a save on stored level 2 the bot plays 3: the third, fourth and fifth. The
    // lower bound of 1 covers a save past the end and the case of no active game, where `levels`
    // is 0.
    bot->levels = options.level > 0 ? 1 : std::max(1, levels - hl::Data::level());
    bot->onLevel.Add([](const hl::BotLevelStats& s) {
      std::printf("hayloft: bot %s\n", hl::FormatBotStats(s).c_str());
      // Output to a file or pipe is held back in a buffer; flushing shows each level's line as
      // soon as the level is over.
      std::fflush(stdout);
    });
  };
  if (options.bot && game) startBot();

  if (options.headless) {
    // The length is settled in this order: the soak's, --seconds, the bot's upper limit, --frames,
    // the recording's own length, and at last five seconds. Each later rule applies only while
    // `seconds` is still negative.
    float seconds = options.soak > 0 ? options.soak : options.seconds;
    // The bot plays until it is done, or --seconds; four hours of play at most.
    if (bot && seconds < 0) seconds = 4 * 3600.0f;
    long frames = options.frames;
    if (!options.replay.empty() && seconds < 0 && frames < 0) frames = replay.frames;
    // The run is measured in time, so a number of frames is turned into seconds by the fixed
    // length of a headless frame.
    if (seconds < 0) seconds = frames >= 0 ? static_cast<float>(frames) * hl::kHeadlessFrame : 5.0f;
    // Nothing below calls the player; it works on the engine's input that it is given, and is held
    // here so that it lives until the run is over.
    std::unique_ptr<hl::InputReplay> player;
    if (!options.replay.empty()) player = std::make_unique<hl::InputReplay>(engine.input, replay);
    hl::InputRecording recording;
    recording.seed = options.seed;
    hl::Pacing* pacing = nullptr;
    if (!options.report.empty())
      pacing = engine.scene.CreateObject("Pacing")->AddComponent<hl::Pacing>();
    // Declared before the soak, which uses it, so it is destroyed after it. It is opened before
    // the first frame and closed only when the soak has finished.
    hl::MoneyLedger ledger;
    ledger.Open();
    std::unique_ptr<hl::Soak> soak;
    if (options.soak > 0) {
      soak = std::make_unique<hl::Soak>(engine, ledger);
      soak->turnLevels = !bot;  // the bot goes through the gates itself
    }
    // Runs for every frame; returning false ends the run before its time. The bot is looked at
    // first, so the frame on which it is found done, without a soak, is neither recorded nor
    // sampled.
    hl::RunHeadless(engine, seconds, [&](hl::Engine& e) {
      if (bot && bot->isDone()) {
        if (!soak) return false;
        // Round and round: a new game once the bot has played the last level.
        engine.scene.Destroy(bot->gameObject());
        // If there is no current table or no such command, the wipe is skipped and the new bot
        // carries on from the save as it is.
        if (const hl::DebugCommands* table = hl::DebugCommands::current())
          if (const hl::DebugCommand* reset = table->Find("reset-progress")) {
            reset->run();  // asks,
            reset->run();  // and wipes while it asks
          }
        // Comes after the wipe because startBot counts the levels left from the stored level.
        startBot();
      }
      if (!options.record.empty()) recording.Capture(e.input);
      if (pacing) {
        // Without a bot there is nobody to say what the player is doing, so all the time is booked
        // as walking.
        hl::BotActivity activity = bot ? bot->activity() : hl::BotActivity::Walking;
        pacing->Sample(activity, e.clock.deltaTime());
      }
      if (soak) soak->Frame();
      return true;
    });
    // A failure sets this to 1 and goes on, so that one file that cannot be written does not cost
    // the other results or the game's proper end.
    int rc = 0;
    std::string error;
    if (!options.record.empty() && !recording.Save(options.record, error)) {
      std::fprintf(stderr, "hayloft: %s\n", error.c_str());
      rc = 1;
    }
    if (pacing && !pacing->WriteReport(options.report, error)) {
      std::fprintf(stderr, "hayloft: %s\n", error.c_str());
      rc = 1;
    }
    // Taken before EndGame, while the game's state is still there to be hashed.
    if (options.hash) std::printf("hayloft: state hash %s\n", hl::StateHashText(engine).c_str());
    if (soak && !soak->Finish()) rc = 1;
    ledger.Close();
    if (bot && !bot->isDone()) {
      std::printf("hayloft: bot %s (so far)\n", hl::FormatBotStats(bot->current()).c_str());
      // Tests the option, not the local `seconds`, which by now holds the bot's 14400. With `--bot
      // --seconds 60` an unfinished bot is expected and the status stays 0; a soak also stops it
      // midway. Only a bot that used up its own limit counts as failed.
      if (options.seconds < 0 && !soak) rc = 1;  // it could not finish its levels
    }
    if (game) hl::EndGame(engine, *game);
    std::printf("hayloft: ran %.1f s headless, %lld frames\n", engine.clock.time(),
                static_cast<long long>(engine.clock.frameCount()));
    return rc;
  }

  hl::WindowOptions wo;
  wo.width = options.width;
  wo.height = options.height;
  wo.vsync = options.vsync;
  wo.seconds = options.seconds;
  wo.frames = options.frames;
  if (!options.screenshot.empty()) {
    // Screenshots are of a known moment: fixed frame steps, no window on screen. Without
    // a frame or time limit, the 30th frame.
    wo.screenshot = options.screenshot;
    // The picture shows the last frame, so a limit that was given also chooses the moment. The
    // gallery has set its own number of frames in Parse and keeps it.
    if (options.frames < 0 && options.seconds < 0) wo.frames = 30;
    wo.fixedStep = true;
    wo.visible = false;
  }
  std::string error;
  // Asked before the sound device is opened, so a run without a display ends here with only a
  // message.
  if (!hl::DisplayNamed(error)) {
    std::fprintf(stderr, "hayloft: %s; try --headless, or xvfb-run -a make play\n", error.c_str());
    return 3;
  }
  engine.audio.SetDevice(hl::OpenSoundDevice(engine.log));  // silent, with a log line, if none
  hl::WindowResult result = hl::RunWindow(engine, wo, error);
  // Ends the game for all results but NoDisplay, a failed window included, and before the messages
  // below are printed.
  if (game && result != hl::WindowResult::NoDisplay) hl::EndGame(engine, *game);
  switch (result) {
    case hl::WindowResult::NoDisplay:
      std::fprintf(stderr, "hayloft: %s; try --headless, or xvfb-run -a make play\n",
                   error.c_str());
      return 3;
    case hl::WindowResult::Failed:
      std::fprintf(stderr, "hayloft: %s\n", error.c_str());
      return 1;
    // Reached when the run came to its own end; only then is a picture reported as written.
    // Closing the window also gives status 0, but reports none.
    case hl::WindowResult::Finished:
      if (!options.gallery.empty() || !options.screenshot.empty())
        std::printf("hayloft: the last frame took %d draw calls for %d mesh instances\n",
                    engine.render.stats.drawCalls, engine.render.stats.instances);
      if (!options.screenshot.empty())
        std::printf("hayloft: wrote %s\n", options.screenshot.c_str());
      return 0;
    case hl::WindowResult::Closed:
      return 0;
  }
  // The cases above all return, so none of them leads here. The switch has no default, which lets
  // a compiler warn when a new result is added without a case.
  return 0;
}

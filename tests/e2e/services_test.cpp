// The game's services through this machine's backends: the persistent scene starts the
// analytics facade and the remote configuration over events.db and remote.cfg in the
// save folder; a malformed remote text is an error event and keeps the defaults; an
// edit of remote.cfg during play brings new factors; the log outlives the run. And the
// program itself: a headless run with --remote, then --events printing what it did.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/event_log.h"
#include "backend/local_services.h"
#include "core/data.h"
#include "game/boot.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "services/analytics.h"
#include "services/config.h"
#include "support/temp_dir.h"

namespace hl {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

EngineOptions Options(const fs::path& save) {
  EngineOptions o;
  o.prefs = OpenSqlitePrefs((save / "save.db").string());
  LocalAnalyticsOptions ao;
  ao.remoteFile = (save / "remote.cfg").string();
  LocalServices s = MakeLocalServices(OpenSqliteEventLog((save / "events.db").string()), ao);
  o.analytics = std::move(s.analytics);
  o.social = std::move(s.social);
  return o;
}

bool Has(const std::vector<LoggedEvent>& events, const std::string& kind, const std::string& id) {
  for (const LoggedEvent& e : events)
    if (e.kind == kind && e.identifier == id) return true;
  return false;
}

std::vector<LoggedEvent> Logged(const fs::path& save) {
  std::vector<LoggedEvent> events;
  std::string error;
  EXPECT_TRUE(ReadSqliteEvents((save / "events.db").string(), 1000, events, error)) << error;
  return events;
}

TEST(Services, AMalformedRemoteTextKeepsTheDefaultsUntilAnEditMendsIt) {
  TempDir save;
  WriteBytes(save.path / "remote.cfg", "# the common key, one number short\nfactors=1,2\n");
  {
    Engine engine(Options(save.path));
    engine.log.echo = false;
    std::unique_ptr<GameContext> game = BootGame(engine, HAYLOFT_ASSETS);
    ASSERT_TRUE(game->root);
    Config* config = Config::active();
    ASSERT_NE(config, nullptr);
    ASSERT_NE(Analytics::active(), nullptr);
    int loads = 0;
    config->onLoad.Add([&loads] { ++loads; });
    for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60);

    std::vector<LoggedEvent> events = Logged(save.path);
    EXPECT_TRUE(Has(events, "error", "Config:Length:1,2"));
    EXPECT_TRUE(Has(events, "design", "Player:Start:Time000000"));
    EXPECT_TRUE(Has(events, "activation", "App"));
    EXPECT_EQ(loads, 0);
    EXPECT_FLOAT_EQ(config->factor1, 1);
    EXPECT_FLOAT_EQ(config->factor2, 1.5f);
    EXPECT_FLOAT_EQ(config->factor3, 2);

    auto stamp = fs::last_write_time(save.path / "remote.cfg");
    WriteBytes(save.path / "remote.cfg", "factors=1.0,3.0,2.0\n");
    fs::last_write_time(save.path / "remote.cfg", stamp + std::chrono::seconds(2));
    for (int i = 0; i < 70; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(loads, 1);
    EXPECT_FLOAT_EQ(config->factor2, 3);
    EXPECT_EQ(config->GetFactor(FactorType::Factor3), 2);
    EndGame(engine, *game);
  }
  // Reopened after the run: everything is there, the exit last.
  std::vector<LoggedEvent> events = Logged(save.path);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().identifier, "Player:Exit:Time000004");
  EXPECT_EQ(events.back().playTime, 4);
  for (size_t i = 0; i < events.size(); ++i)
    EXPECT_EQ(events[i].sequence, static_cast<int64_t>(i + 1));
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs the program with `arguments`; its output, or nullopt when it failed.
std::optional<std::string> Hayloft(const std::string& arguments, const fs::path& out) {
  std::string cmd = Quote(std::string(HAYLOFT_BIN_DIR) + "/hayloft") + " " + arguments + " > " +
                    Quote(out.string()) + " 2>&1";
  int rc = std::system(cmd.c_str());
  std::string text = test::ReadBytes(out);
  if (rc != 0) {
    ADD_FAILURE() << cmd << " failed:\n" << text;
    return std::nullopt;
  }
  return text;
}

TEST(Services, AHeadlessRunLogsItsEventsAndEventsPrintsThem) {
  TempDir dir;
  std::string save = Quote((dir.path / "save").string());
  ASSERT_TRUE(Hayloft("--headless --seconds 2.5 --remote factors=1.0,3.0,2.0 --save " + save,
                      dir.path / "run.txt"));
  std::optional<std::string> table = Hayloft("--events --save " + save, dir.path / "events.txt");
  ASSERT_TRUE(table);
  for (const char* want :
       {"seq  play", "Player:Start:Time000000", "activation", "App", "Player:Exit:Time000003"})
    EXPECT_NE(table->find(want), std::string::npos) << want << " in\n" << *table;
  EXPECT_EQ(table->find("Config:"), std::string::npos) << *table;

  // The same save with a malformed remote text and no --remote: one error event.
  WriteBytes(dir.path / "save" / "remote.cfg", "factors=1,2\n");
  ASSERT_TRUE(Hayloft("--headless --seconds 2.5 --save " + save, dir.path / "run2.txt"));
  table = Hayloft("--events 3 --save " + save, dir.path / "events2.txt");
  ASSERT_TRUE(table);
  // The header and the last three events, the exit last.
  int lines = 0;
  for (char c : *table) lines += c == '\n';
  EXPECT_EQ(lines, 4) << *table;
  std::string last = table->substr(table->rfind('\n', table->size() - 2) + 1);
  EXPECT_NE(last.find("Player:Exit:Time000006"), std::string::npos) << *table;
  table = Hayloft("--events 100 --save " + save, dir.path / "events3.txt");
  ASSERT_TRUE(table);
  EXPECT_NE(table->find("Config:Length:1,2"), std::string::npos) << *table;
}

}  // namespace
}  // namespace hl

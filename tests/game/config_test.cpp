// Remote configuration: which key is read for which group, how a text becomes three
// factors or one error event, when it is read (polling, update notifications), and the
// test group drawn on the first run from the wall clock's second.
#include "services/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data.h"
#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;

// Unix times whose second field is 37 and 38 in every time zone (offsets are whole
// minutes).
int64_t AtSecond37() { return 1'700'000'017; }
int64_t AtSecond38() { return 1'700'000'018; }

class ConfigTest : public ::testing::Test {
 protected:
  World w;
  Config* config = nullptr;
  int loads = 0;

  void SetUp() override {
    SetWallClockReader(AtSecond38);
    config = w.Make<Config>("Config");
    config->onLoad.Add([this] { ++loads; });
  }
  void TearDown() override { SetWallClockReader(nullptr); }

  // Remote values ready with `text` under `key`, then Initialize and its first poll.
  void LoadRemote(const std::string& key, const std::string& text) {
    w.analytics().remote[key] = text;
    w.analytics().isReady = true;
    config->Initialize();
    w.Frame();
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const auto& e : w.analytics().errorEvents) {
      EXPECT_EQ(e.severity, ErrorSeverity::Error);
      out.push_back(e.message);
    }
    return out;
  }
  void ExpectFactors(float a, float b, float c) {
    EXPECT_FLOAT_EQ(config->factor1, a);
    EXPECT_FLOAT_EQ(config->factor2, b);
    EXPECT_FLOAT_EQ(config->factor3, c);
  }
};

TEST_F(ConfigTest, RemoteTextsGiveFactorsOrOneErrorEvent) {
  struct Row {
    const char* text;
    const char* error;  // null: accepted
    float a = 0, b = 0, c = 0;
  };
  const Row rows[] = {
      {"1,2", "Config:Length:1,2"},
      {"1.0,x,2.0", "Config:Parse2:1.0,x,2.0"},
      {" 1.25 , 2 , 3e0", nullptr, 1.25f, 2, 3},
      {"1.0,1.5,2.0,", "Config:Length:1.0,1.5,2.0,"},
      {"1,,2", "Config:Parse2:1,,2"},
      {"", "Config:Null"},
      {"x,1,1", "Config:Parse1:x,1,1"},
      {"1,1,2.0.0", "Config:Parse3:1,1,2.0.0"},
      {"+1.5,.5,2.", nullptr, 1.5f, 0.5f, 2},
      {"\t1E+1\n,1e-1,2", nullptr, 10, 0.1f, 2},
      {"1 000,1,1", "Config:Parse1:1 000,1,1"},
      {"0x10,1,1", "Config:Parse1:0x10,1,1"},
      {"1,1,1e", "Config:Parse3:1,1,1e"},
      // Refused: what is no finite factor above 0, or so large that a cost overflows.
      {"1e12,1.5,2", "Config:Parse1:1e12,1.5,2"},
      {"1,0,2", "Config:Parse2:1,0,2"},
      {"1,1.5,-2", "Config:Parse3:1,1.5,-2"},
      {"-0,1,1", "Config:Parse1:-0,1,1"},
      {"nan,1,1", "Config:Parse1:nan,1,1"},
      {"1,inf,1", "Config:Parse2:1,inf,1"},
      {"1,1,1e39", "Config:Parse3:1,1,1e39"},
      {"1,1,1e-50", "Config:Parse3:1,1,1e-50"},
      {"1000,0.001,1", nullptr, 1000, 0.001f, 1},
      {"1000.5,1,1", "Config:Parse1:1000.5,1,1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("text \"") + r.text + "\"");
    World world;
    auto* c = world.Make<Config>("Config");
    // Last good values, which a refused text must leave alone.
    c->factor1 = 1.1f;
    c->factor2 = 1.2f;
    c->factor3 = 1.3f;
    int fired = 0;
    c->onLoad.Add([&fired] { ++fired; });
    world.analytics().remote["factors0"] = r.text;
    world.analytics().isReady = true;
    Data::Set("FirstTime", 0);  // group 0, no dimension
    c->Initialize();
    world.Frame();
    const auto& errors = world.analytics().errorEvents;
    if (r.error) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].message, r.error);
      EXPECT_EQ(errors[0].severity, ErrorSeverity::Error);
      EXPECT_EQ(fired, 0);
      EXPECT_FLOAT_EQ(c->factor1, 1.1f);
      EXPECT_FLOAT_EQ(c->factor2, 1.2f);
      EXPECT_FLOAT_EQ(c->factor3, 1.3f);
    } else {
      EXPECT_TRUE(errors.empty());
      EXPECT_EQ(fired, 1);
      EXPECT_FLOAT_EQ(c->factor1, r.a);
      EXPECT_FLOAT_EQ(c->factor2, r.b);
      EXPECT_FLOAT_EQ(c->factor3, r.c);
    }
  }
}

TEST_F(ConfigTest, ARefusedValueSaysItsKeyInOneShortLine) {
  Log& log = CurrentLog();
  log.echo = false;
  log.capture = true;
  log.lines.clear();
  Data::Set("FirstTime", 0);
  LoadRemote("factors0", "1,2," + std::string(1 << 20, '9') + ",4");
  EXPECT_EQ(Errors().size(), 1u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("factors0"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("Config:Length"), std::string::npos) << log.lines[0];
  EXPECT_LT(log.lines[0].size(), 300u);
  log.capture = false;
  log.echo = true;
  log.lines.clear();
}

TEST_F(ConfigTest, TheGroupsKeyWinsThenTheCommonKeyThenTheDefaultText) {
  Config::SetGroup(1);
  Data::Set("FirstTime", 0);
  w.analytics().remote["factors0"] = "9,9,9";  // another group's
  w.analytics().remote["factors"] = "1.5,2.5,3.5";
  LoadRemote("factors1", "3,4,5");
  ExpectFactors(3, 4, 5);

  w.analytics().remote.erase("factors1");
  w.analytics().DeliverRemoteUpdate();
  ExpectFactors(1.5f, 2.5f, 3.5f);

  w.analytics().remote.clear();
  w.analytics().DeliverRemoteUpdate();
  ExpectFactors(1, 1.5f, 2);
  EXPECT_EQ(loads, 3);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ConfigTest, PollsEverySecondUntilReadyThenOnlyUpdatesReadAgain) {
  Data::Set("FirstTime", 0);
  w.analytics().remote["factors0"] = "2,3,4";
  config->Initialize();
  w.Advance(3.5f);
  // At once, then at 1, 2 and 3 s; nothing read while the values are not there.
  EXPECT_EQ(w.analytics().readyPolls, 4);
  EXPECT_EQ(loads, 0);
  ExpectFactors(1, 1.5f, 2);

  w.analytics().isReady = true;
  w.Advance(1.0f);
  EXPECT_EQ(loads, 1);
  ExpectFactors(2, 3, 4);
  int polls = w.analytics().readyPolls;
  w.Advance(5.0f);
  EXPECT_EQ(w.analytics().readyPolls, polls);  // polling stopped
  EXPECT_EQ(loads, 1);

  // Each update reads again and fires onLoad again; a bad one changes nothing.
  w.analytics().remote["factors0"] = "1,2";
  w.analytics().DeliverRemoteUpdate();
  EXPECT_EQ(Errors(), std::vector<std::string>{"Config:Length:1,2"});
  w.analytics().remote["factors0"] = "5,6,7";
  w.analytics().DeliverRemoteUpdate();
  EXPECT_EQ(loads, 2);
  ExpectFactors(5, 6, 7);
}

TEST_F(ConfigTest, ADestroyedConfigHearsNoMoreUpdates) {
  Data::Set("FirstTime", 0);
  LoadRemote("factors0", "2,3,4");
  Destroy(config->gameObject());
  w.Frame();
  w.analytics().remote["factors0"] = "1,2";
  w.analytics().DeliverRemoteUpdate();
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(w.analytics().onRemoteUpdated.count(), 0u);
}

TEST_F(ConfigTest, TheFirstRunDrawsTheGroupFromTheSecondAndTellsTheService) {
  SetWallClockReader(AtSecond37);
  config->Initialize();
  EXPECT_EQ(Config::group(), 1);
  EXPECT_EQ(Data::Get("Group", -1), 1);
  EXPECT_EQ(Data::Get("FirstTime", -1), 0);
  EXPECT_EQ(w.analytics().dimensions, std::vector<std::string>{"Group1"});

  // Later runs keep the group, whatever the second, and say nothing more.
  SetWallClockReader(AtSecond38);
  config->Initialize();
  EXPECT_EQ(Config::group(), 1);
  EXPECT_EQ(w.analytics().dimensions.size(), 1u);
}

TEST_F(ConfigTest, AnEvenSecondGivesGroupZero) {
  config->Initialize();
  EXPECT_EQ(Config::group(), 0);
  EXPECT_EQ(w.analytics().dimensions, std::vector<std::string>{"Group0"});
}

TEST_F(ConfigTest, GetFactorMapsEachTypeAndAnyOtherToOne) {
  Data::Set("FirstTime", 0);
  LoadRemote("factors0", "3,4,5");
  EXPECT_FLOAT_EQ(config->GetFactor(FactorType::NoFactor), 1);
  EXPECT_FLOAT_EQ(config->GetFactor(FactorType::Factor1), 3);
  EXPECT_FLOAT_EQ(config->GetFactor(FactorType::Factor2), 4);
  EXPECT_FLOAT_EQ(config->GetFactor(FactorType::Factor3), 5);
  EXPECT_FLOAT_EQ(config->GetFactor(static_cast<FactorType>(7)), 1);
}

TEST(ConfigLookup, ActiveFindsTheOneConfig) {
  World w;
  EXPECT_EQ(Config::active(), nullptr);
  auto* c = w.Make<Config>("Config");
  EXPECT_EQ(Config::active(), c);
}

}  // namespace
}  // namespace hl

// The first level's yarn table at work, end to end on the level as it ships: the player
// takes the wool the wool factory made, drops it on the table's input, and walks off with
// the yarn the table spun from it; the counts the save keeps follow every piece.
#include <gtest/gtest.h>

#include <string>

#include "core/data.h"
#include "core/stack.h"
#include "farm/factory.h"
#include "farm/table_factory.h"
#include "game/game.h"
#include "player/player.h"
#include "support/session.h"
#include "support/temp_dir.h"

namespace hl {
namespace {

using test::Named;
using test::Session;

int Carried(Stack* pile, ItemType kind) {
  int n = 0;
  for (const Ref<Item>& i : pile->items)
    if (i && i->type == kind) ++n;
  return n;
}

TEST(TableWalk, WoolToTheYarnTableYarnOutOfIt) {
  test::TempDir dir("hayloft-e2e");
  Session s(dir.path / "save");
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  // An earlier run bought the wool factory and the yarn table and left wool waiting.
  Data::Set("WoolFactory1", 1);
  Data::Set("WoolFactory1Output", 3);
  Data::Set("YarnTable1", 1);
  Data::Set("Farm1marked", 5);
  Game::active()->Load();
  s.Frames(120);
  auto* wool = Named<Factory>(s, "WoolFactory1");
  auto* table = Named<YarnFactory>(s, "YarnTable1");
  ASSERT_TRUE(wool && table);
  ASSERT_TRUE(table->model->gameObject()->activeInHierarchy()) << "the table stands built";
  Stack* pile = s.player()->stack.get();
  Stack* in = table->input.get();
  Stack* out = table->output.get();
  ASSERT_EQ(in->type, ItemType::Wool);
  ASSERT_EQ(out->type, ItemType::Yarn);
  EXPECT_EQ(out->maxCount(), 4) << "level 1's room";

  ASSERT_TRUE(s.WalkRound(wool->output->transform()->position(), 1.0f));
  ASSERT_TRUE(s.WaitFor([&] { return Carried(pile, ItemType::Wool) == 3; }, 4))
      << "wool on the back";
  ASSERT_TRUE(s.WalkRound(in->transform()->position(), 1.0f));
  ASSERT_TRUE(s.WaitFor([&] { return pile->isEmpty(); }, 4)) << "the wool goes onto the table";
  EXPECT_EQ(Data::Get("WoolFactory1Output", -1), 0);
  // Three steps of 4 s each, the first a second after the wool arrived.
  ASSERT_TRUE(s.WaitFor([&] { return out->count() == 3; }, 1 + 3 * table->duration + 1));
  s.Frames(30);
  EXPECT_EQ(in->count(), 0);
  EXPECT_EQ(Data::Get("YarnTable1Input", -1), 0);
  EXPECT_EQ(Data::Get("YarnTable1Output", -1), 3);

  ASSERT_TRUE(s.WalkTo(out->transform()->position(), 1.0f));
  ASSERT_TRUE(s.WaitFor([&] { return Carried(pile, ItemType::Yarn) == 3; }, 4))
      << "the yarn on the back";
  EXPECT_EQ(out->count(), 0);
  EXPECT_EQ(Data::Get("YarnTable1Output", -1), 0);
}

}  // namespace
}  // namespace hl

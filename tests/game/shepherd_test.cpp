// The catch ring's list of animals, and the tap the player feels for each catch.
#include "farm/shepherd.h"

#include <gtest/gtest.h>

#include "platform/haptics.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

// Trace of the indexes: after three catches they are 0, 1, 2. Freeing the first moves the second
// from 1 to 0 and the third from 2 to 1, so an animal's index keeps matching its place in the
// ring's list.
TEST(Shepherd, FreeingRenumbersTheRest) {
  GameWorld w;
  auto* ring = w.Make<Shepherd>("Ring");
  Animal* a[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = w.Make<Animal>("A" + std::to_string(i));
    ring->Catch(a[i]);
    EXPECT_EQ(a[i]->index, i);
  }
  ring->Free(a[0]);
  EXPECT_EQ(a[1]->index, 0) << "the new first follows the owner directly";
  EXPECT_EQ(a[2]->index, 1);
  EXPECT_EQ(a[0]->index, 0);
  ASSERT_EQ(ring->animals.size(), 2u);
  EXPECT_EQ(ring->animals[0].get(), a[1]);
  // Freeing the last one leaves nobody behind it to renumber, so the animal in front keeps its 0.
  ring->Free(a[2]);
  EXPECT_EQ(a[1]->index, 0);
}

TEST(Shepherd, FreeingAnAnimalOfAnotherRingChangesNothing) {
  GameWorld w;
  auto* ring = w.Make<Shepherd>("Ring");
  auto* dogRing = w.Make<Shepherd>("DogRing");
  Animal* mine[3];
  for (int i = 0; i < 3; ++i) ring->Catch(mine[i] = w.Make<Animal>("A" + std::to_string(i)));
  dogRing->Catch(w.Make<Animal>("D0"));
  Animal* theirs = w.Make<Animal>("D1");
  dogRing->Catch(theirs);
  // The stranger has index 1 in its own ring. Were Free to act on that index without looking for
  // the animal itself, it would drop A1 here and shift A2 onto a wrong number.
  ring->Free(theirs);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mine[i]->index, i) << "every index stays unique";
  EXPECT_EQ(ring->animals.size(), 3u);
  EXPECT_EQ(theirs->index, 1) << "its place in its own ring is kept";
  EXPECT_EQ(dogRing->animals.size(), 2u);
}

TEST(Shepherd, CatchNeverRefusesAndAZeroCapacityRingIsFull) {
  GameWorld w;
  auto* ring = w.Make<Shepherd>("Ring");
  // maxCount has not been set yet, so with no animals the ring is full and empty at the same time.
  EXPECT_TRUE(ring->isFull());
  EXPECT_TRUE(ring->isEmpty());
  ring->maxCount = 1;
  ring->Catch(w.Make<Animal>("A"));
  // Catch does not look at maxCount, so a caller that wants the limit kept has to ask isFull
  // first. Two animals against a limit of 1 must still read as full, which a test for equality
  // would miss.
  ring->Catch(w.Make<Animal>("B"));
  EXPECT_EQ(ring->animals.size(), 2u);
  EXPECT_TRUE(ring->isFull());
}

TEST(Shepherd, ThePlayersRingTapsOnEveryCatchAndFreeADogsNever) {
  for (bool isPlayer : {true, false}) {
    SCOPED_TRACE(isPlayer ? "the player's ring" : "a dog's ring");
    GameWorld w;
    test::Shell shell = w.BuildShell();
    auto* ring = w.Make<Shepherd>("Ring");
    ring->isPlayer = isPlayer;
    Animal* a = w.Make<Animal>("A");
    ring->Catch(a);
    EXPECT_EQ(shell.haptics->count(HapticType::Light), isPlayer ? 1 : 0);
    w.Advance(0.1f);  // past the haptics' spacing
    ring->Free(a);
    EXPECT_EQ(shell.haptics->count(HapticType::Light), isPlayer ? 2 : 0);
    EXPECT_EQ(shell.taps(), isPlayer ? 2 : 0) << "light taps only";
  }
}

}  // namespace
}  // namespace hl

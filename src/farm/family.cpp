/*
 * Sorts animals and products into three families and, for a given product, gathers the factories
 * in the scene that turn it out. FindFactories picks one factory class from the item's family;
 * FindExactly then scans the scene for that class and keeps the factories whose output stack has
 * the item's type. Whatever the switches don't list becomes None, and a search for None adds
 * nothing.
 */
#include "farm/family.h"

#include <typeinfo>

#include "core/stack.h"
#include "farm/egg_factory.h"
#include "farm/milk_factory.h"
#include "farm/wool_factory.h"
#include "platform/engine.h"

namespace hl {

Family FamilyOf(AnimalType animal) {
  switch (animal) {
    case AnimalType::Chicken:
    case AnimalType::Ostrich:
    case AnimalType::Dinosaur:
      return Family::Egg;
    case AnimalType::Sheep:
    case AnimalType::Alpaca:
    case AnimalType::Dragon:
      return Family::Wool;
    case AnimalType::Cow:
    case AnimalType::Buffalo:
    case AnimalType::Unicorn:
      return Family::Milk;
    default:
      return Family::None;
  }
}

Family FamilyOf(ItemType item) {
  switch (item) {
    case ItemType::Egg:
    case ItemType::OstrichEgg:
    case ItemType::DinosaurEgg:
      return Family::Egg;
    case ItemType::Wool:
    case ItemType::AlpacaWool:
    case ItemType::DragonWool:
      return Family::Wool;
    case ItemType::Milk:
    case ItemType::BuffaloMilk:
    case ItemType::UnicornMilk:
      return Family::Milk;
    default:
      return Family::None;
  }
}

// Keeps in step with both FamilyOf overloads: the item given here is in the same family as its
// animal. Ostrich gives OstrichEgg, and both are Family::Egg. A new kind has to go into all three
// switches.
ItemType ItemOf(AnimalType animal) {
  switch (animal) {
    case AnimalType::Chicken:
      return ItemType::Egg;
    case AnimalType::Ostrich:
      return ItemType::OstrichEgg;
    case AnimalType::Dinosaur:
      return ItemType::DinosaurEgg;
    case AnimalType::Sheep:
      return ItemType::Wool;
    case AnimalType::Alpaca:
      return ItemType::AlpacaWool;
    case AnimalType::Dragon:
      return ItemType::DragonWool;
    case AnimalType::Cow:
      return ItemType::Milk;
    case AnimalType::Buffalo:
      return ItemType::BuffaloMilk;
    case AnimalType::Unicorn:
      return ItemType::UnicornMilk;
    default:
      return ItemType::None;
  }
}

namespace {

// Appends to `out` without clearing it, so whatever the caller already has there stays.
template <class Kind>
void FindExactly(ItemType item, std::vector<Factory*>& out) {
  std::vector<Kind*> all;
  CurrentScene().FindObjectsOfType(all, true);
  for (Kind* f : all) {
    // The player-operated variants derive from these classes and are worked by hand.
    if (typeid(*f) != typeid(Kind)) continue;
    // The output stack's type tells what a factory makes; one without a stack is passed over.
    const Stack* made = f->output.get();
    if (made && made->type == item) out.push_back(f);
  }
}

}  // namespace

void FindFactories(ItemType item, std::vector<Factory*>& out) {
  switch (FamilyOf(item)) {
    case Family::Egg:
      FindExactly<EggFactory>(item, out);
      break;
    case Family::Wool:
      FindExactly<WoolFactory>(item, out);
      break;
    case Family::Milk:
      FindExactly<MilkFactory>(item, out);
      break;
    default:
      break;
  }
}

}  // namespace hl

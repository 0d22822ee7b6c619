// The three families of the farm: which animals go to which kind of factory and which item
// each animal gives there. Dogs and carriers find their factories through here; the search
// takes exactly the three simple factory classes, never a kind derived from them.
#pragma once

#include <vector>

#include "core/types.h"

namespace hl {

class Factory;

enum class Family { None, Egg, Wool, Milk };

Family FamilyOf(AnimalType animal);
Family FamilyOf(ItemType item);
// The item a factory of the animal's family makes of it (None for a dog).
ItemType ItemOf(AnimalType animal);

// Every factory of the family's own class (EggFactory, WoolFactory, MilkFactory) that makes
// `item`, active or not, in scene order. A factory making another kind of the family (an
// ostrich-egg factory for a chicken's egg) is not one of them.
void FindFactories(ItemType item, std::vector<Factory*>& out);

}  // namespace hl

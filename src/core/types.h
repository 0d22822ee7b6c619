// The kinds the whole game shares: items, animals, a city's progression lists, price
// factors and stack modes, each with its names as level files write them.
#pragma once

#include <array>
#include <string_view>

#include "platform/enum_names.h"

namespace hl {

enum class ItemType {
  None = 0,
  Money = 1,
  Egg = 2,
  Wool = 3,
  Yarn = 4,
  Milk = 5,
  Cheese = 6,
  OstrichEgg = 7,
  AlpacaWool = 8,
  AlpacaYarn = 9,
  BuffaloMilk = 10,
  BuffaloCheese = 11,
  DinosaurEgg = 12,
  DragonWool = 13,
  DragonYarn = 14,
  UnicornMilk = 15,
  UnicornCheese = 16,
  CheeseBlue = 17,
  CheeseBrie = 18,
};
inline constexpr std::array<std::string_view, 19> kItemTypeNames = {
    "None",        "Money",         "Egg",        "Wool",        "Yarn",
    "Milk",        "Cheese",        "OstrichEgg", "AlpacaWool",  "AlpacaYarn",
    "BuffaloMilk", "BuffaloCheese", "DinosaurEgg", "DragonWool", "DragonYarn",
    "UnicornMilk", "UnicornCheese", "CheeseBlue", "CheeseBrie"};
constexpr EnumTable EnumNames(ItemType) { return {"ItemType", kItemTypeNames}; }


enum class AnimalType {
  Chicken = 0,
  Sheep = 1,
  Cow = 2,
  Dog = 3,
  Ostrich = 4,
  Alpaca = 5,
  Buffalo = 6,
  Dinosaur = 7,
  Dragon = 8,
  Unicorn = 9,
};
inline constexpr std::array<std::string_view, 10> kAnimalTypeNames = {
    "Chicken", "Sheep", "Cow", "Dog", "Ostrich", "Alpaca", "Buffalo", "Dinosaur", "Dragon",
    "Unicorn"};
constexpr EnumTable EnumNames(AnimalType) { return {"AnimalType", kAnimalTypeNames}; }


enum class IndexType { zone1 = 0, zone2 = 1, zone3 = 2, marked = 3 };
inline constexpr std::array<std::string_view, 4> kIndexTypeNames = {"zone1", "zone2", "zone3",
                                                                     "marked"};
constexpr EnumTable EnumNames(IndexType) { return {"IndexType", kIndexTypeNames}; }


enum class FactorType { NoFactor = 0, Factor1 = 1, Factor2 = 2, Factor3 = 3 };
inline constexpr std::array<std::string_view, 4> kFactorTypeNames = {"NoFactor", "Factor1",
                                                                      "Factor2", "Factor3"};
constexpr EnumTable EnumNames(FactorType) { return {"FactorType", kFactorTypeNames}; }


// On a stack: In = it takes from a walker's stack, Out = the walker takes from it.
// On a road segment: plain, pick-up or drop-off.
enum class Mode { None = 0, In = 1, Out = 2 };
inline constexpr std::array<std::string_view, 3> kModeNames = {"None", "In", "Out"};
constexpr EnumTable EnumNames(Mode) { return {"Mode", kModeNames}; }


}  // namespace hl

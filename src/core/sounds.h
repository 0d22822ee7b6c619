// The game's sounds: short feedback clips, each animal kind's call and the music loop,
// synthesized at start-up and registered with the engine under the names level files give
// an AudioSource's "clip".
#pragma once

#include <string_view>

#include "core/types.h"

namespace hl {

class Audio;

namespace sounds {
inline constexpr std::string_view kClick = "Click";
inline constexpr std::string_view kCoin = "Coin";
inline constexpr std::string_view kNoMoney = "NoMoney";
inline constexpr std::string_view kStackPop = "StackPop";
inline constexpr std::string_view kPuff = "Puff";
inline constexpr std::string_view kWhoosh = "Whoosh";
// The animals' calls, heard when one is caught, penned and taken into its factory.
inline constexpr std::string_view kCluck = "Cluck";    // chicken
inline constexpr std::string_view kBaa = "Baa";        // sheep
inline constexpr std::string_view kMoo = "Moo";        // cow
inline constexpr std::string_view kBoom = "Boom";      // ostrich
inline constexpr std::string_view kHum = "AlpacaHum";  // alpaca
inline constexpr std::string_view kGrunt = "Grunt";    // buffalo
inline constexpr std::string_view kRoar = "Roar";      // dinosaur
inline constexpr std::string_view kGrowl = "Growl";    // dragon
inline constexpr std::string_view kWhinny = "Whinny";  // unicorn
// Eight seconds that start again where they end.
inline constexpr std::string_view kMusic = "Music";
inline constexpr std::string_view kAll[] = {kClick, kCoin,  kNoMoney, kStackPop, kPuff, kWhoosh,
                                            kCluck, kBaa,   kMoo,     kBoom,     kHum,  kGrunt,
                                            kRoar,  kGrowl, kWhinny,  kMusic};

// The call of an animal kind; empty for one that has none (the dog herds in silence).
std::string_view CallOf(AnimalType type);
}  // namespace sounds

// Synthesizes every sound of sounds::kAll and registers it with `audio`.
void RegisterGameSounds(Audio& audio);

}  // namespace hl

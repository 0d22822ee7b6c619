// The game's sounds: short feedback clips synthesized at start-up and registered with the
// engine under the names level files give an AudioSource's "clip".
#pragma once

#include <string_view>

namespace hl {

class Audio;

namespace sounds {
inline constexpr std::string_view kClick = "Click";
inline constexpr std::string_view kCoin = "Coin";
inline constexpr std::string_view kNoMoney = "NoMoney";
inline constexpr std::string_view kStackPop = "StackPop";
inline constexpr std::string_view kPuff = "Puff";
inline constexpr std::string_view kWhoosh = "Whoosh";
inline constexpr std::string_view kAll[] = {kClick, kCoin, kNoMoney, kStackPop, kPuff, kWhoosh};
}  // namespace sounds

// Synthesizes every sound of sounds::kAll and registers it with `audio`.
void RegisterGameSounds(Audio& audio);

}  // namespace hl

// The desktop sound device: OpenAL voices behind the engine's AudioDevice.
// OpenSoundDevice never fails: when no device opens it says so in one log line and
// returns null, and the engine plays silently (sources still count their plays).
#pragma once

#include <memory>

#include "platform/audio/audio.h"

namespace hl {

class Log;

std::unique_ptr<AudioDevice> OpenSoundDevice(Log& log);

}  // namespace hl

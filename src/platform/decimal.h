// Plain decimal numbers in outside text (remote values, settings lines): an optional
// sign, digits with an optional fraction and an optional exponent, nothing else. strtof
// alone would also take hex, "inf", "nan" and, under some locales, a comma.
#pragma once

#include <string_view>

namespace hl {

// False for anything but a plain decimal. A number beyond a float's range reads as
// infinity (or zero), which the caller refuses as it sees fit.
bool ParsePlainDecimal(std::string_view text, float& out);

}  // namespace hl

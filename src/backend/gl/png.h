// Writing frames to PNG files (stb_image_write).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hl {

// `rgba` holds width * height pixels, rows top to bottom. False if the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace hl

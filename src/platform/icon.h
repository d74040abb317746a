#pragma once
#include <cstdint>
#include <vector>

namespace platform {

// An image in red, green, blue, alpha byte order, top row first.
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

}  // namespace platform

#pragma once
#include <string>
#include <system_error>

namespace platform {

// The system's description of an errno value.
inline std::string system_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace platform

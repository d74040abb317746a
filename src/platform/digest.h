#pragma once
#include <string>
#include <string_view>

namespace platform {

// The SHA-256 of `data` as 64 lower-case hexadecimal digits; empty if the digest fails.
std::string sha256_hex(std::string_view data);

}  // namespace platform

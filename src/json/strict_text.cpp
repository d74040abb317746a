/*
 * Tests for the mark first and counts bytes from one, so a NUL at index 4 is byte 5.
 */
#include "json/strict_text.h"

namespace json {

std::optional<std::string> strict_text_problem(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return "parse error at byte 1: byte-order mark";
  if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return "parse error at byte " + std::to_string(nul + 1) + ": NUL byte";
  }
  return std::nullopt;
}

}  // namespace json

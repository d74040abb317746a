#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace json {

// What keeps `text` from being one JSON text although the reader would take it: a leading
// byte-order mark (which the reader skips) or a NUL byte (where the reader stops, leaving
// whatever follows unread). As "parse error at byte N: ...", or nothing when neither.
std::optional<std::string> strict_text_problem(std::string_view text);

}  // namespace json

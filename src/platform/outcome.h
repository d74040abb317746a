#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace platform {

// What a command answers: a JSON value, or a plain error text.
struct Outcome {
  bool ok = true;
  nlohmann::json value;
  std::string error;
};

inline Outcome success(nlohmann::json value = nullptr) { return {true, std::move(value), {}}; }
inline Outcome failure(std::string error) { return {false, nullptr, std::move(error)}; }

}  // namespace platform

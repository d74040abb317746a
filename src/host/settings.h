#pragma once
// The host's three settings in "settings.json": read afresh by every reader, written
// whole by every writer. No settings object lives in memory between calls.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app.h"

namespace host {

using Settings = nlohmann::json;

inline constexpr const char* SETTINGS_FILE = "settings.json";

std::filesystem::path settings_path(platform::App& app);
Settings load_settings(platform::App& app);
void save_settings(platform::App& app, const Settings& settings);

// The same, on a given folder (the data folder, or nothing for the temporary folder).
std::filesystem::path settings_path_in(const std::optional<std::filesystem::path>& data_dir);
Settings read_settings_file(const std::filesystem::path& file);
// The document a file's bytes hold: the empty object unless they are exactly one JSON value.
Settings parse_settings_text(std::string_view text);
// Writes through a temporary file and a rename, keeping the file's permission bits; a
// file that exists but cannot be read or is read-only right now is left alone, so a
// momentary lock never costs the stored settings and a protected file stays as it is.
bool write_settings_file(const std::filesystem::path& file, const Settings& settings);
// Two-space indent, keys in byte order, no line feed at the end.
std::string format_settings(const Settings& settings);

// Readers with their defaults: the stored value when it has the right type.
std::string stored_string(const Settings& settings, const char* key, const std::string& fallback);
bool stored_flag(const Settings& settings, const char* key);
// Sets one key; a document that is not an object becomes an object holding only it.
void set_setting(Settings& settings, const char* key, nlohmann::json value);

}  // namespace host

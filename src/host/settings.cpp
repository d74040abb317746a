#include "host/settings.h"

#include "json/depth.h"
#include "json/strict_text.h"
#include "platform/files.h"

namespace host {

namespace fs = std::filesystem;

fs::path settings_path_in(const std::optional<fs::path>& data_dir) {
  fs::path folder = data_dir ? *data_dir : platform::temp_dir();
  std::error_code ec;
  fs::create_directories(folder, ec);  // failures show up as a failed read or write
  return folder / SETTINGS_FILE;
}

fs::path settings_path(platform::App& app) { return settings_path_in(platform::app_data_dir(app)); }

namespace {

constexpr int MAX_SETTINGS_DEPTH = 512;

}  // namespace

Settings read_settings_file(const fs::path& file) {
  std::optional<std::string> text = platform::read_file_whole(file);
  return text ? parse_settings_text(*text) : Settings::object();
}

Settings parse_settings_text(std::string_view text) {
  if (json::strict_text_problem(text)) return Settings::object();
  // Writing a document back recurses once per level, so a deeper one counts as unreadable
  // rather than crashing every later write. Invalid UTF-8 inside strings is rejected by the
  // parser; outside strings any non-blank byte already makes the text invalid.
  Settings doc = json::parse_within_depth(text, MAX_SETTINGS_DEPTH);
  if (doc.is_discarded()) return Settings::object();
  return doc;
}

Settings load_settings(platform::App& app) { return read_settings_file(settings_path(app)); }

std::string format_settings(const Settings& settings) {
  return settings.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool write_settings_file(const fs::path& file, const Settings& settings) {
  fs::path target = platform::write_target(file);  // a linked settings file stays linked
  mode_t mode = 0644;
  if (!platform::replaceable_or_missing(target, mode)) return false;
  return !platform::write_file_whole(target, format_settings(settings), mode);
}

void save_settings(platform::App& app, const Settings& settings) {
  write_settings_file(settings_path(app), settings);
}

std::string stored_string(const Settings& settings, const char* key, const std::string& fallback) {
  if (settings.is_object()) {
    auto it = settings.find(key);
    if (it != settings.end() && it->is_string()) return it->get<std::string>();
  }
  return fallback;
}

bool stored_flag(const Settings& settings, const char* key) {
  if (settings.is_object()) {
    auto it = settings.find(key);
    if (it != settings.end() && it->is_boolean()) return it->get<bool>();
  }
  return false;
}

void set_setting(Settings& settings, const char* key, nlohmann::json value) {
  if (!settings.is_object()) settings = Settings::object();
  settings[key] = std::move(value);
}

}  // namespace host

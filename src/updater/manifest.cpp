#include "updater/manifest.h"

#include "json/strict_text.h"

namespace updater {

namespace {

// The member's text if `object` is an object whose member `name` is a string, else "".
std::string string_member(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return {};
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

const nlohmann::json* platform_entry(const nlohmann::json& root, std::string_view key) {
  if (!root.is_object()) return nullptr;
  auto platforms = root.find("platforms");
  if (platforms == root.end() || !platforms->is_object()) return nullptr;
  auto entry = platforms->find(key);
  return entry == platforms->end() ? nullptr : &*entry;
}

}  // namespace

std::variant<nlohmann::json, std::string> parse_manifest(std::string_view body) {
  if (auto problem = json::strict_text_problem(body)) return *problem;
  try {
    return nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    return std::string(e.what());
  }
}

nlohmann::json to_json(const UpdateInfo& info) {
  return {
      {"version", info.version}, {"notes", info.notes}, {"url", info.url}, {"sha256", info.sha256}};
}

ManifestAnswer read_manifest(const nlohmann::json& root, VersionTriple current,
                             std::string_view platform_key) {
  std::string version = string_member(root, "version");
  if (version.empty()) return {std::nullopt, "invalid manifest"};
  if (parse_version(version) <= current) return {};
  const nlohmann::json* entry = platform_entry(root, platform_key);
  UpdateInfo info;
  info.version = std::move(version);
  info.notes = string_member(root, "notes");
  if (entry) {
    info.url = string_member(*entry, "url");
    info.sha256 = string_member(*entry, "sha256");
  }
  if (info.url.empty()) return {std::nullopt, "manifest missing url"};
  return {std::move(info), std::nullopt};
}

}  // namespace updater

#include "updater/manifest.h"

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
  // The reader skips a leading byte-order mark and ends its input at a NUL byte, so it
  // would take a document with either, and whatever follows the NUL.
  if (body.starts_with("\xEF\xBB\xBF")) {
    return std::string("parse error at byte 1: byte-order mark");
  }
  if (size_t nul = body.find('\0'); nul != std::string_view::npos) {
    return "parse error at byte " + std::to_string(nul + 1) + ": NUL byte";
  }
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

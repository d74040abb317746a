// The body of a manifest answer: it is one JSON value or an error text; a usable manifest
// gives a newer version with an address, anything else one of the two manifest texts.
#include <cstdint>
#include <string_view>

#include "check.h"
#include "host/settings.h"
#include "updater/manifest.h"
#include "updater/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input has no terminating zero and may hold zero bytes, so its length travels with it in
  // the view.
  std::string_view body(reinterpret_cast<const char*>(data), size);
  const updater::VersionTriple current = updater::parse_version(updater::CURRENT_VERSION);
  auto parsed = updater::parse_manifest(body);
  // The parse result holds either an error text or the JSON value, so once this branch has
  // returned, std::get below finds the JSON and cannot throw.
  if (auto* error = std::get_if<std::string>(&parsed)) {
    FUZZ_CHECK(!error->empty(), "a refused body says why");
    // The settings reader takes no text that the manifest reader refuses.
    FUZZ_CHECK(host::parse_settings_text(body) == nlohmann::json::object(),
               "both readers refuse the same texts");
    return 0;
  }
  const nlohmann::json& root = std::get<nlohmann::json>(parsed);
  nlohmann::json as_settings = host::parse_settings_text(body);
  FUZZ_CHECK(as_settings == root || as_settings == nlohmann::json::object(),
             "both readers read a text they take to the same value (or one too deep as nothing)");
  // The fixed key runs beside the build's own, so the Windows entry of a manifest is exercised on
  // other platforms too.
  for (std::string_view key : {updater::PLATFORM_KEY, std::string_view("windows-x86_64")}) {
    updater::ManifestAnswer answer = updater::read_manifest(root, current, key);
    FUZZ_CHECK(!(answer.update && answer.error), "an update or an error, not both");
    if (answer.update) {
      FUZZ_CHECK(!answer.update->version.empty() && !answer.update->url.empty(),
                 "an update has a version and an address");
      // Versions compare by major, then minor, then patch as numbers, so 1.10.0 is newer than
      // 1.9.9. The comparison is strict: a manifest that repeats the running version must not
      // produce an update.
      FUZZ_CHECK(updater::parse_version(answer.update->version) > current, "an update is newer");
      nlohmann::json info = updater::to_json(*answer.update);
      FUZZ_CHECK(info.size() == 4, "the update info has four members");
      for (const auto& [name, value] : info.items()) FUZZ_CHECK(value.is_string(), "all strings");
      // With 1.8.0 running, a manifest version of "v1.9.0" must come out as "v1.9.0", not as the
      // normalised "1.9.0".
      FUZZ_CHECK(info["version"] == root["version"], "the version text is passed on unchanged");
    } else if (answer.error) {
      FUZZ_CHECK(*answer.error == "invalid manifest" || *answer.error == "manifest missing url",
                 "an unusable manifest gives one of its two texts");
    } else {
      // The order of the conditions matters: root is const, so indexing it needs a key known to
      // exist, and get<std::string>() throws on any other type. A text such as "abc" counts as
      // 0.0.0 and therefore satisfies the last condition.
      FUZZ_CHECK(root.is_object() && root.contains("version") && root["version"].is_string() &&
                     updater::parse_version(root["version"].get<std::string>()) <= current,
                 "nothing newer only for a version that is not newer");
    }
  }
  return 0;
}

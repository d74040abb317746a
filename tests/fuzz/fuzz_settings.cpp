// The bytes of a settings file: whatever reads back is written out and read again to the
// same document, and a setter keeps every other key.
#include <cstdint>
#include <string_view>

#include "check.h"
#include "host/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // There is no error to handle: a text the reader refuses comes back as an empty object, and the
  // checks below run on that too.
  host::Settings doc = host::parse_settings_text(text);

  std::string written = host::format_settings(doc);
  FUZZ_CHECK(written.empty() || written.back() != '\n', "no line feed after the document");
  host::Settings again = host::parse_settings_text(written);
  FUZZ_CHECK(again == doc, "a written document reads back the same");
  FUZZ_CHECK(host::format_settings(again) == written, "writing it again gives the same bytes");
  // Both sides pass the same fallback, so a document without the key compares equal as well.
  FUZZ_CHECK(host::stored_string(again, "panic_key", "Alt+T") ==
                 host::stored_string(doc, "panic_key", "Alt+T"),
             "the panic key reads the same");
  FUZZ_CHECK(host::stored_flag(again, "always_on_top") == host::stored_flag(doc, "always_on_top"),
             "always on top reads the same");

  // The setter works on a copy, because doc is still needed below as the record of what was there
  // before.
  host::Settings changed = doc;
  host::set_setting(changed, "start_minimized", true);
  host::Settings reread = host::parse_settings_text(host::format_settings(changed));
  FUZZ_CHECK(host::stored_flag(reread, "start_minimized"), "the written key reads back");
  if (doc.is_object()) {
    // {"a":1} must grow to two members, while {"start_minimized":false} keeps its one member and
    // only the value changes.
    FUZZ_CHECK(reread.size() == doc.size() + (doc.contains("start_minimized") ? 0 : 1),
               "no key is lost or added");
    for (const auto& [key, value] : doc.items())
      if (key != "start_minimized") FUZZ_CHECK(reread.at(key) == value, "other keys survive");
  } else {
    // A text such as [1] is valid JSON but has no keys to keep, so the setter replaces it with an
    // object that holds just the new key.
    FUZZ_CHECK(reread.size() == 1, "a document that is no object becomes one key");
  }
  return 0;
}

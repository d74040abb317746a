// Panic-key texts: exactly the five supported texts give a shortcut, each its own.
#include <cstdint>
#include <string_view>

#include "check.h"
#include "host/window_control.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto shortcut = host::parse_panic_key(text);
  // The expected result is worked out apart from the parser, by exact comparison with the table,
  // so a difference in case or a trailing space leaves this null.
  const host::PanicKey* match = nullptr;
  for (const host::PanicKey& key : host::SUPPORTED_PANIC_KEYS)
    if (text == key.text) match = &key;
  FUZZ_CHECK(shortcut.has_value() == (match != nullptr), "only the five texts are keys");
  if (match) {
    // The check above ties has_value() to match, so shortcut holds a value here.
    FUZZ_CHECK(
        shortcut->modifiers == match->shortcut.modifiers && shortcut->key == match->shortcut.key,
        "each text gives its own shortcut");
  }
  return 0;
}

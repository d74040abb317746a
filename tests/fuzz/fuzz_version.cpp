// Version texts: a parsed version prints and parses to itself, and leading "v"s count for
// nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "updater/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  updater::VersionTriple v = updater::parse_version(text);
  // Printing gives the normal form: "1.x" parses to 1.0.0 and prints as "1.0.0", which must parse
  // to the same triple.
  std::string printed =
      std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  FUZZ_CHECK(updater::parse_version(printed) == v, "a printed version parses to itself");
  FUZZ_CHECK(updater::parse_version("v" + std::string(text)) == v, "a leading v is dropped");
  FUZZ_CHECK(updater::parse_version(std::string(text) + ".7") == v ||
                 text.find('.') == std::string_view::npos ||
                 text.find('.', text.find('.') + 1) == std::string_view::npos,
             "parts after the third are ignored");
  return 0;
}

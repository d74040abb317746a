#include "context/context.h"

#include <charconv>

#include "context/embedded.h"
#include "context/generated.h"
#include "platform/image.h"

namespace context {

VersionNumber context_version_number(const platform::Context& context) {
  VersionNumber v;
  unsigned* parts[] = {&v.major, &v.minor, &v.patch};
  const char* p = context.version.data();
  const char* end = p + context.version.size();
  for (unsigned* part : parts) {
    auto [next, ec] = std::from_chars(p, end, *part);
    if (ec != std::errc{}) break;
    p = next < end ? next + 1 : end;
  }
  return v;
}

platform::Context build_app_context(std::span<const platform::EmbeddedAsset> assets) {
  platform::Context c = generated_context();
  c.default_icon = platform::decode_png(DEFAULT_ICON_PNG);
  c.assets = assets;
  return c;
}

platform::Context create_app_context() { return build_app_context(EMBEDDED_ASSETS); }

}  // namespace context

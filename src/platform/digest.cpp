#include "platform/digest.h"

#include <glib.h>

#include <algorithm>

namespace platform {

std::string sha256_hex(std::string_view data) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  if (!checksum) return {};
  // The length is signed there: large inputs go in pieces.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < data.size(); at += kPiece) {
    const size_t n = std::min(kPiece, data.size() - at);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(data.data() + at),
                      static_cast<gssize>(n));
  }
  std::string hex = g_checksum_get_string(checksum);  // lower case
  g_checksum_free(checksum);
  return hex;
}

}  // namespace platform

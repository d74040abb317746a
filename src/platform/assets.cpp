// The embedded-asset table behind the page's address scheme.
#include <brotli/decode.h>

#include "platform/app.h"

namespace platform {

namespace {
// Table paths start with a slash, so one is added where the request has none.
const EmbeddedAsset* lookup(std::span<const EmbeddedAsset> assets, const std::string& path) {
  std::string key = path.starts_with('/') ? path : "/" + path;
  for (const auto& a : assets)
    if (a.path == key) return &a;
  return nullptr;
}
}  // namespace

// For "help" this tries /help, /help.html, /help/index.html and /index.html, and the first hit
// wins. Null therefore means that the table has no index page either.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets, std::string_view path) {
  std::string p(path.empty() ? std::string_view("index.html") : path);
  for (const std::string& candidate :
       {p, p + ".html", p + "/index.html", std::string("index.html")})
    if (const EmbeddedAsset* a = lookup(assets, candidate)) return a;
  return nullptr;
}

std::optional<std::string> decompress_asset(const EmbeddedAsset& asset) {
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!st) return std::nullopt;
  std::string out;
  size_t avail_in = asset.data.size();
  const uint8_t* next_in = asset.data.data();
  BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // All input is offered at once, so the loop goes on only while the output buffer fills up:
  // 100000 bytes come out as 65536 and then 34464. Data that ends early asks for more input, which
  // leaves the loop and is refused below.
  while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t buf[65536];
    size_t avail_out = sizeof buf;
    uint8_t* next_out = buf;
    r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<char*>(buf), sizeof buf - avail_out);
  }
  BrotliDecoderDestroyInstance(st);
  if (r != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

}  // namespace platform

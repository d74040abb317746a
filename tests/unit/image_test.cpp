// PNG decoding for the window and tray icons.
#include "platform/image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<unsigned char> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DecodePng, ReadsAPngAsRgbaOfItsSize) {
  const std::vector<unsigned char> png = file_bytes("icons/32x32.png");
  ASSERT_FALSE(png.empty());
  const auto icon = platform::decode_png(png);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 32);
  EXPECT_EQ(icon->height, 32);
  EXPECT_EQ(icon->rgba.size(), 32u * 32u * 4u);
}

TEST(DecodePng, GivesNothingForWhatIsNoWholePng) {
  const std::vector<unsigned char> png = file_bytes("icons/32x32.png");
  // A whole 1 x 1 GIF: an image, but not a PNG.
  const std::vector<unsigned char> gif = {
      'G', 'I',  'F',  '8',  '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0, 0,
      0,   0xff, 0xff, 0xff, 0x21, 0xf9, 4, 1, 0, 0,    0,    0, 0x2c, 0, 0,
      0,   0,    1,    0,    1,    0,    0, 2, 2, 0x44, 1,    0, 0x3b};
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"nothing", {}},
      {"the first 60 bytes of a PNG", {png.begin(), png.begin() + 60}},
      {"a GIF", gif},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const auto& c : cases) EXPECT_FALSE(platform::decode_png(c.bytes).has_value()) << c.what;
}

}  // namespace

#include "platform/digest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Known answers (FIPS 180-2 examples), whole and fed in pieces of several sizes.
TEST(Sha256, GivesTheKnownDigestsWholeAndInPieces) {
  struct Case {
    std::string data;
    const char* hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.substr(0, 20) + " (" + std::to_string(c.data.size()) + " bytes)");
    EXPECT_EQ(platform::sha256_hex(c.data), c.hex);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{65536}}) {
      if (piece == 1 && c.data.size() > 1000) continue;
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      platform::Sha256Thread beside = platform::sha256_thread_begin();
      for (size_t at = 0; at < c.data.size(); at += piece) {
        std::string_view part = std::string_view(c.data).substr(at, piece);
        platform::sha256_thread_add(beside, part);
      }
      EXPECT_EQ(platform::sha256_thread_finish(beside), c.hex);
    }
  }
}

}  // namespace

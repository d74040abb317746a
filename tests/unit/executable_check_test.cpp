// Which downloads the install takes for a program of this machine.
#include "updater/executable_check.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "test_support.h"

namespace {

// The start of this test program: an ELF executable of this machine.
std::string own_header() { return test_support::slurp("/proc/self/exe").substr(0, 4096); }

std::string patched(std::string bytes, size_t at, std::string_view with) {
  bytes.replace(at, with.size(), with);
  return bytes;
}

std::string half(std::uint16_t value) {
  std::string bytes(2, '\0');
  std::memcpy(bytes.data(), &value, 2);
  return bytes;
}

const std::string REFUSED = "downloaded file is not a program for this machine (";

TEST(ExecutableCheck, TakesOnlyAProgramOfThisMachine) {
  // The texts name this build's target, a 64-bit little-endian x86-64.
  ASSERT_EQ(updater::this_machine().machine, EM_X86_64);
  ASSERT_EQ(updater::this_machine().word_class, ELFCLASS64);
  const std::string own = own_header();
  std::mt19937 random(7);
  std::string noise(4096, '\0');
  for (auto& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* what;
    std::string bytes;
    std::string why;  // empty: taken
  };
  const Case cases[] = {
      {"this program", own, ""},
      {"a position-dependent executable", patched(own, EI_NIDENT, half(ET_EXEC)), ""},
      {"random bytes", noise, "not an ELF executable"},
      {"a script without its interpreter", "echo hello\n" + std::string(4096, '#'),
       "not an ELF executable"},
      {"a script with one", "#!/bin/sh\necho hello\n", "not an ELF executable"},
      {"nothing", "", "not an ELF executable"},
      {"the magic alone",
       "\x7f"
       "ELF",
       "not an ELF executable"},
      {"a cut header", own.substr(0, 20), "not an ELF executable"},
      {"another ELF version", patched(own, EI_VERSION, "\x02"), "not an ELF executable"},
      {"another architecture", patched(own, EI_NIDENT + 2, half(EM_AARCH64)),
       "built for ELF machine 183, not x86-64"},
      {"32-bit", patched(own, EI_CLASS, "\x01"), "32-bit, not 64-bit"},
      {"an unknown word size", patched(own, EI_CLASS, "\x07"), "not an ELF executable"},
      {"big-endian", patched(own, EI_DATA, "\x02"), "big-endian, not little-endian"},
      {"an object file", patched(own, EI_NIDENT, half(ET_REL)),
       "ELF file of type 1, not a program"},
      {"a core dump", patched(own, EI_NIDENT, half(ET_CORE)), "ELF file of type 4, not a program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = updater::check_executable(c.bytes);
    if (c.why.empty()) {
      EXPECT_EQ(got, std::nullopt) << *got;
    } else {
      EXPECT_EQ(got, REFUSED + c.why + ")");
    }
  }
}

TEST(ExecutableCheck, NamesTheTargetItChecksFor) {
  const std::string arm = patched(own_header(), EI_NIDENT + 2, half(EM_AARCH64));
  const updater::ProgramTarget aarch64{ELFCLASS64, ELFDATA2LSB, EM_AARCH64, "AArch64"};
  EXPECT_EQ(updater::check_executable(arm, aarch64), std::nullopt);
  EXPECT_EQ(updater::check_executable(own_header(), aarch64),
            REFUSED + "built for ELF machine 62, not AArch64)");
  const updater::ProgramTarget x86{ELFCLASS32, ELFDATA2LSB, EM_386, "x86"};
  EXPECT_EQ(updater::check_executable(own_header(), x86), REFUSED + "64-bit, not 32-bit)");
}

}  // namespace

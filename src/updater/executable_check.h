#pragma once
// Whether downloaded bytes are a program this machine can run: an ELF executable of this
// architecture, word size and byte order. Read from the bytes alone, before anything is
// written, so a build that could never start is refused while the running one stays.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace updater {

// The ELF header fields a program for this machine carries.
struct ProgramTarget {
  unsigned char word_class;  // e_ident[EI_CLASS]: 1 = 32-bit, 2 = 64-bit
  unsigned char byte_order;  // e_ident[EI_DATA]: 1 = little-endian, 2 = big-endian
  std::uint16_t machine;     // e_machine
  const char* name;          // for the failure text
};

// The target this build was compiled for.
ProgramTarget this_machine();

// Nothing when `bytes` start like a program for `target`; otherwise the failure text.
std::optional<std::string> check_executable(std::string_view bytes,
                                            const ProgramTarget& target = this_machine());

}  // namespace updater

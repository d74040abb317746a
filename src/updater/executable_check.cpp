#include "updater/executable_check.h"

#include <elf.h>

#include <cstring>

namespace updater {

ProgramTarget this_machine() {
  ProgramTarget target{};
  target.word_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  target.byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
#if defined(__x86_64__)
  target.machine = EM_X86_64;
  target.name = "x86-64";
#elif defined(__i386__)
  target.machine = EM_386;
  target.name = "x86";
#elif defined(__aarch64__)
  target.machine = EM_AARCH64;
  target.name = "AArch64";
#elif defined(__arm__)
  target.machine = EM_ARM;
  target.name = "ARM";
#elif defined(__riscv)
  target.machine = EM_RISCV;
  target.name = "RISC-V";
#else
#error "no ELF machine type known for this architecture"
#endif
  return target;
}

std::optional<std::string> check_executable(std::string_view bytes, const ProgramTarget& target) {
  auto refused = [](const std::string& why) {
    return "downloaded file is not a program for this machine (" + why + ")";
  };
  const size_t header = target.word_class == ELFCLASS64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
  if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0 ||
      static_cast<unsigned char>(bytes[EI_VERSION]) != EV_CURRENT) {
    return refused("not an ELF executable");
  }
  const auto word_class = static_cast<unsigned char>(bytes[EI_CLASS]);
  if (word_class != target.word_class) {
    auto bits = [](unsigned char c) { return c == ELFCLASS64 ? "64-bit" : "32-bit"; };
    if (word_class != ELFCLASS32 && word_class != ELFCLASS64)
      return refused("not an ELF executable");
    return refused(std::string(bits(word_class)) + ", not " + bits(target.word_class));
  }
  const auto byte_order = static_cast<unsigned char>(bytes[EI_DATA]);
  if (byte_order != target.byte_order) {
    auto order = [](unsigned char o) { return o == ELFDATA2MSB ? "big-endian" : "little-endian"; };
    if (byte_order != ELFDATA2LSB && byte_order != ELFDATA2MSB) {
      return refused("not an ELF executable");
    }
    return refused(std::string(order(byte_order)) + ", not " + order(target.byte_order));
  }
  if (bytes.size() < header) return refused("not an ELF executable");
  // e_type and e_machine follow the identification in both word sizes, in the file's byte
  // order, which is this machine's by now.
  std::uint16_t type = 0, machine = 0;
  std::memcpy(&type, bytes.data() + EI_NIDENT, sizeof type);
  std::memcpy(&machine, bytes.data() + EI_NIDENT + sizeof type, sizeof machine);
  if (type != ET_EXEC && type != ET_DYN) {
    return refused("ELF file of type " + std::to_string(type) + ", not a program");
  }
  if (machine != target.machine) {
    return refused("built for ELF machine " + std::to_string(machine) + ", not " + target.name);
  }
  return std::nullopt;
}

}  // namespace updater

#include "updater/swap_script.h"

#include <elf.h>

namespace updater {

namespace {

// The Windows script, line by line; {OLD}, {CUR} and {NEW} are filled in.
constexpr std::string_view WINDOWS_SCRIPT = R"(@echo off
setlocal
ping -n 3 127.0.0.1 >nul
if exist "{OLD}" del /f /q "{OLD}" >nul 2>&1
:trymove
move /y "{CUR}" "{OLD}" >nul 2>&1
if errorlevel 1 (
  ping -n 2 127.0.0.1 >nul
  goto trymove
)
move /y "{NEW}" "{CUR}" >nul 2>&1
if errorlevel 1 (
  move /y "{OLD}" "{CUR}" >nul 2>&1
  exit /b 1
)
start "" "{CUR}"
:cleanup
ping -n 2 127.0.0.1 >nul
del /f /q "{OLD}" >nul 2>&1
del /f /q "%~f0" >nul 2>&1
)";

// The same steps in sh; the placeholders stand for already quoted words. The new build
// runs as the shell's foreground command: a background job would ignore SIGINT and SIGQUIT
// for good, and a shell that replaced itself could not put the old build back. Only a
// program for this machine is started (the shell would read anything else as a script);
// one that cannot start or ends within its first five seconds gives way to the old build.
// The clean-up waits beside it, in a process that is no child of either build, and takes
// OLD only while the new build still runs: whichever of it and the shell takes OLD first
// decides.
constexpr std::string_view POSIX_SCRIPT = R"(#!/bin/sh
sleep 2
rm -f -- {OLD}
until mv -f -- {CUR} {OLD}; do
  sleep 1
done
if ! mv -f -- {NEW} {CUR}; then
  mv -f -- {OLD} {CUR}
  exit 1
fi
set -- $(od -An -tu1 -N20 -- {CUR})
case "$1 $2 $3 $4 $5 $6 $7 ${17} ${18} ${19} ${20}" in
  {PROGRAM}) ;;
  *) mv -f -- {OLD} {CUR} && exec {CUR}; exit 1 ;;
esac
( (sleep 5; rm -- {OLD} 2>/dev/null && rm -f -- "$0") & )
{CUR}
status=$?
mv -f -- {OLD} {CUR} 2>/dev/null || exit "$status"
exec {CUR}
)";

// One pass over `script`, so a placeholder inside an inserted path stays as it is.
std::string fill(std::string_view script, std::string_view old_text, std::string_view cur_text,
                 std::string_view new_text, std::string_view line_end,
                 std::string_view program_text = {}) {
  const std::pair<std::string_view, std::string_view> slots[] = {
      {"{OLD}", old_text}, {"{CUR}", cur_text}, {"{NEW}", new_text}, {"{PROGRAM}", program_text}};
  std::string out;
  for (size_t i = 0; i < script.size();) {
    if (script[i] == '\n') {
      out += line_end;
      ++i;
      continue;
    }
    bool filled = false;
    for (const auto& [slot, text] : slots) {
      if (script.substr(i).starts_with(slot)) {
        out += text;
        i += slot.size();
        filled = true;
        break;
      }
    }
    if (!filled) out += script[i++];
  }
  return out;
}

// The sh case patterns that od -tu1 prints for the first bytes of a program for `target`:
// bytes 0-6 (magic, word size, byte order, version) and 16-19 (type, machine, in the
// target's byte order) of an executable or a position-independent one.
std::string program_header_patterns(const ProgramTarget& target) {
  auto half = [&](unsigned value) {
    std::string lo = std::to_string(value & 0xff), hi = std::to_string(value >> 8);
    return target.byte_order == ELFDATA2LSB ? lo + " " + hi : hi + " " + lo;
  };
  std::string ident = "127 69 76 70 " + std::to_string(target.word_class) + " " +
                      std::to_string(target.byte_order) + " " + std::to_string(EV_CURRENT) + " ";
  std::string patterns;
  for (unsigned type : {ET_EXEC, ET_DYN}) {
    if (!patterns.empty()) patterns += "|";
    patterns += "'" + ident + half(type) + " " + half(target.machine) + "'";
  }
  return patterns;
}

}  // namespace

std::string windows_update_script(std::string_view old_path, std::string_view cur_path,
                                  std::string_view new_path) {
  return fill(WINDOWS_SCRIPT, old_path, cur_path, new_path, "\r\n");
}

std::string shell_quote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string posix_update_script(std::string_view old_path, std::string_view cur_path,
                                std::string_view new_path, const ProgramTarget& target) {
  return fill(POSIX_SCRIPT, shell_quote(old_path), shell_quote(cur_path), shell_quote(new_path),
              "\n", program_header_patterns(target));
}

}  // namespace updater

#include "updater/swap_script.h"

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
// replaces the shell rather than running as its background job, which would ignore
// SIGINT and SIGQUIT for good; the clean-up goes on beside it, in a process of its own
// that is no child of the new build.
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
( (sleep 1; rm -f -- {OLD}; rm -f -- "$0") & )
exec {CUR}
)";

// One pass over `script`, so a placeholder inside an inserted path stays as it is.
std::string fill(std::string_view script, std::string_view old_text, std::string_view cur_text,
                 std::string_view new_text, std::string_view line_end) {
  const std::pair<std::string_view, std::string_view> slots[] = {
      {"{OLD}", old_text}, {"{CUR}", cur_text}, {"{NEW}", new_text}};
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
                                std::string_view new_path) {
  return fill(POSIX_SCRIPT, shell_quote(old_path), shell_quote(cur_path), shell_quote(new_path),
              "\n");
}

}  // namespace updater

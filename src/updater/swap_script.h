#pragma once
// The update script that swaps the new executable in once the running one has ended:
// wait, delete a leftover OLD, move CUR to OLD (retrying about once a second), move NEW
// to CUR (on failure move OLD back and exit 1), start CUR, wait, delete OLD and itself.
// The POSIX form deletes OLD only once the new build has run for a few seconds, and puts
// OLD back and starts it when the new build cannot start or ends before that.
#include <string>
#include <string_view>

#include "updater/executable_check.h"

namespace updater {

// The Windows batch script: 20 lines, each ending in CR LF; the paths are inserted
// between its own quotation marks as they are.
std::string windows_update_script(std::string_view old_path, std::string_view cur_path,
                                  std::string_view new_path);

// The POSIX sh script; every path is single-quoted, so no byte of a path can change
// what the script does. It starts only a program for `target`.
std::string posix_update_script(std::string_view old_path, std::string_view cur_path,
                                std::string_view new_path,
                                const ProgramTarget& target = this_machine());

// `text` as one single-quoted sh word.
std::string shell_quote(std::string_view text);

}  // namespace updater

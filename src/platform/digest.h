#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The SHA-256 of `data` as 64 lower-case hexadecimal digits; empty if the digest fails.
std::string sha256_hex(std::string_view data);

// The same over data that comes in pieces (begin, add each piece in order, finish), taken
// on a thread of its own, for pieces that come faster than one thread can both receive and
// digest them: each piece is copied and digested beside the caller.
struct Sha256ThreadState;
struct Sha256ThreadStateDeleter {
  void operator()(Sha256ThreadState* state) const;
};
using Sha256Thread = std::unique_ptr<Sha256ThreadState, Sha256ThreadStateDeleter>;
Sha256Thread sha256_thread_begin();
void sha256_thread_add(Sha256Thread& digest, std::string_view piece);
std::string sha256_thread_finish(Sha256Thread& digest);  // waits for the pieces given so far

}  // namespace platform

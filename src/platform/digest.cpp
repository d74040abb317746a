/*
 * Computes SHA-256 with GLib's GChecksum, either in one call or on a worker thread fed through a
 * bounded queue. The lock guards the queue and the done flag; the digest itself is touched by the
 * worker alone until it is joined, and by the finishing caller after that. One condition variable
 * carries both "a piece came" and "there is room".
 */
#include "platform/digest.h"

#include <glib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct Sha256State {
  GChecksum* checksum = nullptr;
  ~Sha256State() {
    if (checksum) g_checksum_free(checksum);
  }
};
using Sha256 = std::unique_ptr<Sha256State>;

Sha256 sha256_begin() { return Sha256(new Sha256State{g_checksum_new(G_CHECKSUM_SHA256)}); }

void sha256_add(Sha256& digest, std::string_view piece) {
  if (!digest || !digest->checksum) return;
  // The length is signed there: large pieces go in parts.
  constexpr size_t kPart = size_t{1} << 30;
  for (size_t at = 0; at < piece.size(); at += kPart) {
    const size_t n = std::min(kPart, piece.size() - at);
    g_checksum_update(digest->checksum, reinterpret_cast<const guchar*>(piece.data() + at),
                      static_cast<gssize>(n));
  }
}

std::string sha256_finish(Sha256& digest) {
  // GLib closes the checksum when its text is read, so nothing can be added later. The text
  // belongs to the checksum and is copied before the reset frees it.
  if (!digest || !digest->checksum) return {};
  std::string hex = g_checksum_get_string(digest->checksum);  // lower case
  digest.reset();
  return hex;
}

}  // namespace

struct Sha256ThreadState {
  Sha256 digest = sha256_begin();
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::string> pieces;
  bool done = false;
  std::thread worker;
};

namespace {

// The worker digests what is still waiting and ends.
void sha256_thread_stop(Sha256ThreadState& state) {
  {
    std::lock_guard hold(state.lock);
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep.
    state.done = true;
  }
  state.changed.notify_all();
  // After a finish the deleter comes here a second time; the thread is then no longer joinable and
  // nothing happens.
  if (state.worker.joinable()) state.worker.join();
}

}  // namespace

void Sha256ThreadStateDeleter::operator()(Sha256ThreadState* state) const {
  if (!state) return;
  sha256_thread_stop(*state);
  delete state;
}

Sha256Thread sha256_thread_begin() {
  Sha256Thread state(new Sha256ThreadState);
  Sha256ThreadState* s = state.get();
  state->worker = std::thread([s] {
    std::unique_lock hold(s->lock);
    for (;;) {
      s->changed.wait(hold, [s] { return s->done || !s->pieces.empty(); });
      if (s->pieces.empty()) return;  // done, and nothing left
      std::string piece = std::move(s->pieces.front());
      s->pieces.pop_front();
      // Digesting happens without the lock, so the caller can queue more pieces meanwhile.
      hold.unlock();
      s->changed.notify_all();
      sha256_add(s->digest, piece);
      hold.lock();
    }
  });
  return state;
}

void sha256_thread_add(Sha256Thread& digest, std::string_view piece) {
  if (!digest || piece.empty()) return;
  constexpr size_t kMaxWaiting = 64;  // pieces; the digest is faster than a download
  std::unique_lock hold(digest->lock);
  // With 64 pieces waiting the caller blocks here until the worker takes one, which bounds the
  // memory held.
  digest->changed.wait(hold, [&] { return digest->pieces.size() < kMaxWaiting; });
  digest->pieces.emplace_back(piece);
  hold.unlock();
  digest->changed.notify_all();
}

std::string sha256_thread_finish(Sha256Thread& digest) {
  if (!digest) return {};
  sha256_thread_stop(*digest);
  std::string hex = sha256_finish(digest->digest);
  digest.reset();
  return hex;
}

std::string sha256_hex(std::string_view data) {
  Sha256 digest = sha256_begin();
  sha256_add(digest, data);
  return sha256_finish(digest);
}

}  // namespace platform

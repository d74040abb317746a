#pragma once
// The thread that runs the event loop, and handing work to it from any other.
#include <functional>

namespace platform {

// Makes the calling thread the main thread (the one that runs the default main context).
void mark_main_thread();
bool is_main_thread();

// Queues `fn` on the default main context, so it runs on the thread that iterates it,
// whichever thread asks and whatever the loop is doing: never on the caller's thread in
// its place, even where the caller could take the context (before the loop runs or after
// it has returned). Callers on the main thread that need it at once call it directly.
void on_main_thread(std::function<void()> fn);

}  // namespace platform

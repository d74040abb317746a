// Handing memory that the worker tasks freed back to the system.
#pragma once

namespace platform {

// Called on a worker thread after each task.
void return_freed_memory();

}  // namespace platform

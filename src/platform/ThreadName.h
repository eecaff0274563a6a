#pragma once
// The one place that names threads: the name the log lines show ("clbk", "main")
// and the name the system shows in top -H and gdb.

namespace qxa {

namespace platform {

// Names the calling thread; a null name does nothing. The system's copy is cut to
// its 15 bytes, the log's copy is kept whole.
void SetCurrentThreadName(const char* name);

// The name given on the calling thread, or null when it has none.
const char* CurrentThreadName();

}  // namespace platform

}  // namespace qxa

#pragma once
// The unwind that ends a thread from inside: pthread_exit, or a host that ends
// the thread that runs its callback (an interpreter that finalises does). A
// catch-all on a thread that runs the host's code lets it pass: swallowed, the
// run time aborts the process.
#include <cxxabi.h>

namespace qxa::platform {

using ForcedUnwind = abi::__forced_unwind;

}  // namespace qxa::platform

// For a function that catches a ForcedUnwind: the unwind has no exception object,
// so its handler binds a reference to nothing, which the checker of undefined
// behaviour would take for a fault.
#define QXA_CATCHES_FORCED_UNWIND __attribute__((no_sanitize("null")))

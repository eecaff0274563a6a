#include "platform/ThreadName.h"

#include <pthread.h>

#include <memory>
#include <string>

#include "platform/FatalSignal.h"

namespace qxa {

namespace platform {

namespace {

// Released when the thread ends.
thread_local std::unique_ptr<std::string> t_threadName;

constexpr std::size_t kSystemNameMax = 15;  // the kernel keeps 16 bytes with the NUL

}  // namespace

void SetCurrentThreadName(const char* name) {
    if (!name) return;
    t_threadName = std::make_unique<std::string>(name);
    const std::string shown = t_threadName->substr(0, kSystemNameMax);
    // A name the system refuses still names the log lines.
    (void)pthread_setname_np(pthread_self(), shown.c_str());
    // Every thread of the library names itself as it starts: then it also gets the
    // alternate stack on which its crash, a stack overflow too, can be reported.
    if (FatalSignalsInstalled()) EnsureAltSignalStack();
}

const char* CurrentThreadName() { return t_threadName ? t_threadName->c_str() : nullptr; }

}  // namespace platform

}  // namespace qxa

/*
 * Drains the posted commands from the calling thread's own queue, or logs an error and returns
 * when that thread has none.
 */
#include "dispatcher/ReadyLoopSteps.h"

#include "common/Log.h"
#include "dispatcher/WorkUpThread.h"

namespace qxa {

void ConnectionReadyLoopSteps::ProcessCommandQueue() {
    platform::ThreadMessageQueue* queue = WorkUpThread::QueueOfThisThread();
    if (queue == nullptr) {
        xclog::Log(xclog::error, "Posted commands run only on the WorkUp thread");
        return;
    }
    m_commands.ProcessQueue(*queue, m_dumpStreamTrace);
}

}  // namespace qxa

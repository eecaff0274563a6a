#include "dispatcher/PostedCommands.h"

#include <exception>
#include <string>

#include "common/Log.h"

namespace qxa {

namespace {

using xclog::LogQuietly;

void DumpQuietly(IPostedCommandRunner& runner) noexcept {
    try {
        runner.DumpStreamTrace();
    } catch (...) {
        LogQuietly(xclog::error, "Stream trace failed");
    }
}

void Run(const platform::ThreadMessage& message, IPostedCommandRunner& runner) {
    switch (message.id) {
        case MYMSG_SERVSTATUS: runner.SendServerStatus(); break;
        case GETSECS: runner.SendSecurities(); break;
        case GETFORTSPOS: runner.SendChangedPositions(); break;
        case GETCLIENTLIMITS: runner.SendClientLimits(message.lParam); break;
        case GETMARKETS: runner.SendMarkets(); break;
        default: break;  // not a command: taken out and ignored
    }
}

}  // namespace

const char* PostedCommandName(uint32_t id) {
    switch (id) {
        case MYMSG_SERVSTATUS: return "MYMSG_SERVSTATUS";
        case GETSECS: return "GETSECS";
        case GETFORTSPOS: return "GETFORTSPOS";
        case GETCLIENTLIMITS: return "GETCLIENTLIMITS";
        case GETMARKETS: return "GETMARKETS";
        default: return nullptr;
    }
}

bool PostedCommands::Post(uint32_t id, int64_t lParam) {
    const bool posted = platform::ThreadMessageQueue::PostToThread(m_target.load(), {id, 0, lParam});
    m_commandEvent.Set();
    if (!posted) {
        const char* name = PostedCommandName(id);
        LogQuietly(xclog::warning, std::string("Command not posted: ") + (name ? name : std::to_string(id).c_str()));
    }
    return posted;
}

std::size_t PostedCommands::ProcessQueue(platform::ThreadMessageQueue& queue, IPostedCommandRunner& runner) {
    std::size_t count = 0;
    try {
        platform::ThreadMessage message;
        while (queue.Take(message)) {
            const char* name = PostedCommandName(message.id);
            try {
                Run(message, runner);
            } catch (const std::exception& e) {
                LogQuietly(xclog::error, std::string("Exception in ") + name + ": " + e.what());
            } catch (...) {
                LogQuietly(xclog::error, std::string("Non standard exception in ") + name);
            }
            ++count;
        }
    } catch (const std::exception& e) {
        LogQuietly(xclog::error, std::string("Exception:##2 ") + e.what());
        DumpQuietly(runner);
    } catch (...) {
        LogQuietly(xclog::error, "Exception:##2 non standard");
        DumpQuietly(runner);
    }
    if (count == 0) LogQuietly(xclog::info, "Command queue is empty");
    return count;
}

}  // namespace qxa

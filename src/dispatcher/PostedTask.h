#pragma once
// One posted command: what the WorkUp thread does when the command's message is
// taken from its queue. Each command is a class of its own, added to the posted
// commands under its id (see PostedTasks.h for the dispatcher's).
#include <cstdint>

namespace qxa {

class PostedTask {
public:
    virtual ~PostedTask() = default;
    // On the WorkUp thread, between two refreshes. lParam is what the post carried
    // (the client's id of GETCLIENTLIMITS, else 0). An exception is logged with the
    // command's name and does not stop the commands after it.
    virtual void Run(int64_t lParam) = 0;
};

}  // namespace qxa

#pragma once
// The requests of the automation interface (account, reference and server
// requests no command of the library sends). Each code answers with the reply
// bodies set for it, in turn, the last again once they are used up; a code
// with none set answers with the end of its list, so that a client asking for
// it gets an empty answer (RQ_MARGIN_POS_EX gets an empty position in each
// security it asks for, MarginPosExAnswer.h). Every request body is kept, per
// code, for the tests.
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "platform/Mutex.h"

namespace qxa {

class CSocketStream;

namespace testserver {

using ReplyBytes = std::vector<uint8_t>;

class AutomationService {
public:
    // The codes this service answers.
    static const std::vector<uint8_t>& Codes();
    // The reply of a code that nothing was set for: the end of its list.
    static ReplyBytes EndOfList(uint8_t code);

    void SetReplies(uint8_t code, std::vector<ReplyBytes> replies);
    void OnRequest(uint8_t code, CSocketStream& in, CSocketStream& out);
    std::vector<ReplyBytes> Requests(uint8_t code) const;

private:
    mutable platform::Mutex m_lock;
    std::map<uint8_t, std::deque<ReplyBytes>> m_replies QXA_GUARDED_BY(m_lock);
    std::map<uint8_t, std::vector<ReplyBytes>> m_seen QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa

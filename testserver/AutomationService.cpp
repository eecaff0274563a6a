/*
 * Answers automation requests from scripted replies and records what was asked. SetReplies fills a
 * queue for each code, OnRequest stores the request body and picks the reply, and Requests hands
 * back a copy of the stored bodies. Replies and bodies share one lock, which is held only while
 * they are touched and not while the reply is written to the stream.
 */
#include "testserver/AutomationService.h"

#include "model/RequestCodes.h"
#include "testserver/MarginPosExAnswer.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

const std::vector<uint8_t>& AutomationService::Codes() {
    static const std::vector<uint8_t> codes = {
        RQ_SEND_MESSAGE,
        RQ_HISTORY,
        RQ_TICKS,
        RQ_DEPO_POS,
        RQ_MONEY_POS,
        RQ_REPORT_INFO,
        RQ_GET_REPORT,
        RQ_FORTS_FIRM_MONEY,
        RQ_INDEX_RTS,
        RQ_GET_SETTLECODE,
        RQ_GET_SEC_SETTLECODE,
        RQ_POSITIONS,
        RQ_MARGIN_POS,
        RQ_MARGIN_POS_LIST,
        RQ_FOND_PORTFOLIO,
        RQ_SEC_VERIFY,
        RQ_SEC_INIT,
        RQ_ATTACH_CLIENT,
        RQ_VALIDATE_TRADER,
        RQ_CLIENT_LIST,
        RQ_CHANGE_TRADER_PWD,
        RQ_GET_CONFIG,
        RQ_FAMILIY_OPTIONS,
        RQ_MARGIN_POS_EX,
    };
    return codes;
}

ReplyBytes AutomationService::EndOfList(uint8_t code) {
    switch (code) {
        case RQ_DEPO_POS:
        case RQ_MONEY_POS: return {0x18};             // the client id -1
        case RQ_TICKS: return {0xFF, 0xFF};           // security id 65535
        // The parentheses matter: this is eleven zero bytes, while braces would make a two-byte
        // list of 11 and 0.
        case RQ_INDEX_RTS: return ReplyBytes(11, 0);  // a record with an empty code
        case RQ_GET_SETTLECODE:
        case RQ_GET_SEC_SETTLECODE:
        case RQ_SEND_MESSAGE:
        case RQ_GET_REPORT:
        case RQ_FAMILIY_OPTIONS:
        case RQ_CHANGE_TRADER_PWD:
        case RQ_SEC_VERIFY:
        case RQ_SEC_INIT: return {0};                      // the end marker, status 0 or an empty text
        case RQ_REPORT_INFO: return {0, 255};              // status 0, the end marker
        case RQ_GET_CONFIG: return {0, 0};                 // status 0, an empty configuration
        case RQ_ATTACH_CLIENT: return {0, 0, 0};           // status 0, no message
        case RQ_VALIDATE_TRADER: return ReplyBytes(6, 0);  // result 0, no text, no days, three zero bytes
        case RQ_CLIENT_LIST: return {0, 0, 0, 0};          // result 0, no text, an empty block
        case RQ_FOND_PORTFOLIO: return ReplyBytes(16, 0);  // two figures, seven words
        default: return {};                                // an empty answer
    }
}

void AutomationService::SetReplies(uint8_t code, std::vector<ReplyBytes> replies) {
    platform::MutexLock g(m_lock);
    // Replaces whatever was left of the earlier queue. An empty list brings back the default
    // answer.
    m_replies[code] = std::deque<ReplyBytes>(replies.begin(), replies.end());
}

void AutomationService::OnRequest(uint8_t code, CSocketStream& in, CSocketStream& out) {
    // Takes all that remains between the cursor and the end of the data, which may be nothing.
    const uint32_t length = in.GetDataEnd() - in.GetCursor();
    ReplyBytes body(length);
    if (length) in.ReadBytes(length, body.data(), false);
    ReplyBytes reply;
    {
        platform::MutexLock g(m_lock);
        m_seen[code].push_back(std::move(body));
        auto it = m_replies.find(code);
        if (it == m_replies.end() || it->second.empty()) {
            // The body was moved into m_seen above, so it is read from there; the local one no
            // longer holds it.
            reply = code == RQ_MARGIN_POS_EX ? MarginPosExAnswer(m_seen[code].back()) : EndOfList(code);
        } else {
            reply = it->second.front();
            // The last reply is never removed: with A and B set, three requests get A, B and B.
            if (it->second.size() > 1) it->second.pop_front();
        }
    }
    // The reply is a copy, so it can be written after the lock is released. An empty one writes
    // nothing.
    if (!reply.empty()) out.WriteBytes(static_cast<uint32_t>(reply.size()), reply.data(), false);
}

std::vector<ReplyBytes> AutomationService::Requests(uint8_t code) const {
    platform::MutexLock g(m_lock);
    const auto it = m_seen.find(code);
    // Uses find because the method is const and must not add an entry for a code that was never
    // requested.
    return it == m_seen.end() ? std::vector<ReplyBytes>{} : it->second;
}

}  // namespace testserver

}  // namespace qxa

#pragma once
// What the test server answers RQ_INQUIRE_SECURITY (111) with: for each asked
// id it holds, in the order asked, the byte 40, a 2-byte size and the
// security's record. Tests can make it answer fewer ids than asked, or none,
// to see the client ask again and give up.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/Connection.h"

namespace qxa {

class CSocketStream;

namespace testserver {

class InquiryService {
public:
    // The records the inquiry can bring, by security id (each the record's
    // bytes inside its size block).
    void SetRecords(std::map<uint16_t, std::vector<uint8_t>> records);
    void AddRecord(uint16_t secid, std::vector<uint8_t> record);
    // At most this many records per reply (none: every one held).
    void LimitAnswers(std::optional<uint32_t> perReply);
    // The ids of each request received, in order.
    std::vector<std::vector<uint16_t>> Requests() const;

    void OnInquire(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);

private:
    mutable platform::Mutex m_lock;
    std::map<uint16_t, std::vector<uint8_t>> m_records QXA_GUARDED_BY(m_lock);
    std::optional<uint32_t> m_limit QXA_GUARDED_BY(m_lock);
    std::vector<std::vector<uint16_t>> m_requests QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa

#pragma once
// What the test server answers RQ_SEC_SPEC (15) with: for each asked id it
// holds details of, the id, the field mask and the fields; then the
// end mark 65535.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/Connection.h"

namespace qxa {

class CSocketStream;

namespace testserver {

// A few fields of a security's details; the mask holds the bits of those set.
struct SecSpec {
    std::string fullName;      // bit 0, at most 75
    int64_t faceValue = 0;     // bit 3
    int32_t expiryDate = 0;    // bit 8, days since 1970
    std::string isin;          // bit 36, at most 12
    std::string regNumber;     // bit 37, at most 20
    int32_t buyBackPrice = 0;  // bit 38, in the security's price decimals
    int32_t buyBackDate = 0;   // bit 39, days since 1970
};

// The mask and fields of a security's details, as the reply carries them after the id.
std::vector<uint8_t> EncodeSecSpec(const SecSpec& spec);

class SpecService {
public:
    void SetSpec(uint16_t secid, const SecSpec& spec);
    void SetSpecs(std::map<uint16_t, SecSpec> specs);
    // The ids of each request received, in order.
    std::vector<std::vector<uint16_t>> Requests() const;

    void OnSpec(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);

private:
    mutable platform::Mutex m_lock;
    std::map<uint16_t, std::vector<uint8_t>> m_specs QXA_GUARDED_BY(m_lock);
    std::vector<std::vector<uint16_t>> m_requests QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa

#pragma once
// The other side of a negotiated deal in the end-to-end tests: a second trader's
// raw session on the test server that places the bilateral orders a deal needs,
// written field by field as a client writes them, and reads the answer's id.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/RequestCodes.h"
#include "model/TradeCodes.h"
#include "testserver/EventWriting.h"
#include "testserver/RawClient.h"
#include "transport/SocketStream.h"

namespace e2e {

// ALFA's negotiated board of the sample market.
inline constexpr uint16_t kPseq = 3;

// A negotiated or REPO order as its transaction carries it; what the kind does
// not send is left as it is.
struct BilateralOrder {
    uint8_t kind = qxa::TRN_NEWRPSORDER;
    uint16_t security = 1;
    uint16_t board = kPseq;
    uint32_t client = 2;
    char side = 'S';
    std::string counterparty;
    int32_t price = 0;
    int32_t quantity = 0;
    std::string matchRef;
    int32_t repoRate = 0;
    int32_t secondPrice = 0;
    int64_t value = 0;  // hundredths
    int32_t repoTerm = 0;
};

inline std::vector<uint8_t> BilateralBody(const BilateralOrder& o) {
    return qxa::testserver::Written([&](qxa::CSocketStream& s) {
        std::array<char, 12> firm{};
        o.counterparty.copy(firm.data(), firm.size());
        bool ok = s.WriteByte(o.kind) && s.WriteWord(o.security) && s.WriteWord(o.board) &&
                  s.WritePacked32(static_cast<int32_t>(o.client)) && s.WriteChar(o.side);
        if (o.kind == qxa::TRN_NEWEXTREPO) {
            // ALFA is of market 1: the refund rate ends the body.
            return ok && s.WriteFixedString(12, firm.data()) && s.WritePacked32(o.quantity) && s.WriteString(21, "") &&
                   s.WriteString(12, "") && s.WritePacked32(o.repoRate) && s.WritePacked64(o.value) &&
                   s.WritePacked32(o.repoTerm) && s.WritePacked32(0) && s.WritePacked32(0) && s.WritePacked32(0) &&
                   s.WriteChar('N') && s.WriteString(10, o.matchRef.c_str()) && s.WritePacked32(0);
        }
        ok = ok && s.WriteFixedString(12, firm.data()) && s.WritePacked32(o.price) && s.WritePacked32(o.quantity) &&
             s.WriteString(21, "") && s.WriteString(10, o.matchRef.c_str()) && s.WriteString(12, "") &&
             s.WritePacked32(0);
        if (o.kind == qxa::TRN_NEWRPSORDER) return ok && s.WritePacked64(0);
        return ok && s.WritePacked32(o.repoRate) && s.WritePacked32(o.secondPrice);
    });
}

// A second trader logged in on its own connection.
class Counterparty {
public:
    Counterparty(uint16_t port, const char* login, const char* password) : m_client(port) {
        EXPECT_EQ(rawclient::LogIn(m_client, login, password).result, 0);
        EXPECT_GE(m_client.Empty(qxa::RQ_MAIN), 0);
    }
    ~Counterparty() { m_client.Empty(qxa::RQ_LOGOUT); }

    // The transaction id of the accepted order; -1 when it was refused or the
    // exchange failed.
    int64_t Place(const BilateralOrder& order) {
        if (m_client.Raw(qxa::RQ_TRANSACT, BilateralBody(order)) < 0) return -1;
        uint8_t result = 0xFF;
        int64_t id = 0;
        if (!m_client.Stream().ReadByte(result) || result != 0 || !m_client.Stream().ReadPacked64(id)) return -1;
        return static_cast<uint32_t>(id);
    }

private:
    rawclient::Client m_client;
};

}  // namespace e2e

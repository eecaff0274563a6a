// The trading account of a security from a client code, a union code or both,
// with the error texts of what cannot be resolved.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cache/ops/ClientOps.h"
#include "common/ErrorTexts.h"
#include "model/FixedChars.h"
#include "risk/PortfolioFixtures.h"
#include "risk/TradeAccount.h"

using namespace qxa;
using namespace portfoliotest;

namespace {

class EnglishTexts {
public:
    EnglishTexts() : m_saved(LanguageSwitch.load()) { LanguageSwitch = 1; }
    ~EnglishTexts() { LanguageSwitch = m_saved; }

private:
    uint32_t m_saved;
};

// A share of market 1. C1 alone; union U50 of C3 and C4, both of market 1;
// union U60 of C5 (market 1) and C6 (market 4: not for the share); C7 of
// market 4 alone; union U70 of C8 (market 4) only; union U80 of the one
// client with a code of the longest length.
class TradeAccount : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [id, code] :
             {std::pair{50u, "U50"}, std::pair{60u, "U60"}, std::pair{70u, "U70"}, std::pair{80u, "U80"}}) {
            CUnionRecord u;
            SetFixedChars(u.code, code);
            PutUnion(stores, id, u);
        }
        Add(1, "C1", 1, 0);
        Add(3, "C3", 1, 50);
        Add(4, "C4", 1, 50);
        Add(5, "C5", 1, 60);
        Add(6, "C6", 4, 60);
        Add(7, "C7", 4, 0);
        Add(8, "C8", 4, 70);
        Add(9, "ABCDEFGHIJKL", 1, 80);
    }
    void Add(uint32_t id, const char* code, uint8_t market, uint32_t unionId) {
        CClient c = Client(id, market);
        SetFixedChars(c.m_code, code);
        c.m_unionId = unionId;
        PutClient(stores, c);
    }
    static ClientCodeBuffer Code(const char* text) {
        ClientCodeBuffer b{};
        SetFixedChars(b, text);
        return b;
    }

    EnglishTexts english;
    CacheStores stores;
    const CSecurityData share = Security(10, 1, 1000, 1000);
};

}  // namespace

TEST_F(TradeAccount, ClientAndUnionCodesTable) {
    struct Case {
        const char* client;  // null: no buffer
        const char* unionCode;
        int64_t result;
        const char* error;
    };
    const Case cases[] = {
        {"C1", "", 1, ""},
        {"ZZ", "", kTradeAccountFailed, "{17} Unknown client code."},
        {"C7", "", kTradeAccountFailed, "{12} Client can not trade the instrument."},
        {"C1", "NOPE", kTradeAccountFailed, "{13} Unknown Union code."},
        {"C1", "U50", kTradeAccountFailed, "{14} Client does not belong to the union."},
        {"C5", "U60", 5, ""},  // C6 cannot trade the share: C5 is the one account
        {"C3", "U50", kTradeAccountFailed,
         "{16} Ambiguous trade account, the client code should be specified explicitly."},
        {"", "U70", kTradeAccountFailed, "{15} There's no suitable trade account."},
        {"", "U50", kTradeAccountFailed,
         "{16} Ambiguous trade account, the client code should be specified explicitly."},
        {"", "NOPE", kTradeAccountFailed, "{18} Unknown Union code"},
        {nullptr, "U60", kTradeAccountFailed,
         "{16} Ambiguous trade account, the client code should be specified explicitly."},
        {"", "", kTradeAccountFailed, "{19} Client and/or union should be specified."},
        {nullptr, "", kTradeAccountFailed, "{19} Client and/or union should be specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.client ? c.client : "(none)") + " / " + c.unionCode);
        ClientCodeBuffer buffer = Code(c.client ? c.client : "");
        std::string error;
        EXPECT_EQ(ResolveTradeAccount(stores, share, c.client ? &buffer : nullptr, c.unionCode, &error), c.result);
        EXPECT_EQ(error, c.error);
        // Without an error out nothing is written, the result is the same.
        ClientCodeBuffer again = Code(c.client ? c.client : "");
        EXPECT_EQ(ResolveTradeAccount(stores, share, c.client ? &again : nullptr, c.unionCode, nullptr), c.result);
    }
}

// A union code alone with one suitable account writes that account's code
// into the buffer, within it and terminated.
TEST_F(TradeAccount, OneAccountOfAUnionFillsTheClientCode) {
    ClientCodeBuffer buffer{};
    std::string error;
    EXPECT_EQ(ResolveTradeAccount(stores, share, &buffer, "U60", &error), 5);
    EXPECT_EQ(FixedCharsView(buffer), "C5");
    EXPECT_TRUE(error.empty());

    ClientCodeBuffer longest{};
    EXPECT_EQ(ResolveTradeAccount(stores, share, &longest, "U80", &error), 9);
    EXPECT_EQ(std::string(longest.data(), 12), "ABCDEFGHIJKL");
    EXPECT_EQ(longest.back(), '\0');
}

// A client code that fills the whole buffer without a terminator is read
// within the buffer and names no client.
TEST_F(TradeAccount, AnUnterminatedClientCodeIsReadWithinItsBuffer) {
    ClientCodeBuffer full;
    std::memset(full.data(), 'C', full.size());
    std::string error;
    EXPECT_EQ(ResolveTradeAccount(stores, share, &full, "", &error), kTradeAccountFailed);
    EXPECT_EQ(error, "{17} Unknown client code.");
}

#pragma once
// What the order command tests share: a small cache of a share, a future, an
// option and a share without a lot size with their clients, a sender that
// records what the commands send and answers as the test sets it, and the
// answers as the registry shapes them.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "commands/OrderCommandFrame.h"
#include "common/XmlEscape.h"
#include "model/ConnectionData.h"
#include "model/FixedChars.h"
#include "model/TradeCodes.h"

namespace ordertest {

using namespace qxa;

inline constexpr uint16_t kShare = 7;   // SBER, market 1, TQBR (board 1): 2 decimals, lot 100
inline constexpr uint16_t kFuture = 8;  // RIZ6, market 4, FUT (board 4): 0 decimals, step 10
inline constexpr uint16_t kOption = 9;  // RI100, market 4 option, FUT
inline constexpr uint16_t kNoLot = 10;  // ZERO, market 1, TQBR with lot size 0

inline CPit Pit(uint16_t id, const char* code, uint8_t decimals, int32_t step, uint32_t lot) {
    CPit p;
    p.m_BoardID = id;
    SetFixedChars(p.boardCode, code);
    p.decimals = decimals;
    p.minStep = step;
    p.lotSize = lot;
    p.primary = 1;
    p.boardKinds = 1;
    return p;
}

inline CSecurityData Security(uint16_t secid, uint8_t market, uint8_t kind, const char* code, const CPit& pit) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    s.m_bySecType = kind;
    s.m_status = 0x0F;
    s.m_defaultDecimals = pit.decimals;
    SetFixedChars(s.m_code, code);
    s.PlacePit(pit);
    return s;
}

inline CClient Client(uint32_t id, const char* code, uint8_t market) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_tradingFlag = 1;
    c.m_market = market;
    return c;
}

struct Fixture {
    CConnectionData record;
    CTSCache cache{&record};
    Fixture() {
        cache.Write([](CacheStores& s) {
            for (const uint8_t id : {1, 4}) {  // securities are found by code within their markets
                CMarket market;
                market.id = id;
                s.lists.PutMarket(market);
            }
            PutClient(s, Client(5, "C1", 1));
            PutClient(s, Client(6, "F1", 4));
            PutSecurity(s, Security(kShare, 1, 0, "SBER", Pit(1, "TQBR", 2, 1, 100)));
            PutSecurity(s, Security(kFuture, 4, 4, "RIZ6", Pit(4, "FUT", 0, 10, 1)));
            PutSecurity(s, Security(kOption, 4, kKindOption, "RI100", Pit(4, "FUT", 0, 10, 1)));
            PutSecurity(s, Security(kNoLot, 1, 0, "ZERO", Pit(1, "TQBR", 2, 1, 0)));
            return true;
        });
    }
    void PutOrder(uint32_t id, uint16_t secid, uint16_t board, uint8_t status, uint8_t condition) {
        CTradeOrder o;
        o.transactionId = id;
        o.kind = TRN_NEWORDER;
        o.body.secId = secid;
        o.body.boardId = board;
        o.body.client = 5;
        o.body.buySell = 'B';
        o.body.quantity = 1;
        o.body.condition = condition;
        o.status = status;
        o.balance = 1;
        cache.Write([&](CacheStores& s) { return SetOrder(s, o, nullptr, 0, nullptr, false); });
    }
};

// Records what the commands send and answers as the test sets it.
struct FakeSender : IOrderSender {
    std::optional<TransactionReply> reply = TransactionReply{};
    CancelMoveOutcome cancelMove{0, "", 0};
    std::optional<std::string> ownAnswer = std::string();
    std::vector<CTransaction> sent;
    std::vector<CancelMoveRequest> cancels;
    std::vector<uint32_t> owned;

    std::optional<TransactionReply> Transact(CTransaction& t, std::string&) override {
        sent.push_back(t);
        return reply;
    }
    CancelMoveOutcome CancelMoveOrder(const CancelMoveRequest& r) override {
        cancels.push_back(r);
        return cancelMove;
    }
    std::optional<std::string> MakeCondOrderOwn(uint32_t id) override {
        owned.push_back(id);
        return ownAnswer;
    }
};

struct OrderHarness {
    Fixture f;
    FakeSender sender;
    std::vector<std::string> notes, keyedNotes, logs;
    bool notesOn = false;
    bool utcTime = false;

    OrderCommandEnv Env() {
        OrderCommandEnv env{
            f.cache, sender, notesOn,
            [this](const std::string& text, uint32_t id) { notes.push_back(std::to_string(id) + " " + text); },
            [this](std::string_view what, std::string_view name, uint32_t) {
                logs.push_back(std::string(name) + ": " + std::string(what));
            }};
        env.utcTime = utcTime;
        env.addKeyedNote = [this](const std::string& text, const OrderNoteKey& k) {
            keyedNotes.push_back(k.seccode + " " + std::to_string(k.market) + " " + std::to_string(k.clientId) + " " +
                                 std::to_string(k.time) + " " + k.buySell + " " + std::to_string(k.price) + " " +
                                 std::to_string(k.conditionPrice) + " " + text);
        };
        return env;
    }
    // The broker-reference length of the share's type.
    void SetRefLength(int8_t length) {
        f.cache.Write([&](CacheStores& s) {
            CSecType type;
            type.id = 0;  // the share's type
            type.flag = length;
            s.lists.PutSecType(type);
            return 0;
        });
    }
    // The server zone minus UTC.
    void SetZoneOffset(int32_t seconds) {
        f.cache.Write([&](CacheStores& s) { return s.session.zoneOffset = seconds; });
    }
    // The frame's answer as the registry shapes it.
    static std::string Answer(bool ok, const std::string& output) {
        if (ok) return output.empty() ? "<result success=\"true\"/>" : "<result success=\"true\" " + output + "/>";
        return output.empty() ? "<result success=\"false\"/>"
                              : "<result success=\"false\"><message>" + XmlEscape(output) + "</message></result>";
    }
    // The command `id` with the children `inner`, run in the frame.
    template <typename Handler>
    std::string Framed(const char* id, Handler handler, const std::string& inner) {
        TiXmlDocument doc;
        doc.Parse(("<command id=\"" + std::string(id) + "\">" + inner + "</command>").c_str());
        std::string output;
        const OrderCommandEnv env = Env();
        const bool ok = RunOrderCommand(
            env, id, [&](std::string& out) { return handler(*doc.RootElement(), env, out); }, output);
        return Answer(ok, output);
    }
};

inline std::string Fail(const std::string& message) {
    return "<result success=\"false\"><message>" + XmlEscape(message) + "</message></result>";
}
inline std::string Accepted(uint32_t id) {
    return "<result success=\"true\" transactionid=\"" + std::to_string(id) + "\"/>";
}

// A refused command's answer: any refusal for an empty `message`, one that
// begins with it when it ends in a blank, otherwise exactly it.
inline void ExpectRefusal(const std::string& answer, const std::string& message, const std::string& xml) {
    if (message.empty()) {
        EXPECT_EQ(answer.rfind("<result success=\"false\"><message>", 0), 0u) << xml << " -> " << answer;
    } else if (message.back() == ' ') {
        EXPECT_EQ(answer.rfind("<result success=\"false\"><message>" + XmlEscape(message), 0), 0u)
            << xml << " -> " << answer;
    } else {
        EXPECT_EQ(answer, Fail(message)) << xml;
    }
}

// An exception inside the command `id` with the children `inner`: logged once
// under the command's name, a plain failure.
template <typename Handler>
void ExpectExceptionLoggedOnce(const char* id, Handler handler, const std::string& inner) {
    OrderHarness run;
    struct Throwing final : FakeSender {
        std::optional<TransactionReply> Transact(CTransaction&, std::string&) override {
            throw std::logic_error("boom");
        }
    } throwing;
    const OrderCommandEnv env{run.f.cache, throwing, false, {}, [&](std::string_view w, std::string_view n, uint32_t) {
                                  run.logs.push_back(std::string(n) + ": " + std::string(w));
                              }};
    TiXmlDocument doc;
    doc.Parse(("<command>" + inner + "</command>").c_str());
    std::string output;
    EXPECT_FALSE(RunOrderCommand(
        env, id, [&](std::string& out) { return handler(*doc.RootElement(), env, out); }, output));
    EXPECT_EQ(output, "");
    EXPECT_EQ(run.logs, std::vector<std::string>{std::string(id) + ": boom"});
}

inline TransactionReply Accept(uint32_t id) {
    TransactionReply r;
    r.figureB = id;
    r.acceptTime = 1000;
    r.thirdValue = 77;
    return r;
}

}  // namespace ordertest

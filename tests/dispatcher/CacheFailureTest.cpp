// A failure inside a cache operation while a poll stores what the server sent:
// the main data request's log names it as the cache reported it, with the
// event's place in the reply, and the request-failure handling ends the
// session: the dispatcher disconnects and makes no new connection by itself.
//
// Nothing the server may send makes the cache fail (it refuses what it cannot
// store), so the test plants what no record can bring in: a board of ALFA with
// more price decimals than the scale tables hold. The own trade the server then
// sends fails where its position is moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "LiveServer.h"
#include "cache/stores/TSCache.h"
#include "model/RequestCodes.h"
#include "support/WaitFor.h"
#include "testserver/TradeEvents.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kAlfa = 1;
constexpr uint16_t kTqbr = 1;

// The trade client's log lines (NAME_ts.log) that match `pattern`.
std::vector<std::string> TradeLogLines(const fs::path& dir, const std::regex& pattern) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const fs::directory_entry& f : fs::directory_iterator(dir, ec)) {
        const std::string name = f.path().filename().string();
        if (name.size() < 7 || name.compare(name.size() - 7, 7, "_ts.log") != 0) continue;
        for (const std::string& line : dsptest::Lines(f.path()))
            if (std::regex_search(line, pattern)) found.push_back(line);
    }
    return found;
}

class CacheFailure : public dsptest::LiveServerTest {};

TEST_F(CacheFailure, ReachesTheMainRequestsLogAndEndsTheSession) {
    std::string result;
    ASSERT_TRUE(dsp.Connect(ConnectCommand().Element(), result)) << result;
    ASSERT_TRUE(WaitFor([&] { return dsp.IsReady(); }));
    const uint32_t logins = server.ProcessedCount(qxa::RQ_LOGIN);
    ASSERT_TRUE(dsp.Cache().Write([](qxa::CacheStores& s) {
        qxa::CSecurity* alfa = s.securities.Get(kAlfa);
        qxa::CPit* board = alfa ? alfa->FindPit(kTqbr) : nullptr;
        if (!board) return false;
        board->decimals = 12;
        return true;
    }));

    qxa::testserver::OwnTradeEvent trade;
    trade.security = kAlfa;
    trade.board = kTqbr;
    trade.client = 1;  // C001
    trade.tradeNo = 7001;
    trade.orderNo = 8001;
    trade.time = 1710496805;
    trade.price = 15030;
    trade.quantity = 1;
    trade.value = 150300;
    server.QueueMainReply(qxa::testserver::EncodeOwnTrade(trade));

    // "User Exception: " message ", Func:" function ", File: " file ", Ln: " line,
    // then the event's place: its counter, its code (4, the own trade), the code
    // before it and the zone of the poll (1: reading the events).
    // (The file is the source path as the build named it; the function as the
    // compiler writes it: with or without the namespace and a space before '&'.)
    const std::regex line(
        "User Exception: price decimals beyond the scale tables, "
        "Func:bool qxa::PutTradePositions\\((qxa::)?CacheStores ?&, const (qxa::)?CTradeTrade ?&\\), "
        "File: [^,]*src/cache/positions/TradePositions\\.cpp, Ln: [0-9]+, "
        "Event: #[0-9]+: 4, previous: [0-9]+, zone: 1$");
    ASSERT_TRUE(WaitFor([&] { return !TradeLogLines(logs.dir.path(), line).empty(); }))
        << "no line matches in the trade client's log; its exception lines: " << [&] {
               std::string all;
               for (const std::string& l : TradeLogLines(logs.dir.path(), std::regex("Exception"))) all += "\n" + l;
               return all;
           }();
    EXPECT_EQ(TradeLogLines(logs.dir.path(), line).size(), 1u);

    // The trade client gives the session up: the Ready loop ends with its fatal
    // line and the connection goes to Disconnected, without a new connection.
    ASSERT_TRUE(WaitFor([&] { return !dsp.IsConnected(); }));
    const std::vector<std::string> dspLines = logs.Dsp();
    EXPECT_EQ(std::count_if(dspLines.begin(), dspLines.end(),
                            [](const std::string& l) {
                                return l.find("<fatal> Main thread exception: CacheException") != std::string::npos;
                            }),
              1)
        << [&] {
               std::string all;
               for (const std::string& l : dspLines) all += l + "\n";
               return all;
           }();
    EXPECT_EQ(server.ProcessedCount(qxa::RQ_LOGIN), logins);
    // A connect begins a session whose cache is loaded afresh, without the planted board.
    ASSERT_TRUE(dsp.Connect(ConnectCommand().Element(), result)) << result;
    ASSERT_TRUE(WaitFor([&] { return dsp.IsReady(); }));
    const int decimals = dsp.Cache().Read([](const qxa::CacheStores& s) {
        const qxa::CSecurity* alfa = s.securities.Get(kAlfa);
        const qxa::CPit* board = alfa ? alfa->FindPit(kTqbr) : nullptr;
        return board ? int{board->decimals} : -1;
    });
    EXPECT_EQ(decimals, 2);
}

}  // namespace

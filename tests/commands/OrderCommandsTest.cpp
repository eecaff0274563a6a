// The order commands over a small cache and a recording sender: the transaction
// each command builds from its XML, its answers on acceptance, refusal and
// failure, and the edges where a value does not fit its field, a date does not
// parse, the server accepts with id 0, a lot size is 0, notes mode is on, or a
// text from the command or the server would otherwise become markup.
#include "commands/OrderCommands.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "OrderTestKit.h"
#include "api/CommandRegistry.h"
#include "commands/TransactionResultText.h"

using namespace qxa;
using namespace ordertest;

namespace {

struct Harness : OrderHarness {
    // The qxa:: prefix is needed: inside this struct the plain name NewOrder finds the member, not
    // the command.
    std::string NewOrder(const std::string& inner) { return Framed("neworder", qxa::NewOrder, inner); }
    std::string MoveOrder(const std::string& inner) { return Framed("moveorder", qxa::MoveOrder, inner); }
    // Has no cache to hand over, so a cancel goes out by id alone, whether or not an order with
    // that id is stored.
    std::string CancelOrder(const std::string& inner) {
        TiXmlDocument doc;
        doc.Parse(("<command id=\"cancelorder\">" + inner + "</command>").c_str());
        std::string output;
        return Answer(CancelByTransactionId(*doc.RootElement(), TRN_CANCELORDER, sender, output), output);
    }
    std::string MakeOwn(const std::string& attributes) {
        TiXmlDocument doc;
        doc.Parse(("<command id=\"makeordown\" " + attributes + "/>").c_str());
        std::string output;
        return Answer(MakeOrderOwn(*doc.RootElement(), f.cache, sender, output), output);
    }
};

// Complete but for the price, which a case adds at the end, or a bymarket tag in its place. When a
// tag comes twice the first one counts: with a second quantity of 1 the order still has 10.
const std::string kShareOrder = "<secid>7</secid><client>C1</client><quantity>10</quantity><buysell>B</buysell>";

}  // namespace

// Prices become whole numbers at a scale that depends on the security: 12.34 on the share is 1234
// and 1 is 100, while -20 on the future stays -20. A negative price is accepted there but refused
// for the share in NewOrderRefusals. With bymarket the price tag does not count, so "oops" is no
// error and 0 is sent.
TEST(OrderCommands, NewOrderBuildsTheTransaction) {
    const struct {
        std::string xml;
        uint16_t secid, board;
        int32_t price;
        // Wider than 32 signed bits because a quantity may go up to 4294967295, as in the last
        // case; one more is refused.
        int64_t quantity;
        // Taken over for the share, 5 in the third case, but sent as 0 for the future, although
        // its XML asks for 10.
        int32_t hidden;
        // Four choices add up in the third case: 4 + 8 + 16 + 1 = 29. IOC and ImmOrCancel set
        // different bits, and the names are case-sensitive: "ioc" and an empty tag set none, and
        // the order still goes out.
        uint8_t flags;
        char side;
        // Unsigned in the transaction though the XML takes a sign: -3 arrives as 4294967293.
        uint32_t packet;
        int32_t expiry;  // 0: none; 1: some
    } cases[] = {
        {kShareOrder + "<price>12.34</price>", kShare, 1, 1234, 10, 0, 0, 'B', 0, 0},
        {"<security><board>TQBR</board><seccode>SBER</seccode></security><client>C1</client><price>1</price>"
         "<quantity>0</quantity><buysell>Sell</buysell><packetid>-3</packetid>",
         kShare, 1, 100, 0, 0, 0, 'S', uint32_t(-3), 0},
        {kShareOrder + "<bymarket/><price>oops</price><hidden>5</hidden><usecredit/><nosplit/><unfilled>IOC</unfilled>",
         kShare, 1, 0, 10, 5, 4 | 8 | 16 | 1, 'B', 0, 0},
        {kShareOrder + "<price>1</price><unfilled>ImmOrCancel</unfilled>", kShare, 1, 100, 10, 0, 2, 'B', 0, 0},
        {kShareOrder + "<price>1</price><unfilled>ioc</unfilled>", kShare, 1, 100, 10, 0, 0, 'B', 0, 0},
        {kShareOrder + "<price>1</price><unfilled/>", kShare, 1, 100, 10, 0, 0, 'B', 0, 0},
        {kShareOrder + "<price>1</price><quantity>1</quantity>", kShare, 1, 100, 10, 0, 0, 'B', 0, 0},
        {"<secid>8</secid><client>F1</client><price>-20</price><hidden>10</hidden><quantity>4294967295</quantity>"
         "<buysell>S</buysell><expdate>01.02.2030 10:00:00</expdate>",
         kFuture, 4, -20, 4294967295LL, 0, 0, 'S', 0, 1},
    };
    for (const auto& c : cases) {
        Harness run;
        run.sender.reply = Accept(42);
        EXPECT_EQ(run.NewOrder(c.xml), Accepted(42)) << c.xml;
        ASSERT_EQ(run.sender.sent.size(), 1u) << c.xml;
        const CTransaction& t = run.sender.sent[0];
        EXPECT_EQ(t.kind, TRN_NEWORDER);
        EXPECT_EQ(t.order.secId, c.secid) << c.xml;
        EXPECT_EQ(t.order.boardId, c.board) << c.xml;
        EXPECT_EQ(t.order.price, c.price) << c.xml;
        EXPECT_EQ(t.order.quantity, c.quantity) << c.xml;
        EXPECT_EQ(t.order.hidden, c.hidden) << c.xml;
        EXPECT_EQ(t.order.flags, c.flags) << c.xml;
        EXPECT_EQ(t.order.buySell, c.side) << c.xml;
        EXPECT_EQ(t.order.packetId, c.packet) << c.xml;
        EXPECT_EQ(t.order.expDate != 0, c.expiry != 0) << c.xml;
    }
}

// Numbers too large for their fields must be refused, not cut: a secid of 70000 does not fit 16
// bits and must not wrap to 70000 - 65536 = 4464, a hidden quantity stops at 2147483647 and a
// quantity at 4294967295. The price 99999999999 times 100 does not fit 32 bits. For packetid the
// text names the limit that was passed, upper or lower.
TEST(OrderCommands, NewOrderRefusals) {
    const struct {
        std::string xml;
        // A fragment that must occur in the answer, not the whole text. Empty asks for the failure
        // frame alone, and "*date" marks the case with its own check.
        std::string message;
    } cases[] = {
        {"<client>C1</client><quantity>1</quantity><buysell>B</buysell><price>1</price>", ""},  // resolver text
        {"<secid>70000</secid><client>C1</client><quantity>1</quantity><buysell>B</buysell><price>1</price>", ""},
        {kShareOrder, "Price not found."},
        {kShareOrder + "<price>-1</price>", "Price have to be a number."},
        {kShareOrder + "<price>0.005</price>", "Price: "},
        {kShareOrder + "<price>99999999999</price>", "Price parsing error: "},
        {"<secid>9</secid><client>F1</client><bymarket/><quantity>1</quantity><buysell>B</buysell>",
         "Market order isn't allowed for options."},
        {kShareOrder + "<price>1</price><hidden/>", "Hidden quantity value is empty."},
        {kShareOrder + "<price>1</price><hidden>-1</hidden>", "Hidden quantity have to be a number."},
        {kShareOrder + "<price>1</price><hidden>2147483648</hidden>", "Hidden quantity value is out of range."},
        {"<secid>7</secid><client>C1</client><price>1</price><buysell>B</buysell>", "Cannot find quantity."},
        {"<secid>7</secid><client>C1</client><price>1</price><quantity>1x</quantity><buysell>B</buysell>",
         "Quantity have to be a number."},
        {"<secid>7</secid><client>C1</client><price>1</price><quantity>4294967296</quantity><buysell>B</buysell>",
         "Quantity value is out of range."},
        {"<secid>7</secid><client>C1</client><price>1</price><quantity>1</quantity>", "Cannot find buysell tag."},
        {"<secid>7</secid><client>C1</client><price>1</price><quantity>1</quantity><buysell>X</buysell>",
         "Buysell can be only 'B' or 'S'."},
        {kShareOrder + "<price>1</price><expdate>01.02.2030 10:00:00</expdate>",
         "expdate can be specified only on FORTS."},
        {"<secid>8</secid><client>F1</client><price>10</price><quantity>1</quantity><buysell>B</buysell>"
         "<expdate>31.02.2030 10:00:00</expdate>",
         "*date"},
        {kShareOrder + "<price>1</price><packetid>2147483648</packetid>", "Failed to parse packetid (2147483647)"},
        {kShareOrder + "<price>1</price><packetid>-2147483649</packetid>", "Failed to parse packetid (-2147483648)"},
        {kShareOrder + "<price>1</price><brokerref>X</brokerref>", "Specified RefLen is too long"},
    };
    for (const auto& c : cases) {
        Harness run;
        const std::string answer = run.NewOrder(c.xml);
        EXPECT_EQ(answer.rfind("<result success=\"false\"><message>", 0), 0u) << c.xml << " -> " << answer;
        if (c.message == "*date") {
            // The date parser's own reason, not an order sent without expiry.
            EXPECT_EQ(answer.find("transactionid"), std::string::npos) << answer;
        } else if (!c.message.empty()) {
            // The answer holds its message escaped, so the fragment is escaped the same way before
            // the search; otherwise a text with quote marks, such as the one for buysell, might
            // not be found.
            EXPECT_NE(answer.find(XmlEscape(c.message)), std::string::npos) << c.xml << " -> " << answer;
        }
        EXPECT_TRUE(run.sender.sent.empty()) << c.xml;
    }
}

TEST(OrderCommands, NewOrderAnswersAndCache) {
    {  // Accepted: the trade client stored the order and the next poll may have
       // moved it on before the command ends; the command leaves it as it is.
        Harness run;
        // Plays the poll that overtakes the command: by the time Transact returns, order 42 is
        // already matched under number 9001. If the command then wrote the order it had sent, the
        // newer state would be lost.
        struct Polled final : FakeSender {
            CTSCache* cache = nullptr;
            std::optional<TransactionReply> Transact(CTransaction& t, std::string& failure) override {
                auto answer = FakeSender::Transact(t, failure);
                CTradeOrder matched;
                matched.kind = TRN_NEWORDER;
                matched.body = t.order;
                matched.transactionId = 42;
                matched.orderNo = 9001;
                matched.status = OS_MATCHED;
                cache->Write([&](CacheStores& s) { return SetOrder(s, matched, nullptr, 0, nullptr, false); });
                return answer;
            }
        } polled;
        polled.cache = &run.f.cache;
        polled.reply = Accept(42);
        // Built by hand, since the Harness helper would send through run.sender and not through
        // this sender.
        const OrderCommandEnv env{run.f.cache, polled, false, {}, {}};
        TiXmlDocument doc;
        doc.Parse(("<command>" + kShareOrder + "<price>1</price></command>").c_str());
        std::string output;
        EXPECT_EQ(NewOrder(*doc.RootElement(), env, output), std::optional<uint32_t>(42));
        const auto order = run.f.cache.Read([](const CacheStores& s) { return s.orders.GetOrder(42); });
        ASSERT_TRUE(order);
        EXPECT_EQ(order->status, OS_MATCHED);
        EXPECT_EQ(order->orderNo, 9001);
        // A version of 1 stands for the single write made in Polled, so the command has not
        // written the order again.
        EXPECT_EQ(order->version, 1u);
    }
    {  // Accepted with id 0: a success with its id, never a failure the client may resend.
        Harness run;
        run.sender.reply = Accept(0);
        EXPECT_EQ(run.NewOrder(kShareOrder + "<price>1</price>"), Accepted(0));
    }
    {  // No reply.
        Harness run;
        run.sender.reply.reset();
        EXPECT_EQ(run.NewOrder(kShareOrder + "<price>1</price>"), Fail("Unknown error"));
    }
    {  // Shortfall: 10 lots of 100, 250 missing -> 7 lots.
        Harness run;
        TransactionReply r;
        r.status = 9;
        r.figureB = 250;
        // Set to 999 so that the two sources can be told apart. 10 lots of 100 are 1000, less 250
        // leaves 750, which is 7 whole lots; the answer must use that 7 and not this figure.
        r.figureA = 999;
        run.sender.reply = r;
        std::string expected;
        GetTransactionResultText(expected, 9, 0, 7, 250, "", 0);
        EXPECT_EQ(run.NewOrder(kShareOrder + "<price>1</price>"), Fail(expected));
    }
    {  // Shortfall on a lot size of 0: the server's figure, no division.
        Harness run;
        TransactionReply r;
        r.status = 9;
        r.figureB = 250;
        r.figureA = 999;
        run.sender.reply = r;
        std::string expected;
        // The 999 now stands where the 7 stood, because with a lot size of 0 the lots cannot be
        // worked out.
        GetTransactionResultText(expected, 9, 0, 999, 250, "", 0);
        EXPECT_EQ(run.NewOrder("<secid>10</secid><client>C1</client><quantity>10</quantity><buysell>B</buysell>"
                               "<price>1</price>"),
                  Fail(expected));
    }
    {  // The server's own text is escaped in the answer.
        Harness run;
        TransactionReply r;
        r.status = 30;
        r.message = "<b a=\"1\">no</b>";
        run.sender.reply = r;
        const std::string answer = run.NewOrder(kShareOrder + "<price>1</price>");
        EXPECT_EQ(answer.find("<b"), std::string::npos) << answer;
        EXPECT_NE(answer.find("&lt;b a=&quot;1&quot;&gt;"), std::string::npos) << answer;
    }
    // An exception inside: logged once, a plain failure.
    ExpectExceptionLoggedOnce("neworder", NewOrder, kShareOrder + "<price>1</price>");
}

TEST(OrderCommands, NotesModeKeepsTheReferenceAsANoteOnly) {
    {  // Notes mode: any length, not sent, noted under the id after acceptance.
        Harness run;
        run.notesOn = true;
        run.sender.reply = Accept(42);
        // 40 letters would be refused outside notes mode, as the last block shows with 6 against a
        // limit of 5. Here the reference stays out of the transaction, so that limit does not
        // apply.
        const std::string ref(40, 'R');
        EXPECT_EQ(run.NewOrder(kShareOrder + "<price>1</price><brokerref>" + ref + "</brokerref>"), Accepted(42));
        EXPECT_EQ(std::string(run.sender.sent.at(0).order.brokerRef.data()), "");
        // A note pairs the transaction id with the text. The id comes with the server's
        // acceptance, which is why the note cannot be made before the reply.
        EXPECT_EQ(run.notes, std::vector<std::string>{"42 " + ref});
    }
    {  // A refusal leaves no note.
        Harness run;
        run.notesOn = true;
        TransactionReply r;
        r.status = 1;
        run.sender.reply = r;
        run.NewOrder(kShareOrder + "<price>1</price><brokerref>R</brokerref>");
        EXPECT_TRUE(run.notes.empty());
    }
    {  // Outside notes mode: sent, never noted (the type allows 5 here).
        Harness run;
        run.f.cache.Write([](CacheStores& s) {
            CSecType type;
            type.id = 0;
            // This flag is the longest reference the security type allows: REF with 3 letters is
            // sent, REFREF with 6 is refused. In NewOrderRefusals, without this change, a single
            // letter is already too long.
            type.flag = 5;
            s.lists.PutSecType(type);
            return 0;
        });
        run.sender.reply = Accept(42);
        EXPECT_EQ(run.NewOrder(kShareOrder + "<price>1</price><brokerref>REF</brokerref>"), Accepted(42));
        EXPECT_EQ(std::string(run.sender.sent.at(0).order.brokerRef.data()), "REF");
        EXPECT_TRUE(run.notes.empty());
        EXPECT_EQ(run.NewOrder(kShareOrder + "<price>1</price><brokerref>REFREF</brokerref>"),
                  Fail("Specified RefLen is too long"));
    }
}

// The checks run in a fixed order: id, stored order, security, price, moveflag, quantity. A case
// may therefore leave out what comes later; "12a" fails on the id although it has no price either.
// Moving a check changes which text such a case gets.
TEST(OrderCommands, MoveOrder) {
    const struct {
        std::string xml;
        std::string answer;  // empty: accepted with id 43
        // Handed on as a plain number, not scaled as in a new order: 12.340 goes out as 12.34. The
        // decimals are still checked, so 12.345 is refused.
        double price = 0;
        // Read for moveflag 1 and 2 and sent on, 0 included. With 3 it is ignored, even when it is
        // not a number, and 0 is sent.
        int64_t quantity = 0;
        uint8_t flag = 0;
    } cases[] = {
        {"<price>1</price><moveflag>0</moveflag>", "You have to specify transactionid."},
        {"<transactionid/><price>1</price><moveflag>0</moveflag>", "Transaction identifier have to be a number."},
        {"<transactionid>12a</transactionid>", "Transaction identifier have to be a number."},
        {"<transactionid>-5</transactionid>", "Transaction identifier have to be a number."},
        {"<transactionid>99</transactionid>", "Wrong transactionid value."},
        {"<transactionid>4294967297</transactionid>", "Wrong transactionid value."},  // not 1, not clamped
        {"<transactionid>2</transactionid><price>1</price>", "Cannot find corresponding security."},
        {"<transactionid>3000000000</transactionid><moveflag>0</moveflag>", "Price not found."},
        {"<transactionid>1</transactionid><price>-1</price>", "Price have to be a number."},
        {"<transactionid>1</transactionid><price>12.345</price>", "Incorrect price (12.345)"},
        {"<transactionid>1</transactionid><price>99999999999</price>", "Incorrect price (99999999999)"},
        {"<transactionid>1</transactionid><price>1</price>", "Cannot find moveflag."},
        {"<transactionid>1</transactionid><price>1</price><moveflag>-1</moveflag>", "Moveflag have to be a number."},
        {"<transactionid>1</transactionid><price>1</price><moveflag>4</moveflag>", "Wrong moveflag value."},
        {"<transactionid>1</transactionid><price>1</price><moveflag>1</moveflag>", "Cannot find quantity."},
        {"<transactionid>1</transactionid><price>1</price><moveflag>2</moveflag><quantity>x</quantity>",
         "Quantity have to be a number."},
        {"<transactionid>1</transactionid><price>1</price><moveflag>1</moveflag><quantity>4294967296</quantity>",
         "Quantity value is out of range."},
        {"<transactionid>1</transactionid><price>12.340</price><moveflag>03</moveflag><quantity>x</quantity>", "",
         12.34, 0, 3},
        {"<transactionid>1</transactionid><price>5</price><moveflag>1</moveflag><quantity>0</quantity>", "", 5, 0, 1},
        {"<transactionid>1</transactionid><price>5</price><moveflag>2</moveflag><quantity>4294967295</quantity>", "", 5,
         4294967295LL, 2},
        {"<transactionid>3000000000</transactionid><price>-30</price><moveflag>0</moveflag>", "", -30, 0, 0},
    };
    for (const auto& c : cases) {
        Harness run;
        // Ids are 32 bits without a sign. 4294967297 is 2^32 + 1 and would wrap to 1, so order 1
        // has to exist for that case to prove anything; 3000000000 proves that ids above
        // 2147483647 work.
        run.f.PutOrder(1, kShare, 1, OS_ACTIVE, 0);
        run.f.PutOrder(2, 500, 1, OS_ACTIVE, 0);  // a security the cache does not hold
        run.f.PutOrder(3000000000u, kFuture, 4, OS_ACTIVE, 0);
        run.sender.cancelMove = CancelMoveOutcome{0, "", 43};
        const std::string answer = run.MoveOrder(c.xml);
        if (!c.answer.empty()) {
            EXPECT_EQ(answer, Fail(c.answer)) << c.xml;
            EXPECT_TRUE(run.sender.cancels.empty()) << c.xml;
            continue;
        }
        EXPECT_EQ(answer, Accepted(43)) << c.xml;
        ASSERT_EQ(run.sender.cancels.size(), 1u);
        const CancelMoveRequest& r = run.sender.cancels[0];
        EXPECT_EQ(r.kind, TRN_MOVE_ORDER);
        // Position 15 is the end of the opening transactionid tag, and stoul stops at the next
        // tag. An accepted case must therefore start with that element.
        EXPECT_EQ(r.transactionId, std::stoul(c.xml.substr(15))) << c.xml;
        EXPECT_EQ(r.tag, -1);
        EXPECT_DOUBLE_EQ(r.price, c.price) << c.xml;
        EXPECT_EQ(r.quantity, c.quantity) << c.xml;
        EXPECT_EQ(r.moveFlag, c.flag) << c.xml;
    }
    {  // The trade client's refusal text, or "Unknown error" without one; an id 0 is a success.
        Harness run;
        run.f.PutOrder(1, kShare, 1, OS_ACTIVE, 0);
        const std::string xml = "<transactionid>1</transactionid><price>1</price><moveflag>0</moveflag>";
        run.sender.cancelMove = CancelMoveOutcome{-2005, "{32} <bad>", 0};
        EXPECT_EQ(run.MoveOrder(xml), Fail("{32} <bad>"));
        // A code other than 0 means failure even without a text. Code 0 decides success on its
        // own, and the id 0 beside it is passed on.
        run.sender.cancelMove = CancelMoveOutcome{-2000, "", 0};
        EXPECT_EQ(run.MoveOrder(xml), Fail("Unknown error"));
        run.sender.cancelMove = CancelMoveOutcome{0, "", 0};
        EXPECT_EQ(run.MoveOrder(xml), Accepted(0));
    }
}

// No order is put into the cache: the id is checked for its form and for fitting 32 bits, then
// sent. A success carries no id, unlike a move.
TEST(OrderCommands, CancelOrder) {
    Harness run;
    EXPECT_EQ(run.CancelOrder(""), Fail("You have to specify transactionid."));
    EXPECT_EQ(run.CancelOrder("<transactionid>1.5</transactionid>"),
              Fail("Transaction identifier have to be a number."));
    EXPECT_EQ(run.CancelOrder("<transactionid>4294967296</transactionid>"), Fail("Wrong transactionid value."));
    EXPECT_TRUE(run.sender.cancels.empty());

    EXPECT_EQ(run.CancelOrder("<transactionid>4294967295</transactionid>"), "<result success=\"true\"/>");
    ASSERT_EQ(run.sender.cancels.size(), 1u);
    const CancelMoveRequest& r = run.sender.cancels[0];
    EXPECT_EQ(r.kind, TRN_CANCELORDER);
    EXPECT_EQ(r.transactionId, 4294967295u);
    EXPECT_EQ(r.tag, -1);
    EXPECT_EQ(r.price, 0);
    EXPECT_EQ(r.quantity, 0);
    EXPECT_EQ(r.moveFlag, 0);

    run.sender.cancelMove = CancelMoveOutcome{-2005, "{8} Invalid parameter 'TransactionID'.", 0};
    EXPECT_EQ(run.CancelOrder("<transactionid>5</transactionid>"), Fail("{8} Invalid parameter 'TransactionID'."));
    // Without a text the failure has no message at all, where MoveOrder would answer "Unknown
    // error".
    run.sender.cancelMove = CancelMoveOutcome{-2000, "", 0};
    EXPECT_EQ(run.CancelOrder("<transactionid>5</transactionid>"), "<result success=\"false\"/>");
}

TEST(OrderCommands, MakeOrderOwn) {
    const std::string kCannot = "Cannot make specified transaction_id an own conditional order";
    Harness run;
    // Two things must hold: the order is being watched and it has a condition. 12 is active and 13
    // has no condition, so each fails on one of them, while 11 and 4294967295 pass.
    run.f.PutOrder(11, kShare, 1, OS_WATCHING, COND_NONE + 1);
    run.f.PutOrder(12, kShare, 1, OS_ACTIVE, COND_NONE + 1);
    run.f.PutOrder(13, kShare, 1, OS_WATCHING, COND_NONE);
    run.f.PutOrder(4294967295u, kShare, 1, OS_WATCHING, COND_NONE + 1);
    // One text covers them: no attribute, 0, a non-number, an unknown id and an unfit order give
    // the same answer, so a caller cannot tell the reasons apart.
    for (const std::string attributes :
         {"", "transactionid=\"0\"", "transactionid=\"abc\"", "transactionid=\"12\"", "transactionid=\"13\"",
          "transactionid=\"99\"", "transactionid=\"4294967306\""})  // the last is 11 + 2^32
        EXPECT_EQ(run.MakeOwn(attributes), Fail(kCannot)) << attributes;
    EXPECT_TRUE(run.sender.owned.empty());

    // The server's text goes into an attribute. Left as it is, its quote mark would end the
    // message and add a second success attribute to the result.
    run.sender.ownAnswer = "done\" success=\"x";
    EXPECT_EQ(run.MakeOwn("transactionid=\"11\""), "<result success=\"true\" message=\"done&quot; success=&quot;x\"/>");
    // An empty text still means the request was sent, and the message attribute is left out. The
    // reset further down is the other case: no answer at all, which is a failure.
    run.sender.ownAnswer = "";
    EXPECT_EQ(run.MakeOwn("transactionid=\"4294967295\""), "<result success=\"true\"/>");
    EXPECT_EQ(run.sender.owned, (std::vector<uint32_t>{11, 4294967295u}));
    run.sender.ownAnswer.reset();
    EXPECT_EQ(run.MakeOwn("transactionid=\"11\""), Fail("The request was not sent to the server."));
}

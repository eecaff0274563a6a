// Instrument identification: secid texts, the two forms and their strategies,
// the either-form resolution and the element readers, against a cache with two
// securities (one of them without a board).
#include "commands/InstrumentResolver.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "model/ConnectionData.h"
#include "platform/CodePage.h"

using namespace qxa;
using qxa::platform::Cp1251ToUtf8;

namespace {

// Messages are Windows-1251; the tests compare them in UTF-8.
std::string Message(const std::exception& e) { return Cp1251ToUtf8(e.what()); }

template <typename F>
std::string Refusal(F f) {
    // The two handlers do not overlap, since invalid_argument derives from logic_error and not
    // from runtime_error. An exception of another kind passes through and fails the test, and an
    // empty return means that f threw nothing.
    try {
        f();
    } catch (const std::runtime_error& e) {
        return Message(e);
    } catch (const std::invalid_argument& e) {
        return "invalid_argument: " + Message(e);
    }
    return "";
}

// A board entry for a security. The secid form picks its board by the primary flag, so a security
// needs one entry with primary 1 to be found by secid alone.
CPit Pit(uint16_t id, const char* code, uint8_t primary) {
    CPit p;
    p.m_BoardID = id;
    std::snprintf(p.boardCode.data(), p.boardCode.size(), "%s", code);
    p.primary = primary;
    p.boardKinds = 1;
    return p;
}

struct Fixture {
    // The cache takes the address of this record, so the record is declared first: it is built
    // before the cache and destroyed after it.
    CConnectionData record;
    CTSCache cache{&record};
    Fixture() {
        CMarket market;
        market.id = 1;
        cache.Write([&](CacheStores& s) {
            return s.lists.PutMarket(market);
        });  // securities are found by code within their markets
        CSecurityData alfa;
        alfa.m_wSymbol = 4464;
        alfa.m_byMarket = 1;
        std::snprintf(alfa.m_code.data(), alfa.m_code.size(), "ALFA");
        // The secondary board goes in first, so an answer of board 1 for a bare secid cannot come
        // from taking the first board placed.
        alfa.PlacePit(Pit(3, "PSEQ", 0));
        alfa.PlacePit(Pit(1, "TQBR", 1));
        cache.Write([&](CacheStores& s) { return PutSecurity(s, alfa); });
        // This security is known but has no board, which lets the tests tell a missing main board
        // (secid 9) from a missing security (secid 77).
        CSecurityData bare;
        bare.m_wSymbol = 9;
        bare.m_byMarket = 1;
        std::snprintf(bare.m_code.data(), bare.m_code.size(), "BARE");
        cache.Write([&](CacheStores& s) { return PutSecurity(s, bare); });
    }
    // A null strategy leaves Create with its default, which the tests below see as the board and
    // seccode form. Each call builds a new resolver that dies with the calling statement, so a
    // result kept in a variable is read after its resolver is gone.
    std::unique_ptr<InstrumentResolver> Resolver(bool bySecId = false) {
        return InstrumentResolver::Create(cache, bySecId ? std::make_unique<SecIdStrategy>() : nullptr);
    }
};

// Give each call a fresh document: TinyXML appends what it parses to the document, so a reused one
// would still return its first root. The text must hold a root element. The return is a deep copy,
// children included.
TiXmlElement Parse(TiXmlDocument& doc, const char* xml) {
    doc.Parse(xml);
    return *doc.RootElement();
}

struct SecIdCase {
    const char* text;
    const char* message;  // empty: accepted as `id`
    uint16_t id;
};

TEST(CSecIdText, RefusesWhatNamesNoSecurity) {
    // The rows sit on both sides of the 16-bit limit: 65534 is the largest id accepted, while
    // 65535 is refused although it fits. Leading zeros do not matter, and 0 counts as an id like
    // another.
    const SecIdCase cases[] = {
        {"", "Не указан идентификатор инструмента.", 0},
        {"12a", "Идентификатор инструмента должен быть числом.", 0},
        {"-1", "Идентификатор инструмента должен быть числом.", 0},
        {"65535", "Указан невeрный идентификатор инструмента.", 0},
        // Cut to 16 bits these would name other securities (70000 would be 4464).
        {"70000", "Указан невeрный идентификатор инструмента.", 0},
        {"131071", "Указан невeрный идентификатор инструмента.", 0},
        {"12345678901", "Указан невeрный идентификатор инструмента.", 0},
        {"65534", "", 65534},
        {"0004464", "", 4464},
        {"0", "", 0},
    };
    for (const SecIdCase& c : cases) {
        // When the constructor throws, the inner comparison never runs, so the id of a refused row
        // is not checked. An accepted row makes Refusal return an empty string, which matches its
        // empty message.
        const std::string refused = Refusal([&] { EXPECT_EQ(CSecId(c.text).Value(), c.id) << c.text; });
        EXPECT_EQ(refused, c.message) << c.text;
    }
    // An id built without a value prints as text and not as a number, so it cannot be mistaken for
    // a real id in a message.
    EXPECT_EQ(CSecId().ToString(), "N/A");
    EXPECT_EQ(CSecId(uint16_t{12}).ToString(), "12");
    EXPECT_EQ(CBoardId().ToString(), "N/A");
}

TEST(InstrumentResolve, TheTwoFormsAndTheirStrategies) {
    Fixture f;
    TiXmlDocument d1, d2, d3, d4, d5;
    // The default form: board and seccode, the board as named.
    auto r = f.Resolver()->Resolve(Parse(d1, "<security><board>PSEQ</board><seccode>ALFA</seccode></security>"));
    // Board 3 is not the primary one, so this shows that a named board is kept and not replaced by
    // the main board.
    EXPECT_EQ(r->board.Value(), 3);
    EXPECT_EQ(r->GetSecId().Value(), 4464);
    // A security element that holds only a secid is refused by the default form.
    EXPECT_EQ(Refusal([&] { f.Resolver()->Resolve(Parse(d2, "<security><secid>4464</secid></security>")); }),
              "Не указан элемент \"board\"");
    // The secid form: the main board.
    r = f.Resolver(true)->Resolve(Parse(d3, "<command><secid>4464</secid></command>"));
    EXPECT_EQ(r->board.Value(), 1);
    EXPECT_EQ(Refusal([&] { f.Resolver(true)->Resolve(Parse(d4, "<command><secid>70000</secid></command>")); }),
              "Указан невeрный идентификатор инструмента.");
    // The secid strategy words this refusal itself: CSecId gives another message for the same
    // text, while 70000 above gets the same message from both.
    EXPECT_EQ(Refusal([&] { f.Resolver(true)->Resolve(Parse(d5, "<command><secid>12a</secid></command>")); }),
              "Secid должен быть числом.");
    TiXmlDocument d6, d7, d8, d9;
    // Security 9 is in the cache, so the lookup succeeds and the failure comes from the search for
    // its main board.
    EXPECT_EQ(Refusal([&] { f.Resolver(true)->Resolve(Parse(d6, "<command><secid>9</secid></command>")); }),
              "Идентификатор основного борда не найден");
    EXPECT_EQ(Refusal([&] { f.Resolver(true)->Resolve(Parse(d7, "<command><secid>77</secid></command>")); }),
              "Инструмент не найден (secid=77)");
    EXPECT_EQ(Refusal([&] {
                  f.Resolver()->Resolve(Parse(d8, "<security><board>TQBR</board><seccode>NONE</seccode></security>"));
              }),
              "Инструмент не найден ('seccode'=NONE, 'board='TQBR)");
    // A board element without text counts as absent.
    EXPECT_EQ(Refusal([&] {
                  f.Resolver()->Resolve(Parse(d9, "<security><board></board><seccode>ALFA</seccode></security>"));
              }),
              "Не указан элемент \"board\"");
    // The element itself as the secid.
    TiXmlDocument d10;
    // There is no secid child here; the strategy also takes the element passed in when that is the
    // secid.
    EXPECT_EQ(f.Resolver(true)->Resolve(Parse(d10, "<secid>4464</secid>"))->GetSecId().Value(), 4464);
    // The prefix added by Refusal pins the exception type as well as the text: a null strategy is
    // an invalid_argument, unlike the refusals of bad input above.
    EXPECT_EQ(Refusal([&] { f.Resolver()->SetStrategy(nullptr); }),
              "invalid_argument: Необходимый параметр функции равен нулю");
}

TEST(InstrumentResolve, BySecIdAndByBoardSeccode) {
    Fixture f;
    // The resolver holds the default board and seccode strategy, yet this call still finds a
    // security by id and puts it on its main board.
    EXPECT_EQ(f.Resolver()->ResolveBySecId(CSecId(uint16_t{4464}))->board.Value(), 1);
    EXPECT_EQ(Refusal([&] { f.Resolver()->ResolveBySecId(CSecId()); }), "Указан невeрный secid.");
    EXPECT_EQ(f.Resolver()->ResolveByBoardSeccode("PSEQ", "ALFA")->board.Value(), 3);
    EXPECT_EQ(Refusal([&] { f.Resolver()->ResolveByBoardSeccode("TQBR", ""); }),
              "Не указаны seccode и/или board ('seccode'=, 'board='TQBR)");
}

struct AnyCase {
    InstrumentFields fields;
    const char* message;  // empty: resolves to secid/board
    // Compared only when message is empty; the zeros in refused rows are fillers.
    uint16_t secid, board;
};

TEST(InstrumentResolve, AnyFormTable) {
    Fixture f;
    // An absent field and an empty one differ: no fields at all ask for a secid or a pair, while
    // an empty field gets a message of its own. The secid text is checked even when a full pair
    // would win, so "x" fails where "9" is passed over. An unknown board is refused and does not
    // fall back to the main one.
    const AnyCase cases[] = {
        {{{"secid", "4464"}}, "", 4464, 1},
        {{{"secid", "4464"}, {"board", "PSEQ"}}, "", 4464, 3},                    // that security on that board
        {{{"secid", "9"}, {"board", "TQBR"}, {"seccode", "ALFA"}}, "", 4464, 1},  // the pair wins
        {{{"secid", "x"}, {"board", "TQBR"}, {"seccode", "ALFA"}},
         "Идентификатор инструмента должен быть числом.",
         0,
         0},
        {{}, "Не указаны secid или пара seccode и board ('secid'=65535, 'seccode'=, 'board=')", 0, 0},
        {{{"secid", ""}}, "Не найден идентификатор инструмента.", 0, 0},
        {{{"secid", "65535"}}, "Указан невeрный идентификатор инструмента.", 0, 0},
        {{{"secid", "4464"}, {"board", ""}}, "Не найден борд.", 0, 0},
        {{{"secid", "4464"}, {"seccode", ""}}, "Не найден seccode.", 0, 0},
        {{{"secid", "4464"}, {"board", "NONE"}}, "Борд не найден (NONE)", 0, 0},
    };
    for (const AnyCase& c : cases) {
        std::string got;
        const std::string refused = Refusal([&] {
            auto r = f.Resolver()->ResolveAny(c.fields);
            // Kept as text outside the lambda, because the result itself goes away when the lambda
            // returns.
            got = std::to_string(r->GetSecId().Value()) + "/" + std::to_string(r->board.Value());
        });
        if (*c.message) {
            EXPECT_EQ(refused, c.message);
        } else {
            // Checked before the ids, so that an unexpected refusal shows its message and not just
            // an empty result.
            EXPECT_EQ(refused, "");
            EXPECT_EQ(got, std::to_string(c.secid) + "/" + std::to_string(c.board));
        }
    }
}

TEST(ElementReaders, SecIdAndPairs) {
    TiXmlDocument doc;
    TiXmlElement root = Parse(doc,
                              "<c a=\"12\" b=\"x\"><secid>70000</secid><secid>5</secid><board>TQBR</board>"
                              "<seccode/></c>");
    // Starts with text, so a reader that fails without setting its error would show up in the next
    // comparison.
    std::string error = "stale";
    EXPECT_EQ(ReadSecIdElement(nullptr, error), kNoSecurity);
    EXPECT_EQ(Cp1251ToUtf8(error), "Не найден элемент 'secid'.");
    // The first of the two secid children is taken. Its 70000 is refused and not cut to 4464.
    EXPECT_EQ(ReadSecIdElement(root.FirstChildElement("secid"), error), kNoSecurity);
    EXPECT_EQ(Cp1251ToUtf8(error), "Неверное значение элемента 'secid'.");
    EXPECT_EQ(ReadSecIdAttribute(&root, "a", error), 12);
    EXPECT_EQ(ReadSecIdAttribute(&root, "b", error), kNoSecurity);
    // The name does not filter the result: the text of board comes back too, and the empty seccode
    // gives an empty string, one entry for each child in order.
    EXPECT_EQ(ReadChildTexts(&root, "secid"), (std::vector<std::string>{"70000", "5", "TQBR", ""}));
    std::string board, seccode;
    // An element without text counts as missing, and the message names only that one because board
    // was read. With a null parent, below, both are named.
    EXPECT_FALSE(ReadBoardSeccodeElements(&root, board, seccode, error));
    EXPECT_EQ(Cp1251ToUtf8(error), "Не указан элемент 'seccode'");
    EXPECT_FALSE(ReadBoardSeccodeElements(nullptr, board, seccode, error));
    EXPECT_EQ(Cp1251ToUtf8(error), "Не указаны элементы 'board' и 'seccode'");
    // The caller chooses the attribute names, and the values are handed back as they stand: no
    // cache is involved, so "12" and "x" need not exist.
    EXPECT_TRUE(ReadBoardSeccodeAttributes(&root, "a", "b", board, seccode, error));
    EXPECT_EQ(board + "/" + seccode, "12/x");
}

}  // namespace

// The client account of a command's "client" and "union" texts: every row of
// the choice (client, union, both, neither), a union with one, none or several
// members that may trade the security, and codes longer than any client's or
// union's that must not match by their first characters.
#include "commands/ClientResolution.h"

#include <gtest/gtest.h>

#include <string>

#include "cache/ops/ClientOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "model/ConnectionData.h"
#include "model/FixedChars.h"
#include "platform/CodePage.h"

using namespace qxa;
using qxa::platform::Cp1251ToUtf8;

namespace {

// Runs ResolveClientUnion over one small set of unions, clients and securities that each Fixture
// writes into its own cache. The function returns the client's id or throws; the table test turns
// either outcome into a kind, an id and a message and compares all three with the row. The last
// test checks only the base class that the exceptions share.
constexpr uint16_t kShare = 10;    // market 1
constexpr uint16_t kForeign = 11;  // market 14
constexpr uint16_t kOther = 12;    // market 7: no client trades it

const char* const kLongClient = "ABCDEFGHIJKL";            // 12 characters, the longest a client code is
const char* const kLongUnion = "UUUUUUUUUUUUUUUUUUUU";     // 20 characters, the longest a union code is
const char* const kLongerClient = "ABCDEFGHIJKLM";         // its first 12 are kLongClient
const char* const kLongerUnion = "UUUUUUUUUUUUUUUUUUUUX";  // its first 20 are kLongUnion

// These are UTF-8 texts, while the exceptions carry code page 1251, so the test converts what()
// before comparing.
const char* const kNothingNamed = "Должен быть указан клиент и/или юнион";
const char* const kUnknownClient = "Неизвестный код клиента";
const char* const kUnknownUnion = "Неизвестный код юниона";
const char* const kNoAccount = "Нет подходящего торгового счёта";
const char* const kAmbiguous = "Неоднозначность торгового счёта. Нужно явно указать код клиента";
const char* const kNotInUnion = "Клиент не соответствует юниону";

// Id means that a client was returned. ClientNotFound also stands for a missing name, no fitting
// account, an ambiguous one and a client outside the union; the message tells these apart.
enum class Kind { Id, ClientNotFound, UnionNotFound };

// Market and union are what the rows depend on; a unionId of 0 means no union.
CClient Client(uint32_t id, const char* code, uint8_t market, uint32_t unionId) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_tradingFlag = 1;
    c.m_market = market;
    c.m_unionId = unionId;
    return c;
}

CSecurityData Security(uint16_t secid, uint8_t market, const char* code) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    s.m_status = 0x0F;
    SetFixedChars(s.m_code, code);
    return s;
}

struct Fixture {
    CConnectionData record;
    // The cache is given the address of record, so record is declared first: members are
    // constructed in that order and destroyed in reverse.
    CTSCache cache{&record};
    Fixture() {
        cache.Write([](CacheStores& s) {
            const auto putUnion = [&](uint32_t id, const char* code) {
                CUnionRecord u;
                SetFixedChars(u.code, code);
                PutUnion(s, id, u);
            };
            putUnion(1, "MIXED");  // one member per market
            putUnion(2, "TWINS");  // two members of market 1
            putUnion(3, kLongUnion);
            putUnion(4, "EMPTY");  // no members
            // MIXED holds A of market 1 and B of market 14, so kShare leads to client 1, kForeign
            // to 2 and kOther to none. TWINS holds C and D, both of market 1, so kShare fits two
            // and no choice is made.
            PutClient(s, Client(1, "A", 1, 1));
            PutClient(s, Client(2, "B", 14, 1));
            PutClient(s, Client(3, "C", 1, 2));
            PutClient(s, Client(4, "D", 1, 2));
            PutClient(s, Client(5, "ALONE", 1, 0));
            // The only member of union 3, so the long union code leads to exactly one client.
            PutClient(s, Client(6, kLongClient, 1, 3));
            for (const CSecurityData& security :
                 {Security(kShare, 1, "SBER"), Security(kForeign, 14, "AAPL"), Security(kOther, 7, "OTHER")}) {
                PutSecurity(s, security);
            }
            return true;
        });
    }
    // The lambda returns by value, so the caller gets a copy that does not depend on the cache.
    // The result of the lookup is dereferenced without a check, so secid must be one of the three
    // put above.
    CSecurityData Get(uint16_t secid) const {
        return cache.Read([&](const CacheStores& s) { return *s.securities.GetSecurityData(secid); });
    }
};

TEST(ClientResolution, EveryCombinationOfClientAndUnion) {
    Fixture f;
    // A row has either an id with a null message or id 0 with a message. With both texts given the
    // client is looked up first, then the union, then the membership, so C with TWINS gives 3
    // although the union alone would be ambiguous.
    const struct {
        const char* what;
        const char* client;
        const char* group;
        uint16_t secid;
        Kind kind;
        uint32_t id;
        const char* message;
    } cases[] = {
        // Neither: an empty element counts as absent.
        {"neither", nullptr, nullptr, kShare, Kind::ClientNotFound, 0, kNothingNamed},
        {"an empty client", "", nullptr, kShare, Kind::ClientNotFound, 0, kNothingNamed},
        {"an empty union", nullptr, "", kShare, Kind::ClientNotFound, 0, kNothingNamed},
        {"both empty", "", "", kShare, Kind::ClientNotFound, 0, kNothingNamed},
        // The client alone: the security plays no part.
        {"a client", "A", nullptr, kOther, Kind::Id, 1, nullptr},
        {"a client with an empty union", "ALONE", "", kShare, Kind::Id, 5, nullptr},
        {"a client not held", "NOBODY", nullptr, kShare, Kind::ClientNotFound, 0, kUnknownClient},
        {"a code of 12", kLongClient, nullptr, kShare, Kind::Id, 6, nullptr},
        {"a code of 13 whose first 12 are a client's", kLongerClient, nullptr, kShare, Kind::ClientNotFound, 0,
         kUnknownClient},
        // The union alone: its one member that may trade the security.
        {"one member fits", nullptr, "MIXED", kShare, Kind::Id, 1, nullptr},
        {"another member fits", nullptr, "MIXED", kForeign, Kind::Id, 2, nullptr},
        {"an empty client with a union", "", "MIXED", kForeign, Kind::Id, 2, nullptr},
        {"no member fits", nullptr, "MIXED", kOther, Kind::ClientNotFound, 0, kNoAccount},
        {"a union without members", nullptr, "EMPTY", kShare, Kind::ClientNotFound, 0, kNoAccount},
        {"two members fit", nullptr, "TWINS", kShare, Kind::ClientNotFound, 0, kAmbiguous},
        {"a union not held", nullptr, "NOWHERE", kShare, Kind::UnionNotFound, 0, kUnknownUnion},
        {"a union code of 20", nullptr, kLongUnion, kShare, Kind::Id, 6, nullptr},
        {"a union code of 21 whose first 20 are a union's", nullptr, kLongerUnion, kShare, Kind::UnionNotFound, 0,
         kUnknownUnion},
        // Both: the client when it is a member; the security plays no part.
        {"a member", "A", "MIXED", kForeign, Kind::Id, 1, nullptr},
        {"a member of two that fit", "C", "TWINS", kShare, Kind::Id, 3, nullptr},
        {"a client of another union", "C", "MIXED", kShare, Kind::ClientNotFound, 0, kNotInUnion},
        {"a client of no union", "ALONE", "MIXED", kShare, Kind::ClientNotFound, 0, kNotInUnion},
        {"a union without members", "A", "EMPTY", kShare, Kind::ClientNotFound, 0, kNotInUnion},
        {"the client not held", "NOBODY", "MIXED", kShare, Kind::ClientNotFound, 0, kUnknownClient},
        {"the union not held", "A", "NOWHERE", kShare, Kind::UnionNotFound, 0, kUnknownUnion},
        {"neither held: the client is told first", "NOBODY", "NOWHERE", kShare, Kind::ClientNotFound, 0,
         kUnknownClient},
        {"both codes of the longest", kLongClient, kLongUnion, kShare, Kind::Id, 6, nullptr},
        {"a client code of 13", kLongerClient, kLongUnion, kShare, Kind::ClientNotFound, 0, kUnknownClient},
        {"a union code of 21", kLongClient, kLongerUnion, kShare, Kind::UnionNotFound, 0, kUnknownUnion},
    };
    for (const auto& c : cases) {
        const CSecurityData security = f.Get(c.secid);
        // When the call throws, id is never assigned and stays 0, and a catch block changes the
        // kind. Without a throw the message stays empty, which is what a null message in the row
        // is compared with.
        Kind kind = Kind::Id;
        uint32_t id = 0;
        std::string message;
        try {
            id = ResolveClientUnion(f.cache, c.client, c.group, security);
        } catch (const cache::UnionNotFound& e) {
            kind = Kind::UnionNotFound;
            message = Cp1251ToUtf8(e.what());
        } catch (const cache::ClientNotFound& e) {
            kind = Kind::ClientNotFound;
            message = Cp1251ToUtf8(e.what());
        }
        EXPECT_EQ(kind, c.kind) << c.what;
        EXPECT_EQ(id, c.id) << c.what;
        EXPECT_EQ(message, c.message ? c.message : "") << c.what;
    }
}

TEST(ClientResolution, TheCallersCatchTheCommonBase) {
    Fixture f;
    const CSecurityData security = f.Get(kShare);
    // Only the first pair spells out its type; the list takes its element type from it, and the
    // other two are converted to it.
    for (const auto& [client, group] :
         {std::pair<const char*, const char*>{nullptr, nullptr}, {"NOBODY", nullptr}, {nullptr, "NOWHERE"}}) {
        // EXPECT_THROW also accepts a type derived from the one named, so this holds for both
        // ClientNotFound and UnionNotFound.
        EXPECT_THROW(ResolveClientUnion(f.cache, client, group, security), cache::ClientResolveError);
    }
}

}  // namespace

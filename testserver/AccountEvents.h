#pragma once
// The bytes of the account events of the main data reply: clients (new,
// changed, withdrawn), unions, client and union categories with their risk
// templates, changed templates, double-leg instruments, venues, option
// families and routing schemes, each with its code. Texts are Windows-1251.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testserver/EventEncoders.h"
#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

inline constexpr uint8_t kEventClientNew = 2;
inline constexpr uint8_t kEventClientUpdate = 18;
inline constexpr uint8_t kEventClientDelete = 19;
inline constexpr uint8_t kEventVenue = 93;
inline constexpr uint8_t kEventClientCategory = 98;
inline constexpr uint8_t kEventDoubleLeg = 102;
inline constexpr uint8_t kEventUnionCategory = 103;
inline constexpr uint8_t kEventUnion = 104;
inline constexpr uint8_t kEventTemplateUpdate = 105;
inline constexpr uint8_t kEventFamily = 111;
inline constexpr uint8_t kEventEndOfFamilies = 112;
inline constexpr uint8_t kEventEndOfFamily = 113;
inline constexpr uint8_t kEventRoutingScheme = 116;
inline constexpr uint8_t kRoutingListEnd = 255;

// How much of the client record's tail goes out: an older server's record
// ends after the union id or after the class filter.
enum class ClientTail { None, ClassFilter, Full };

// Event 2: the code, a big-endian 2-byte size and the record.
EventBytes EncodeClient(const ClientRecord& client, ClientTail tail = ClientTail::Full);

// The changed fields of one client; the mask is built from the fields present.
struct ClientChange {
    uint32_t id = 0;
    std::optional<std::string> secondCode;  // 32
    std::optional<uint8_t> flags;
    std::optional<uint8_t> market;
    std::optional<std::string> derivativesAccount;  // 7
    std::optional<uint32_t> unionId;
    std::optional<uint8_t> kind;
    std::optional<uint8_t> currency;
    std::optional<uint16_t> marginPercent;
    std::optional<uint8_t> category;
    uint32_t bitsWithoutField = 0;  // further mask bits, sent with no field
};
uint32_t ClientChangeMask(const ClientChange& change);
// Event 18: the client id, the mask, then the fields of its bits in bit order.
EventBytes EncodeClientUpdate(const ClientChange& change);
// Event 19: the client id.
EventBytes EncodeClientWithdrawal(uint32_t id);

// Events 98 and 103: a category and its risk template.
EventBytes EncodeClientCategory(const CategoryRecord& category);
EventBytes EncodeUnionCategory(const CategoryRecord& category);
// Event 104.
EventBytes EncodeUnion(const UnionRecord& record);
// Event 105: the changed template ids, then the end byte 255 (none: every template).
EventBytes EncodeTemplateUpdate(const std::vector<uint8_t>& templates);

// Event 102 (with its 2-byte size): a composite instrument and its two legs.
struct DoubleLegEvent {
    uint8_t spare = 0;
    uint16_t security = 0, board = 0;
    uint16_t firstSecurity = 0, firstBoard = 0;
    uint16_t secondSecurity = 0, secondBoard = 0;
};
EventBytes EncodeDoubleLeg(const DoubleLegEvent& event);

// Event 93.
EventBytes EncodeVenue(const VenueRecord& venue);
// Event 111: one member of a family.
EventBytes EncodeFamilyMember(uint16_t family, const FamilyMember& member);
// Event 112: the family is complete, with its text.
EventBytes EncodeEndOfFamilies(uint16_t family, const std::string& text);
// Event 113: a family end record.
struct FamilyEndEvent {
    uint16_t family = 0;
    std::string code;  // 6
    int32_t number = 0;
    std::string text;  // 512
};
EventBytes EncodeEndOfFamily(const FamilyEndEvent& event);
// Event 116: the scheme id, its routes, then 255.
EventBytes EncodeRoutingScheme(const RoutingSchemeRecord& scheme);
// Event 116 with scheme id 255: every scheme is dropped.
EventBytes EncodeClearRoutingSchemes();

// What the first snapshot carries of the accounts, in this order: venues,
// routing schemes, families (members, then the end), client and union
// categories, unions, clients (so that what a client names is known first).
std::vector<EventBytes> AccountSnapshotEvents(const AccountsModel& accounts, const std::vector<ClientRecord>& clients);

}  // namespace testserver

}  // namespace qxa

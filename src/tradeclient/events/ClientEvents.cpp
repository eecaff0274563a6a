/*
 * Turns the events of a new, changed or withdrawn client into a cache change and marks in the
 * poll's batch. Each reader decodes the whole event before it touches either, so an unreadable
 * field leaves both alone. Old values the batch must report, such as a former union or a deleted
 * client's code, are fetched inside the same cache write that replaces or removes them. The
 * categories returned by the store then raise the template flags. ReadClient needs no event
 * context, so it throws plain errors that ReadClientEvent turns into logged failures.
 */
#include "tradeclient/events/ClientEvents.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cache/events/MainData.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/records/TailFields.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr uint32_t kClientCodeField = 12;
constexpr uint32_t kSecondCodeMax = 32;
constexpr uint32_t kDerivativesMax = 7;
constexpr uint32_t kClassFilterMax = 15;
constexpr uint32_t kEveryMarket = 65535;

constexpr const char* kReadClientLabel = "ReadClient: incorrect buffer";
constexpr const char* kClassFilterLabel = "ReadClient: incorrect buffer 1";
constexpr const char* kRoutingLabel = "ReadClient: incorrect Routing Scheme";
constexpr const char* kUpdateLabel = "UpdateClient: incorrect buffer";
constexpr const char* kDeleteLabel = "DelClient: return incorrect buffer";

// The wire's flags byte: bit 0 the trading flag, bit 1 the second flag.
void SplitFlags(CClient& client, uint8_t flags) {
    // Kept as the masked bit, so it holds 0 or 2 and not 0 or 1: a flags byte of 3 gives 2 here
    // and 1 in the trading flag.
    client.m_secondFlag = static_cast<uint8_t>(flags & 2);
    client.m_tradingFlag = static_cast<uint8_t>(flags & 1);
}

// A class filter may come quoted: the text between its first and last double
// quote, when they are two; otherwise the text as it stands.
std::string_view Unquoted(std::string_view text) {
    const std::size_t first = text.find('"');
    const std::size_t last = text.rfind('"');
    if (first == std::string_view::npos || first == last) return text;
    // For x"AB"y the quotes stand at 1 and 4, so two characters from position 2 are taken: AB. A
    // pair with nothing between gives an empty view. The result points into the caller's text and
    // must be used while that lives.
    return text.substr(first + 1, last - first - 1);
}

bool ReadId(CSocketStream& stream, uint32_t& id) {
    int32_t value = 0;
    if (!stream.ReadPacked32(value)) return false;
    // The packed value is signed and the cast keeps its bits, so -1 becomes 4294967295. The
    // caller's id is untouched when the read fails.
    id = static_cast<uint32_t>(value);
    return true;
}

CClient DecodeClient(CSocketStream& s) {
    CClient c;
    uint8_t flags = 0;
    // The order of this chain is the order of the fields on the wire; moving one term shifts every
    // field behind it.
    if (!ReadId(s, c.m_id) || !s.ReadString(kClientCodeField, c.m_code.data()) ||
        !s.ReadString(kSecondCodeMax, c.m_name.data()) || !s.ReadByte(flags) || !s.ReadByte(c.m_kind) ||
        !s.ReadByte(c.m_market) || !s.ReadString(kDerivativesMax, c.m_derivativesAccount.data()) ||
        !s.ReadByte(c.m_accountType) || !s.ReadByte(c.m_moneyId) || !s.ReadWord(c.m_marginPercent) ||
        !s.ReadByte(c.m_category) || !ReadId(s, c.m_unionId))
        throw std::runtime_error(kReadClientLabel);
    if (HasTailFields(s)) {
        // One element more than the longest text, zeroed like the rest, leaves room for a
        // terminator.
        std::array<char, kClassFilterMax + 1> text{};
        if (!s.ReadString(kClassFilterMax, text.data())) throw std::runtime_error(kClassFilterLabel);
        SetFixedChars(c.m_classFilter, Unquoted(FixedCharsView(text)));
        // Asked again because a record may end right after the class filter; the routing scheme
        // then keeps its default.
        if (HasTailFields(s) && !s.ReadByte(c.m_routingScheme)) throw std::runtime_error(kRoutingLabel);
    }
    SplitFlags(c, flags);
    return c;
}

void MarkClientIn(CMainData& batch, uint32_t id, uint8_t mark) {
    batch.MarkClient(id, mark);
    // Counts marks, not clients: one that arrives and is then changed in the same poll adds two.
    ++batch.m_nClientChanges;
    batch.MarkClientMarket(id, kEveryMarket);
}

void NoteCategories(CycleFlags& flags, const CClientCategories& categories) {
    // Joined by "or", so an event that brought no category into use (0) cannot clear what an
    // earlier one asked for.
    flags.templateA = flags.templateA || categories.clientCategory != 0;
    flags.templateB = flags.templateB || categories.unionCategory != 0;
}

// The fields of the mask's bits, in the order of the bits.
bool ReadMaskedFields(CSocketStream& s, CClientUpdate& update) {
    CClient& c = update.client;
    const uint32_t mask = update.mask;
    uint8_t flags = 0;
    // A clear bit makes its term true without reading, and a failed read stops the chain. With
    // only the market and margin bits set, one byte and then one word are taken; the other fields
    // keep their defaults and mean nothing without the mask.
    const bool read =
        (!(mask & kClientName) || s.ReadString(kSecondCodeMax, c.m_name.data())) &&
        (!(mask & kClientFlags) || s.ReadByte(flags)) && (!(mask & kClientMarket) || s.ReadByte(c.m_market)) &&
        (!(mask & kClientDerivatives) || s.ReadString(kDerivativesMax, c.m_derivativesAccount.data())) &&
        (!(mask & kClientUnion) || ReadId(s, c.m_unionId)) && (!(mask & kClientKind) || s.ReadByte(c.m_kind)) &&
        (!(mask & kClientMoney) || s.ReadByte(c.m_moneyId)) &&
        (!(mask & kClientMargin) || s.ReadWord(c.m_marginPercent)) &&
        (!(mask & kClientCategory) || s.ReadByte(c.m_category));
    if (read && (mask & kClientFlags)) SplitFlags(c, flags);
    return read;
}

}  // namespace

uint32_t ReadClient(CSocketStream& stream, CTSCache& cache, CMainData* batch, CClientCategories* categories) {
    const CClient client = DecodeClient(stream);
    if (batch) {
        // Comes after the decoding, so a broken record is never announced.
        batch->m_NewClientIds.push_back(client.m_id);
        MarkClientIn(*batch, client.m_id, kClientNew);
    }
    const CClientCategories stored = cache.Write([&](CacheStores& s) { return PutClient(s, client); });
    if (categories) *categories = stored;
    return client.m_id;
}

void ReadClientEvent(CEventContext& c) {
    CClientCategories categories;
    try {
        ReadClient(c.stream, c.host.Cache(), &c.batch, &categories);
    } catch (const std::runtime_error& e) {
        // The thrown text becomes the failure's own; runtime_error copies it, so it may outlive
        // the exception caught here. Errors of other types pass through unchanged.
        c.Fail(e.what());
    }
    NoteCategories(c.flags, categories);
}

void UpdateClient(CEventContext& c) {
    CClientUpdate update;
    if (!ReadId(c.stream, update.client.m_id) || !ReadId(c.stream, update.mask) || !ReadMaskedFields(c.stream, update))
        c.Fail(kUpdateLabel);
    // An empty mask has used up its id and mask bytes but changes nothing, so the client is not
    // marked either.
    if (update.mask == 0) return;
    const uint32_t id = update.client.m_id;
    const CClientCategories categories = c.host.Cache().Write([&](CacheStores& s) {
        // The union the client leaves is named as it was before the change.
        if (update.mask & kClientUnion) {
            // A client the cache does not hold has no former union, so no union change is noted
            // for it.
            if (const CClient* held = s.clients.Find(id)) {
                CUnionChange change;
                change.oldUnion = held->m_unionId;
                SetFixedChars(change.oldUnionCode, GetClientUnion(s, id, false).value_or(""), kUnionCodeMax);
                change.newUnion = update.client.m_unionId;
                // The first change of the poll keeps the union the client came from.
                c.batch.m_UnionChanges.try_emplace(id, change);
            }
        }
        // Must follow the block above, which still needs the old union. The call picks the
        // overload that takes the stores, not this reader.
        return qxa::UpdateClient(s, update);
    });
    MarkClientIn(c.batch, id, kClientChanged);
    NoteCategories(c.flags, categories);
}

void DelClient(CEventContext& c) {
    uint32_t id = 0;
    if (!ReadId(c.stream, id)) c.Fail(kDeleteLabel);
    CDeletedClient deleted;
    deleted.id = id;
    // Lookup and removal share one write. For an id without a stored code the text is empty, and
    // the deletion is still reported below.
    c.host.Cache().Write([&](CacheStores& s) {
        // Read before the removal, so that the client application is told which code went.
        SetFixedChars(deleted.code, GetClientText(s, id, true).value_or(""), kClientCodeMax);
        qxa::DelClient(s, id);
    });
    // Both lists grow together here, one entry each per deletion.
    c.batch.m_DeletedClients.push_back(deleted);
    c.batch.m_DeletedClientIds.push_back(id);
    MarkClientIn(c.batch, id, kClientDeleted);
}

}  // namespace qxa

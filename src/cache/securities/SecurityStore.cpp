/*
 * Keeps the securities in a map by secid that owns them, and two indexes of bare pointers to the
 * same objects. Put is where the three are brought into step: it drops the old keys, replaces or
 * creates the security, then writes the new keys. Lookups go through these maps and hand out
 * either an address or a copy of the data part, while the option searches walk the keys of one
 * market. Pending secids move from unasked to asked and are then dropped, and initialisation
 * records wait until they are marked and taken.
 */
#include "cache/securities/SecurityStore.h"

#include <algorithm>
#include <cctype>

#include "cache/stores/CacheFunctions.h"
#include "model/FixedChars.h"

namespace qxa {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Texts of different length are unequal, as both ends are given. The casts are needed because
    // tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

CSecurityKey MakeSecurityKey(uint8_t market, std::string_view code) {
    // The key starts zeroed and is compared over its whole array, so the bytes after the text
    // count too.
    CSecurityKey key;
    key.market = market;
    SetFixedChars(key.code, code, 25);
    return key;
}

CBoardNameKey MakeBoardNameKey(uint16_t board, std::string_view name) {
    CBoardNameKey key;
    key.board = board;
    // Names alike in their first 30 characters share one key on a board.
    SetFixedChars(key.name, name, 30);
    return key;
}

CSecurity& CSecurityStore::Put(CSecurityData&& record, uint32_t columnCount, bool* added) {
    *added = false;
    // The secid is read here, before the record may be moved from.
    auto it = m_bySecid.find(record.m_wSymbol);
    CSecurity* security = nullptr;
    if (it != m_bySecid.end()) {
        security = it->second.get();
        // A kind-17 security keeps what it had and is not indexed again.
        if (security->m_bySecType == kKindOption17) return *security;
        // The keys of the version replaced name it no more: a server that
        // announces it again under ever new codes would grow the indexes.
        Unindex(*security);
        // Unindex has to come before this call: it builds the old keys from the very fields that
        // are overwritten here.
        security->Replace(record, columnCount);
    } else {
        // A new security takes the record's boards rather than a copy of them.
        auto created = std::make_unique<CSecurity>(std::move(record), columnCount);
        // The address is taken before created gives up ownership. The object itself does not move
        // when the map takes the pointer, so the indexes can keep this address.
        security = created.get();
        m_bySecid.emplace(security->m_wSymbol, std::move(created));
        *added = true;
    }
    security->InitPairCurrencies();
    // When two securities share a market and code, the one put last holds the key; the other can
    // still be reached by its secid.
    m_byKey[MakeSecurityKey(security->m_byMarket, security->CodeView())] = security;
    for (const CPit& pit : security->Pits()) {
        m_byBoardName[MakeBoardNameKey(pit.m_BoardID, FixedCharsView(security->m_shortName))] = security;
    }
    if (*added) m_newSecurities = true;
    return *security;
}

void CSecurityStore::Unindex(const CSecurity& security) {
    // A key that another security took since is that security's.
    const auto drop = [&security](auto& index, const auto& key) {
        const auto it = index.find(key);
        if (it != index.end() && it->second == &security) index.erase(it);
    };
    drop(m_byKey, MakeSecurityKey(security.m_byMarket, security.CodeView()));
    for (const CPit& pit : security.Pits()) {
        drop(m_byBoardName, MakeBoardNameKey(pit.m_BoardID, FixedCharsView(security.m_shortName)));
    }
}

CSecurity* CSecurityStore::Get(uint16_t secid) {
    auto it = m_bySecid.find(secid);
    return it == m_bySecid.end() ? nullptr : it->second.get();
}

const CSecurity* CSecurityStore::Get(uint16_t secid) const {
    auto it = m_bySecid.find(secid);
    return it == m_bySecid.end() ? nullptr : it->second.get();
}

const CSecurity* CSecurityStore::FindByKey(const CSecurityKey& key) const {
    auto it = m_byKey.find(key);
    return it == m_byKey.end() ? nullptr : it->second;
}

const CSecurity* CSecurityStore::FindByBoardName(const CBoardNameKey& key) const {
    auto it = m_byBoardName.find(key);
    return it == m_byBoardName.end() ? nullptr : it->second;
}

const CSecurity* CSecurityStore::FindByText(std::string_view text) const {
    const CSecurity* byName = nullptr;
    for (const auto& [secid, security] : m_bySecid) {
        // A code match ends the scan even if a name matched earlier: a text that is the short name
        // of secid 5 and the code of secid 9 gives 9.
        if (EqualsNoCase(security->DisplayCode(), text)) return security.get();
        if (EqualsNoCase(FixedCharsView(security->m_shortName), text)) byName = security.get();
    }
    return byName;
}

bool CSecurityStore::IsMarketEmpty(uint8_t market) const {
    // The search finds the first key at or after the market. With only markets 4 and 14 held,
    // market 5 counts as not empty because a key of 14 follows, while market 15 is empty.
    return m_byKey.lower_bound(MakeSecurityKey(market, {})) == m_byKey.end();
}

std::optional<CSecurityData> CSecurityStore::GetSecurityData(uint16_t secid) const {
    const CSecurity* security = Get(secid);
    if (!security) return std::nullopt;
    // The copy takes the CSecurityData part only; the market data of the boards stays behind.
    return CSecurityData(*security);
}

std::optional<CSecurityData> CSecurityStore::FindSecurity(uint8_t market, std::string_view code) const {
    const CSecurity* security = FindByKey(MakeSecurityKey(market, code));
    if (!security) return std::nullopt;
    return CSecurityData(*security);
}

std::optional<CSecurityData> CSecurityStore::FindSecurityByText(std::string_view text) const {
    const CSecurity* security = FindByText(text);
    if (!security) return std::nullopt;
    return CSecurityData(*security);
}

// The callback must not put or clear securities, since that can erase entries of the map being
// walked.
void CSecurityStore::ForEachSecurity(const std::function<void(const CSecurity&)>& read, bool byKey) const {
    if (byKey) {
        // A security once, whatever keys name it.
        std::set<uint16_t> seen;
        for (const auto& [key, security] : m_byKey) {
            if (seen.insert(security->m_wSymbol).second) read(*security);
        }
        return;
    }
    for (const auto& [secid, security] : m_bySecid) read(*security);
}

bool CSecurityStore::UpdateSecurity(uint16_t secid, const std::function<void(CSecurityData&)>& write) {
    CSecurity* security = Get(secid);
    if (!security) return false;
    // The indexes are not rebuilt after the write. A callback that changes the secid, market,
    // code, short name or pits would leave keys that no longer fit the security, and Unindex could
    // not find the old ones later.
    write(*security);
    return true;
}

bool CSecurityStore::AddPendingSecurity(uint16_t secid, bool asked) {
    if (asked) {
        auto it = m_pending.find(secid);
        if (it != m_pending.end()) it->second = 1;
        // The result is true even when the secid was not pending, so it does not tell whether an
        // entry was marked.
        return true;
    }
    if (m_bySecid.count(secid)) return false;
    // An entry that exists is left alone, so a secid already asked does not become one still to
    // ask.
    m_pending.try_emplace(secid, 0);
    return true;
}

int32_t CSecurityStore::TakePendingSecurities(bool all) {
    if (all) {
        m_pending.clear();
        return 0;
    }
    // With secid 3 asked and secids 8 and 9 not, 3 is dropped and the result is 2.
    std::erase_if(m_pending, [](const auto& entry) { return entry.second != 0; });
    return static_cast<int32_t>(m_pending.size());
}

bool CSecurityStore::GetPendingSecurities(std::vector<uint16_t>* out, uint8_t mode) const {
    if (out) out->clear();
    for (const auto& [secid, asked] : m_pending) {
        // A mode above 2 acts like mode 1.
        const bool take = mode == kPendingAll || (mode == kPendingToAsk ? asked == 0 : asked != 0);
        if (!take) continue;
        if (!out) return true;
        out->push_back(secid);
    }
    // Without an output this point is reached only when no entry fitted, so the result is false.
    return out && !out->empty();
}

bool CSecurityStore::PutSecInitRecord(const CSecInitRecord& received, uint64_t tag) {
    // Matching comes before the size check, so a full list still takes updates to its stored
    // records. The tag is used only for a new record.
    for (CSecInitRecord& stored : m_initRecords) {
        if (stored.Matches(received)) {
            stored.Assign(received);
            return true;
        }
    }
    if (m_initRecords.size() < kMaxInitRecords) m_initRecords.emplace_back(&received, tag);
    return false;
}

bool CSecurityStore::TakeAnsweredSecInitRecords(std::vector<CSecInitRecord>& out) {
    out.clear();
    // Closes the gaps in one pass and keeps the order: of A, B, C with B marked, B goes to the
    // output, C moves to the second place and the tail is erased. Before the first marked record
    // both iterators are equal, so a record is assigned to itself and its assignment must allow
    // that.
    auto keep = m_initRecords.begin();
    for (auto it = m_initRecords.begin(); it != m_initRecords.end(); ++it) {
        if (it->IsMarked()) {
            out.push_back(*it);
        } else {
            *keep++ = *it;
        }
    }
    m_initRecords.erase(keep, m_initRecords.end());
    return !out.empty();
}

bool CSecurityStore::TakeNewSecuritiesFlag() {
    const bool value = m_newSecurities;
    m_newSecurities = false;
    return value;
}

void CSecurityStore::Clear() {
    // The indexes hold bare pointers to what m_bySecid owns, so they must be emptied together with
    // it.
    m_byKey.clear();
    m_byBoardName.clear();
    m_bySecid.clear();
    m_pending.clear();
    m_inquired.clear();
    m_newSecurities = false;
    m_initRecords.clear();
}

uint8_t CSecurityStore::GetSecurityMarket(uint16_t secid) const {
    const CSecurity* s = Get(secid);
    return s ? s->m_byMarket : 255;
}

bool CSecurityStore::IsSecuritySpecial(uint16_t secid) const {
    const CSecurity* s = Get(secid);
    return s && (s->m_special != 0 || s->IsMarket14Special());
}

std::optional<CSecurityData> CSecurityStore::GetUnderlyingSecurity(uint16_t secid, uint32_t* value) const {
    if (value) *value = 0;
    const CSecurity* s = Get(secid);
    if (!s) return std::nullopt;
    // Set before the kind is checked, so the caller gets the base price even when the security has
    // no underlying.
    if (value) *value = static_cast<uint32_t>(s->m_basePrice);
    const std::string_view base = FixedCharsView(s->m_baseCode);
    if (IsFortsOption(*s)) return FindSecurity(4, base);
    if (s->m_bySecType == 17) return FindSecurity(14, base);
    return std::nullopt;
}

void CSecurityStore::ClearSecurityQuotes(uint16_t secid) {
    if (CSecurity* s = Get(secid)) s->Symbols().ClearQuotes(kBoardPrimary, nullptr);
}

bool CSecurityStore::GetOptionSeries(uint16_t secid, COptionFamily* out) const {
    const CSecurity* future = Get(secid);
    if (!future || !IsFortsFuture(*future)) return false;
    const std::string_view code = FixedCharsView(future->m_code);
    bool found = false;
    // Keys sort by market first, so those of market 4 form one run and the loop can stop at the
    // first key of another market.
    for (auto it = m_byKey.lower_bound(CSecurityKey{4, {}}); it != m_byKey.end() && it->first.market == 4; ++it) {
        const CSecurity& option = *it->second;
        if (!IsFortsOption(option) || FixedCharsView(option.m_baseCode) != code) continue;
        found = true;
        if (!out) continue;
        CFamilyRecord series;
        SetFixedChars(series.code, FixedCharsView(option.m_further2), CFamilyRecord::kCodeMax);
        series.flag = static_cast<uint8_t>(option.m_putCall);
        out->series.insert(series);
    }
    // Reached even when no option was found, so the family is then complete with nothing added.
    // Series already in the output are kept, and a secid that is not a future returns earlier and
    // leaves the output untouched.
    if (out) {
        out->complete = 1;
        out->text.clear();
    }
    return found;
}

bool CSecurityStore::FindOptionSeries(uint16_t secid, std::string_view series, uint32_t kind,
                                      std::set<uint16_t>* out) const {
    const CSecurity* base = Get(secid);
    if (!base) return false;
    const uint8_t market = base->m_byMarket;
    const std::string_view code = FixedCharsView(base->m_code);
    bool found = false;
    // Walks the base security's own market, where GetOptionSeries is fixed to market 4.
    for (auto it = m_byKey.lower_bound(CSecurityKey{market, {}}); it != m_byKey.end() && it->first.market == market;
         ++it) {
        const CSecurity& s = *it->second;
        if (!IsFortsOption(s) && s.m_bySecType != 17) continue;
        // The option kind is compared as one byte, so a kind above 255 matches nothing.
        if (kind != 0 && static_cast<uint8_t>(s.m_putCall) != kind) continue;
        if (FixedCharsView(s.m_baseCode) != code) continue;
        if (!series.empty() && FixedCharsView(s.m_further2) != series) continue;
        found = true;
        // One match is enough for a yes or no answer. With an output the walk goes on, and the set
        // holds a security found under several keys once.
        if (!out) break;
        out->insert(s.m_wSymbol);
    }
    return found;
}

}  // namespace qxa

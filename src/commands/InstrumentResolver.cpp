#include "commands/InstrumentResolver.h"

#include <cstring>
#include <stdexcept>

#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "commands/CommandValues.h"
#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

namespace {

// In the word for "wrong" of these three texts the e is the Latin one.
constexpr std::string_view kNoSecIdText = u8"Не указан идентификатор инструмента."_w1251;
constexpr std::string_view kSecIdNotNumber = u8"Идентификатор инструмента должен быть числом."_w1251;
constexpr std::string_view kWrongSecId = u8"Указан невeрный идентификатор инструмента."_w1251;
constexpr std::string_view kWrongSecIdShort = u8"Указан невeрный secid."_w1251;
constexpr std::string_view kNotFound = u8"Инструмент не найден"_w1251;
constexpr std::string_view kNoMainBoard = u8"Идентификатор основного борда не найден"_w1251;
constexpr std::string_view kBoardNotFound = u8"Борд не найден ("_w1251;

[[noreturn]] void Refuse(std::string_view text) { throw std::runtime_error(std::string(text)); }

std::string PairText(const std::string& seccode, const std::string& board) {
    return "('seccode'=" + seccode + ", 'board='" + board + ")";
}

// The id of an all-digits text; nullopt when it names no id below 65535 (a
// longer number is refused, never cut to 16 bits and so another security).
std::optional<uint16_t> IdOfDigits(const std::string& digits) {
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return uint16_t{0};
    if (digits.size() - first > 5) return std::nullopt;
    const unsigned long v = std::stoul(digits.substr(first));
    if (v >= kNoSecurity) return std::nullopt;
    return uint16_t(v);
}

std::string TextOf(const TiXmlElement* e) { return e && e->GetText() ? e->GetText() : ""; }

CSecurityData FindBySecId(const CTSCache& cache, uint16_t id) {
    const std::optional<CSecurityData> s =
        cache.Read([&](const CacheStores& stores) { return stores.securities.GetSecurityData(id); });
    if (!s) Refuse(std::string(kNotFound) + " (secid=" + std::to_string(id) + ")");
    return *s;
}

std::optional<CSecurityData> FindBySeccodeBoard(const CTSCache& cache, const std::string& board,
                                                const std::string& seccode) {
    if (board.empty() || seccode.empty()) return std::nullopt;
    std::optional<CSecurityData> s =
        cache.Read([&](const CacheStores& stores) { return GetSecurityByCode(stores, seccode, "", board); });
    if (!s) Refuse(std::string(kNotFound) + " " + PairText(seccode, board));
    return s;
}

uint16_t MainBoardOf(const CSecurityData& s) {
    const uint16_t board = s.GetPrimaryBoardId();
    if (board == kBoardNone) Refuse(kNoMainBoard);
    return board;
}

uint16_t BoardByCode(const CSecurityData& s, const std::string& board) {
    const uint16_t id = s.FindBoardByCode(board);
    if (id == kBoardNone) Refuse(std::string(kBoardNotFound) + board + ")");
    return id;
}

// The record is large: moved once, straight into its place.
std::unique_ptr<ResolvedInstrument> Result(uint16_t board, CSecurityData&& security) {
    return std::unique_ptr<ResolvedInstrument>(new ResolvedInstrument{CBoardId(board), std::move(security)});
}

}  // namespace

bool IsValidInstrumentId(uint16_t id) { return id < kNoSecurity; }

CSecId::CSecId(const std::string& text) {
    if (text.empty()) Refuse(kNoSecIdText);
    if (!IsAllDigits(text.c_str())) Refuse(kSecIdNotNumber);
    const std::optional<uint16_t> id = IdOfDigits(text);
    if (!id) Refuse(kWrongSecId);
    m_id = *id;
}

std::string CSecId::ToString() const { return IsValidInstrumentId(m_id) ? std::to_string(m_id) : "N/A"; }

std::string CBoardId::ToString() const { return IsValidInstrumentId(m_id) ? std::to_string(m_id) : "N/A"; }

InstrumentRefKind SecIdStrategy::Parse(const InstrumentRefTexts& texts) const {
    if (texts.secid.empty()) Refuse(std::string(u8"Не указан элемент \"secid\""_w1251));
    return InstrumentRefKind::BySecId;
}

InstrumentRefKind BoardSeccodeStrategy::Parse(const InstrumentRefTexts& texts) const {
    if (texts.board.empty()) Refuse(std::string(u8"Не указан элемент \"board\""_w1251));
    if (texts.seccode.empty()) Refuse(std::string(u8"Не указан элемент \"seccode\""_w1251));
    return InstrumentRefKind::ByBoardSeccode;
}

std::unique_ptr<InstrumentResolver> InstrumentResolver::Create(const CTSCache& cache,
                                                               std::unique_ptr<IInstrumentParser> strategy) {
    if (!strategy) strategy = std::make_unique<BoardSeccodeStrategy>();
    return std::unique_ptr<InstrumentResolver>(new InstrumentResolver(cache, std::move(strategy)));
}

void InstrumentResolver::SetStrategy(std::unique_ptr<IInstrumentParser> strategy) {
    if (!strategy) throw std::invalid_argument(std::string(u8"Необходимый параметр функции равен нулю"_w1251));
    m_strategy = std::move(strategy);
}

std::unique_ptr<ResolvedInstrument> InstrumentResolver::Resolve(const TiXmlElement& element) const {
    InstrumentRefTexts texts;
    texts.secid = TextOf(element.FirstChildElement("secid"));
    if (texts.secid.empty() && std::strcmp(element.Value(), "secid") == 0) texts.secid = TextOf(&element);
    if (!texts.secid.empty() && !IsAllDigits(texts.secid.c_str()))
        Refuse(std::string(u8"Secid должен быть числом."_w1251));
    texts.board = TextOf(element.FirstChildElement("board"));
    texts.seccode = TextOf(element.FirstChildElement("seccode"));
    switch (m_strategy->Parse(texts)) {
        case InstrumentRefKind::BySecId: {
            CSecurityData s = FindBySecId(m_cache, CSecId(texts.secid).Value());
            const uint16_t board = MainBoardOf(s);
            return Result(board, std::move(s));
        }
        case InstrumentRefKind::ByBoardSeccode: {
            std::optional<CSecurityData> s = FindBySeccodeBoard(m_cache, texts.board, texts.seccode);
            if (!s) Refuse(std::string(kNotFound) + " " + PairText(texts.seccode, texts.board));
            // The security was found by a board of that code: the board is its.
            const uint16_t board = BoardByCode(*s, texts.board);
            return Result(board, std::move(*s));
        }
    }
    Refuse("Parser strategy error");
}

std::unique_ptr<ResolvedInstrument> InstrumentResolver::ResolveBySecId(CSecId id) const {
    if (!IsValidInstrumentId(id.Value())) Refuse(kWrongSecIdShort);
    CSecurityData s = FindBySecId(m_cache, id.Value());
    const uint16_t board = MainBoardOf(s);
    return Result(board, std::move(s));
}

std::unique_ptr<ResolvedInstrument> InstrumentResolver::ResolveByBoardSeccode(const std::string& board,
                                                                              const std::string& seccode) const {
    if (board.empty() || seccode.empty()) {
        Refuse(std::string(u8"Не указаны seccode и/или board "_w1251) + PairText(seccode, board));
    }
    std::optional<CSecurityData> s = FindBySeccodeBoard(m_cache, board, seccode);
    if (!s) Refuse(std::string(kNotFound) + " " + PairText(seccode, board));
    const uint16_t id = BoardByCode(*s, board);
    return Result(id, std::move(*s));
}

std::unique_ptr<ResolvedInstrument> InstrumentResolver::ResolveAny(const InstrumentFields& fields) const {
    std::optional<uint16_t> secid;
    if (const auto it = fields.find("secid"); it != fields.end()) {
        if (it->second.empty()) Refuse(std::string(u8"Не найден идентификатор инструмента."_w1251));
        if (!IsAllDigits(it->second.c_str())) Refuse(kSecIdNotNumber);
        secid = IdOfDigits(it->second);
        if (!secid) Refuse(kWrongSecId);
    }
    std::string board, seccode;
    bool mainBoard = true;
    if (const auto it = fields.find("board"); it != fields.end()) {
        if (it->second.empty()) Refuse(std::string(u8"Не найден борд."_w1251));
        board = it->second;
        mainBoard = false;
    }
    if (const auto it = fields.find("seccode"); it != fields.end()) {
        if (it->second.empty()) Refuse(std::string(u8"Не найден seccode."_w1251));
        seccode = it->second;
    }
    std::optional<CSecurityData> s;
    if (!board.empty() && !seccode.empty()) {
        s = FindBySeccodeBoard(m_cache, board, seccode);
    } else if (!secid) {
        Refuse(std::string(u8"Не указаны secid или пара seccode и board "_w1251) +
               "('secid'=65535, 'seccode'=" + seccode + ", 'board='" + board + ")");
    } else {
        s = FindBySecId(m_cache, *secid);
    }
    const uint16_t id = mainBoard ? MainBoardOf(*s) : BoardByCode(*s, board);
    return Result(id, std::move(*s));
}

std::string ReadChildText(const TiXmlElement* element, const char* child) {
    return element ? TextOf(element->FirstChildElement(child)) : "";
}

std::vector<std::string> ReadChildTexts(const TiXmlElement* element, const char* child) {
    std::vector<std::string> texts;
    const TiXmlElement* e = element ? element->FirstChildElement(child) : nullptr;
    for (; e; e = e->NextSiblingElement()) texts.push_back(TextOf(e));
    return texts;
}

std::string ReadAttributeText(const TiXmlElement* element, const char* attribute) {
    const char* v = element ? element->Attribute(attribute) : nullptr;
    return v ? v : "";
}

namespace {

uint16_t SecIdOfText(const std::string& text, bool present, std::string& error) {
    if (!present || text.empty()) {
        error = std::string(u8"Не найден элемент 'secid'."_w1251);
        return kNoSecurity;
    }
    const std::optional<uint16_t> id = IsAllDigits(text.c_str()) ? IdOfDigits(text) : std::nullopt;
    if (!id) {
        error = std::string(u8"Неверное значение элемента 'secid'."_w1251);
        return kNoSecurity;
    }
    return *id;
}

bool PairOf(const std::string& board, const std::string& seccode, std::string& boardOut, std::string& seccodeOut,
            std::string& error) {
    if (board.empty() && seccode.empty()) {
        error = std::string(u8"Не указаны элементы 'board' и 'seccode'"_w1251);
        return false;
    }
    if (board.empty()) {
        error = std::string(u8"Не указан элемент 'board'"_w1251);
        return false;
    }
    if (seccode.empty()) {
        error = std::string(u8"Не указан элемент 'seccode'"_w1251);
        return false;
    }
    boardOut = board;
    seccodeOut = seccode;
    return true;
}

}  // namespace

uint16_t ReadSecIdElement(const TiXmlElement* element, std::string& error) {
    return SecIdOfText(TextOf(element), element != nullptr, error);
}

uint16_t ReadSecIdAttribute(const TiXmlElement* element, const char* attribute, std::string& error) {
    const char* v = element ? element->Attribute(attribute) : nullptr;
    return SecIdOfText(v ? v : "", v != nullptr, error);
}

bool ReadBoardSeccodeElements(const TiXmlElement* element, std::string& board, std::string& seccode,
                              std::string& error) {
    return PairOf(ReadChildText(element, "board"), ReadChildText(element, "seccode"), board, seccode, error);
}

bool ReadBoardSeccodeAttributes(const TiXmlElement* element, const char* boardAttribute, const char* seccodeAttribute,
                                std::string& board, std::string& seccode, std::string& error) {
    return PairOf(ReadAttributeText(element, boardAttribute), ReadAttributeText(element, seccodeAttribute), board,
                  seccode, error);
}

}  // namespace qxa

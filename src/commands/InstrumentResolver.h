#pragma once
// Instrument identification: a command's reference to a security, a security
// id or a board code with a security code, into the security and the board the
// command acts on. The resolved security is a copy of the cache's record, taken
// under the cache's read lock, so that nothing of the cache is read after it.
// Failures are std::runtime_error whose text is the command's message.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "model/SecurityData.h"

namespace qxa {

class CTSCache;

class IConvertible {
public:
    virtual ~IConvertible() = default;
    virtual std::string ToString() const = 0;
};

// An id below 65535; 65535 names none.
bool IsValidInstrumentId(uint16_t id);

class CSecId : public IConvertible {
public:
    explicit CSecId(uint16_t id = kNoSecurity) : m_id(id) {}
    // A command's text: empty, not all digits, or not an id below 65535 is refused.
    explicit CSecId(const std::string& text);
    std::string ToString() const override;
    uint16_t Value() const { return m_id; }

private:
    uint16_t m_id;
};

class CBoardId : public IConvertible {
public:
    explicit CBoardId(uint16_t id = kBoardNone) : m_id(id) {}
    std::string ToString() const override;
    uint16_t Value() const { return m_id; }

private:
    uint16_t m_id;
};

// The fields of a reference: "secid", "board", "seccode".
using InstrumentFields = std::map<std::string, std::string>;

enum class InstrumentRefKind { BySecId = 1, ByBoardSeccode = 2 };

// The texts of an element's reference; an empty one is absent.
struct InstrumentRefTexts {
    std::string secid;
    std::string board;
    std::string seccode;
};

// Which form a command must use.
class IInstrumentParser {
public:
    virtual ~IInstrumentParser() = default;
    virtual InstrumentRefKind Parse(const InstrumentRefTexts& texts) const = 0;
};

class SecIdStrategy final : public IInstrumentParser {
public:
    InstrumentRefKind Parse(const InstrumentRefTexts& texts) const override;
};

// The default.
class BoardSeccodeStrategy final : public IInstrumentParser {
public:
    InstrumentRefKind Parse(const InstrumentRefTexts& texts) const override;
};

struct ResolvedInstrument {
    CBoardId board;  // always a real board of the security
    CSecurityData security;
    CSecId GetSecId() const { return CSecId(security.m_wSymbol); }
};

class InstrumentResolver {
public:
    // Without a strategy the board and security code form is required.
    static std::unique_ptr<InstrumentResolver> Create(const CTSCache& cache,
                                                      std::unique_ptr<IInstrumentParser> strategy = nullptr);
    // A null strategy: std::invalid_argument.
    void SetStrategy(std::unique_ptr<IInstrumentParser> strategy);

    // The reference of the element's children ("secid", "board", "seccode"), or
    // of the element itself when it is a "secid" element, in the strategy's form.
    std::unique_ptr<ResolvedInstrument> Resolve(const TiXmlElement& element) const;
    // The security of the id on its main board.
    std::unique_ptr<ResolvedInstrument> ResolveBySecId(CSecId id) const;
    std::unique_ptr<ResolvedInstrument> ResolveByBoardSeccode(const std::string& board,
                                                              const std::string& seccode) const;
    // Either form: board and seccode win over a secid (whose form is still
    // tested); a secid with a board alone is that security on that board.
    std::unique_ptr<ResolvedInstrument> ResolveAny(const InstrumentFields& fields) const;

private:
    InstrumentResolver(const CTSCache& cache, std::unique_ptr<IInstrumentParser> strategy)
        : m_cache(cache), m_strategy(std::move(strategy)) {}

    const CTSCache& m_cache;
    std::unique_ptr<IInstrumentParser> m_strategy;
};

// Element readers: texts of absent elements or attributes (or without text) are "".
std::string ReadChildText(const TiXmlElement* element, const char* child);
// The first child of that name and every element after it at the same level.
std::vector<std::string> ReadChildTexts(const TiXmlElement* element, const char* child);
std::string ReadAttributeText(const TiXmlElement* element, const char* attribute);
// The id of a "secid" element, 65535 with the message in `error` when it is
// missing or is no id below 65535.
uint16_t ReadSecIdElement(const TiXmlElement* element, std::string& error);
uint16_t ReadSecIdAttribute(const TiXmlElement* element, const char* attribute, std::string& error);
// True when both children "board" and "seccode" have text.
bool ReadBoardSeccodeElements(const TiXmlElement* element, std::string& board, std::string& seccode,
                              std::string& error);
bool ReadBoardSeccodeAttributes(const TiXmlElement* element, const char* boardAttribute, const char* seccodeAttribute,
                                std::string& board, std::string& seccode, std::string& error);

}  // namespace qxa

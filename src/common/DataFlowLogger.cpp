#include "common/DataFlowLogger.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "common/Log.h"
#include "common/PasswordMask.h"

namespace qxa {

namespace smartlog {

using filelog::LocalParts;
using filelog::NowMs;

namespace {

constexpr const char* kMinimalKinds[] = {"cmd::connect", "cmd::disconnect", "result", "server_status", "error"};
constexpr const char* kNormalKinds[] = {"cmd::neworder",
                                        "cmd::newstoporder",
                                        "cmd::newcondorder",
                                        "cmd::cancelorder",
                                        "cmd::cancelstoporder",
                                        "cmd::moveorder",
                                        "cmd::newrpsorder",
                                        "cmd::newmrepoorder",
                                        "cmd::newrepoorder",
                                        "cmd::cancelnegdeal",
                                        "orders",
                                        "trades",
                                        "ustrades"};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

uint32_t LevelOfKind(uint32_t kind) {
    switch (kind) {
        case kWarning: return 5;
        case kError: return 3;
        case kAudit: return 4;
        case kSystem: return 1;
        default: return 6;
    }
}

const char* DirectionTag(uint32_t direction) {
    switch (direction) {
        case kToLibrary: return ">>";
        case kToClient: return "<<";
        case kBoth: return "><";
        default: return "";
    }
}

[[noreturn]] void WrongFormat(const std::string& what, const std::string& text) {
    throw std::runtime_error("Wrong data format. " + what + text);
}

}  // namespace

bool LogStrategy::AcceptsNode(const TiXmlNode& node) const { return m_kinds.count(GetMessageKind(node)) != 0; }

bool LogStrategy::AcceptsText(const std::string& xml) const { return m_kinds.count(GetMessageKind(xml)) != 0; }

void Minimal::Fill() { m_kinds.insert(std::begin(kMinimalKinds), std::end(kMinimalKinds)); }

void Normal::Fill() {
    Minimal::Fill();
    m_kinds.insert(std::begin(kNormalKinds), std::end(kNormalKinds));
}

std::string GetMessageKind(const std::string& xml) {
    std::string text = Lower(xml);
    const std::size_t open = text.find('<');
    if (open == std::string::npos) WrongFormat("'<' not found in ", xml);
    std::size_t blanks = open + 1;
    while (blanks < text.size() && text[blanks] == ' ') ++blanks;
    text.erase(open + 1, blanks - open - 1);
    const std::size_t close = text.find('>');
    const std::size_t empty = text.find("/>");
    if (close == std::string::npos && empty == std::string::npos)
        WrongFormat("Neither '>' nor '/>' symbol found in ", xml);
    const std::size_t tagEnd = std::min(close, empty);
    text.resize(tagEnd);
    if (text.find("<command ") != std::string::npos) {
        std::size_t id = text.find(" id=");
        if (id == std::string::npos) id = text.find(" id ");
        if (id == std::string::npos) WrongFormat("No id attribute found in ", xml);
        const std::size_t start = text.find_first_not_of(" \"='", id + 3);
        const std::size_t end = start == std::string::npos ? start : text.find_first_of(" \"'", start);
        if (start == std::string::npos || end == std::string::npos) WrongFormat("'id' value not found in ", xml);
        return "cmd::" + text.substr(start, end - start);
    }
    const std::size_t nameEnd = text.find(' ', open + 1);
    const std::string name = text.substr(open + 1, (nameEnd == std::string::npos ? text.size() : nameEnd) - open - 1);
    if (name.empty()) WrongFormat("Zero length element name in ", xml);
    return name;
}

std::string GetMessageKind(const TiXmlNode& node) {
    const TiXmlElement* element = node.ToElement();
    if (!element && node.ToDocument()) element = node.ToDocument()->RootElement();
    if (!element) return std::string();
    if (Lower(element->ValueStr()) == "command") {
        const char* id = element->Attribute("id");
        return Lower("cmd::" + std::string(id ? id : ""));
    }
    return Lower(element->ValueStr());
}

SmartLogger::SmartLogger(Clock clock) : m_clock(clock ? clock : NowMs) {}

SmartLogger::~SmartLogger() = default;

int SmartLogger::DayOfMonth() const { return LocalParts(m_clock()).tm_mday; }

std::string SmartLogger::FilePath() {
    platform::CriticalSectionLock lock(m_section);
    return m_logger ? m_logger->Path() : std::string();
}

void SmartLogger::SetDirectory(const std::string& directory) {
    platform::CriticalSectionLock lock(m_section);
    if (directory.empty()) throw std::runtime_error("Log path is empty");
    const std::tm today = LocalParts(m_clock());
    char date[16];
    std::strftime(date, sizeof date, "%d%m%y", &today);
    const std::string path = directory + (directory.back() == '/' ? "" : "/") + "XDF" + date + ".log";
    std::unique_ptr<filelog::Logger> logger = filelog::CreateFileLogger(path, nullptr, false, false);
    if (!logger) throw std::runtime_error("Failed to create data flow logger");
    logger->SetConsoleLevel(0);
    logger->SetClock(m_clock);
    m_logger = std::move(logger);
    m_directory = directory;
    m_openDay = today.tm_mday;
}

void SmartLogger::SetStrategy(uint32_t id) {
    platform::CriticalSectionLock lock(m_section);
    std::unique_ptr<LogStrategy> strategy;
    if (id == 2)
        strategy = std::make_unique<Normal>();
    else if (id == 3)
        strategy = std::make_unique<Comprehensive>();
    else
        strategy = std::make_unique<Minimal>();
    strategy->Fill();
    m_strategy = std::move(strategy);
    m_strategyId = id;
}

bool SmartLogger::Init(const std::string& directory, uint32_t strategyId) {
    platform::CriticalSectionLock lock(m_section);
    SetDirectory(directory);
    SetStrategy(strategyId);
    LogText("Data flow logger initialized. Path: " + (directory.empty() ? std::string("null") : directory) +
                ", Level: " + std::to_string(strategyId),
            kSystem, kBoth);
    return true;
}

bool SmartLogger::LogNode(const TiXmlNode& node, uint32_t kind, uint32_t direction) {
    return Write(&node, nullptr, kind, direction);
}

bool SmartLogger::LogText(const std::string& xml, uint32_t kind, uint32_t direction) {
    return Write(nullptr, &xml, kind, direction);
}

bool SmartLogger::Write(const TiXmlNode* node, const std::string* xml, uint32_t kind, uint32_t direction) {
    platform::CriticalSectionLock lock(m_section);
    if (m_logger && DayOfMonth() != m_openDay) {
        try {
            Init(m_directory, m_strategyId);
        } catch (const std::runtime_error& e) {
            xclog::LogQuietly(xclog::warning, std::string("Failed to reopen data flow logger: ") + e.what());
        }
    }
    if (!m_logger) return false;
    try {
        if (kind == kData && !(node ? m_strategy->AcceptsNode(*node) : m_strategy->AcceptsText(*xml))) return false;
        std::string text;
        if (node) {
            TiXmlPrinter printer;
            printer.SetStreamPrinting();
            node->Accept(&printer);
            text = printer.Str();
        } else {
            text = *xml;
        }
        std::string masked;
        if (MaskPassword(text, masked)) text.swap(masked);
        // The first password element is not the only secret a message may hold: a
        // second one, another spelling, a proxy's password attribute, a PIN.
        MaskPasswords(text);
        return m_logger->Printf(LevelOfKind(kind), "%s %s", DirectionTag(direction), text.c_str());
    } catch (const std::runtime_error& e) {
        m_logger->Printf(4, "%s %s: %s", "><", "Exception in log function", e.what());
        return false;
    }
}

std::unique_ptr<SmartLogger> CreateDataFlowLogger(const std::string& directory, uint32_t strategyId,
                                                  SmartLogger::Clock clock) {
    auto logger = std::make_unique<SmartLogger>(clock);
    logger->Init(directory, strategyId);
    return logger;
}

}  // namespace smartlog

bool MaskPassword(const std::string& text, std::string& out) {
    static const std::string kOpen = "<password>";
    const std::size_t open = text.find(kOpen);
    if (open == std::string::npos) return false;
    const std::size_t start = open + kOpen.size();
    const std::size_t close = text.find("</password>", start);
    out = text.substr(0, start) + "*" + (close == std::string::npos ? std::string() : text.substr(close));
    return true;
}

std::string GetTimestampText() { return GetTimestampText(filelog::NowMs()); }

std::string GetTimestampText(int64_t ms) {
    const std::tm t = filelog::LocalParts(ms);
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d-%02d%02d%02d.%03d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

}  // namespace qxa

#pragma once
// The data-flow logger: the XML traffic between the client and the library in a
// daily file of its own, "XDF<ddMMyy>.log", through a file logger. A strategy keeps
// the data messages worth a line; warnings, errors, audit and system notes always
// pass. Passwords are masked before a line is written.
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include <tinyxml.h>

#include "common/FileLogger.h"
#include "platform/CriticalSection.h"

namespace qxa {

namespace smartlog {

// Record kinds.
inline constexpr uint32_t kData = 1;
inline constexpr uint32_t kWarning = 2;
inline constexpr uint32_t kError = 4;
inline constexpr uint32_t kAudit = 8;
inline constexpr uint32_t kSystem = 16;
// Directions: ">>", "<<", "><".
inline constexpr uint32_t kToLibrary = 1;
inline constexpr uint32_t kToClient = 2;
inline constexpr uint32_t kBoth = 3;

class ILog {
public:
    virtual bool LogNode(const TiXmlNode& node, uint32_t kind, uint32_t direction) = 0;
    virtual bool LogText(const std::string& xml, uint32_t kind, uint32_t direction) = 0;
    virtual void SetStrategy(uint32_t id) = 0;
    virtual void SetDirectory(const std::string& directory) = 0;
    virtual bool Init(const std::string& directory, uint32_t strategyId) = 0;

protected:
    ~ILog() = default;
};

class LogStrategy {
public:
    virtual ~LogStrategy() = default;
    virtual void Fill() {}
    virtual bool AcceptsNode(const TiXmlNode& node) const;
    // Throws std::runtime_error when the text's kind cannot be read.
    virtual bool AcceptsText(const std::string& xml) const;

protected:
    std::set<std::string> m_kinds;
};

class Minimal : public LogStrategy {
public:
    void Fill() override;
};

class Normal : public Minimal {
public:
    void Fill() override;
};

class Comprehensive : public LogStrategy {
public:
    bool AcceptsNode(const TiXmlNode&) const override { return true; }
    bool AcceptsText(const std::string&) const override { return true; }
};

// "cmd::<id>" for a command, else the root element's name, in lower case. Throws
// std::runtime_error "Wrong data format. ..." when it cannot be read.
std::string GetMessageKind(const std::string& xml);
std::string GetMessageKind(const TiXmlNode& node);

class SmartLogger final : public ILog {
public:
    // The local time in milliseconds since 1970 (for tests).
    using Clock = int64_t (*)();

    explicit SmartLogger(Clock clock = nullptr);
    ~SmartLogger();

    bool LogNode(const TiXmlNode& node, uint32_t kind, uint32_t direction) override;
    bool LogText(const std::string& xml, uint32_t kind, uint32_t direction) override;
    void SetStrategy(uint32_t id) override;
    // Throws std::runtime_error "Log path is empty" or "Failed to create data flow logger".
    void SetDirectory(const std::string& directory) override;
    bool Init(const std::string& directory, uint32_t strategyId) override;

    std::string FilePath();

private:
    bool Write(const TiXmlNode* node, const std::string* xml, uint32_t kind, uint32_t direction);
    int DayOfMonth() const;

    Clock m_clock;
    platform::CriticalSection m_section;
    uint32_t m_strategyId QXA_GUARDED_BY(m_section) = 0;
    std::string m_directory QXA_GUARDED_BY(m_section);
    std::unique_ptr<LogStrategy> m_strategy QXA_GUARDED_BY(m_section);
    std::unique_ptr<filelog::Logger> m_logger QXA_GUARDED_BY(m_section);
    int m_openDay QXA_GUARDED_BY(m_section) = 0;
};

std::unique_ptr<SmartLogger> CreateDataFlowLogger(const std::string& directory, uint32_t strategyId,
                                                  SmartLogger::Clock clock = nullptr);

}  // namespace smartlog

// With "<password>" in the text: `out` is the text with what follows the first
// "<password>" up to the first "</password>" (or to the end) replaced by "*", and
// true. Otherwise false, `out` untouched.
bool MaskPassword(const std::string& text, std::string& out);

// The local time now as YYMMDD-HHMMSS.mmm.
std::string GetTimestampText();
// The same of a time in milliseconds since 1970.
std::string GetTimestampText(int64_t ms);

}  // namespace qxa

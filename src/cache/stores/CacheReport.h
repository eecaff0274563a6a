#pragma once
// The failure report of the cache and the trade client's readers: what failed
// and where it was caught. Thrown by value, caught by reference, and only as
// itself (no base class).
#include <cstdint>
#include <string>

namespace qxa {

class CExceptionReport {
public:
    // The longest text taken over from a caught library exception.
    static constexpr size_t kMessageMax = 260;
    static constexpr const char* kOtherFailure = "Trade";

    // A null text is an empty one.
    CExceptionReport(const char* message, const char* function, const char* file, uint32_t line);

    const std::string& Message() const { return m_message; }
    const std::string& Function() const { return m_function; }
    const std::string& File() const { return m_file; }
    uint32_t Line() const { return m_line; }

    // Inside a catch block: the exception being handled as a report of this
    // place. A report passes unchanged; a std::exception gives its text (at most
    // kMessageMax characters); anything else `otherText`.
    static CExceptionReport FromCurrent(const char* function, const char* file, uint32_t line,
                                        const char* otherText = kOtherFailure);

    // "User Exception: <message>, Func:<function>, File: <file>, Ln: <line>"
    std::string Describe() const;

private:
    std::string m_message;
    std::string m_function;
    std::string m_file;
    uint32_t m_line;
};

}  // namespace qxa

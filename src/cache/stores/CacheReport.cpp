/*
 * Turns whatever exception is being handled into one report type with its place, and formats that
 * report as a line of text.
 */
#include "cache/stores/CacheReport.h"

#include <exception>

namespace qxa {

// Null is replaced here because constructing a std::string from a null pointer is undefined.
CExceptionReport::CExceptionReport(const char* message, const char* function, const char* file, uint32_t line)
    : m_message(message ? message : ""), m_function(function ? function : ""), m_file(file ? file : ""), m_line(line) {}

CExceptionReport CExceptionReport::FromCurrent(const char* function, const char* file, uint32_t line,
                                               const char* otherText) {
    try {
        // Rethrowing lets the clauses below sort the exception by type. With none being handled, a
        // bare throw ends the program through std::terminate.
        throw;
    } catch (const CExceptionReport& report) {
        return report;
    } catch (const std::exception& e) {
        // A text of 300 characters keeps its first 260.
        const std::string text = std::string(e.what()).substr(0, kMessageMax);
        return CExceptionReport(text.c_str(), function, file, line);
    } catch (...) {
        return CExceptionReport(otherText, function, file, line);
    }
}

std::string CExceptionReport::Describe() const {
    return "User Exception: " + m_message + ", Func:" + m_function + ", File: " + m_file +
           ", Ln: " + std::to_string(m_line);
}

}  // namespace qxa

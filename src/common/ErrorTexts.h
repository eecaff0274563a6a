#pragma once
// Numbered error texts in Russian and English. Texts are Windows-1251.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/ProcessSwitches.h"

namespace qxa {

struct ErrorTextRow {
    uint32_t code;
    const char* english;
    const char* russian;
};

// The 60 rows, code i at position i.
extern const ErrorTextRow ErrorTexts[60];
constexpr uint32_t kErrorTextCount = 60;

// The row of a code, or null when the table lacks it.
const ErrorTextRow* FindErrorText(uint32_t code);

// A message is at most 1023 characters and its terminator; a caller that
// passes its own buffer gives one of at least this size.
constexpr size_t kErrorMessageSize = 1024;

// An error message built from ErrorTexts: "{code} " and the text in Russian
// (mode 0), English (mode 1), or English, 0x0C and Russian (mode 2). Texts that
// would not fit are cut.
class CErrorMessage {
public:
    // A code of 0 sets the record up without writing a text.
    explicit CErrorMessage(char* buffer = nullptr, int32_t mode = 0, uint32_t code = 0, ...);
    ~CErrorMessage() = default;
    CErrorMessage(const CErrorMessage&) = delete;
    CErrorMessage& operator=(const CErrorMessage&) = delete;

    // Sets the record up afresh and writes the text of the code (no arguments).
    CErrorMessage& Init(uint32_t code, char* buffer = nullptr, int32_t mode = 0);
    // Appends the text of the code; returns the characters the table texts
    // took, or the new length when the row-0 fallback replaced the text.
    int32_t Format(uint32_t code, int32_t mode, ...);
    int32_t FormatV(uint32_t code, int32_t mode, va_list args);

    const char* Text() const { return text; }
    int32_t Length() const { return length; }

    int32_t languageMode = 0;
    char* text = nullptr;
    bool ownsText = false;
    int32_t length = 0;

private:
    void SetUp(char* buffer, int32_t mode);
    void Append(std::string_view s);
    bool AppendFormatted(const char* format, va_list args, int32_t& written);
    void Fallback(uint32_t code, bool colon, bool english);

    std::unique_ptr<char[]> m_own;
};

// The English text when the code is positive, LanguageSwitch is not 0 and an
// English text is given; otherwise the Russian text.
const char* SelectLanguageText(const char* russian, int32_t code, const char* english);

// The library's own string resource of that id (Russian), chosen against the
// English text like SelectLanguageText. The text lives in a per-thread string
// that the thread's next call overwrites. An unknown id gives the empty text.
const char* LoadResourceTextSelect(uint32_t resourceId, int32_t code, const char* english);
// The resource text itself, or null when the table lacks the id.
const char* FindResourceText(uint32_t resourceId);

// "{code} " and the code's text in the language of LanguageSwitch.
std::string ErrorCodeText(uint32_t code);
// The same with the text's arguments (null: not given).
std::string ErrorCodeText(uint32_t code, const char* first, const char* second = nullptr);
// The same with the names its conversions take, in order. The texts are
// formatted with varargs: a conversion the caller gave no name for gets the
// empty text, so that none reads past the arguments (at most three).
std::string ErrorCodeText(uint32_t code, std::initializer_list<const char*> names);
// How many conversions the code's text has (0 for an unknown code).
int ErrorTextConversionCount(uint32_t code);

// The reason of a rejection: the server's text for result code 30 when it has
// one; otherwise the text of code 36 in the language of LanguageSwitch.
std::string RejectReasonText(int32_t resultCode, const char* serverText);

// Formats into a 1024-byte text; true when the result has 0 to 1023
// characters. Otherwise `out` receives the format error text followed by the
// format itself, cut, and "...", and the result is false.
bool FormatToVariant(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace qxa

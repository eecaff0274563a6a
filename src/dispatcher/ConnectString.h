#pragma once
// The connection string: key=value pairs, each ended by ";" (the last may end
// with the text), read into the connection settings.
//
// The connect road fills the settings field by field (CConnectSettings::Assign):
// the grammar has no escape, so a value holding ";" or "=" would not pass through
// it unchanged and could set another key. The composed string is kept for the
// trade log only, with its password masked.
#include <cstdint>
#include <string>
#include <string_view>

namespace qxa {

struct CConnectSettings;

inline constexpr int32_t kConnectStringEmpty = -2000;
inline constexpr int32_t kConnectStringMissingKey = -2005;
// The width of the login's and the password's fields; a value keeps one less.
inline constexpr int32_t kConnectFieldWidth = 32;

// 1 when the key stands at the string's start or right after a ";" and is
// followed by "=": the value up to a zero, a line feed or a ";" (carriage returns
// and further "=" dropped), at most limit - 1 characters, goes to `out`. Only the
// key's first occurrence counts. 0 otherwise, with `out` empty. `out` holds at
// least `limit` bytes; a limit below 1 writes nothing.
int32_t GetConnectParam(const char* connectString, const char* key, char* out, int32_t limit);

// The same; a key not found throws std::runtime_error "Параметр <key> отсутствует".
int32_t GetRequiredConnectParam(const char* connectString, const char* key, char* out, int32_t limit);

// Reads every key of the grammar into `settings`. Returns the result code, also
// stored in `resultCode`: 0, -2000 for an empty string, -2005 for a required key
// that is missing (its text in `errorText`; the fields read before it stay).
int32_t ParseConnectString(CConnectSettings& settings, const char* connectString, int32_t& resultCode,
                           std::string& errorText);

// Copies one field of the login's width whole.
void CopyConnectField(char (&destination)[kConnectFieldWidth], const char (&source)[kConnectFieldWidth]);

// "HOST=h;SERVICE=p;LOGIN=l;PWD=w;TSCLIENT_LOG=path"; with maskPassword the
// password is written as "*".
std::string ComposeConnectString(std::string_view host, std::string_view port, std::string_view login,
                                 std::string_view password, std::string_view tradeClientLog, bool maskPassword);

}  // namespace qxa

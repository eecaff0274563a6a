/*
 * Passes what is written to the log stream on to the file's own buffer, replacing control bytes by
 * their escaped text unless the buffer is raw. The stream owns both the file and the escaping
 * buffer, and the buffer has a sink only while the file is open, so a write at another time fails.
 * A raw scope finds the buffer through the stream and switches its flag for as long as it lives.
 */
#include "common/TradeClientLogStream.h"

#include <string_view>

#include "common/ControlEscape.h"

namespace qxa {

bool ControlEscapingBuf::Write(const char* s, std::streamsize n) {
    if (!m_sink) return false;
    return m_sink->sputn(s, n) == n;
}

ControlEscapingBuf::int_type ControlEscapingBuf::overflow(int_type c) {
    // An end-of-file value carries no character; the answer only has to differ from eof to mean
    // success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize ControlEscapingBuf::xsputn(const char* s, std::streamsize n) {
    if (m_raw) return Write(s, n) ? n : 0;
    // Counts characters of the input, not the bytes written: for "a", a line break and "b" the
    // result is 3, however long the escaped text is. After a failure the count stops before the
    // part that did not go through.
    std::streamsize done = 0;
    std::string escaped;
    while (done < n) {
        std::streamsize run = done;
        while (run < n && !IsControlByte(s[run])) ++run;
        if (run > done && !Write(s + done, run - done)) return done;
        done = run;
        if (done == n) break;
        escaped.clear();
        AppendControlEscaped(escaped, std::string_view(s + done, 1));
        if (!Write(escaped.data(), std::streamsize(escaped.size()))) return done;
        ++done;
    }
    return n;
}

int ControlEscapingBuf::sync() { return m_sink ? m_sink->pubsync() : -1; }

// The base is built before m_escaping, so it starts without a buffer; rdbuf then sets the buffer
// and clears the badbit this caused.
TradeClientLogStream::TradeClientLogStream() : std::ostream(nullptr) { rdbuf(&m_escaping); }

TradeClientLogStream::~TradeClientLogStream() {
    // The members are destroyed before the base, which must not be left pointing at the buffer.
    rdbuf(nullptr);
    m_escaping.SetSink(nullptr);
}

void TradeClientLogStream::open(const std::string& path, std::ios::openmode mode) {
    m_escaping.SetSink(nullptr);
    m_file.open(path, mode);
    if (!m_file.is_open()) {
        setstate(std::ios::failbit);
        return;
    }
    m_escaping.SetSink(m_file.rdbuf());
    clear();
}

void TradeClientLogStream::close() {
    m_file.close();
    m_escaping.SetSink(nullptr);
    // The file stream is left without a buffer (badbit) by every close; failbit says
    // that the close itself failed.
    if (m_file.rdstate() & std::ios::failbit) setstate(std::ios::failbit);
}

TsLogRawScope::TsLogRawScope(std::ostream& stream) : m_buf(dynamic_cast<ControlEscapingBuf*>(stream.rdbuf())) {
    if (!m_buf) return;
    // The earlier state is kept so that an inner scope does not end an outer one.
    m_wasRaw = m_buf->Raw();
    m_buf->SetRaw(true);
}

TsLogRawScope::~TsLogRawScope() {
    if (m_buf) m_buf->SetRaw(m_wasRaw);
}

}  // namespace qxa

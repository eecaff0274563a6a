#pragma once
// The trade log's stream: what is written through it reaches the file with every
// control byte escaped (common/ControlEscape.h), since the server's texts (names,
// codes, error texts) are written into entries and a terminal showing the log must
// not obey them. The log's own structure (each entry's line break, the header, the
// stream trace's lines) is written inside a TsLogRawScope.
#include <ios>
#include <streambuf>
#include <string>

#include "platform/CloexecOfstream.h"

namespace qxa {

// Unbuffered: each write goes on to the sink at once, in order, escaped unless raw.
class ControlEscapingBuf final : public std::streambuf {
public:
    void SetSink(std::streambuf* sink) { m_sink = sink; }
    void SetRaw(bool raw) { m_raw = raw; }
    bool Raw() const { return m_raw; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool Write(const char* s, std::streamsize n);

    std::streambuf* m_sink = nullptr;
    bool m_raw = false;
};

// A close-on-exec file (platform/CloexecOfstream.h) behind the escaping buffer.
class TradeClientLogStream final : public std::ostream {
public:
    TradeClientLogStream();
    ~TradeClientLogStream() override;
    TradeClientLogStream(const TradeClientLogStream&) = delete;
    TradeClientLogStream& operator=(const TradeClientLogStream&) = delete;

    // As CloexecOfstream::open and close; failbit when the open fails.
    void open(const std::string& path, std::ios::openmode mode);
    bool is_open() const noexcept { return m_file.is_open(); }
    void close();

private:
    platform::CloexecOfstream m_file;
    ControlEscapingBuf m_escaping;
};

// While it lives, what is written to the stream goes unescaped; on any other stream
// it does nothing.
class TsLogRawScope {
public:
    explicit TsLogRawScope(std::ostream& stream);
    ~TsLogRawScope();
    TsLogRawScope(const TsLogRawScope&) = delete;
    TsLogRawScope& operator=(const TsLogRawScope&) = delete;

private:
    ControlEscapingBuf* m_buf;
    bool m_wasRaw = false;
};

}  // namespace qxa

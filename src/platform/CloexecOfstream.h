#pragma once
// An output file stream whose file is not inherited by the programs the host starts:
// the descriptor is opened close-on-exec, in the same call that opens it, so that no
// fork of another thread can catch it open. It stands where a std::ofstream would, with
// the part of that interface the library uses.
#include <ios>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace qxa {

namespace platform {

class CloexecOfstream : public std::ostream {
public:
    CloexecOfstream();
    ~CloexecOfstream() override;
    CloexecOfstream(const CloexecOfstream&) = delete;
    CloexecOfstream& operator=(const CloexecOfstream&) = delete;

    // As std::ofstream::open for std::ios::out with app or trunc (binary or not): the
    // file is created when missing; on failure the stream is left closed with its
    // failbit set. A file open before is closed first.
    void open(const std::string& path, std::ios::openmode mode = std::ios::out);
    bool is_open() const noexcept { return m_file != nullptr; }
    // Writes what is buffered and closes the file; failbit when either fails.
    void close();

private:
    std::unique_ptr<std::streambuf> m_file;
};

}  // namespace platform

}  // namespace qxa

#include "common/Helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <glob.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace qxa {

char* CopyStringBounded(char* destination, const char* source, size_t size) {
    if (!destination || size == 0) return destination;
    if (!source || size == 1) {
        destination[0] = '\0';
        return destination;
    }
    const size_t n = strnlen(source, size - 1);
    std::memcpy(destination, source, n);
    destination[n] = '\0';
    return destination;
}

int32_t CompareTextNoCase(const char* a, const char* b, const uint64_t* count) {
    a = a ? a : "";
    b = b ? b : "";
    const int blind = count ? strncasecmp(a, b, size_t(*count)) : strcasecmp(a, b);
    if (blind != 0) return blind < 0 ? -1 : 1;
    const int exact = std::strcmp(a, b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

int32_t NextToken(char** cursor, uint32_t separator, std::string& token, uint8_t advance, uint8_t cut) {
    token.clear();
    if (!cursor || !*cursor) return 0;
    char* start = *cursor;
    char* sep = std::strchr(start, int(separator & 0xFF));
    if (separator == 0) sep = nullptr;
    char* end = sep ? sep : start + std::strlen(start);
    token.assign(start, end);
    if (sep && cut) *sep = '\0';
    if (advance) *cursor = sep ? sep + 1 : end;
    return int32_t(token.size());
}

int32_t KeyValue(char** cursor, uint32_t separator1, uint32_t separator2, std::string& key, std::string& value,
                 uint8_t advance, uint8_t cut) {
    key.clear();
    value.clear();
    if (!cursor || !*cursor) return 0;
    char* p = *cursor;
    // Look first, change the source only on success.
    char* sep1 = separator1 ? std::strchr(p, int(separator1 & 0xFF)) : nullptr;
    char* keyEnd = sep1 ? sep1 : p + std::strlen(p);
    char* v = sep1 ? sep1 + 1 : keyEnd;
    char* sep2 = separator2 ? std::strchr(v, int(separator2 & 0xFF)) : nullptr;
    char* valueEnd = sep2 ? sep2 : v + std::strlen(v);
    if (keyEnd == p || valueEnd == v) return 0;
    key.assign(p, keyEnd);
    value.assign(v, valueEnd);
    if (cut) {
        if (sep1) *sep1 = '\0';
        if (sep2) *sep2 = '\0';
    }
    if (advance) *cursor = sep2 ? sep2 + 1 : valueEnd;
    return int32_t(key.size() + value.size());
}

// ---- LineSplitter -------------------------------------------------------------------

void LineSplitter::Reset() {
    m_separator = 0;
    m_candidates.clear();
    m_fields.clear();
}

void LineSplitter::SetCandidates(const char* candidates) {
    m_separator = 0;
    m_candidates = candidates ? candidates : "";
}

int32_t LineSplitter::Split(const char** cursor, const char* end, int32_t* after, int32_t* before) {
    m_fields.clear();
    if (!cursor || !*cursor) return 0;
    const char* p = *cursor;
    if (!end) end = p + std::strlen(p);
    while (p < end && (*p == '\r' || *p == '\n')) {
        if (*p == '\r' && before) ++*before;
        ++p;
    }
    if (m_separator == 0) {
        if (*end == '\0')
            for (char c : m_candidates)
                if (std::memchr(p, c, size_t(end - p))) {
                    m_separator = uint8_t(c);
                    break;
                }
        if (m_separator == 0) {
            *cursor = end;
            return 0;
        }
    }
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
    if (!lineEnd) lineEnd = end;
    while (p < lineEnd) {
        const char* sep = static_cast<const char*>(std::memchr(p, m_separator, size_t(lineEnd - p)));
        const char* fieldEnd = sep ? sep : lineEnd;
        const char* a = p;
        const char* b = fieldEnd;
        while (a < b && *a == ' ') ++a;
        while (b > a && b[-1] == ' ') --b;
        m_fields.emplace_back(a, b);
        p = sep ? sep + 1 : lineEnd;
    }
    while (p < end && (*p == '\r' || *p == '\n')) {
        if (*p == '\r' && after) ++*after;
        ++p;
    }
    *cursor = p;
    return int32_t(m_fields.size());
}

const char* LineSplitter::GetField(int32_t i) const {
    return i >= 0 && size_t(i) < m_fields.size() ? m_fields[size_t(i)].c_str() : "";
}

// ---- IdRefCounter ---------------------------------------------------------------------

int32_t IdRefCounter::AddRef(uint32_t id) {
    std::lock_guard lk(m_mutex);
    return int32_t(++m_counts[id]);
}

int32_t IdRefCounter::Release(uint32_t id) {
    std::lock_guard lk(m_mutex);
    auto it = m_counts.find(id);
    if (it == m_counts.end()) return 0;
    const uint32_t left = --it->second;
    if (left == 0) m_counts.erase(it);
    return int32_t(left);
}

void IdRefCounter::Clear() {
    std::lock_guard lk(m_mutex);
    m_counts.clear();
}

bool IdRefCounter::Contains(uint32_t id) {
    std::lock_guard lk(m_mutex);
    return m_counts.count(id) != 0;
}

std::vector<uint32_t> IdRefCounter::GetIds() {
    std::lock_guard lk(m_mutex);
    std::vector<uint32_t> ids;
    ids.reserve(m_counts.size());
    for (const auto& [id, count] : m_counts) ids.push_back(id);
    return ids;
}

// ---- files ---------------------------------------------------------------------------------

int32_t WriteFileBytes(const char* path, const void* data, uint32_t size, uint32_t extraFlags, uint32_t,
                       int32_t keepOpen) {
    if (!path || (size && !data)) return -1;
    int flags = O_WRONLY | O_CLOEXEC;
    if (extraFlags & kOpenAppend) flags |= O_APPEND;
    if (extraFlags & kOpenCreate) flags |= O_CREAT;
    if (extraFlags & kOpenTruncate) flags |= O_TRUNC;
    if (extraFlags & kOpenExclusive) flags |= O_EXCL;
    int fd = open(path, flags, 0600);
    if (fd < 0) return -1;
    if (keepOpen && fd == 0) {  // 0 means success without a descriptor: keep clear of it
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
        if (moved < 0) return -1;
        fd = moved;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return -1;
        }
        p += n;
        left -= size_t(n);
    }
    if (keepOpen) return fd;
    close(fd);
    return 0;
}

namespace {

int32_t ReadAll(int fd, uint8_t* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return int32_t(got);
}

}  // namespace

int32_t ReadHandleToBuffer(int fd, uint8_t* buffer, uint32_t size) {
    if (fd < 0) return -1;
    const int32_t r = buffer ? ReadAll(fd, buffer, std::min<size_t>(size, size_t(std::numeric_limits<int32_t>::max())))
                             : -1;
    close(fd);
    return r;
}

int32_t ReadHandleToBuffer(int fd, std::vector<uint8_t>& buffer) {
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 0 || st.st_size > std::numeric_limits<int32_t>::max()) {
        close(fd);
        return -1;
    }
    buffer.resize(size_t(st.st_size));
    const int32_t r = ReadAll(fd, buffer.data(), buffer.size());
    close(fd);
    if (r >= 0) buffer.resize(size_t(r));
    return r;
}

int32_t ReadFileToBuffer(const char* path, uint8_t* buffer, uint32_t size) {
    return path ? ReadHandleToBuffer(open(path, O_RDONLY | O_CLOEXEC), buffer, size) : -1;
}

int32_t ReadFileToBuffer(const char* path, std::vector<uint8_t>& buffer) {
    return path ? ReadHandleToBuffer(open(path, O_RDONLY | O_CLOEXEC), buffer) : -1;
}

bool GetFileSizeAndTime(const char* path, int64_t& size, uint32_t& time) {
    struct stat st {};
    if (!path || stat(path, &st) != 0) return false;
    size = int64_t(st.st_size);
    time = uint32_t(st.st_mtim.tv_sec);
    return true;
}

bool SetFileWriteTime(const char* path, uint32_t seconds) {
    if (!path) return false;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, path, times, 0) == 0;
}

void DeleteFileIfEmpty(const char* path) {
    struct stat st {};
    if (path && stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) unlink(path);
}

bool FileExists(const char* path, uint8_t filesOnly, uint32_t* error) {
    if (!path || !*path) {
        if (error) *error = ENOENT;
        return false;
    }
    auto matches = [filesOnly](const char* p) {
        struct stat st {};
        return stat(p, &st) == 0 && !(filesOnly && S_ISDIR(st.st_mode));
    };
    if (!std::strpbrk(path, "*?")) {
        struct stat st {};
        if (stat(path, &st) != 0) {
            if (error) *error = uint32_t(errno);
            return false;
        }
        if (filesOnly && S_ISDIR(st.st_mode)) {
            if (error) *error = EISDIR;
            return false;
        }
        return true;
    }
    glob_t g{};
    bool found = false;
    if (glob(path, GLOB_NOSORT, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc && !found; ++i) found = matches(g.gl_pathv[i]);
    globfree(&g);
    if (!found && error) *error = ENOENT;
    return found;
}

std::string JoinPath(const char* base, const char* name) {
    std::string path = base ? base : "";
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    if (!path.empty() && path.back() == '\\') path.back() = '/';
    path += name ? name : "";
    return path;
}

uint32_t CreateSubDirectory(const char* base, const char* name) {
    return mkdir(JoinPath(base, name).c_str(), 0777) == 0 ? 0 : uint32_t(errno);
}

uint32_t DeleteDirectoryTree(const char* base, const char* name, const char* pattern) {
    const std::string dir = JoinPath(base, name);
    uint32_t last = 0;
    if (pattern) {
        // "*.*" means every file, as it does on the original platform.
        const std::string glob = std::strcmp(pattern, "*.*") == 0 ? "*" : pattern;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string file = dir + "/" + e->d_name;
                struct stat st {};
                if (lstat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
                if (fnmatch(glob.c_str(), e->d_name, 0) != 0) continue;
                if (unlink(file.c_str()) != 0) last = uint32_t(errno);
            }
            closedir(d);
        } else {
            last = uint32_t(errno);
        }
    }
    if (rmdir(dir.c_str()) != 0) last = uint32_t(errno);
    return last;
}

int32_t CanCreateFile(const char* path) {
    if (!path) return EINVAL;
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    close(fd);
    unlink(path);
    return 0;
}

// ---- bytes ---------------------------------------------------------------------------------

void* ReverseBytes(void* buffer, uint32_t n) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; p && i < n / 2; ++i) std::swap(p[i], p[n - 1 - i]);
    return buffer;
}

size_t HexDecode(uint8_t* out, const char* hex, int32_t length) {
    if (!out || !hex || length < 2) return 0;
    auto value = [](char c) -> uint8_t {
        if (c >= '1' && c <= '9') return uint8_t(c - '0');
        if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
        return 0;
    };
    size_t n = 0;
    for (int32_t i = 0; i + 1 < length; i += 2) out[n++] = uint8_t(value(hex[i]) << 4 | value(hex[i + 1]));
    return n;
}

std::string HexEncode(const void* bytes, uint32_t n, int32_t group) {
    static const char kDigits[] = "0123456789ABCDEF";
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::string out;
    if (!p) return out;
    out.reserve(size_t(n) * 3);
    for (uint32_t i = 0; i < n; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
        if (group > 0 && (i + 1) % uint32_t(group) == 0 && i + 1 < n) out += ' ';
    }
    return out;
}

}  // namespace qxa

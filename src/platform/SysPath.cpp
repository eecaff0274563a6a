// System layer: paths, files, backup rotation, host and user names, error texts.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/SysLayer.h"
#include "platform/CodePage.h"
#include "platform/SocketError.h"

namespace qxa {

namespace {

// Testing single bytes is enough because Windows-1251 has one byte per character: a separator's
// value cannot be part of a longer character.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Paths here are Windows-1251 text, the file system's names UTF-8: a path is
// converted exactly where it meets the system, as everywhere in the library,
// so that one name reaches one entry.
std::string FsName(const char* path) { return platform::Cp1251ToUtf8(path); }

// A name from the system as Windows-1251; false when it has characters that
// Windows-1251 lacks, as the text would then name some other entry.
bool FromFsName(const std::string& name, std::string* out) {
    std::string text = platform::Utf8ToCp1251(name);
    if (platform::Cp1251ToUtf8(text) != name) return false;
    *out = std::move(text);
    return true;
}

// Separators become "/", runs of them collapse to one (a leading pair stays),
// one trailing separator is dropped, and the empty path becomes ".".
std::string Normalise(const char* path) {
    std::string out;
    for (const char* p = path; *p; ++p) {
        const char c = IsSeparator(*p) ? '/' : *p;
        // The size test is what spares a leading pair: "//srv//a/" becomes "//srv/a", and "///a"
        // is cut to "//a".
        if (c == '/' && out.size() >= 2 && out.back() == '/') continue;
        out.push_back(c);
    }
    // A lone "/" has size 1 and survives as the root, while "//" loses one character and becomes
    // the root too.
    if (out.size() >= 2 && out.back() == '/') out.pop_back();
    if (out.empty()) out = ".";
    return out;
}

bool CopyOut(const std::string& text, char* out) {
    // 259 characters and the closing zero just fill a buffer of kSysPathSize bytes. With a null
    // out the call is only a length check.
    if (text.size() > kSysMaxPath) return false;
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// Makes the normalised path absolute and resolves "." and ".." by the text
// alone, as the system does for a full path (the entries need not exist).
bool MakeAbsolute(const std::string& path, std::string* out) {
    std::string full;
    if (path[0] == '/') {
        full = path;
    } else {
        char cwd[4096];
        std::string directory;
        // Fails when the working directory is longer than the buffer, has been removed, or has a
        // name that Windows-1251 cannot express.
        if (!getcwd(cwd, sizeof cwd) || !FromFsName(cwd, &directory)) return false;
        full = directory + "/" + path;
    }
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // Each round takes the text between two separators. "/a/./b/../c" gives a, then b, which ".."
    // removes again, then c, so the result is "/a/c". The empty piece before the first "/" is
    // skipped, and for the last piece next is the size, so pos ends one past it and the loop
    // stops.
    while (pos <= full.size()) {
        std::size_t next = full.find('/', pos);
        if (next == std::string::npos) next = full.size();
        const std::string part = full.substr(pos, next - pos);
        if (part == "..") {
            // At the root there is nothing to remove, so "/../a" is "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    if (result.empty()) result = "/";
    *out = std::move(result);
    return true;
}

// stat follows symbolic links, so callers judge the target: a link to a directory counts as a
// directory, and a dangling link as missing.
bool StatPath(const char* path, struct stat* st) { return path && stat(FsName(path).c_str(), st) == 0; }

// tv_nsec counts forwards even before 1970, so plain addition holds for negative times: -1 s and
// 500000000 ns give -500000. SysSetFileTime makes the opposite split.
int64_t TimespecToMicros(const timespec& ts) { return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000; }

void FillInfo(const struct stat& st, SysFileInfoData* info) {
    info->size = static_cast<uint64_t>(st.st_size);
    info->lastWriteMicros = TimespecToMicros(st.st_mtim);
    info->isDirectory = S_ISDIR(st.st_mode);
}

// Cuts a text that is too long but still ends it with a zero; the result tells whether all of it
// fitted.
bool CopyText(const char* text, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return false;
    std::snprintf(buffer, size, "%s", text);
    return std::strlen(text) < size;
}

}  // namespace

// ---------------------------------------------------------------------------
// Paths

bool SysFullPath(const char* path, char* out, bool absolute) {
    if (!path || !out) return false;
    const std::string normalised = Normalise(path);
    // This form only tidies separators and asks the system nothing: "a/../b" stays as it is.
    if (!absolute) return CopyOut(normalised, out);
    std::string full;
    if (!MakeAbsolute(normalised, &full)) return false;
    // The length limit applies to the resolved text, so a long path that shrinks through ".." can
    // still pass.
    return !full.empty() && CopyOut(full, out);
}

bool SysSplitPath(const char* path, char* directory, char* name) {
    if (!path) return false;
    const std::size_t length = std::strlen(path);
    // Handled before Normalise, which would turn the empty path into "." and make that the name.
    // It also keeps path[length - 1] below within the text.
    if (length == 0) {
        if (directory) std::strcpy(directory, ".");
        if (name) name[0] = '\0';
        return true;
    }
    const std::string normalised = Normalise(path);
    // Neither half can be longer than the whole, so after this check the results of CopyOut need
    // no test.
    if (normalised.size() > kSysMaxPath) return false;
    // Looks at the caller's text because Normalise has already dropped the trailing separator:
    // "a/b/" gives directory "a/b" and an empty name, but "a/b" gives "a" and "b".
    if (IsSeparator(path[length - 1])) {
        if (directory) CopyOut(normalised, directory);
        if (name) name[0] = '\0';
        return true;
    }
    const std::size_t slash = normalised.rfind('/');
    std::string dir, file;
    if (slash == std::string::npos) {
        dir = ".";
        file = normalised;
    } else {
        // The root keeps its separator: "/file" lies in "/", not in "".
        dir = slash == 0 ? std::string("/") : normalised.substr(0, slash);
        file = normalised.substr(slash + 1);
    }
    if (directory) CopyOut(dir, directory);
    if (name) CopyOut(file, name);
    return true;
}

bool SysJoinPath(const char* directory, const char* name, char* out) {
    if (!directory || !name || !out) return false;
    std::string joined = Normalise(directory);
    // Normalise never returns an empty text, so back() is valid. The test matters for the root,
    // which already ends in its separator.
    if (joined.back() != '/') joined.push_back('/');
    joined += name;
    return CopyOut(joined, out);
}

bool SysMakeDirectories(const char* path) {
    if (!path) return false;
    const std::string normalised = Normalise(path);
    if (normalised.size() > kSysMaxPath) return false;
    bool creating = false;
    // Starting at 1 steps over a leading "/", which would otherwise give an empty prefix. "/a/b"
    // is visited as "/a" and then "/a/b".
    std::size_t pos = 1;
    for (;;) {
        const std::size_t slash = normalised.find('/', pos);
        const std::string prefix = normalised.substr(0, slash);
        // Once one prefix is missing, those below it are taken to be missing too, so they go
        // straight to mkdir without another check.
        if (!creating && !SysIsDirectory(prefix.c_str())) creating = true;
        if (creating && mkdir(FsName(prefix.c_str()).c_str(), 0777) != 0) {
            // Someone else may have made it meanwhile.
            if (!(errno == EEXIST && SysIsDirectory(prefix.c_str()))) return false;
        }
        if (slash == std::string::npos) return true;
        pos = slash + 1;
    }
}

bool SysIsDirectory(const char* path) {
    struct stat st {};
    return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

bool SysPathExists(const char* path, char kind) {
    struct stat st {};
    if (!StatPath(path, &st)) return false;
    if (kind == 'a') return true;
    if (kind == 'd') return S_ISDIR(st.st_mode);
    return !S_ISDIR(st.st_mode);
}

bool SysIsRelativePath(const char* path) {
    if (!path) return false;
    if (IsSeparator(path[0])) return false;
    // A character followed by ":" is taken as a drive, so "c:x" is not relative. The first test
    // keeps path[1] from reading beyond an empty text, which counts as relative.
    return !(path[0] != '\0' && path[1] == ':');
}

bool SysTempPath(char* buffer, std::size_t size) {
    if (!buffer || size == 0) return false;
    const char* env = std::getenv("TMPDIR");
    std::string dir;
    // TMPDIR counts only when it is absolute and can be written in Windows-1251; otherwise the
    // directory is "/tmp".
    if (!env || env[0] != '/' || !FromFsName(env, &dir)) dir = "/tmp";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.size() >= size) return false;
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return true;
}

SysFile SysCreateTempFile(const char* subPath, const char* name, char* pathOut) {
    char temp[kSysPathSize];
    if (!SysTempPath(temp, sizeof temp)) return kSysInvalidFile;
    // subPath is put directly before the process id, so it needs its own trailing separator to be
    // a directory: with id 42, "logs/" and "a.txt" give "logs/42-a.txt" below the temporary
    // directory, but "logs" gives "logs42-a.txt".
    std::string path =
        std::string(temp) + "/" + (subPath ? subPath : "") + std::to_string(SysProcessId()) + "-" + (name ? name : "");
    if (path.size() > kSysMaxPath) return kSysInvalidFile;
    char full[kSysPathSize];
    char directory[kSysPathSize];
    if (!SysFullPath(path.c_str(), full, true) || !SysSplitPath(full, directory, nullptr)) return kSysInvalidFile;
    if (!SysMakeDirectories(directory)) return kSysInvalidFile;
    // The temporary directory is shared: never follow a planted link.
    const SysFile file = open(FsName(full).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) return kSysInvalidFile;
    // The open also succeeds on an existing file of that name, whose old contents must go.
    if (ftruncate(file, 0) != 0) {
        close(file);
        return kSysInvalidFile;
    }
    // Written only on success, as the absolute path; the buffer must hold kSysPathSize bytes.
    if (pathOut) std::memcpy(pathOut, full, std::strlen(full) + 1);
    return file;
}

// ---------------------------------------------------------------------------
// Files

SysFile SysOpenFile(const char* name, bool truncate, bool append) {
    if (!name) return kSysInvalidFile;
    const SysFile file = open(FsName(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0) return kSysInvalidFile;
    // truncate wins over append, since in an emptied file the start is also the end. append only
    // sets the first position here; keeping each write at the end is the job of SysWriteFile's own
    // append flag.
    if (truncate) {
        if (ftruncate(file, 0) != 0) {
            close(file);
            return kSysInvalidFile;
        }
    } else if (append && lseek(file, 0, SEEK_END) < 0) {
        close(file);
        return kSysInvalidFile;
    }
    return file;
}

SysFile SysOpenFileRead(const char* name) {
    if (!name) return kSysInvalidFile;
    const SysFile file = open(FsName(name).c_str(), O_RDONLY | O_CLOEXEC);
    return file < 0 ? kSysInvalidFile : file;
}

int64_t SysReadFile(SysFile file, void* buffer, std::size_t size) {
    if (file < 0 || (!buffer && size)) return -1;
    ssize_t n;
    // A signal that arrives before any byte was read is no failure, so the read is repeated. A
    // result below size is handed on as it is, and 0 means the end of the file.
    do {
        n = read(file, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int64_t>(n);
}

int64_t SysWriteFile(SysFile file, const void* buffer, std::size_t size, bool append) {
    if (file < 0 || (!buffer && size)) return -1;
    ssize_t n;
    if (append) {
        // One atomic append per call, as threads of a logger share the file.
        iovec io{const_cast<void*>(buffer), size};
        do {
            n = pwritev2(file, &io, 1, -1, RWF_APPEND);
        } while (n < 0 && errno == EINTR);
        // These three errors mean that the kernel or the file system lacks the call or its flag.
        // Only then does the code go on to seek to the end and write in two steps; another error,
        // such as a full disk, is final.
        if (n >= 0 || (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)) {
            return n < 0 ? -1 : static_cast<int64_t>(n);
        }
        if (lseek(file, 0, SEEK_END) < 0) return -1;
    }
    do {
        n = write(file, buffer, size);
    } while (n < 0 && errno == EINTR);
    // May be fewer bytes than asked for, so callers must compare the result with size, as
    // SysRenameFile does.
    return n < 0 ? -1 : static_cast<int64_t>(n);
}

int64_t SysSeekFile(SysFile file, int origin, int64_t offset) {
    int whence;
    switch (origin) {
        case 0:
        case 'B':
        case 'b':
        case 'S':
        case 's': whence = SEEK_SET; break;
        case 1:
        case 'C':
        case 'c': whence = SEEK_CUR; break;
        case 2:
        case 'E':
        case 'e': whence = SEEK_END; break;
        default: return -1;
    }
    // lseek reports the new position from the start whatever the origin, so origin 'E' with offset
    // 0 gives the file's size.
    const off_t position = lseek(file, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t SysTruncateFile(SysFile file, int64_t size) {
    // A size above the present one extends the file with zero bytes. The file position does not
    // move either way.
    if (size < 0 || ftruncate(file, static_cast<off_t>(size)) != 0) return -1;
    return size;
}

// A failed close is not repeated: Linux gives up the descriptor even then, and its number may
// already belong to another file.
bool SysCloseFile(SysFile file) { return file >= 0 && close(file) == 0; }

bool SysDeleteFile(const char* name) { return name && unlink(FsName(name).c_str()) == 0; }

bool SysRenameFile(const char* from, const char* to) {
    // Names that differ only in letter case count as the same one and are refused: "a.log" to
    // "A.log" gives false.
    if (!from || !to || strcasecmp(from, to) == 0) return false;
    const std::string fsFrom = FsName(from);
    const std::string fsTo = FsName(to);
    if (rename(fsFrom.c_str(), fsTo.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    // Another volume: copy, then remove the source.
    const SysFile in = SysOpenFileRead(from);
    if (in < 0) return false;
    const SysFile out = open(fsTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        close(in);
        return false;
    }
    char chunk[65536];
    bool ok = true;
    for (;;) {
        const int64_t n = SysReadFile(in, chunk, sizeof chunk);
        if (n == 0) break;
        // A short write counts as a failure too, because the source is removed afterwards.
        if (n < 0 || SysWriteFile(out, chunk, static_cast<std::size_t>(n), false) != n) {
            ok = false;
            break;
        }
    }
    close(in);
    // Some file systems report a failed write only at close, so this result must be known before
    // the source goes.
    if (close(out) != 0) ok = false;
    if (!ok) {
        // Removes the partial copy; the source is still whole, so a failed move loses no data from
        // it.
        unlink(fsTo.c_str());
        return false;
    }
    return unlink(fsFrom.c_str()) == 0;
}

bool SysSetFileTime(const char* name, int64_t microsSince1970) {
    if (!name) return false;
    // O_CREAT makes a missing file, empty, so the call can also serve to create one with a given
    // time.
    const SysFile file = open(FsName(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0) return false;
    timespec times[2]{};
    // Leaves the access time alone; only the modification time in times[1] is set.
    times[0].tv_nsec = UTIME_OMIT;
    int64_t seconds = microsSince1970 / 1000000;
    int64_t micros = microsSince1970 % 1000000;
    // Division rounds towards zero, but tv_nsec must not be negative. For -1 the quotient is 0 and
    // the remainder -1, which becomes second -1 with 999999 microseconds.
    if (micros < 0) {
        micros += 1000000;
        --seconds;
    }
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(micros * 1000);
    const bool ok = futimens(file, times) == 0;
    close(file);
    return ok;
}

bool SysFileInfo(SysFile file, SysFileInfoData* info) {
    struct stat st {};
    // info is filled only after fstat has succeeded, so a failure leaves the caller's data as it
    // was.
    if (!info || file < 0 || fstat(file, &st) != 0) return false;
    FillInfo(st, info);
    return true;
}

bool SysFileInfoByName(const char* name, SysFileInfoData* info) {
    struct stat st {};
    if (!info || !StatPath(name, &st)) return false;
    FillInfo(st, info);
    return true;
}

int RotateBackupFiles(const char* path) {
    char directory[kSysPathSize];
    char file[kSysPathSize];
    if (!path || !SysSplitPath(path, directory, file) || file[0] == '\0') return 1;
    std::string stem = file;
    std::string ext;
    const std::size_t dot = stem.rfind('.');
    // "app.log" splits into "app" and ".log" and gives "app.1.log". A dot in first place begins
    // the name, not an extension, so ".conf" gives ".conf.1".
    if (dot != std::string::npos && dot != 0) {
        ext = stem.substr(dot);  // with its dot
        stem.resize(dot);
    }
    char first[kSysPathSize];
    char second[kSysPathSize];
    char current[kSysPathSize];
    // All three paths are built before any file is touched, so one that is too long leaves the
    // existing backups alone.
    if (!SysJoinPath(directory, (stem + ".1" + ext).c_str(), first) ||
        !SysJoinPath(directory, (stem + ".2" + ext).c_str(), second) || !SysJoinPath(directory, file, current)) {
        return 1;
    }
    // Oldest first: each step frees the name that the next one needs. In the reverse order the
    // current file would replace the first backup before that had moved on.
    SysDeleteFile(second);
    SysRenameFile(first, second);
    SysRenameFile(current, first);
    return 1;
}

// ---------------------------------------------------------------------------
// Process facts and texts

bool SysHostName(char* buffer, std::size_t size) {
    if (!buffer || size == 0) return false;
    char name[256] = {};
    // Reading one byte less than the zeroed array holds keeps a final zero even if the system cuts
    // the name.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0' || std::strlen(name) >= size) {
        CopyText("UNKNOWN_HOST", buffer, size);
        return false;
    }
    std::memcpy(buffer, name, std::strlen(name) + 1);
    return true;
}

bool SysUserName(char* buffer, std::size_t size) {
    if (!buffer || size == 0) return false;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> scratch(16384);
    // A result of 0 with found still null means that the user has no entry. The entry's strings
    // lie in scratch, so the name is copied out before that is released.
    if (getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0] != '\0' && std::strlen(found->pw_name) < size) {
        std::memcpy(buffer, found->pw_name, std::strlen(found->pw_name) + 1);
        return true;
    }
    CopyText("unknown", buffer, size);
    return false;
}

// The result tells whether the code had a known text, not whether it fitted: a long text is cut
// and still gives true.
bool SysErrorText(int32_t code, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return false;
    if (const char* row = platform::SocketErrorTableText(code)) {
        CopyText(row, buffer, size);
        return true;
    }
    // An errno that SocketErrorFromErrno passed on unchanged gets its text here: 2 gives "No such
    // file or directory".
    if (code > 0 && code < 4096) {
        char text[256];
        // The GNU form may return a constant string and leave text untouched, so only the returned
        // pointer may be used.
        const char* message = strerror_r(code, text, sizeof text);  // GNU form
        if (message && std::strncmp(message, "Unknown error", 13) != 0) {
            std::string trimmed = message;
            while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
            CopyText(trimmed.c_str(), buffer, size);
            return true;
        }
    }
    std::snprintf(buffer, size, "Unknown error: %d", code);
    return false;
}

}  // namespace qxa

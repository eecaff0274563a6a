#pragma once
// The system layer: small wrappers over the kernel, the socket library and the
// file system with exact, documented contracts. Every function reports failure
// by its result (false, -1 or null) and throws nothing.
//
// Paths are narrow strings of at most kSysMaxPath characters; a function that
// builds a path refuses a longer one. Path outputs are caller buffers of at
// least kSysPathSize bytes. "\" is accepted as a separator and written as "/".
// Paths are Windows-1251 text like every text of the library; the names on
// disk are their UTF-8 form.
// Time-outs and sleeps are seconds as doubles, rounded to milliseconds.
#include <netinet/in.h>
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/CriticalSection.h"
#include "platform/Event.h"
#include "platform/Socket.h"

namespace qxa {

// ---------------------------------------------------------------------------
// Critical sections and the process-wide lock

platform::CriticalSection* SysInitCriticalSection(platform::CriticalSection* cs);
void SysDeleteCriticalSection(platform::CriticalSection* cs);
void SysEnterCriticalSectionRef(platform::CriticalSection* cs) QXA_ACQUIRE(cs);
void SysLeaveCriticalSectionRef(platform::CriticalSection* cs) QXA_RELEASE(cs);

// Holds the process-wide lock for its scope; must end on the thread that made it.
class SysLockGuard;
SysLockGuard* SysEnterCriticalSection(SysLockGuard* guard);
void SysLeaveCriticalSection(SysLockGuard* guard);

class SysLockGuard {
public:
    SysLockGuard() { SysEnterCriticalSection(this); }
    ~SysLockGuard() { SysLeaveCriticalSection(this); }
    SysLockGuard(const SysLockGuard&) = delete;
    SysLockGuard& operator=(const SysLockGuard&) = delete;
};

// ---------------------------------------------------------------------------
// Events (auto-reset, initially not signalled). An empty handle is "none".

using SysEventHandle = std::unique_ptr<platform::Event>;

SysEventHandle* SysCreateEvent(SysEventHandle* handle);  // stores null on failure
bool SysSetEvent(SysEventHandle* handle);
bool SysResetEvent(SysEventHandle* handle);
bool SysWaitEvent(SysEventHandle* handle, double seconds);  // negative seconds: no time-out
void SysCloseHandle(SysEventHandle* handle);

// ---------------------------------------------------------------------------
// Threads

inline constexpr std::size_t kSysThreadStackSize = 131072;

using SysThreadRoutine = uint32_t (*)(void* argument);

class SysThread;
struct SysThreadDeleter {
    void operator()(SysThread* thread) const noexcept;
};
// Closing a handle (resetting it) lets the thread run on to its end.
using SysThreadHandle = std::unique_ptr<SysThread, SysThreadDeleter>;

// A running thread with a stack of kSysThreadStackSize bytes usable by the routine.
bool SysCreateThread(SysThreadHandle* handle, SysThreadRoutine routine, void* argument);
// Waits for the thread's end (negative seconds: no time-out); on success closes
// the handle. False on time-out (the handle stays open), for an empty handle and
// when a thread tries to join itself.
bool SysJoinThread(SysThreadHandle* handle, double seconds);
// Threads are never killed here: they must be stopped cooperatively and joined.
// Always false; the handle stays open.
bool SysTerminateThread(SysThreadHandle* handle, uint32_t exitCode);
void SysCloseHandle(SysThreadHandle* handle);

// ---------------------------------------------------------------------------
// Thread-local storage slots

struct SysTlsSlot {
    pthread_key_t key = 0;
    bool allocated = false;
};

bool SysTlsAlloc(SysTlsSlot* slot);
bool SysTlsFree(SysTlsSlot* slot);
void* SysTlsGetValue(const SysTlsSlot* slot);
bool SysTlsSetValue(const SysTlsSlot* slot, void* value);

// ---------------------------------------------------------------------------
// Thread records: made on a thread's first use of one of these functions and
// kept until the library is unloaded.

inline constexpr std::size_t kSysThreadNameMax = 16;

const char* SysThreadIdText();            // "%d" of the thread id, or "?"
const char* SysGetThreadName();           // "[%04d]" of the thread id until set, or "?"
int32_t SysThreadSerial();                // 1 for the first record of the process; -1 without one
bool SysSetThreadName(const char* name);  // at most 16 characters
bool SysHasThreadRecord();                // never makes a record

uint32_t SysProcessId();
void SysSleep(double seconds);

// ---------------------------------------------------------------------------
// Addresses and sockets

using SysSocket = platform::SocketHandle;
inline constexpr SysSocket kSysInvalidSocket = platform::kInvalidSocket;
inline constexpr std::size_t kSockAddrTextSize = 80;

// Resolves host and port into an IPv4 address:
//   port > 0: host (null: any address) at that port;
//   port == 0: a host text that is a whole number ("0x" hex, leading "0" octal)
//     above 0 is the port on any address; otherwise "host:port" split at the
//     last ":" (the port may be a service name), or a host without a port;
//   port < 0: the whole host text, no port.
// Ports above 65535 and host texts of 200 characters or more are refused.
// On failure the last socket error holds the resolver's code.
bool ResolveAddress(sockaddr_in* address, const char* host, int32_t port);

// Dotted host, and ":port" unless the port is 0; "bad_address" when the address
// cannot be written. text must hold kSockAddrTextSize bytes.
char* SockAddrToText(const sockaddr_in* address, char* text);

// One socket with a time-out for every wait. state: '?' set up, 'i' unusable
// (no socket), 's' last step succeeded, 'e' failed, 't' timed out. The object
// owns its socket: SockClose, SockDestroy, the object's end or handing it
// another socket (SockInit, SockAttach) closes it.
// Waits poll the socket itself, so no separate network event is kept.
struct SockObject {
    SysSocket socket = kSysInvalidSocket;
    int32_t timeout = -1;   // milliseconds, -1 for none
    int32_t lastError = 0;  // the socket error code of the last failed step
    char state = 'i';

    SockObject() = default;
    SockObject(const SockObject&) = delete;
    SockObject& operator=(const SockObject&) = delete;
    ~SockObject();  // closes the socket, if any
};

// Network event masks of the wait kinds.
inline constexpr uint32_t kSockEventRead = 1;
inline constexpr uint32_t kSockEventWrite = 2;
inline constexpr uint32_t kSockEventAccept = 8;
inline constexpr uint32_t kSockEventConnect = 16;

void SockInit(SockObject* object, SysSocket socket, double timeoutSeconds);
void SockAttach(SockObject* object, SysSocket socket);
void SockSetTimeout(SockObject* object, double seconds);
// kind: 'a' accept, 'c' connect, 'r' read, 's' write. A closed or failed peer
// also ends the wait. A time-out gives state 't' and error 10060.
bool SockWait(SockObject* object, char kind);
uint32_t SockEventMask(SockObject* object, char kind);
bool SockConnect(SockObject* object, const char* host, int32_t port);
int32_t SockConnectBlocking(SysSocket socket, const char* host, int32_t port);
bool SockAccept(SockObject* object, SysSocket* accepted, sockaddr_in* address);
// Bytes received, 0 when the peer closed in order, -1 on failure or time-out.
int32_t SockRecv(SockObject* object, void* buffer, int32_t size);
// Bytes sent (possibly fewer than size), -1 on failure or time-out.
int32_t SockSend(SockObject* object, const void* buffer, int32_t size);
bool SockClose(SockObject* object);
void SockDestroy(SockObject* object);

// type: SOCK_STREAM or SOCK_DGRAM.
SysSocket SockCreate(bool nonBlocking, int type);
// The listener is non-blocking unless overlapped.
SysSocket SockListen(const sockaddr_in* address, bool overlapped);
SysSocket SockListenOn(int32_t port, const char* host, bool overlapped);
bool SockSetBuffers(SysSocket socket, int32_t receiveSize, int32_t sendSize);
bool SockShutdown(SysSocket socket, bool send, bool receive);
bool SockStartup();
bool SockCleanup();
bool SockCloseRaw(SysSocket socket);
SysSocket SockAcceptRaw(SysSocket socket, sockaddr_in* address);
// The last socket error, or, when that is 0, errno mapped the same way.
int32_t SockLastError();

// ---------------------------------------------------------------------------
// Paths and files

inline constexpr std::size_t kSysMaxPath = 259;
inline constexpr std::size_t kSysPathSize = kSysMaxPath + 1;

using SysFile = int;
inline constexpr SysFile kSysInvalidFile = -1;

struct SysFileInfoData {
    uint64_t size = 0;
    int64_t lastWriteMicros = 0;  // since 1970-01-01 UTC
    bool isDirectory = false;
};

bool SysFullPath(const char* path, char* out, bool absolute);
bool SysSplitPath(const char* path, char* directory, char* name);
bool SysJoinPath(const char* directory, const char* name, char* out);
bool SysMakeDirectories(const char* path);
bool SysIsDirectory(const char* path);
bool SysPathExists(const char* path, char kind);  // 'a' any, 'd' directory, else a non-directory
bool SysIsRelativePath(const char* path);
bool SysTempPath(char* buffer, std::size_t size);
SysFile SysCreateTempFile(const char* subPath, const char* name, char* pathOut);
SysFile SysOpenFile(const char* name, bool truncate, bool append);
SysFile SysOpenFileRead(const char* name);
int64_t SysReadFile(SysFile file, void* buffer, std::size_t size);
int64_t SysWriteFile(SysFile file, const void* buffer, std::size_t size, bool append);
// origin: 0, 'B', 'b', 'S', 's' start; 1, 'C', 'c' current; 2, 'E', 'e' end.
int64_t SysSeekFile(SysFile file, int origin, int64_t offset);
int64_t SysTruncateFile(SysFile file, int64_t size);
bool SysCloseFile(SysFile file);
bool SysDeleteFile(const char* name);
bool SysRenameFile(const char* from, const char* to);
bool SysSetFileTime(const char* name, int64_t microsSince1970);
bool SysFileInfo(SysFile file, SysFileInfoData* info);
bool SysFileInfoByName(const char* name, SysFileInfoData* info);

// name.ext -> name.1.ext -> name.2.ext in the file's directory; failures ignored.
int RotateBackupFiles(const char* path);

// ---------------------------------------------------------------------------
// Process facts and texts

bool SysHostName(char* buffer, std::size_t size);
bool SysUserName(char* buffer, std::size_t size);
bool SysErrorText(int32_t code, char* buffer, std::size_t size);

// ---------------------------------------------------------------------------
// Arena: bump allocation from a caller's buffer, heap blocks beyond it.
// Pointers are 16-byte aligned; everything is released at once by ArenaFree.

struct ArenaBlock;

struct Arena {
    unsigned char* cursor = nullptr;
    int32_t left = 0;
    ArenaBlock* blocks = nullptr;

    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena();  // frees the heap blocks
};

void ArenaInit(Arena* arena);
void ArenaInitBuffer(Arena* arena, void* buffer, int32_t size);
void* ArenaAlloc(Arena* arena, int32_t size);  // null when the heap is exhausted
void ArenaFree(Arena* arena);

}  // namespace qxa

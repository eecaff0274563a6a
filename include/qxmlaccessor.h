/* Public interface of libqxmlaccessor.so.
 *
 * Every text passed in or handed out is NUL-terminated UTF-8. Every char* the
 * library returns (results, the service-info answer, callback messages) is a
 * heap copy owned by the caller and released with FreeMemory.
 */
#ifndef QXMLACCESSOR_H
#define QXMLACCESSOR_H

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

#define QXA_EXPORT __attribute__((visibility("default")))

/* No exception ever leaves the library. */
#ifdef __cplusplus
#define QXA_NOEXCEPT noexcept
#else
#define QXA_NOEXCEPT
#endif

/* Called from the library's own thread with one XML message, which the callback
 * releases with FreeMemory. */
typedef void (*QxaCallback)(const char* message);
typedef void (*QxaCallbackEx)(const char* message, void* user_data);

/* NULL on success, else an <error> element. */
QXA_EXPORT char* Initialize(const char* log_path, unsigned int log_level) QXA_NOEXCEPT;
/* request: <init log_path="..." log_level="1..3" [use_minidump="false"] [logfile_lifetime="days"]/> */
QXA_EXPORT char* InitializeEx(const char* request) QXA_NOEXCEPT;
QXA_EXPORT bool SetCallback(QxaCallback callback) QXA_NOEXCEPT;
QXA_EXPORT bool SetCallbackEx(QxaCallbackEx callback, void* user_data) QXA_NOEXCEPT;
/* Always returns a result text. */
QXA_EXPORT char* SendCommand(const char* command) QXA_NOEXCEPT;
QXA_EXPORT bool FreeMemory(char* buffer) QXA_NOEXCEPT;
QXA_EXPORT char* UnInitialize(void) QXA_NOEXCEPT;
QXA_EXPORT char* SetLogLevel(unsigned int level) QXA_NOEXCEPT;
QXA_EXPORT int GetServiceInfo(const unsigned char* request, unsigned char** answer) QXA_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif

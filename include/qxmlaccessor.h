/* Public interface of libqxmlaccessor.so: XML commands in, XML messages out on a
 * callback.
 *
 * Texts: every text passed in or handed out is NUL-terminated UTF-8.
 *
 * Ownership: every char* the library hands out (a result, an error element, the
 * service-info answer, a callback message) is a heap copy that belongs to the caller
 * and is released with FreeMemory, once. Texts passed in stay the caller's; the
 * library copies what it keeps.
 *
 * Memory: should memory run out inside a call, the call answers NULL in place of the
 * text it would have given; no exception ever leaves the library.
 *
 * Threads: the library keeps one state per process. SendCommand, GetServiceInfo,
 * SetLogLevel, SetCallback, SetCallbackEx and FreeMemory may be called from any
 * thread. Initialize, InitializeEx and UnInitialize start and end that state: call
 * them one at a time, from the client's own threads (never from the callback).
 */
#ifndef QXMLACCESSOR_H
#define QXMLACCESSOR_H

/* QXMLACCESSOR_VERSION_MAJOR, _MINOR, _PATCH, QXMLACCESSOR_VERSION ("2.21.8"),
 * QXMLACCESSOR_SYSTEM_VERSION (the trading system's, "6.19") and
 * QXMLACCESSOR_FULL_VERSION (what get_connector_version reports, "6.19.2.21.8"). */
#include "qxmlaccessor_version.h"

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

/* The client's callback: one XML message per call.
 *
 * Called only from the library's own callback thread (named "clbk"), one message at
 * a time, in the order the library produced them, from Initialize until UnInitialize
 * (which first delivers every message still waiting).
 *
 * The message is declared const only so that it cannot be written to: it is a heap
 * copy that belongs to the client, which must release it with
 * FreeMemory((char*)message), on this thread or later on any other. Without a
 * registered callback, messages are dropped.
 *
 * The callback must not call UnInitialize (it is refused with an <error> element). A
 * C++ callback that throws loses only that message. A callback that ends the thread
 * (pthread_exit; an interpreter that finalises ends a thread that calls in) ends
 * delivery: the messages waiting are dropped, and none is delivered until SetCallback
 * or SetCallbackEx is called again. Once the library is being unloaded without
 * UnInitialize (at the process's exit), no message is delivered at all. */
typedef void (*QxaCallback)(const char* message);
/* The same, with the user_data given to SetCallbackEx. */
typedef void (*QxaCallbackEx)(const char* message, void* user_data);

/* Initialises the library: removes the log files older than 7 days from the log
 * directory log_path (which must exist), opens the day's two log files there and
 * starts the callback thread. log_level (1 to 3) says how much of the traffic is
 * logged (see SetLogLevel).
 *
 * Returns NULL on success. Otherwise an <error> element, the caller's to free, and
 * the library stays uninitialised: log_path is NULL, missing or not a directory, the
 * level is out of range, the log files cannot be opened, or the library is
 * initialised already. */
QXA_EXPORT char* Initialize(const char* log_path, unsigned int log_level) QXA_NOEXCEPT;

/* Initialize with its settings as XML, which may start with an XML declaration:
 *   <init log_path="..." log_level="1..3" [use_minidump="false"] [logfile_lifetime="days"]/>
 * logfile_lifetime (default 7) is the age in days beyond which log files of the
 * directory are removed.
 *
 * Returns NULL on success, else an <error> element (the caller's to free): also when
 * request is NULL, is not XML, has no <init> element or lacks log_path or log_level. */
QXA_EXPORT char* InitializeEx(const char* request) QXA_NOEXCEPT;

/* Registers the one-argument callback, replacing any earlier registration of either
 * kind; NULL registers none. Takes effect with the next message delivered. May be
 * called at any time, also before Initialize. Returns true. */
QXA_EXPORT bool SetCallback(QxaCallback callback) QXA_NOEXCEPT;

/* Registers the two-argument callback, replacing any earlier registration of either
 * kind; every call gets user_data as given, which the library never touches. Keep
 * what user_data points to valid for as long as the callback can be called: until
 * UnInitialize has returned. Returns true. */
QXA_EXPORT bool SetCallbackEx(QxaCallbackEx callback, void* user_data) QXA_NOEXCEPT;

/* Runs one command, a UTF-8 <command id="..." .../> element, and answers at once;
 * what the server sends in answer comes later through the callback. Safe on several
 * threads at once.
 *
 * Always returns a text, the caller's to free:
 *   <result success="true" .../>              the command ran;
 *   <result success="false"><message>...</message></result>
 *                                             it failed, is unknown, or needs a connection;
 *   <error>...</error>                        the text is not XML, not a command element,
 *                                             has no id, or the library is not initialised. */
QXA_EXPORT char* SendCommand(const char* command) QXA_NOEXCEPT;

/* Releases a text the library handed out (a result, an error element, the
 * service-info answer, a callback message). NULL is allowed. Give it nothing else,
 * and each text once. Any thread. Returns true. */
QXA_EXPORT bool FreeMemory(char* buffer) QXA_NOEXCEPT;

/* Ends the library's work: delivers every message still waiting to the callback,
 * ends the callback thread and closes the log files. Initialize may be called again
 * afterwards.
 *
 * Returns NULL on success, else an <error> element (the caller's to free): the
 * library is not initialised, or the call comes from inside the callback (refused;
 * the library stays initialised). */
QXA_EXPORT char* UnInitialize(void) QXA_NOEXCEPT;

/* Sets the log level, 1 to 3, which thins only the traffic log: 1 leaves out the
 * delivered messages, 2 adds status messages, 3 logs everything. May be called at
 * any time; Initialize sets the level it is given.
 *
 * Returns NULL on success, else an <error> element (the caller's to free) and the
 * level stays as it was. */
QXA_EXPORT char* SetLogLevel(unsigned int level) QXA_NOEXCEPT;

/* A few figures of the library's state, without a command and without Initialize.
 * request (UTF-8): <request><value>NAME</value>...</request>, NAME one of "version"
 * (QXMLACCESSOR_FULL_VERSION), "queue_size" (messages waiting for the callback) and
 * "queue_mem_used" (their size in bytes). The answer holds one element per value, in
 * the request's order: <service_info><version>...</version>...</service_info>.
 *
 * At most one call every 5 seconds is answered; every answered call counts, also
 * one that fails. Any thread. Returns:
 *   0  success: *answer is the <service_info> element;
 *   2  request is not well-formed XML: *answer is an <error> element;
 *   3  no <request> with a <value>, a value without text, or an unknown value:
 *      *answer is an <error> element (NULL if memory ran out);
 *   4  request is NULL: *answer is set to NULL;
 *   5  answer is NULL: nothing is written;
 *   6  less than 5 seconds since the previous call: *answer is left as it was.
 * An answer given is the caller's to free with FreeMemory. */
QXA_EXPORT int GetServiceInfo(const unsigned char* request, unsigned char** answer) QXA_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif

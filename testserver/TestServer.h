#pragma once
// Our own trading server for the tests and the demo: it listens on a loopback
// port, accepts connections and runs the server side of the packet frame on
// each, answering requests from a table of handlers. On request it misbehaves
// (closes, delays, sends a damaged or over-long packet) so that every failure
// path of the client can be provoked.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Event.h"
#include "testserver/ServerFrame.h"
#include "transport/NetSocket.h"

namespace qxa {

class CSocketStream;

namespace testserver {

enum class Misbehaviour {
    None,
    Close,         // close the connection instead of replying
    Delay,         // reply after a pause
    Bye,           // reply with the BYE flags
    DamageHeader,  // header checksum wrong
    DamageBody,    // body checksum wrong
    OverLong,      // length field above the largest body
    ExtraBytes,    // bytes after the announced body
    WrongCode,     // reply carries another request code
};

class Connection;

// How a handler wants its reply sent.
struct ReplyOptions {
    uint8_t flags = kReplyFlags;
    uint8_t code = 0;           // the request's code unless changed
    bool plainBody = false;     // send the body as it is (flag bit 7)
    bool noReply = false;       // send nothing and keep reading
    bool close = false;         // send the reply (unless noReply), then close
};

// Reads the request (positioned at its body) and writes the reply body; the
// reply stream is reset for writing and finished by the server.
using Handler = std::function<void(Connection&, CSocketStream& request, CSocketStream& reply, ReplyOptions&)>;

class Connection {
public:
    uint32_t Id() const { return m_id; }
    // Keys of the built-in cipher; the change takes effect after the reply
    // that is being prepared has been sent (the login switches keys so).
    void SetStreamKeysAfterReply(const uint8_t synchro[8], const uint8_t key[32]);
    // Requests received on this connection, for the tests.
    uint32_t RequestCount() const { return m_requests; }

private:
    friend class TestServer;
    uint32_t m_id = 0;
    uint32_t m_requests = 0;
    std::array<uint8_t, 8> m_synchro{};
    std::array<uint8_t, 32> m_key{};
    bool m_pendingKeys = false;
    std::array<uint8_t, 8> m_nextSynchro{};
    std::array<uint8_t, 32> m_nextKey{};
};

class TestServer {
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Listens on 127.0.0.1 (port 0: an ephemeral port). False when it cannot.
    bool Start(uint16_t port = 0);
    // Stops accepting, closes every connection and joins the threads.
    void Stop();
    uint16_t Port() const { return m_port; }

    // The initial stream key and synchro (the protocol's defaults until set).
    void SetInitialKeys(const uint8_t synchro[8], const uint8_t key[32]);
    void SetHandler(uint8_t code, Handler handler);
    // Without a handler a request gets an empty reply of its own code.
    void SetDefaultHandler(Handler handler);

    // The next `count` replies misbehave (only those to `onlyCode` when it is
    // 0 to 255); a delay applies to Delay only.
    void Misbehave(Misbehaviour kind, uint32_t count = 1, uint32_t delayMs = 0, int onlyCode = -1);

    uint32_t ConnectionsAccepted() const { return m_accepted.load(); }
    uint32_t RequestsServed() const { return m_served.load(); }

private:
    struct Worker {
        transport::SocketHandle socket;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(Worker* worker, uint32_t id);
    bool SendReply(transport::SocketHandle s, Connection& c, uint8_t flags, uint8_t code, const CSocketStream& body,
                   bool plainBody, Misbehaviour how);
    Misbehaviour TakeMisbehaviour(uint8_t code, uint32_t& delayMs);
    Handler HandlerFor(uint8_t code);
    void ReapFinished();

    platform::Event m_stop{platform::EventMode::ManualReset};
    transport::SocketHandle m_listener = transport::kInvalidSocket;
    uint16_t m_port = 0;
    std::thread m_acceptThread;

    std::mutex m_lock;  // handlers, keys, misbehaviour, workers
    std::map<uint8_t, Handler> m_handlers;
    Handler m_default;
    std::array<uint8_t, 8> m_initialSynchro{};
    std::array<uint8_t, 32> m_initialKey{};
    Misbehaviour m_misbehaviour = Misbehaviour::None;
    uint32_t m_misbehaviourCount = 0;
    uint32_t m_delayMs = 0;
    int m_misbehaviourCode = -1;
    std::list<std::unique_ptr<Worker>> m_workers;

    std::atomic<uint32_t> m_accepted{0};
    std::atomic<uint32_t> m_served{0};
};

}  // namespace testserver

}  // namespace qxa

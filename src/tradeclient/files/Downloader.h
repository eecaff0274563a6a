#pragma once
// The file receiver: stores the files the server sends, each kind in its
// folder (FileKinds.h). A file is written under a temporary name (".part")
// and takes its own name only once it has arrived whole, with the size the
// server announced; a name that would leave its folder or is hidden, a block
// beyond the announced size, and more files than a session may store end the
// transfer. An update file (kind 1) that stopped half way is kept under the
// temporary name, with the server's time stamp, and a later transfer of the
// same file continues it. Nothing received is ever started: a program is
// stored as data. The answer to a key registration is taken only while one is
// pending, is held in memory within a small bound for the certificate-request
// client, and its file in the current directory is only ever created new.
//
// One thread at a time uses the receiver (the poll's, under the trade
// client's lock); only the pending kinds have a lock of their own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/RWLock.h"
#include "platform/ReceivingFile.h"

namespace qxa {

class CConnectionData;

class CDownloader {
public:
    static constexpr uint32_t kIdle = 2;
    static constexpr uint32_t kReceiving = 1;
    static constexpr uint32_t kUnchanged = 0xFFFFFFFFu;  // Open leaves that field as it is
    static constexpr uint32_t kLastPiece = 0x8000;       // in OnData's length
    static constexpr uint32_t kPieceMax = 0x7FFF;
    static constexpr uint32_t kBufferStep = 102400;
    // No file the server sends is larger.
    static constexpr int32_t kMaxFileSize = 256 * 1024 * 1024;
    // A key registration's answer is a certificate or two, a few kilobytes;
    // it is held in memory whole, so it may be no larger than this.
    static constexpr int32_t kMaxKeyAnswerSize = 1024 * 1024;
    // The files one session may leave behind, stored or kept to be continued.
    static constexpr uint32_t kMaxStoredFiles = 64;
    static constexpr const char* kPartSuffix = ".part";

    explicit CDownloader(CConnectionData& owner);
    virtual ~CDownloader();
    CDownloader(const CDownloader&) = delete;
    CDownloader& operator=(const CDownloader&) = delete;

    // The file the next Open receives, as the server announced it: its name,
    // its whole size and its time stamp (seconds since 1970). A file still
    // open gives way to it (as an unfinished one).
    void SetIncoming(const std::string& fileName, int32_t expectedSize, uint32_t serverTime);
    // Opens the announced file in its kind's folder; false when it is refused
    // (its name, size or kind) or cannot be opened.
    bool Open(uint32_t state, uint32_t kind);
    // Where the server's bytes of the opened file begin: at the copy kept
    // (CheckLocalFile) or at 0 (the copy is cut). Any other offset ends the transfer.
    bool StartAt(uint32_t offset);
    // Whether an earlier copy exists; notes its size and time.
    bool CheckLocalFile();
    void OnFileError(uint32_t error);
    // A piece of `length` bytes (kLastPiece marks the last); 0 refused or
    // failed, else 1 or the answer of Finish.
    uint32_t OnData(uint32_t length, std::vector<uint8_t> piece);
    // 1 done; 0 when the file did not arrive whole.
    uint32_t Finish();
    void Close(bool clearPending);
    void Reset(bool clearPending);
    // The session's end: a file still arriving ends (as Close), what it held
    // is released and the next session may store its own files.
    void EndSession();
    // Kind 1: notes the update file last received as the update path. 0.
    uint32_t Apply(uint32_t value, uint32_t kind, const char* arguments);
    bool AddPending(uint8_t kind);
    bool TakePending(uint8_t& kind);
    bool IsIdle();

    // --- what it holds now ---
    bool IsReceiving() const { return m_hasBuffer; }
    uint32_t Kind() const { return m_kind; }
    uint32_t State() const { return m_state; }
    uint32_t TotalWritten() const { return m_totalWritten; }
    uint32_t LocalSize() const { return m_localSize; }
    uint32_t StoredFiles() const { return m_storedFiles; }
    // The memory held for received bytes and a key registration's answer.
    size_t HeldBytes() const { return m_buffer.capacity() + m_answer.capacity(); }
    bool UpdateReady() const { return m_updateReady != 0; }
    const std::string& UpdatePath() const { return m_updatePath; }

private:
    // Why the announced file is not taken (nothing said of the folder's content yet); empty when it may be.
    std::string Refusal(const std::optional<std::string>& folder) const;
    // Why the announced file cannot be created new in its folder; empty when it can.
    std::string TakenPlace() const;
    bool WriteHeld();
    // Where the file ends up: under its name when whole, kept half for a
    // resumption, or removed.
    void Settle();
    void ClearFields();
    void HandOverAnswer();
    void ReleaseAnswer();

    uint32_t m_updateReady = 0;
    std::string m_updatePath;
    std::string m_fileName;
    platform::ReceivingFile m_file;
    int32_t m_expectedSize = 0;
    uint32_t m_localSize = 0;
    uint32_t m_serverTime = 0;
    uint32_t m_localTime = 0;
    uint32_t m_state = kIdle;
    uint32_t m_kind = 0;
    std::vector<uint8_t> m_buffer;  // received bytes not yet written
    bool m_hasBuffer = false;
    uint32_t m_totalWritten = 0;
    CConnectionData& m_owner;
    CRWLock m_pendingLock;
    std::set<uint8_t> m_pending QXA_GUARDED_BY(m_pendingLock);

    std::string m_path;      // the file's own path in its folder
    std::string m_partPath;  // where it is written until it is whole
    bool m_lastSeen = false;
    bool m_refused = false;         // the server's blocks broke the announcement: nothing of it is kept
    std::vector<uint8_t> m_answer;  // a key registration's answer, handed over whole at its end
    std::string m_lastUpdate;       // the update file last received whole
    uint32_t m_storedFiles = 0;     // in this session
};

}  // namespace qxa

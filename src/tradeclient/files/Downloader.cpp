/*
 * Receives one file at a time from the server and decides what becomes of it on disk. SetIncoming
 * notes the announcement, Open checks it and opens the temporary file, StartAt settles where the
 * bytes begin, and OnData buffers and writes the pieces until Finish. Transfers end through Close,
 * or through Reset after a file error; both let Settle store, keep or remove an opened file and
 * then clear the fields. m_hasBuffer tells whether a transfer is running, and m_totalWritten,
 * compared with the announced size, whether the file is whole.
 */
#include "tradeclient/files/Downloader.h"

#include <utility>

#include "common/Log.h"
#include "crypto/CertificateReceiver.h"
#include "model/ConnectionData.h"
#include "platform/Directories.h"
#include "platform/FileFacts.h"
#include "tradeclient/files/FileKinds.h"
#include "tradeclient/files/ServerFileName.h"

namespace qxa {

namespace {

void Note(xclog::SeverityLevel level, const std::string& text) { xclog::Log(level, "File receiver: " + text); }

}  // namespace

CDownloader::CDownloader(CConnectionData& owner) : m_owner(owner) {}

// Ends like Close, so an update file still arriving is written out and kept for a later transfer.
CDownloader::~CDownloader() { Close(true); }

void CDownloader::SetIncoming(const std::string& fileName, int32_t expectedSize, uint32_t serverTime) {
    // Must precede the assignments below: Close settles the old file by its own name, size and
    // time, and then clears the expected size.
    if (m_hasBuffer) {
        Note(xclog::warning, "\"" + m_fileName + "\" did not arrive whole before the next file");
        Close(false);
    }
    m_fileName = fileName;
    m_expectedSize = expectedSize;
    m_serverTime = serverTime;
}

bool CDownloader::Open(uint32_t state, uint32_t kind) {
    if (m_hasBuffer) {
        // The file open until now ends unfinished; the announced one stays.
        const int32_t size = m_expectedSize;
        // ClearFields zeroes the expected size but leaves the name and server time, so only the
        // size has to be carried across.
        Close(false);
        m_expectedSize = size;
    }
    if (state != kUnchanged) m_state = state;
    if (kind != kUnchanged) m_kind = kind;
    const std::optional<std::string> folder = FileKindDirectory(m_owner, m_kind);
    std::string refusal = Refusal(folder);
    if (refusal.empty()) {
        m_path = platform::JoinPath(folder->c_str(), m_fileName.c_str());
        m_partPath = m_path + kPartSuffix;
        if (IsCreatedNew(m_kind)) refusal = TakenPlace();
    }
    if (!refusal.empty()) {
        Note(xclog::warning, "refused \"" + m_fileName + "\" (kind " + std::to_string(m_kind) + "): " + refusal);
        ClearFields();
        return false;
    }
    // Only an update file is continued; the others start afresh.
    const uint32_t error =
        IsCreatedNew(m_kind) ? m_file.CreateNew(m_partPath) : m_file.Open(m_partPath, m_kind != kFileUpdate);
    if (error != 0) {
        OnFileError(error);
        return false;
    }
    m_localSize = 0;
    if (m_kind == kFileUpdate) {
        // CheckLocalFile comes first because it fills the two members compared after it. With 1000
        // bytes announced, a part of 400 bytes under the same time stamp is continued; another
        // stamp, or a part of 1200 bytes, is cut to nothing.
        const bool kept =
            CheckLocalFile() && m_localTime == m_serverTime && m_localSize <= static_cast<uint32_t>(m_expectedSize);
        if (!kept) {
            m_localSize = 0;
            if (const uint32_t cut = m_file.Truncate(); cut != 0) {
                OnFileError(cut);
                return false;
            }
        }
    }
    // Starts at the kept bytes, so the count can be compared with the size of the whole file.
    m_totalWritten = m_localSize;
    m_buffer.clear();
    m_buffer.reserve(kBufferStep);
    // Set only after the last step that can fail, since it is what lets OnData and StartAt go on.
    m_hasBuffer = true;
    m_lastSeen = false;
    m_refused = false;
    m_answer.clear();
    return true;
}

std::string CDownloader::Refusal(const std::optional<std::string>& folder) const {
    if (!folder) return "no folder for its kind";
    // An answer nobody asked for is not taken, whatever it holds.
    if (IsKeyAnswer(m_kind) && !(m_owner.certClient && m_owner.certClient->RegistrationPending()))
        return "no key registration is pending";
    if (const char* name = ServerFileNameRefusal(m_fileName)) return name;
    const int32_t bound = IsKeyAnswer(m_kind) ? kMaxKeyAnswerSize : kMaxFileSize;
    // Past this check the size is not negative, which the later casts to unsigned rely on.
    if (m_expectedSize < 0 || m_expectedSize > bound) return "its announced size is out of bounds";
    if (m_storedFiles >= kMaxStoredFiles)
        return "the session has stored " + std::to_string(kMaxStoredFiles) + " files already";
    return {};
}

// Looks at both names, as the file is written under one and renamed to the other. CreateNew and
// RenameNoReplace guard the same places again at the moment of use, since something may appear
// there after this look.
std::string CDownloader::TakenPlace() const {
    for (const std::string* at : {&m_path, &m_partPath}) {
        switch (platform::WhatStandsAt(*at)) {
            case platform::PathEntry::None: break;
            case platform::PathEntry::Link: return "a link stands at \"" + *at + "\"";
            default: return "\"" + *at + "\" is there already";
        }
    }
    return {};
}

// To be called before the first piece, because cutting the file resets the counts but not the
// buffer. With 400 bytes kept, offset 400 continues, 0 starts again, and 300 closes the transfer.
bool CDownloader::StartAt(uint32_t offset) {
    if (!m_hasBuffer) return false;
    if (offset == m_localSize) return true;
    if (offset == 0) {
        if (const uint32_t cut = m_file.Truncate(); cut != 0) {
            OnFileError(cut);
            return false;
        }
        m_localSize = 0;
        m_totalWritten = 0;
        return true;
    }
    Note(xclog::warning, "\"" + m_fileName + "\" continues at " + std::to_string(offset) + ", not at the " +
                             std::to_string(m_localSize) + " bytes kept");
    Close(false);
    return false;
}

bool CDownloader::CheckLocalFile() {
    int64_t size = 0;
    uint32_t time = 0;
    if (m_partPath.empty() || !platform::GetFileSizeAndTime(m_partPath.c_str(), size, time)) return false;
    // Becomes 268435457, which fits 32 bits and exceeds every size Open accepts, so the comparison
    // there rejects the copy.
    if (size < 0 || size > kMaxFileSize) size = kMaxFileSize + int64_t{1};  // never kept
    m_localSize = static_cast<uint32_t>(size);
    m_localTime = time;
    return true;
}

// Goes through Reset rather than Close, which would try to write the held bytes once more. Callers
// must return at once, as the transfer's fields are cleared.
void CDownloader::OnFileError(uint32_t error) {
    Note(xclog::error, "cannot write \"" + m_partPath + "\" (error " + std::to_string(error) + ")");
    Reset(false);
}

uint32_t CDownloader::OnData(uint32_t length, std::vector<uint8_t> piece) {
    // The top bit of the 16 is the mark and the rest the size: 0x8010 is a last piece of 16 bytes,
    // 0x8000 an empty last piece.
    const bool last = (length & kLastPiece) != 0;
    const uint32_t size = length & ~kLastPiece;
    if (!m_hasBuffer) {
        // With no file open only the empty last piece is accepted. The kind is then 0, for which
        // Finish answers 1.
        if (length != kLastPiece) return 0;
        m_state = kIdle;
        return Finish();
    }
    if (size != piece.size()) return 0;
    // Summed in 64 bits so that it cannot wrap. With 1000 bytes announced and 900 written, a piece
    // of 200 makes 1100 and ends the transfer.
    const uint64_t total = uint64_t{m_totalWritten} + m_buffer.size() + size;
    if (total > static_cast<uint64_t>(m_expectedSize)) {
        Note(xclog::warning,
             "\"" + m_fileName + "\" brings more than its announced " + std::to_string(m_expectedSize) + " bytes");
        // Set before Close, so that Settle removes the part even of an update file.
        m_refused = true;
        Close(false);
        return 0;
    }
    if (last) {
        m_state = kIdle;
        m_lastSeen = true;
    }
    // Grown in whole steps, keeping what it holds.
    if (m_buffer.size() + size > m_buffer.capacity()) {
        const size_t need = m_buffer.size() + size;
        // Rounds up to a multiple of the step: a need of 102401 bytes reserves 204800.
        m_buffer.reserve((need + kBufferStep - 1) / kBufferStep * kBufferStep);
    }
    m_buffer.insert(m_buffer.end(), piece.begin(), piece.end());
    if (IsKeyAnswer(m_kind)) m_answer.insert(m_answer.end(), piece.begin(), piece.end());
    piece.clear();
    // A failed write has already reset the receiver, so nothing below may run on the cleared
    // fields.
    if (m_file.IsOpen() && !WriteHeld()) return 0;
    // Half an answer is no answer: only one that came whole is handed over.
    if (last && IsKeyAnswer(m_kind)) {
        // Has to happen ahead of Finish, whose Close releases the answer.
        if (m_totalWritten == static_cast<uint32_t>(m_expectedSize))
            HandOverAnswer();
        else
            Note(xclog::warning, "the answer to the key registration did not arrive whole and is not handed over");
    }
    // An update file is done as soon as its size is reached, even without the last mark. An empty
    // last piece that follows then meets no open file and is answered with 1.
    if (last || (m_kind == kFileUpdate && m_totalWritten == static_cast<uint32_t>(m_expectedSize))) return Finish();
    return 1;
}

uint32_t CDownloader::Finish() {
    if (m_file.IsOpen() && !WriteHeld()) return 0;
    const bool none = m_kind == 0;
    // Taken before Close clears the fields it compares. It speaks of the bytes received; a rename
    // that fails in Settle is only logged.
    const bool whole = m_totalWritten == static_cast<uint32_t>(m_expectedSize) && (m_kind == kFileUpdate || m_lastSeen);
    Close(false);
    return none || whole ? 1 : 0;
}

void CDownloader::Close(bool clearPending) {
    if (m_file.IsOpen()) WriteHeld();
    // Asked again after WriteHeld, because a failed write closes and settles the file itself, and
    // Settle must not run twice.
    const bool wasOpen = m_file.IsOpen();
    m_file.Close();
    if (wasOpen) Settle();
    ClearFields();
    if (clearPending) {
        CWriteGuard guard(m_pendingLock);
        m_pending.clear();
    }
}

void CDownloader::EndSession() {
    Close(false);
    // Zeroed after Close, since settling an unfinished update file may still raise the count. The
    // pending kinds are left alone.
    m_storedFiles = 0;
}

// Drops the held bytes unwritten and marks an open file as refused, so its part is removed
// whatever its kind.
void CDownloader::Reset(bool clearPending) {
    const bool wasOpen = m_file.IsOpen();
    m_file.Close();
    if (wasOpen) {
        m_refused = true;
        Settle();
    }
    ClearFields();
    if (clearPending) {
        CWriteGuard guard(m_pendingLock);
        m_pending.clear();
    }
}

uint32_t CDownloader::Apply(uint32_t /*value*/, uint32_t kind, const char* /*arguments*/) {
    // The update path names the file where it was stored. A program stays
    // where it was stored: nothing received is started.
    if (kind == kFileUpdate && !m_lastUpdate.empty()) {
        m_updatePath = m_lastUpdate;
        m_updateReady = 1;
    }
    return 0;
}

bool CDownloader::AddPending(uint8_t kind) {
    CWriteGuard guard(m_pendingLock);
    // False when the kind is already waiting; a kind is pending at most once.
    return m_pending.insert(kind).second;
}

bool CDownloader::TakePending(uint8_t& kind) {
    CWriteGuard guard(m_pendingLock);
    if (m_pending.empty()) return false;
    // The set is ordered, so the lowest kind goes first, not the oldest: after adding 5 and then
    // 1, this gives 1.
    kind = *m_pending.begin();
    m_pending.erase(m_pending.begin());
    return true;
}

bool CDownloader::IsIdle() {
    if (m_kind != 0 || m_state != kIdle) return false;
    CReadGuard guard(m_pendingLock);
    return m_pending.empty();
}

// True also when nothing is held. After false the receiver has been reset through OnFileError, and
// the caller must stop. On success the buffer keeps its capacity for the next piece.
bool CDownloader::WriteHeld() {
    if (m_buffer.empty()) return true;
    const uint32_t error = m_file.Write(m_buffer.data(), m_buffer.size());
    if (error != 0) {
        OnFileError(error);
        return false;
    }
    m_totalWritten += static_cast<uint32_t>(m_buffer.size());
    m_buffer.clear();
    return true;
}

// Runs after the file is closed, so that it can be renamed or removed, and before ClearFields, as
// it decides by the kind, the sizes and the flags.
void CDownloader::Settle() {
    const bool whole =
        !m_refused && m_totalWritten == static_cast<uint32_t>(m_expectedSize) && (m_kind == kFileUpdate || m_lastSeen);
    if (whole && m_totalWritten == 0 && IsDroppedWhenEmpty(m_kind)) {
        platform::RemoveFile(m_partPath);
        Note(xclog::info, "\"" + m_fileName + "\" arrived empty and is not kept");
        return;
    }
    if (whole) {
        // Kinds that are only created new must not overwrite a file that appeared during the
        // transfer; the others replace the earlier copy.
        const uint32_t error = IsCreatedNew(m_kind) ? platform::RenameNoReplace(m_partPath, m_path)
                                                    : platform::RenameFile(m_partPath, m_path);
        if (error != 0) {
            Note(xclog::error, "cannot store \"" + m_path + "\" (error " + std::to_string(error) + ")");
            platform::RemoveFile(m_partPath);
            return;
        }
        if (m_kind == kFileUpdate) {
            platform::SetFileWriteTime(m_path.c_str(), m_serverTime);
            m_lastUpdate = m_path;
        }
        ++m_storedFiles;
        Note(xclog::info, "stored \"" + m_path + "\" (" + std::to_string(m_totalWritten) + " bytes)");
        return;
    }
    if (m_kind == kFileUpdate && !m_refused) {
        // Kept for the server to continue, under its time stamp.
        platform::SetFileWriteTime(m_partPath.c_str(), m_serverTime);
        // An unfinished part counts as well, because it too stays on disk.
        ++m_storedFiles;
        Note(xclog::info, "\"" + m_fileName + "\" stopped at " + std::to_string(m_totalWritten) + " of " +
                              std::to_string(m_expectedSize) + " bytes; kept to be continued");
        return;
    }
    platform::RemoveFile(m_partPath);
    Note(xclog::warning, "\"" + m_fileName + "\" did not arrive whole (" + std::to_string(m_totalWritten) + " of " +
                             std::to_string(m_expectedSize) + " bytes) and is not kept");
}

void CDownloader::HandOverAnswer() {
    // OnData calls this only for an answer that came whole, so empty means that a size of 0 was
    // announced.
    if (m_answer.empty()) {
        Note(xclog::warning, "the server refused the key registration");
        return;
    }
    const uint32_t flag = m_kind == kFileKeyAnswerMs ? 0 : 1;
    // Open took the answer for a pending registration, so the client is there.
    if (!m_owner.certClient) return;
    const int32_t taken = m_owner.certClient->ReceiveCertificate(flag, m_answer);
    Note(taken == 1 ? xclog::info : xclog::warning,
         taken == 1 ? "the certificate-request client took the key registration's answer"
                    : "the certificate-request client did not take the key registration's answer");
    ReleaseAnswer();
}

// Leaves the name, server time, paths and count of stored files, which outlast a transfer.
void CDownloader::ClearFields() {
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_hasBuffer = false;
    m_state = kIdle;
    m_kind = 0;
    m_expectedSize = 0;
    m_localSize = 0;
    m_localTime = 0;
    m_totalWritten = 0;
    m_lastSeen = false;
    m_refused = false;
    ReleaseAnswer();
}

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity that
// HeldBytes counts.
void CDownloader::ReleaseAnswer() { std::vector<uint8_t>().swap(m_answer); }

}  // namespace qxa

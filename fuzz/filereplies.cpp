// File replies and file blocks built from outside bytes. The first byte
// chooses: 0 the RQ_SEND_FILE status, 1 the RQ_GET_FILE entry, 2 the RQ_UPLOAD
// answer, 3 the RQ_PACKET figures (for the ids of the next bytes), anything
// else a main data reply whose file blocks (event 97) go to a file receiver
// with folders of its own and a key registration pending. Any input reads to
// an end or fails with a text; nothing reads past a reply; the receiver writes
// nothing but files of safe names in its folders, never more than the size it
// was told, hands over no key answer beyond its bound and holds no memory
// once no file is open.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/CertificateReceiver.h"
#include "model/ConnectionData.h"
#include "support/FakeEventHost.h"
#include "tradeclient/events/EventDispatch.h"
#include "tradeclient/files/Downloader.h"
#include "tradeclient/files/FileDelivery.h"
#include "tradeclient/files/FileReplies.h"
#include "tradeclient/files/ServerFileName.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

using namespace qxa;
namespace fs = std::filesystem;

namespace {

struct Folders {
    fs::path root;
    Folders() {
        std::string tmpl = (fs::temp_directory_path() / "qxa_fuzz_files_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        root = tmpl;
        for (const char* sub : {"a", "b", "c", "cwd"}) fs::create_directory(root / sub);
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Check() const {
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.is_directory()) continue;
            const std::string name = e.path().filename().string();
            if (!e.is_regular_file() || !IsSafeServerFileName(name)) std::abort();
            if (e.file_size() > static_cast<uintmax_t>(CDownloader::kMaxFileSize)) std::abort();
        }
        for (const char* sub : {"a", "b", "c", "cwd"})
            for (const auto& e : fs::directory_iterator(root / sub)) fs::remove(e.path());
        size_t entries = 0;
        for (const auto& e : fs::directory_iterator(root)) entries += e.is_directory() ? 0 : 1;
        if (entries != 0) std::abort();
    }
};

// Takes every answer while a registration is pending.
class PendingRegistration final : public ICertificateReceiver {
public:
    int32_t ReceiveCertificate(uint32_t, const std::vector<uint8_t>& answer) override {
        if (answer.size() > static_cast<size_t>(CDownloader::kMaxKeyAnswerSize)) std::abort();
        return 1;
    }
    bool RegistrationPending() const override { return true; }
};

void EventsToReceiver(const uint8_t* data, size_t size) {
    static Folders folders;
    CSocketStream stream;
    if (!stream.SetExternalData(data, static_cast<uint32_t>(size))) return;
    testsupport::FakeEventHost host(stream, false);
    CRQStat stat;
    CMainData batch;
    CEventLoop loop(stream, host, stat, batch);
    try {
        loop.Run();
    } catch (const std::exception&) {
    }
    if (stream.GetCursor() > stream.GetDataEnd()) std::abort();
    for (const auto& block : batch.m_FileChunks)
        if (block->data.size() > size) std::abort();
    CConnectionData record;
    PendingRegistration registration;
    record.certClient = &registration;
    record.fileDirectories = {(folders.root / "a").string(), (folders.root / "b").string(),
                              (folders.root / "c").string()};
    // The answers to a key registration go to the current directory: ours
    // while the blocks are delivered (libFuzzer's paths are relative to the other).
    const fs::path before = fs::current_path();
    fs::current_path(folders.root / "cwd");
    {
        CDownloader receiver(record);
        DeliverFileBlocks(receiver, batch.m_FileChunks);
        if (receiver.IsReceiving() && receiver.TotalWritten() > static_cast<uint32_t>(CDownloader::kMaxFileSize))
            std::abort();
        if (!receiver.IsReceiving() && receiver.HeldBytes() != 0) std::abort();
    }
    fs::current_path(before);
    folders.Check();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 > CSocketStream::kMaxBody) return 0;
    const uint8_t choice = data[0];
    if (choice > 3) {
        EventsToReceiver(data + 1, size - 1);
        return 0;
    }
    CSocketStream stream;
    if (!stream.SetExternalData(data + 1, static_cast<uint32_t>(size - 1))) return 0;
    switch (choice) {
        case 0: {
            uint8_t status = 0;
            if (!ReadSendFileReply(stream, status) && status > 6) std::abort();
            break;
        }
        case 1: {
            CFileInfo entry;
            ReadGetFileReply(stream, entry);
            if (entry.description.back() != 0) std::abort();
            break;
        }
        case 2: {
            CUploadDescriptor descriptor;
            descriptor.position = 5;
            uint8_t status = 0;
            const char* failed = ReadUploadReply(stream, descriptor, status);
            if (descriptor.name.size() > CUploadDescriptor::kNameMax) std::abort();
            if (!failed && status == 1 && descriptor.position != 0) std::abort();
            break;
        }
        default: {
            std::vector<uint32_t> ids;
            for (size_t i = 1; i + 1 < size && ids.size() < 64; i += 2) ids.push_back(data[i]);
            CSecPacketItem result(data[size - 1], 1);
            size_t next = 0;
            ReadPacketReply(stream, result.kind, ids, next, ids.size(), result);
            if (next > ids.size() || result.results.size() != next) std::abort();
            break;
        }
    }
    if (stream.GetCursor() > stream.GetDataEnd()) std::abort();
    return 0;
}

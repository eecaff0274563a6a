/*
 * Holds one upload job and drives it through UploadFile. Start copies the data into the job, each
 * Step sends one chunk and drops the job unless the answer asks for more, and SendFile updates the
 * job's position, from which the progress is worked out.
 */
#include "tradeclient/files/Uploader.h"

#include "model/ConnectionData.h"
#include "tradeclient/files/FileTransferWrappers.h"

namespace qxa {

namespace {

constexpr uint8_t kNoClient = 3;  // counted as a failed upload

}  // namespace

CUploader::CUploader(CConnectionData& owner) : m_owner(owner) {}

CUploader::~CUploader() = default;

bool CUploader::Start(uint8_t kind, uint32_t dataLength, const uint8_t* data, uint32_t headerLength,
                      const uint8_t* header, const std::string& name, const std::string& title,
                      const std::string& secondText) {
    if (m_job) return false;
    if ((dataLength > 0 && !data) || (headerLength > 0 && !header)) return false;
    auto job = std::make_unique<CUploadRecord>();
    job->state = kind;
    if (dataLength > 0) job->data.assign(data, data + dataLength);
    if (headerLength > 0) job->header.assign(header, header + headerLength);
    // Negative so that the header counts as unsent: with 100 data and 20 header bytes, progress
    // starts at 100 - 100 * 120 / 120 = 0.
    job->sent = -static_cast<int32_t>(headerLength);
    job->fileName = name.substr(0, CUploadRecord::kNameMax);
    m_job = std::move(job);
    m_title = title;
    m_secondText = secondText;
    return true;
}

uint32_t CUploader::Step() {
    // The busy flag keeps a Step called from within UploadFile from sending the same job again.
    if (!m_job || m_busy) return 1;
    m_busy = true;
    CTSClient* client = m_owner.tsClient;
    m_lastStatus = client ? UploadFile(*client, *m_job) : kNoClient;
    // The status outlives the job, so LastStatus still tells a sent file from a failed one.
    if (m_lastStatus != 1) m_job.reset();
    m_busy = false;
    return 1;
}

void CUploader::Cancel() { m_job.reset(); }

uint32_t CUploader::TotalBytes() const {
    if (!m_job) return 0;
    return static_cast<uint32_t>(m_job->data.size() + m_job->header.size());
}

uint32_t CUploader::ProgressPercent() const {
    if (!m_job) return 0;
    const int64_t total = static_cast<int64_t>(m_job->data.size() + m_job->header.size());
    const int64_t data = static_cast<int64_t>(m_job->data.size());
    // An empty file without a header: nothing before its one chunk, all after it.
    if (total == 0) return m_job->state == CUploadRecord::kFirstChunk ? 0 : 100;
    // With 100 data and 20 header bytes and sent at 40, this gives 100 - 100 * 60 / 120 = 50. The
    // 64-bit types keep the multiplication from overflowing for large files.
    const int64_t percent = 100 - 100 * (data - m_job->sent) / total;
    return static_cast<uint32_t>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

}  // namespace qxa

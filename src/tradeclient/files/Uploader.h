#pragma once
// The file sender: one file at a time, sent a chunk per step through the
// trade client's file upload (UploadFile), with its progress.
#include <cstdint>
#include <memory>
#include <string>

#include "model/FileRecords.h"

namespace qxa {

class CConnectionData;

class CUploader {
public:
    explicit CUploader(CConnectionData& owner);
    virtual ~CUploader();
    CUploader(const CUploader&) = delete;
    CUploader& operator=(const CUploader&) = delete;

    // Makes the job (the bytes are copied); false while one runs.
    bool Start(uint8_t kind, uint32_t dataLength, const uint8_t* data, uint32_t headerLength, const uint8_t* header,
               const std::string& name, const std::string& title, const std::string& secondText);
    // Sends the next chunk: the job ends when the file is sent or the upload failed. 1.
    uint32_t Step();
    void Cancel();
    bool HasJob() const { return m_job != nullptr; }
    // The last step's answer: 0 sent, 1 more to send, 2 and above failed.
    uint8_t LastStatus() const { return m_lastStatus; }
    uint32_t TotalBytes() const;
    uint32_t ProgressPercent() const;
    const std::string& Title() const { return m_title; }

private:
    bool m_busy = false;
    std::string m_title;
    std::string m_secondText;
    std::unique_ptr<CUploadRecord> m_job;
    CConnectionData& m_owner;
    uint8_t m_lastStatus = 0;
};

}  // namespace qxa

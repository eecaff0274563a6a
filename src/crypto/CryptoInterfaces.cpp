/*
 * Supplies the state handling that the session and own-key classes inherit, and the local clock
 * reading used for certificate periods. The reset methods clear the shared fields, and derived
 * classes such as cQCryptoWin call them before clearing their own.
 */
#include "crypto/CryptoInterfaces.h"

#include <cstring>
#include <ctime>
#include <string>

#include <openssl/crypto.h>

namespace qxa {

namespace QCRYPTO {

SystemTime CurrentSystemTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    SystemTime t;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. Weekdays need
    // no shift: both count from Sunday as 0.
    t.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    t.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    t.wDay = static_cast<uint16_t>(local.tm_mday);
    t.wHour = static_cast<uint16_t>(local.tm_hour);
    t.wMinute = static_cast<uint16_t>(local.tm_min);
    t.wSecond = static_cast<uint16_t>(local.tm_sec);
    t.wMilliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
    return t;
}

void cQCryptoBase::reset(bool /*release*/) {
    // The owned buffer goes either way: nothing may leak without a release.
    m_pbPeerSerial.reset();
    m_cbPeerSerial = 0;
    m_err.reset();
}

// The joined name is a temporary, which works because the error record copies it into its own
// array, cut to 63 characters.
uint32_t cQCryptoBase::NotImplemented(const char* className, const char* operation) {
    const std::string name = std::string(className) + "::" + operation;
    m_err.set(name.c_str(), "NOT_IMPLEMENTED", QC_NOT_IMPLEMENTED);
    return QC_NOT_IMPLEMENTED;
}

cQMyCryptoBase::~cQMyCryptoBase() {
    if (m_pbCertSerial) OPENSSL_cleanse(m_pbCertSerial.get(), m_cbCertSerial);
}

uint32_t cQMyCryptoBase::getCertSerial(uint8_t* buffer, uint32_t* length) {
    // Without a serial number the result is still 0 and *length is left as it was.
    if (!length || m_cbCertSerial == 0 || !m_pbCertSerial) return 0;
    if (!buffer) {
        *length = m_cbCertSerial;
        return 0;
    }
    // For a 10-byte serial and *length 8 this returns 234 and leaves 8 in place; a call with a
    // null buffer yields the 10.
    if (*length < m_cbCertSerial) return ERROR_MORE_DATA;
    std::memcpy(buffer, m_pbCertSerial.get(), m_cbCertSerial);
    *length = m_cbCertSerial;
    return 0;
}

int cQMyCryptoBase::getValidity(int64_t* begin, int64_t* end) {
    // Zero in either field marks the period as unknown, and the outputs are then not written.
    if (m_tBegin == 0 || m_tEnd == 0) return 0;
    if (begin) *begin = m_tBegin;
    if (end) *end = m_tEnd;
    return 1;
}

void cQMyCryptoBase::reset(bool /*release*/) {
    m_pbCertSerial.reset();
    // Kind 1 is the default that cQCryptoWin treats as the RSA and Triple DES case.
    m_nKind = 1;
    m_tBegin = m_tEnd = 0;
    m_cbCertSerial = 0;
    std::memset(m_szKeyId, 0, sizeof m_szKeyId);
    m_err.reset();
}

}  // namespace QCRYPTO

}  // namespace qxa

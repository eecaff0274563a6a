/*
 * Finds and reads X.509 certificates and handles their serials and validity times. CertFromStore
 * turns a hex serial into little-endian bytes, lists the store's directory under CryptoRoot, loads
 * the files through CertFromFile and CertFromBytes, and compares serials. The root override is the
 * one piece of shared state and is guarded by a mutex. The time functions at the end work on a
 * certificate already loaded and do not touch the stores.
 */
#include "crypto/CspCertificates.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>

#include "platform/FileBytes.h"
#include "platform/FsPath.h"
#include "platform/Mutex.h"

namespace qxa {

namespace csp {

namespace {

platform::Mutex g_rootLock;
std::string g_root QXA_GUARDED_BY(g_rootLock);  // empty: the default

// 1 MiB, which also keeps the sizes within the long and int casts that the OpenSSL calls need.
constexpr std::size_t kMaxCertFile = 1u << 20;

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct Pkcs7Free {
    void operator()(PKCS7* p) const { PKCS7_free(p); }
};

// The fields are taken as local time, with years counted from 1900 and months from 0: March 2024
// becomes 124 and 2. Setting tm_isdst to -1 lets mktime work out daylight saving. Weekday and
// milliseconds are ignored; -1 means failure.
time_t ToLocalSeconds(const QCRYPTO::SystemTime& t) {
    tm local{};
    local.tm_year = t.wYear - 1900;
    local.tm_mon = t.wMonth - 1;
    local.tm_mday = t.wDay;
    local.tm_hour = t.wHour;
    local.tm_min = t.wMinute;
    local.tm_sec = t.wSecond;
    local.tm_isdst = -1;
    return mktime(&local);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Precedence is the root set by SetCryptoRoot, then a non-empty QXA_CRYPTO_ROOT, then .qxa-crypto
// under HOME, or under the current directory when HOME is unset or empty. It returns a copy, so no
// reference to g_root leaves the lock.
std::string CryptoRoot() {
    {
        platform::MutexLock g(g_rootLock);
        if (!g_root.empty()) return g_root;
    }
    if (const char* env = std::getenv("QXA_CRYPTO_ROOT"); env && *env) return env;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.qxa-crypto";
}

// An empty string removes the override and brings back the environment lookup.
void SetCryptoRoot(const std::string& root) {
    platform::MutexLock g(g_rootLock);
    g_root = root;
}

std::string StoreDirectory(const char* storeName) { return CryptoRoot() + "/stores/" + (storeName ? storeName : ""); }

Cert CertFromBytes(const uint8_t* data, std::size_t size) {
    if (!data || size == 0 || size > kMaxCertFile) return nullptr;
    const uint8_t* p = data;
    // DER counts only if it fills the whole input; with trailing bytes the parsed certificate is
    // freed and the other formats are tried.
    if (X509* x = d2i_X509(nullptr, &p, static_cast<long>(size)); x && p == data + size)
        return Cert(x);
    else
        X509_free(x);
    // The first attempt may have advanced p.
    p = data;
    std::unique_ptr<PKCS7, Pkcs7Free> bundle(d2i_PKCS7(nullptr, &p, static_cast<long>(size)));
    // Takes the first certificate of a signed bundle. It is duplicated because the bundle frees
    // its own copy on return.
    if (bundle && PKCS7_type_is_signed(bundle.get()) && bundle->d.sign && bundle->d.sign->cert &&
        sk_X509_num(bundle->d.sign->cert) > 0)
        return Cert(X509_dup(sk_X509_value(bundle->d.sign->cert, 0)));
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(data, static_cast<int>(size)));
    if (!bio) return nullptr;
    // The last attempt is PEM text; null here means that none of the three formats matched.
    return Cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

Cert CertFromFile(const char* path, uint32_t& error) {
    error = 0;
    std::vector<uint8_t> bytes;
    if (!path || !*path) {
        error = 2;  // ERROR_FILE_NOT_FOUND
        return nullptr;
    }
    // A file that fills even the extra byte exceeds kMaxCertFile and is refused by CertFromBytes,
    // not parsed as a cut-off prefix.
    bytes.resize(kMaxCertFile + 1);
    const int32_t n = platform::ReadFileToBuffer(path, bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (n < 0) {
        // A missing file gives 2, other failures pass errno through, and 5 stands in when errno is
        // 0.
        error = errno == ENOENT ? 2u : static_cast<uint32_t>(errno ? errno : 5);
        return nullptr;
    }
    Cert c = CertFromBytes(bytes.data(), static_cast<std::size_t>(n));
    if (!c) error = kCertNotFound;
    return c;
}

// Reverses the DER content bytes: serial 0x01A2 is encoded 02 02 01 A2 and gives A2 01. The sign
// byte that DER puts before a high first byte stays, so serial 0xA2 gives A2 00.
Bytes SerialLittleEndian(const X509* cert) {
    const ASN1_INTEGER* serial = cert ? X509_get0_serialNumber(cert) : nullptr;
    if (!serial) return {};
    unsigned char* der = nullptr;
    const int n = i2d_ASN1_INTEGER(serial, &der);
    if (n <= 2) {
        OPENSSL_free(der);
        return {};
    }
    // Tag, length (short or long form), then the content bytes.
    std::size_t at = 2;
    // In the long form the low seven bits count the extra length bytes: 0x81 moves the content
    // start from 2 to 3.
    if (der[1] & 0x80) at += der[1] & 0x7F;
    Bytes out;
    if (at < static_cast<std::size_t>(n)) out.assign(der + at, der + n);
    OPENSSL_free(der);
    std::reverse(out.begin(), out.end());
    return out;
}

bool SerialFromHex(const char* text, Bytes& out) {
    out.clear();
    const std::size_t n = text ? std::strlen(text) : 0;
    if (n == 0 || n % 2) return false;
    // Walks the digit pairs from the end, so "01A2" gives A2 01, the order of SerialLittleEndian.
    // After a bad digit out may hold part of the serial.
    for (std::size_t i = n; i >= 2; i -= 2) {
        const int hi = HexDigit(text[i - 2]), lo = HexDigit(text[i - 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

uint32_t CertFromStore(const char* storeName, const char* serialHex, Cert& out) {
    out.reset();
    Bytes wanted;
    if (!SerialFromHex(serialHex, wanted)) return 13;  // ERROR_INVALID_DATA
    const std::filesystem::path dir = platform::PathFromCp1251(StoreDirectory(storeName));
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return 2;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // the store's order: by file name
    for (const auto& f : files) {
        uint32_t error = 0;
        Cert c = CertFromFile(f.c_str(), error);
        // Files that cannot be read or parsed are skipped. Lengths must agree too, so the hex text
        // needs any leading 00 the DER form has. With duplicate serials the first file name wins.
        if (c && SerialLittleEndian(c.get()) == wanted) {
            out = std::move(c);
            return 0;
        }
    }
    return kCertNotFound;
}

bool CheckPeriod(const X509* cert, const QCRYPTO::SystemTime& time) {
    if (!cert) return false;
    time_t at = ToLocalSeconds(time);
    if (at == static_cast<time_t>(-1)) return false;
    // X509_cmp_time gives -1 for earlier or equal, 1 for later and 0 on error. The start moment is
    // therefore inside the period, the end moment is outside, and an unreadable date fails.
    return X509_cmp_time(X509_get0_notBefore(cert), &at) < 0 && X509_cmp_time(X509_get0_notAfter(cert), &at) > 0;
}

// The certificate's UTC fields are read as if they were local time, so 12:00 UTC becomes the
// seconds of 12:00 on the local clock. Failure gives 0.
int64_t LocalCalendarTime(const ASN1_TIME* t) {
    tm fields{};
    if (!t || ASN1_TIME_to_tm(t, &fields) != 1) return 0;
    fields.tm_isdst = -1;
    const time_t s = mktime(&fields);
    return s == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(s);
}

// Writes the expiry fields in UTC, without conversion to local time. If the date cannot be read,
// time stays as the caller passed it.
void PutNotAfter(const X509* cert, QCRYPTO::SystemTime& time) {
    tm fields{};
    if (!cert || ASN1_TIME_to_tm(X509_get0_notAfter(cert), &fields) != 1) return;
    time.wYear = static_cast<uint16_t>(fields.tm_year + 1900);
    time.wMonth = static_cast<uint16_t>(fields.tm_mon + 1);
    time.wDay = static_cast<uint16_t>(fields.tm_mday);
    time.wDayOfWeek = static_cast<uint16_t>(fields.tm_wday);
    time.wHour = static_cast<uint16_t>(fields.tm_hour);
    time.wMinute = static_cast<uint16_t>(fields.tm_min);
    time.wSecond = static_cast<uint16_t>(fields.tm_sec);
    time.wMilliseconds = 0;
}

}  // namespace csp

}  // namespace qxa

// Adding keys and certificates to the working set, and a certificate's facts.
#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "State.h"
#include "mespro.h"

using namespace mespro;

namespace {

// Copies with malloc because FreeCertificateInfo releases these fields with free. The extra byte
// carries the terminating NUL, so an empty text still yields a valid one-byte string; null means
// that memory ran out.
char* CopyText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// "dd.mm.yyyy hh:mm:ss" in local time; empty when the time cannot be read.
std::string LocalText(const ASN1_TIME* time) {
    // The null test has to come first: ASN1_TIME_to_tm takes a null time to mean the current time,
    // which would pass for a date of the certificate.
    std::tm utc{};
    if (!time || ASN1_TIME_to_tm(time, &utc) != 1) return {};
    // The broken-down time is in UTC, hence timegm; mktime would read it as local time and shift
    // it by the zone's offset.
    const std::time_t seconds = timegm(&utc);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return {};
    // tm_mon counts from 0 and tm_year from 1900, so a tm_mon of 0 and a tm_year of 125 print as
    // 01.2025.
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// Gives the serial number in hexadecimal, or an empty text when a conversion fails. The number and
// the hex text come from OpenSSL and go back through its own free routines; OPENSSL_free accepts
// the null of a failed conversion.
std::string SerialText(X509* cert) {
    BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
    if (!number) return {};
    char* hex = BN_bn2hex(number);
    BN_free(number);
    std::string text = hex ? hex : "";
    OPENSSL_free(hex);
    // An odd number of digits would split a byte: the text starts on a whole byte.
    if (text.size() % 2) text.insert(text.begin(), '0');
    return text;
}

}  // namespace

extern "C" {

// The key joins the calling thread's set, so the operation that needs it must run on the same
// thread. No certificate is needed yet: KeyFor pairs the two later by comparing public keys. The
// password serves this one read and is not stored in the set.
int AddPSEPrivateKeyFromBufferEx(const char*, const char* password, const void* key, uint32_t length, int) {
    if (!Initialized()) return Fail(MP_ERR_NOT_INITIALIZED);
    if (!key || length == 0) return Fail(MP_ERR_NO_PRIVATE_KEY);
    PKeyPtr k = ReadPrivateKey(key, length, password);
    if (!k) return Fail(MP_ERR_READ_PRIVATE_KEY);
    Set().keys.push_back(std::move(k));
    return Succeed();
}

// Adds without checking period or chain. DecryptBuffer tries these certificates in the order they
// were added.
int AddCertificateFromBuffer(const void* cert, uint32_t length) {
    if (!Initialized()) return Fail(MP_ERR_NOT_INITIALIZED);
    X509Ptr c = ReadCertificate(cert, length);
    if (!c) return Fail(MP_ERR_READ_CERTIFICATE);
    Set().certificates.push_back(std::move(c));
    return Succeed();
}

// Each certificate added here becomes a trust anchor for VerifyCertificate. The first one also
// changes CheckOwnCertificate, which from then on demands a chain as well as a valid period.
int AddCAFromBuffer(const void* cert, uint32_t length) {
    if (!Initialized()) return Fail(MP_ERR_NOT_INITIALIZED);
    X509Ptr c = ReadCertificate(cert, length);
    if (!c) return Fail(2);
    Set().cas.push_back(std::move(c));
    return Succeed();
}

int GetCertificateInfoBufferEx(const void* cert, uint32_t length, MP_CERT_INFO** info) {
    if (!info) return Fail(MP_ERR_NULL_POINTER);
    *info = nullptr;
    X509Ptr c = ReadCertificate(cert, length);
    if (!c) return Fail(MP_ERR_READ_CERTIFICATE);
    // Zeroed memory leaves the text fields null, so the record can go to FreeCertificateInfo
    // however few of them were filled.
    auto* record = static_cast<MP_CERT_INFO*>(std::calloc(1, sizeof(MP_CERT_INFO)));
    if (!record) return Fail(17);
    record->version = 1;
    record->serial = CopyText(SerialText(c.get()));
    record->notBefore = CopyText(LocalText(X509_get0_notBefore(c.get())));
    record->notAfter = CopyText(LocalText(X509_get0_notAfter(c.get())));
    // Null here means a failed allocation. A date that could not be read arrives as an empty
    // string and does not fail the call.
    if (!record->serial || !record->notBefore || !record->notAfter) {
        FreeCertificateInfo(record);
        return Fail(17);
    }
    *info = record;
    return Succeed();
}

// Releases the three texts before the record that points to them. Null is accepted, and so is a
// partly filled record.
void FreeCertificateInfo(MP_CERT_INFO* info) {
    if (!info) return;
    std::free(info->serial);
    std::free(info->notBefore);
    std::free(info->notAfter);
    std::free(info);
}

}  // extern "C"

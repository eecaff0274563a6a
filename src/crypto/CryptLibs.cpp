/*
 * Loads two outside libraries at run time, keeps the addresses of their procedures in tables, and
 * starts and stops them. InitCryptLibs opens a library, fills its table through FindProcs, calls
 * its start procedure and only then sets its bit in g_fInitializedCryptLibs. FreeCryptLibs reads
 * those bits to decide what to shut down, and clears them. Each library has one process-wide
 * record holding its handle, name, addresses and last load result. Library names must be set
 * before loading, since they are read when the library is opened.
 */
#include "crypto/CryptLibs.h"

#include <array>
#include <cstdlib>

#include "crypto/CryptoError.h"
#include "crypto/Random.h"
#include "platform/SharedObject.h"

namespace qxa {

namespace QCRYPTO {

std::atomic<uint32_t> g_fInitializedCryptLibs{0};

// The position is the index into the address table, so this list must keep the exact order of
// MsgProProc. A name moved here alone would make callers run the wrong procedure through a cast
// pointer.
const char* const kMsgProProcNames[MP_PROC_COUNT] = {
    "FreeBuffer",
    "AddPSEPrivateKeyFromBufferEx",
    "AddCertificateFromBuffer",
    "DecryptBuffer",
    "ClearPrivateKeys",
    "GetCertificateInfoBufferEx",
    "FreeCertificateInfo",
    "GetSignCTX",
    "AddSigner",
    "CheckBufferSignEx",
    "GetSignatureCount",
    "GetSignatureStatus",
    "FreeSignCTX",
    "AddCAFromBuffer",
    "GetCipherCTX",
    "AddRecipient",
    "EncryptBuffer",
    "ClearCertificates",
    "ClearCAs",
    "FreeCipherCTX",
    "PKCS7Init",
    "PKCS7Final",
    "SignBufferEx",
    "GetMessageProLastError",
    "SetCertificateVerifyFlags",
};

// Must match SslProProc entry for entry, for the same reason.
const char* const kSslProProcNames[SP_PROC_COUNT] = {
    "SPRO_FreeString",
    "SPRO_SslShutdown",
    "SPRO_SslHandshake",
    "SPRO_SslFree",
    "SPRO_SslRead",
    "SPRO_CertGetNotAfter",
    "SPRO_SslHaveReadData",
    "SPRO_SslWrite",
    "SPRO_SslNew",
    "SPRO_Close",
    "SPRO_Init",
    "SPRO_CertGetNotBefore",
    "SPRO_CertGetSerialNumber",
    "SPRO_PrivateKeyFree",
    "SPRO_PSEFree",
    "SPRO_SslCtxAddCertPrivateKey",
    "SPRO_CertVerify",
    "SPRO_CertPrivateKeyPair",
    "SPRO_CRLFree",
    "SPRO_SslCtxAddCRL",
    "SPRO_CRLRead",
    "SPRO_CRLNew",
    "SPRO_CertFree",
    "SPRO_SslCtxAddTrustedCA",
    "SPRO_CertRead",
    "SPRO_CertSetPath",
    "SPRO_CertNew",
    "SPRO_PrivateKeyRead",
    "SPRO_PrivateKeySetPSE",
    "SPRO_PrivateKeySetPasswdCallback",
    "SPRO_PrivateKeySetPath",
    "SPRO_PrivateKeyNew",
    "SPRO_PSERead",
    "SPRO_PSESetPasswdCallback",
    "SPRO_PSESetPath",
    "SPRO_PSENew",
    "SPRO_SslCtxSetVerifyFlags",
    "SPRO_SslCtxFree",
    "SPRO_SslCtxNew",
    "SPRO_SslIsAlertFatal",
    "SPRO_SslCtxSetCipherSuites",
    "SPRO_CRLSetPath",
    "SPRO_SslGetPeerCertificate",
    "SPRO_GetErrorString",
};

namespace {

// One loaded library and the addresses found in it.
template <std::size_t N>
struct LoadedLibrary {
    platform::SharedObject object;
    std::array<void*, N> procs{};
    std::string name;
    // Tells a name set by a call from none at all; while false, the environment and then the
    // default decide.
    bool nameSet = false;
    // Kept after a load fails, so a provider can later report why its library is missing.
    std::atomic<uint32_t> loadResult{0};
};

// A function-local static is built on first use, so other static initialisers may call in here
// without depending on construction order.
LoadedLibrary<MP_PROC_COUNT>& MsgPro() {
    static LoadedLibrary<MP_PROC_COUNT> library;
    return library;
}

LoadedLibrary<SP_PROC_COUNT>& SslPro() {
    static LoadedLibrary<SP_PROC_COUNT> library;
    return library;
}

// A name set by a call wins, then a non-empty environment variable, then the default. A variable
// set to the empty string counts as unset.
template <std::size_t N>
std::string NameOf(LoadedLibrary<N>& library, const char* variable, const char* fallback) {
    if (library.nameSet) return library.name;
    const char* fromEnvironment = std::getenv(variable);
    return fromEnvironment && *fromEnvironment ? fromEnvironment : fallback;
}

template <std::size_t N>
void SetName(LoadedLibrary<N>& library, const std::string& fileName) {
    library.name = fileName;
    library.nameSet = !fileName.empty();
}

template <std::size_t N>
void Unload(LoadedLibrary<N>& library) {
    // The addresses go first, so the table holds no pointer into code that Close may unmap. The
    // chosen name stays for a later load.
    library.procs.fill(nullptr);
    library.object.Close();
    library.loadResult = 0;
}

using InitProc = int (*)(const char*, int);
using VoidProc = void (*)();
using SslInitProc = int (*)();

}  // namespace

bool FindProcs(const std::function<void*(const char*)>& lookup, const char* const* names, std::size_t count,
               std::size_t fallbackIndex, const char* fallbackName, void** addresses) {
    for (std::size_t i = 0; i < count; ++i) {
        void* address = lookup(names[i]);
        // The second name is tried for one entry only; a fallbackIndex equal to count matches no
        // entry and switches this off.
        if (!address && i == fallbackIndex && fallbackName) address = lookup(fallbackName);
        if (!address) return false;
        addresses[i] = address;
    }
    return true;
}

std::string MsgProLibraryName() { return NameOf(MsgPro(), "QXA_MESPRO_LIBRARY", kDefaultMsgProLibrary); }
std::string SslProLibraryName() { return NameOf(SslPro(), "QXA_SSLPRO_LIBRARY", kDefaultSslProLibrary); }
void SetMsgProLibraryName(const std::string& fileName) { SetName(MsgPro(), fileName); }
void SetSslProLibraryName(const std::string& fileName) { SetName(SslPro(), fileName); }

// MP_PROC_COUNT and anything above it give null instead of reading past the table.
void* MsgProAddress(MsgProProc proc) { return proc < MP_PROC_COUNT ? MsgPro().procs[proc] : nullptr; }
void* SslProAddress(SslProProc proc) { return proc < SP_PROC_COUNT ? SslPro().procs[proc] : nullptr; }

uint32_t LoadMsgProLib() {
    auto& library = MsgPro();
    // The assignment also yields the stored value, so the code returned is the one
    // MsgProLoadResult reports later.
    if (!library.object.Open(MsgProLibraryName())) return library.loadResult = QC_MP_LOAD;
    const auto lookup = [&library](const char* name) { return library.object.Find(name); };
    return library.loadResult = FindProcs(lookup, kMsgProProcNames, MP_PROC_COUNT, MP_GetMessageProLastError,
                                          kMsgProLastErrorFallback, library.procs.data())
                                    ? 0
                                    : QC_MP_PROC;
}

uint32_t LoadSslProLib() {
    auto& library = SslPro();
    if (!library.object.Open(SslProLibraryName())) return library.loadResult = QC_SSL_LOAD;
    const auto lookup = [&library](const char* name) { return library.object.Find(name); };
    return library.loadResult =
               FindProcs(lookup, kSslProProcNames, SP_PROC_COUNT, SP_PROC_COUNT, nullptr, library.procs.data())
                   ? 0
                   : QC_SSL_PROC;
}

uint32_t MsgProLoadResult() { return MsgPro().loadResult.load(); }
uint32_t SslProLoadResult() { return SslPro().loadResult.load(); }

uint32_t UnloadMsgProLib() {
    Unload(MsgPro());
    return 0;
}

uint32_t UnloadSslProLib() {
    Unload(SslPro());
    return 0;
}

int32_t InitCryptLibs(uint32_t flags) {
    // No apartment to enter on this platform: the bit only says so.
    if (flags & QC_CRYPTLIBTYPE_COM) g_fInitializedCryptLibs |= QC_CRYPTLIBTYPE_COM;
    if (flags & QC_CRYPTLIBTYPE_MSGPRO) {
        crypto::SeedRandomBytes();
        const uint32_t loaded = LoadMsgProLib();
        // An early return leaves bits set by earlier steps in place, such as the COM bit.
        if (loaded != 0) return static_cast<int32_t>(loaded);
        // A load result of 0 means every address was found, so the pointer needs no null test
        // before the call.
        const int answer = reinterpret_cast<InitProc>(MsgProAddress(MP_PKCS7Init))(nullptr, 0);
        if (answer != 0) return answer;
        // Set only after both the load and PKCS7Init succeeded; FreeCryptLibs relies on this to
        // call PKCS7Final just for a started library.
        g_fInitializedCryptLibs |= QC_CRYPTLIBTYPE_MSGPRO;
    }
    if (flags & QC_CRYPTLIBTYPE_SSLPRO) {
        // The answer is a plain -1; SslProLoadResult still tells a file that could not be loaded
        // from a missing procedure.
        if (LoadSslProLib() != 0) return -1;
        // Here 0 means failure, the reverse of PKCS7Init above, where 0 means success.
        if (reinterpret_cast<SslInitProc>(SslProAddress(SP_Init))() == 0) return -1;
        g_fInitializedCryptLibs |= QC_CRYPTLIBTYPE_SSLPRO;
    }
    return 0;
}

void FreeCryptLibs() {
    const uint32_t bits = g_fInitializedCryptLibs.load();
    if (bits & QC_CRYPTLIBTYPE_MSGPRO) {
        // The closing procedure must run before the unload, which clears the address being called.
        reinterpret_cast<VoidProc>(MsgProAddress(MP_PKCS7Final))();
        UnloadMsgProLib();
    }
    if (bits & QC_CRYPTLIBTYPE_SSLPRO) {
        reinterpret_cast<VoidProc>(SslProAddress(SP_Close))();
        UnloadSslProLib();
    }
    // With the bits cleared, a second call finds nothing to do.
    g_fInitializedCryptLibs = 0;
}

}  // namespace QCRYPTO

}  // namespace qxa

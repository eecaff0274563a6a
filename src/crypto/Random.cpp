/*
 * Fills buffers with random bytes from a replaceable system entry and, when that fails, from SHA-1
 * run over a stepping counter and a second seed half. The entry, both seed halves and the seeded
 * flag are atomics shared by the whole process; the mutex covers only the fallback's own first
 * seeding. RandomBytes tries the system, then goes through EnsureSeeded to SeedRandomBytes, which
 * asks the system once more before it turns to MixedSeed.
 */
#include "crypto/Random.h"

#include <atomic>
#include <cstring>

#include <openssl/crypto.h>

#include "crypto/CryptoError.h"
#include "crypto/ProtocolConstants.h"
#include "crypto/Sha1.h"
#include "platform/Entropy.h"
#include "platform/Mutex.h"
#include "platform/ThreadId.h"

namespace qxa {

namespace crypto {
namespace {

bool KernelFill(void* buffer, uint32_t count) { return platform::KernelRandomBytes(buffer, count); }

// The system generator entry: null until resolved once.
std::atomic<detail::SystemRandomEntry> g_entry{nullptr};

// RandomSeed: bytes 0..7 the counter the fallback steps, bytes 8..15 more seed.
std::atomic<uint64_t> g_seedCounter{0};
std::atomic<uint64_t> g_seedExtra{0};
std::atomic<bool> g_seeded{false};
platform::Mutex g_selfSeed;  // serialises the one self-seeding

detail::SystemRandomEntry Entry() {
    detail::SystemRandomEntry e = g_entry.load(std::memory_order_acquire);
    if (!e) {
        detail::SystemRandomEntry expected = nullptr;
        // The exchange succeeds only while the entry is still null, so a late thread cannot
        // overwrite one already installed; the reload then picks up whichever won.
        g_entry.compare_exchange_strong(expected, &KernelFill, std::memory_order_acq_rel);
        e = g_entry.load(std::memory_order_acquire);
    }
    return e;
}

uint64_t LoadLe64(const uint8_t* p) {
    uint64_t v = 0;
    // The last byte goes in first and ends up highest: 01 02 followed by six zero bytes gives
    // 0x0201, whatever the byte order of the machine.
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void StoreLe64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void StoreSeed(const uint8_t seed[16]) {
    g_seedCounter.store(LoadLe64(seed), std::memory_order_relaxed);
    g_seedExtra.store(LoadLe64(seed + 8), std::memory_order_relaxed);
    // Stored last and with release order, so a thread that reads true with acquire also sees both
    // seed halves.
    g_seeded.store(true, std::memory_order_release);
}

// Hashes the value's bytes as they lie in memory, so it suits plain integers, not types with
// padding or pointers.
template <class T>
void Append(Sha1& ctx, const T& value) {
    ctx.Update(&value, sizeof value);
}

// The seed when the system generator fails: SHA-1 over the random device, the
// kernel's start-up random bytes, the clocks, the process ids and the constant.
bool MixedSeed(uint8_t seed[16]) {
    Sha1 ctx;
    ctx.Init();
    // Only the random device and the start-up bytes set this. Clocks and ids are mixed in as well,
    // but cannot make the seed acceptable by themselves.
    bool entropy = false;

    uint8_t device[32];
    if (platform::RandomDeviceBytes(device, sizeof device)) {
        ctx.Update(device, sizeof device);
        entropy = true;
    }
    OPENSSL_cleanse(device, sizeof device);
    if (const uint8_t* atRandom = platform::StartupRandomBytes()) {
        ctx.Update(atRandom, platform::kStartupRandomSize);
        entropy = true;
    }
    for (const int64_t reading : platform::ClockReadings()) Append(ctx, reading);
    Append(ctx, platform::CurrentProcessId());
    Append(ctx, platform::CurrentThreadId());
    Append(ctx, g_seedCounter.load(std::memory_order_relaxed));
    Append(ctx, kFallbackSeedConstant);

    uint8_t digest[Sha1::kDigestSize];
    ctx.Final(digest);
    ctx.Wipe();
    std::memcpy(seed, digest, 16);
    // The low byte of the constant goes first: seed[12] is XORed with 0x0A, seed[13] with 0xF8,
    // seed[14] with 0x19 and seed[15] with 0x16.
    for (int i = 0; i < 4; ++i) seed[12 + i] ^= static_cast<uint8_t>(kFallbackSeedConstant >> (8 * i));
    OPENSSL_cleanse(digest, sizeof digest);
    return entropy;
}

bool EnsureSeeded() {
    if (g_seeded.load(std::memory_order_acquire)) return true;
    platform::MutexLock lock(g_selfSeed);
    // The flag is read again under the lock, so a thread that waited does not replace the seed
    // another has just stored. A failed seeding leaves it false, and the next call tries again.
    return g_seeded.load(std::memory_order_acquire) || SeedRandomBytes();
}

}  // namespace

bool SystemRandomBytes(void* buffer, uint32_t count) { return Entry()(buffer, count); }

bool NoSystemRandom(void*, uint32_t) {
    QCRYPTO::SetLastError(120);
    return false;
}

bool SeedRandomBytes() {
    uint8_t seed[16];
    // MixedSeed runs only when the system entry fails. If both fail, the earlier seed stays in
    // force.
    bool ok = SystemRandomBytes(seed, sizeof seed) || MixedSeed(seed);
    if (ok) StoreSeed(seed);
    OPENSSL_cleanse(seed, sizeof seed);
    return ok;
}

bool RandomBytes(void* buffer, uint64_t count) {
    if (count == 0) return true;
    if (!buffer || count > 0xFFFFFFFFu) return false;
    if (SystemRandomBytes(buffer, static_cast<uint32_t>(count))) return true;

    auto* out = static_cast<uint8_t*>(buffer);
    if (!EnsureSeeded()) {
        std::memset(out, 0, count);
        return false;
    }
    // SHA-1 counter generator; Final keeps the state, so each piece chains on.
    Sha1 ctx;
    ctx.Init();
    uint8_t block[16];
    uint8_t piece[Sha1::kDigestSize];
    for (uint64_t done = 0; done < count;) {
        // fetch_add returns the old value, hence the + 1: a counter of 5 makes this block use 6
        // and leaves 6 stored. Being atomic, it gives concurrent callers different counter values.
        StoreLe64(block, g_seedCounter.fetch_add(1, std::memory_order_relaxed) + 1);
        StoreLe64(block + 8, g_seedExtra.load(std::memory_order_relaxed));
        ctx.Update(block, sizeof block);
        // A request for 50 bytes takes 20, 20 and 10. The short last piece goes through a local
        // buffer, because Final writes 20 bytes and would overrun the caller's.
        const uint64_t take = count - done < Sha1::kDigestSize ? count - done : Sha1::kDigestSize;
        if (take == Sha1::kDigestSize) {
            ctx.Final(out + done);
        } else {
            ctx.Final(piece);
            std::memcpy(out + done, piece, take);
        }
        done += take;
    }
    ctx.Wipe();
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(piece, sizeof piece);
    return true;
}

uint64_t RandomBytesVarLength(void* buffer, uint64_t minimum, uint64_t maximum, bool reseed) {
    // The result is not needed: a failed reseed keeps the earlier seed, and the draw goes on.
    if (reseed) SeedRandomBytes();
    uint64_t count = maximum;
    if (minimum < maximum) {
        uint8_t r[4];
        if (!RandomBytes(r, sizeof r)) return 0;
        const uint32_t value = static_cast<uint32_t>(r[0]) | static_cast<uint32_t>(r[1]) << 8 |
                               static_cast<uint32_t>(r[2]) << 16 | static_cast<uint32_t>(r[3]) << 24;
        const uint64_t span = maximum - minimum;
        // With minimum 10 and maximum 14 the span is 4, so a value of 7 gives 10 + 7 % 5 = 12. For
        // the full 64-bit span, span + 1 would wrap to 0 and the modulo would divide by zero.
        count = minimum + (span == UINT64_MAX ? value : value % (span + 1));
    }
    // A return of 0 stands for failure, so a successful draw has to write at least one byte.
    if (count == 0) count = 1;
    return RandomBytes(buffer, count) ? count : 0;
}

namespace detail {

SystemRandomEntry ExchangeSystemRandomEntry(SystemRandomEntry entry) {
    Entry();  // resolve first, so the exchange is not undone by a later resolution
    // A null argument puts the kernel source back. The previous entry is returned so that the
    // caller can restore it.
    return g_entry.exchange(entry ? entry : &KernelFill, std::memory_order_acq_rel);
}

void ReadRandomSeed(uint8_t seed[16]) {
    StoreLe64(seed, g_seedCounter.load(std::memory_order_relaxed));
    StoreLe64(seed + 8, g_seedExtra.load(std::memory_order_relaxed));
}

uint64_t RandomSeedCounter() { return g_seedCounter.load(std::memory_order_relaxed); }

}  // namespace detail
}  // namespace crypto

}  // namespace qxa

#include "platform/Entropy.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace qxa {

namespace platform {

bool KernelRandomBytes(void* buffer, std::size_t size) noexcept {
    auto* p = static_cast<uint8_t*>(buffer);
    std::size_t left = size;
    while (left) {
        const ssize_t got = getrandom(p, left, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        left -= static_cast<std::size_t>(got);
    }
    return true;
}

bool RandomDeviceBytes(void* buffer, std::size_t size) noexcept {
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto* p = static_cast<uint8_t*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t r = read(fd, p + got, size - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    close(fd);
    return got == size;
}

const uint8_t* StartupRandomBytes() noexcept { return reinterpret_cast<const uint8_t*>(getauxval(AT_RANDOM)); }

std::array<int64_t, 8> ClockReadings() noexcept {
    std::array<int64_t, 8> readings{};
    std::size_t i = 0;
    for (clockid_t id : {CLOCK_REALTIME, CLOCK_MONOTONIC, CLOCK_BOOTTIME, CLOCK_PROCESS_CPUTIME_ID}) {
        timespec ts{};
        clock_gettime(id, &ts);
        readings[i++] = static_cast<int64_t>(ts.tv_sec);
        readings[i++] = static_cast<int64_t>(ts.tv_nsec);
    }
    return readings;
}

}  // namespace platform

}  // namespace qxa

#pragma once
// Checksums: the CRC-16 of packet headers and bodies, and the CRC-32 / CRC-32C
// pair. None of them keeps state; any thread may call them at once.
#include <cstddef>
#include <cstdint>

namespace qxa {

namespace crypto {

// CRC-16/CCITT-FALSE: poly 0x1021, init 0xFFFF, not reflected, no final XOR.
// The update form continues a CRC from `crc` and adds no final step.
uint16_t Crc16CcittUpdate(uint16_t crc, const void* data, std::size_t length);
inline uint16_t Crc16Ccitt(const void* data, std::size_t length) { return Crc16CcittUpdate(0xFFFF, data, length); }
// The paths behind the update form, each giving the same CRC: one byte at a
// time (the reference), sixteen bytes at a time through sliced tables, and
// folding with carry-less multiplies where the CPU has them (the sliced path
// elsewhere). The update form takes the fastest.
uint16_t Crc16CcittBytewise(uint16_t crc, const void* data, std::size_t length);
uint16_t Crc16CcittSliced(uint16_t crc, const void* data, std::size_t length);
uint16_t Crc16CcittClmul(uint16_t crc, const void* data, std::size_t length);

// CRC-32C (iSCSI) and CRC-32 (ISO-HDLC). The update forms continue a finished
// CRC, so Crc32(a + b) == Crc32Update(Crc32(a), b), and Crc32(x) == Crc32Update(0, x).
uint32_t Crc32cUpdate(uint32_t previous, const void* data, std::size_t length);
uint32_t Crc32Update(uint32_t previous, const void* data, std::size_t length);
inline uint32_t Crc32c(const void* data, std::size_t length) { return Crc32cUpdate(0, data, length); }
inline uint32_t Crc32(const void* data, std::size_t length) { return Crc32Update(0, data, length); }

}  // namespace crypto

}  // namespace qxa

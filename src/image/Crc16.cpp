#include "image/Crc16.h"

#include "image/DataImage.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define MORVANE_CRC_CLMUL 1
// The wide folds keep 32- and 64-byte registers, which the compiler may spill
// to the stack. On 64-bit Windows the stack is only 16-byte aligned, so those
// spills must be unaligned moves: Debian's MinGW GCC writes them that way, and
// the Windows toolchain file makes the assembler turn any aligned one into an
// unaligned one (cmake/mingw-w64-x86_64.cmake).
#define MORVANE_CRC_WIDE 1
#include <immintrin.h>
#endif

namespace morvane {
namespace {

// Slicing tables: kSlices[n][b] is the CRC contribution of byte b followed by n zero bytes.
constexpr std::array<std::array<std::uint16_t, 256>, 8> MakeSlices() {
    std::array<std::array<std::uint16_t, 256>, 8> slices{};
    slices[0] = kCrcTable;
    for (int n = 1; n < 8; ++n)
        for (unsigned b = 0; b < 256; ++b) {
            const std::uint16_t prev = slices[n - 1][b];
            slices[n][b] = static_cast<std::uint16_t>(kCrcTable[prev & 0xFFu] ^ (prev >> 8));
        }
    return slices;
}

constexpr auto kSlices = MakeSlices();

std::uint16_t CrcSliced(const std::uint8_t* p, std::size_t n, std::uint16_t crc) {
    // Eight bytes per step: the running CRC only touches the first two.
    while (n >= 8) {
        const unsigned b0 = p[0] ^ (crc & 0xFFu);
        const unsigned b1 = p[1] ^ (crc >> 8);
        crc = static_cast<std::uint16_t>(kSlices[7][b0] ^ kSlices[6][b1] ^ kSlices[5][p[2]] ^ kSlices[4][p[3]] ^
                                         kSlices[3][p[4]] ^ kSlices[2][p[5]] ^ kSlices[1][p[6]] ^ kSlices[0][p[7]]);
        p += 8;
        n -= 8;
    }
    while (n--) crc = CrcUpdate(*p++, crc);
    return crc;
}

#ifdef MORVANE_CRC_CLMUL

// Carry-less folding. The checksum of a message M is M·x^16 mod P, so any
// shorter message congruent to M modulo P has the same checksum. Blocks of 16
// bytes are folded into running accumulators: A·x^D ≡ A_hi·(x^(D+64) mod P) +
// A_lo·(x^D mod P), two carry-less products of at most 80 bits. What is left,
// 16 bytes, goes through the table with the bytes after it. The checksum is
// reflected: the first byte's lowest bit is the highest power, so a register's
// low quadword holds A_hi bit-reversed, and a carry-less product of reversed
// operands comes out one place short, which the constants make up for by
// carrying x^(e-1) in place of x^e.
constexpr std::uint32_t kPolynomial = 0x11021;  // x^16 + x^12 + x^5 + 1

constexpr std::uint16_t XPowerModP(unsigned exponent) {
    std::uint32_t r = 1;
    for (unsigned i = 0; i < exponent; ++i) {
        r <<= 1;
        if (r & 0x10000u) r ^= kPolynomial;
    }
    return static_cast<std::uint16_t>(r);
}

constexpr std::uint64_t Reversed(std::uint16_t polynomial) {
    std::uint64_t value = 0;
    for (int k = 0; k < 16; ++k)
        if ((polynomial >> k) & 1u) value |= std::uint64_t{1} << (63 - k);
    return value;
}

struct FoldConstants {
    std::uint64_t high;  // multiplies A_hi, the register's low quadword
    std::uint64_t low;   // multiplies A_lo, the register's high quadword
};

constexpr FoldConstants FoldBy(unsigned bits) { return {Reversed(XPowerModP(bits + 63)), Reversed(XPowerModP(bits - 1))}; }

constexpr FoldConstants kFold128 = FoldBy(128);
constexpr FoldConstants kFold256 = FoldBy(256);
constexpr FoldConstants kFold512 = FoldBy(512);
constexpr FoldConstants kFold1024 = FoldBy(1024);
constexpr FoldConstants kFold2048 = FoldBy(2048);

__attribute__((target("pclmul,sse4.1"))) inline __m128i Constants128(FoldConstants k) {
    return _mm_set_epi64x(static_cast<long long>(k.low), static_cast<long long>(k.high));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i a, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The 16 bytes left of the fold, then the bytes after them.
__attribute__((target("pclmul,sse4.1"))) std::uint16_t Finish(__m128i folded, const std::uint8_t* p, std::size_t n) {
    alignas(16) std::uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), folded);
    return CrcSliced(p, n, CrcSliced(bytes, sizeof bytes, 0));
}

// Eight accumulators of 16 bytes, so that the products' latency is hidden. n >= 128.
__attribute__((target("pclmul,sse4.1"))) std::uint16_t CrcFold128(const std::uint8_t* p, std::size_t n,
                                                                   std::uint16_t crc) {
    const __m128i k1024 = Constants128(kFold1024);
    const __m128i k128 = Constants128(kFold128);
    __m128i x[8];
    for (int i = 0; i < 8; ++i) x[i] = Load(p + 16 * i);
    // A starting value is the same as those bits added to the first two bytes.
    x[0] = _mm_xor_si128(x[0], _mm_cvtsi32_si128(crc));
    p += 128;
    n -= 128;
    for (; n >= 128; p += 128, n -= 128)
        for (int i = 0; i < 8; ++i) x[i] = Fold(x[i], k1024, Load(p + 16 * i));
    __m128i y = x[0];
    for (int i = 1; i < 8; ++i) y = Fold(y, k128, x[i]);
    for (; n >= 16; p += 16, n -= 16) y = Fold(y, k128, Load(p));
    return Finish(y, p, n);
}

#ifdef MORVANE_CRC_WIDE
// GCC 12's own broadcast and extract intrinsics start from a deliberately
// undefined register and warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#define MORVANE_AVX2_TARGET __attribute__((target("avx2,vpclmulqdq,pclmul,sse4.1")))

MORVANE_AVX2_TARGET inline __m256i Fold(__m256i a, __m256i k, __m256i next) {
    return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(a, k, 0x00), _mm256_clmulepi64_epi128(a, k, 0x11)),
                            next);
}

MORVANE_AVX2_TARGET inline __m256i Load256(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Four accumulators of 32 bytes, for processors with the wide multiplier but no AVX-512. n >= 128.
MORVANE_AVX2_TARGET std::uint16_t CrcFold256(const std::uint8_t* p, std::size_t n, std::uint16_t crc) {
    const __m256i k1024 = _mm256_broadcastsi128_si256(Constants128(kFold1024));
    const __m256i k256 = _mm256_broadcastsi128_si256(Constants128(kFold256));
    const __m128i k128 = Constants128(kFold128);
    __m256i x[4];
    for (int i = 0; i < 4; ++i) x[i] = Load256(p + 32 * i);
    x[0] = _mm256_xor_si256(x[0], _mm256_zextsi128_si256(_mm_cvtsi32_si128(crc)));
    p += 128;
    n -= 128;
    for (; n >= 128; p += 128, n -= 128)
        for (int i = 0; i < 4; ++i) x[i] = Fold(x[i], k1024, Load256(p + 32 * i));
    __m256i z = x[0];
    for (int i = 1; i < 4; ++i) z = Fold(z, k256, x[i]);
    for (; n >= 32; p += 32, n -= 32) z = Fold(z, k256, Load256(p));
    __m128i y = Fold(_mm256_castsi256_si128(z), k128, _mm256_extracti128_si256(z, 1));
    for (; n >= 16; p += 16, n -= 16) y = Fold(y, k128, Load(p));
    return Finish(y, p, n);
}

#define MORVANE_AVX512_TARGET __attribute__((target("avx512f,avx512vl,avx512bw,vpclmulqdq,pclmul,sse4.1")))

MORVANE_AVX512_TARGET inline __m512i Fold(__m512i a, __m512i k, __m512i next) {
    // Three-way exclusive or in one instruction.
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, 0x00), _mm512_clmulepi64_epi128(a, k, 0x11), next,
                                     0x96);
}

MORVANE_AVX512_TARGET inline __m512i Load512(const std::uint8_t* p) { return _mm512_loadu_si512(p); }

// Four accumulators of 64 bytes. n >= 256.
MORVANE_AVX512_TARGET std::uint16_t CrcFold512(const std::uint8_t* p, std::size_t n, std::uint16_t crc) {
    const __m512i k2048 = _mm512_broadcast_i32x4(Constants128(kFold2048));
    const __m512i k512 = _mm512_broadcast_i32x4(Constants128(kFold512));
    const __m128i k128 = Constants128(kFold128);
    __m512i x[4];
    for (int i = 0; i < 4; ++i) x[i] = Load512(p + 64 * i);
    x[0] = _mm512_xor_si512(x[0], _mm512_zextsi128_si512(_mm_cvtsi32_si128(crc)));
    p += 256;
    n -= 256;
    for (; n >= 256; p += 256, n -= 256)
        for (int i = 0; i < 4; ++i) x[i] = Fold(x[i], k2048, Load512(p + 64 * i));
    __m512i z = x[0];
    for (int i = 1; i < 4; ++i) z = Fold(z, k512, x[i]);
    for (; n >= 64; p += 64, n -= 64) z = Fold(z, k512, Load512(p));
    __m128i y = _mm512_extracti32x4_epi32(z, 0);
    y = Fold(y, k128, _mm512_extracti32x4_epi32(z, 1));
    y = Fold(y, k128, _mm512_extracti32x4_epi32(z, 2));
    y = Fold(y, k128, _mm512_extracti32x4_epi32(z, 3));
    for (; n >= 16; p += 16, n -= 16) y = Fold(y, k128, Load(p));
    return Finish(y, p, n);
}
#pragma GCC diagnostic pop
#endif  // MORVANE_CRC_WIDE

#endif  // MORVANE_CRC_CLMUL

// Below this the fold is not worth setting up; the 64-byte fold needs 256 bytes at least.
constexpr std::size_t kFoldFrom = 256;

bool Runs(CrcForm form) {
#ifdef MORVANE_CRC_CLMUL
    __builtin_cpu_init();
    switch (form) {
        case CrcForm::Fold512:
#ifdef MORVANE_CRC_WIDE
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                   __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("vpclmulqdq");
#else
            return false;
#endif
        case CrcForm::Fold256:
#ifdef MORVANE_CRC_WIDE
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
#else
            return false;
#endif
        case CrcForm::Fold128: return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
        default: return true;
    }
#else
    return form == CrcForm::Sliced;
#endif
}

// The widest form this processor runs, chosen once.
CrcForm Widest() {
    for (CrcForm form : {CrcForm::Fold512, CrcForm::Fold256, CrcForm::Fold128})
        if (Runs(form)) return form;
    return CrcForm::Sliced;
}

std::uint16_t Compute(CrcForm form, std::span<const std::uint8_t> bytes, std::uint16_t crc) {
#ifdef MORVANE_CRC_CLMUL
    if (bytes.size() >= kFoldFrom) {
#ifdef MORVANE_CRC_WIDE
        if (form == CrcForm::Fold512) return CrcFold512(bytes.data(), bytes.size(), crc);
        if (form == CrcForm::Fold256) return CrcFold256(bytes.data(), bytes.size(), crc);
#endif
        if (form == CrcForm::Fold128) return CrcFold128(bytes.data(), bytes.size(), crc);
    }
#else
    (void)form;
#endif
    return CrcSliced(bytes.data(), bytes.size(), crc);
}

}  // namespace

std::uint16_t CrcBytewise(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
    for (std::uint8_t b : bytes) crc = CrcUpdate(b, crc);
    return crc;
}

std::uint16_t Crc(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
    static const CrcForm widest = Widest();
    return Compute(widest, bytes, crc);
}

bool CrcFormAvailable(CrcForm form) { return Runs(form); }

std::uint16_t CrcIn(CrcForm form, std::span<const std::uint8_t> bytes, std::uint16_t crc) {
    return Compute(Runs(form) ? form : CrcForm::Sliced, bytes, crc);
}

std::uint16_t ImageChecksum(const DataImage& image) {
    return Crc(image.Span(block::kChecksummedFrom, kImageSize - block::kChecksummedFrom));
}

std::uint16_t StoredChecksum(const DataImage& image) { return image.U16(block::kChecksum); }

void StoreChecksum(DataImage& image) { image.SetU16(block::kChecksum, ImageChecksum(image)); }

}  // namespace morvane

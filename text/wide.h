// The vector instructions of the loops that take a text 64 bytes at a time.
// Builds target every x86-64 processor; the AVX2 and AVX-512 forms of those
// loops are chosen when the program starts, where the processor has them.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
// GCC 12 warns of the undefined vectors the AVX-512 intrinsics start from.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define WY_WIDE 1
// The AVX-512 a wide loop needs: it packs and spreads bytes by masks.
#define WY_AVX512 "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi2,popcnt"
#endif

#include <array>

namespace wy {

#if defined(WY_WIDE)
// For vpermi2b over the 64 bytes of a block (a) and the 64 from one byte on
// (b): each byte of a with the byte after it, as 16-bit words in order (a's
// byte low), for bytes 0-31 and 32-63. With a and b swapped, a's byte is high.
inline constexpr auto kBytePairs = [] {
    std::array<std::array<unsigned char, 64>, 2> t{};
    for (int half = 0; half < 2; ++half) {
        for (int j = 0; j < 32; ++j) {
            t[half][2 * j] = static_cast<unsigned char>(32 * half + j);
            t[half][2 * j + 1] = static_cast<unsigned char>(64 + 32 * half + j);
        }
    }
    return t;
}();

inline bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
// Whether the processor has every instruction WY_AVX512 names.
inline bool HasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2");
}
#endif

}  // namespace wy

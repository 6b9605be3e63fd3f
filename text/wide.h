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

namespace wy {

#if defined(WY_WIDE)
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

// Hot loops are built twice, for AVX2 and for the baseline; the loader picks the one the CPU
// runs. Everything else stays baseline code.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CORVANE_CONVERT_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define CORVANE_CONVERT_KERNEL
#endif

#pragma once
// The processor's 64-byte vectors (x86-64 with AVX-512BW and BMI2), which
// import's and export's loops over every card use where the processor has
// them. The program is built for any x86-64; only the code between
// TABULON_WIDE_BEGIN and TABULON_WIDE_END is made for the wide vectors, and
// runs only where HasWideVectors() says so.

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define TABULON_WIDE_VECTORS 1
// clang-format off
#if defined(__clang__)
#define TABULON_WIDE_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx512bw,bmi2\"))), apply_to = function)")
#define TABULON_WIDE_END _Pragma("clang attribute pop")
#else
#define TABULON_WIDE_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx512bw,bmi2\")")
#define TABULON_WIDE_END _Pragma("GCC pop_options")
#endif
// clang-format on
#endif

namespace tabulon::cli {

// The wide vectors where the processor has them, or the portable way on
// any processor (the two give the same bytes; tests run both).
enum class VectorWay { Best, Portable };

// Whether this processor, and its system, can run the wide code.
bool HasWideVectors();

// Whether `way` comes to the wide code here; asked for every row of an
// import, so the processor is asked once.
inline bool Wide(VectorWay way) {
    static const bool has = HasWideVectors();
    return way == VectorWay::Best && has;
}

}  // namespace tabulon::cli

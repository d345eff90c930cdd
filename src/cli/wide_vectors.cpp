#include "cli/wide_vectors.hpp"

#if defined(TABULON_WIDE_VECTORS) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif

namespace tabulon::cli {

bool HasWideVectors() {
    // The C library's own reading of the processor, made as it started:
    // asking the processor again costs microseconds in a virtual machine,
    // and the compiler's way would ask it at every command's start.
#if defined(TABULON_WIDE_VECTORS) && defined(CPU_FEATURE_ACTIVE)
    return CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(BMI2);
#else
    return false;
#endif
}

}  // namespace tabulon::cli

/*
 * Reads the environment on each call and caches nothing; only UseUtf8Locale changes process state,
 * the locale that later multibyte conversions such as wcrtomb follow.
 */
#include "terminal/terminal_facts.hpp"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/key_decoder.hpp"

namespace tabulon {

bool TermStartsWith(std::string_view prefix) {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term).starts_with(prefix);
}

bool UseUtf8Locale() {
    std::setlocale(LC_ALL, "");
    auto utf8 = [] {
        const char* set = nl_langinfo(CODESET);
        return set != nullptr && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
    };
    if (utf8()) return true;
    // A failed setlocale changes nothing, so at startup a locale that is not installed also reads
    // as "C" here.
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    bool unset =
        ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0;
    if (unset && (std::setlocale(LC_CTYPE, "C.UTF-8") || std::setlocale(LC_CTYPE, "C.utf8")))
        return utf8();
    return false;
}

std::chrono::milliseconds EscDelay() {
    if (const char* env = std::getenv("ESCDELAY")) {
        char* end = nullptr;
        long ms = std::strtol(env, &end, 10);
        // Rejects an empty value, trailing text ("25ms") and, by range, overflow, which strtol
        // clamps; 0 is accepted.
        if (end != env && *end == '\0' && ms >= 0 && ms <= 10000)
            return std::chrono::milliseconds(ms);
    }
    return KeyDecoder::kDefaultEscDelay;
}

}  // namespace tabulon

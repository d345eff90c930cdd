#pragma once
// iconv(3)'s transliteration ("//TRANSLIT"), the nearest form of a character
// that a character set lacks. glibc takes its tables from the locale: under C
// or a locale not installed, Ø, Ł and ř become ?, under C.UTF-8 O, L and r.
// So C.UTF-8's are taken, whatever the user's locale.

#include <iconv.h>

#include <string>

namespace tabulon::cli {

// While it lives, the thread's locale is C.UTF-8 (the user's again after),
// for iconv's transliteration; where C.UTF-8 is not to be had, it changes
// nothing, and fewer characters have a nearest form.
class TransliterationLocale {
  public:
    TransliterationLocale();
    ~TransliterationLocale();
    TransliterationLocale(const TransliterationLocale&) = delete;
    TransliterationLocale& operator=(const TransliterationLocale&) = delete;

  private:
    void* previous_;  // the locale_t before
};

// The nearest code page 437 form of a character that has none there, one
// character at a time.
class Transliterator {
  public:
    Transliterator();
    ~Transliterator();
    Transliterator(const Transliterator&) = delete;
    Transliterator& operator=(const Transliterator&) = delete;

    // The codes of its nearest form: "EUR" for the euro sign, "" for a mark
    // of no width, "?" when it has none at all.
    std::string Nearest(char32_t c);

  private:
    iconv_t cd_;
};

}  // namespace tabulon::cli

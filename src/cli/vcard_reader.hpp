#pragma once
// A reader of vCard 2.1, 3.0 and 4.0 as phones, web address books and mail
// clients write them, pulled from a byte source a block at a time: one
// vCard after another, each as its properties. It unfolds folded lines,
// takes parameters in the 2.1 form (TEL;CELL;PREF) and the later one
// (TYPE=cell, TYPE="cell,voice", PREF=1), decodes quoted-printable with its
// soft line breaks and converts a value's CHARSET, takes a group's label
// (item1.X-ABLabel) as a type of the group's other properties, gives tel:
// and mailto: URIs as plain values and birthdays as YYYY-MM-DD. Pictures
// and other binary values are passed over as they come, never held: memory
// stays bounded by what one vCard holds besides them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/byte_source.hpp"
#include "cli/vcard.hpp"

namespace tabulon::cli {

struct VcardError {
    std::int64_t line = 0;
    std::string message;
};

// "line 3: message".
std::string Described(const VcardError& e);

// What one value keeps of its bytes; the rest is passed over, the value
// marked as cut.
inline constexpr std::size_t kKeptValueBytes = 64 * 1024;
// What one vCard may hold besides its pictures.
inline constexpr std::size_t kKeptCardBytes = 1024 * 1024;

class VcardReader {
  public:
    // With inputConverted, the input was converted to UTF-8 on its way here
    // (import's --encoding), so that a value's CHARSET still holds only for
    // quoted-printable, whose bytes the conversion left alone.
    explicit VcardReader(ByteSource& source, bool inputConverted = false);

    // The next vCard into `card`; false at the end of the input. Throws
    // VcardError for what is not vCard, CommandFailure when the source does.
    bool Next(Vcard& card);

  private:
    // How a property's name and parameters ended.
    enum class HeadEnd { Colon, LineEnd, InputEnd };
    struct Head;

    bool Fill();
    int Peek();
    int Get();
    // The next byte of the logical line, the folds taken out: kLineEnd at
    // its end (consumed), and in quoted-printable kSoftBreak where a line
    // ends in "=", whose next line goes on with the value.
    int NextInLine(bool quotedPrintable);
    // Up to the next line end (not consumed), without looking at the bytes.
    void SkipToLineEnd();
    HeadEnd ReadHead();
    Head ParseHead() const;
    // The value, up to kKeptValueBytes of it when `keep`; `cut` says there
    // was more.
    void ReadValue(bool keep, bool quotedPrintable, std::string& value, bool& cut);
    VcardProperty PropertyOf(const Head& head, std::string raw, bool cut) const;
    void Start();

    ByteSource& source_;
    bool inputConverted_;
    std::unique_ptr<char[]> buffer_;  // kBlock bytes, not cleared: a reader per card on export
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool started_ = false;
    std::int64_t line_ = 1;      // of the next byte
    std::int64_t headLine_ = 1;  // where the logical line being read began
    int previous_ = 0;           // the byte before, for quoted-printable's soft breaks
    std::string head_;           // the name and parameters of the line being read
    bool headTooLong_ = false;
};

}  // namespace tabulon::cli

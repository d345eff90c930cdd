#pragma once
// What an import's input is, CSV or vCard: said with --format, or told by
// the file's name (.vcf) or by its first bytes (BEGIN:VCARD, after a
// byte-order mark and blank lines), looked at through a source that then
// gives them again.

#include <string>
#include <string_view>

#include "cli/byte_source.hpp"

namespace tabulon::cli {

// A .vcf or .vcard file name, in any case.
bool IsVcardName(std::string_view file);

// The source's bytes, the first of them looked at before they are read.
class LookaheadSource : public ByteSource {
  public:
    explicit LookaheadSource(ByteSource& source) : source_(source) {}

    // The first bytes, up to `n` (fewer at the end of the input), before
    // any is read.
    std::string_view Start(std::size_t n);

  private:
    std::size_t ReadSome(char* buf, std::size_t n) override;

    ByteSource& source_;
    std::string start_;
    std::size_t given_ = 0;  // of start_
    bool reading_ = false;
};

// Whether the input is vCard, by its first bytes: BEGIN:VCARD after a
// byte-order mark and blank lines, its NULs left out, so that UTF-16 and
// UTF-32 are told too.
bool StartsAsVcard(LookaheadSource& input);

}  // namespace tabulon::cli

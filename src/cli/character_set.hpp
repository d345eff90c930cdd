#pragma once
// Input in another character set than UTF-8, converted by iconv(3) a block
// at a time as the CSV reader asks for it. A byte that is not valid in the
// character set becomes kNotValidMark, a byte that is never valid in UTF-8,
// so that the CSV reader refuses it at its line and column, as it refuses
// invalid UTF-8.

#include <iconv.h>

#include <string>
#include <vector>

#include "cli/byte_source.hpp"

namespace tabulon::cli {

inline constexpr char kNotValidMark = '\xFF';

// Whether iconv knows the character set `name` (windows-1252, CP850, ...).
bool IsKnownCharacterSet(const std::string& name);

// The bytes of `raw`, in the character set `name`, as UTF-8.
class ConvertedSource : public ByteSource {
  public:
    // Throws CommandFailure when the character set is unknown.
    ConvertedSource(ByteSource& raw, const std::string& name);
    ~ConvertedSource() override;
    ConvertedSource(const ConvertedSource&) = delete;
    ConvertedSource& operator=(const ConvertedSource&) = delete;

  private:
    std::size_t ReadSome(char* buf, std::size_t n) override;
    // The next UTF-8 into out_; nothing more when the input is done.
    void Convert();
    // More raw bytes after those not yet converted.
    void ReadRaw();

    ByteSource& raw_;
    iconv_t cd_;
    std::vector<char> in_, out_;
    std::size_t inPos_ = 0, inEnd_ = 0;
    std::size_t outPos_ = 0, outEnd_ = 0;
    bool rawEnded_ = false;
    bool done_ = false;
};

}  // namespace tabulon::cli

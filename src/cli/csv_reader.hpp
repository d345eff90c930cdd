#pragma once
// An RFC 4180 reader over text held in memory: rows of values, with the line
// each value starts on. It takes CR LF or LF as line ends, a byte-order mark
// at the start, and skips empty lines. A broken quote is an error naming its
// line and column; what the values hold is left to the caller.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::cli {

struct CsvError {
    int line = 0;
    int column = 0;  // the value's place in its row, from 1
    std::string message;
};

class CsvReader {
  public:
    CsvReader(std::string_view text, char delimiter);

    // The next row into `values` (and the line of each into `lines`); false
    // at the end of the text. Throws CsvError for a broken quote.
    bool Next(std::vector<std::string>& values, std::vector<int>& lines);

  private:
    bool AtLineEnd() const;
    void SkipLineEnd();

    std::string_view text_;
    char delimiter_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace tabulon::cli

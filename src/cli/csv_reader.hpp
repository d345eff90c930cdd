#pragma once
// An RFC 4180 reader over text held in memory: rows of values, with the line
// each value starts on. It takes CR LF or LF as line ends, a byte-order mark
// at the start, and skips empty lines. A broken quote is an error naming its
// line and column; what the values hold is left to the caller.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::cli {

struct CsvError {
    int line = 0;
    int column = 0;  // the value's place in its row, from 1
    std::string message;
};

struct CsvValue {
    std::string_view text;  // valid until the next row is read
    int line = 0;           // where the value starts
};

class CsvReader {
  public:
    CsvReader(std::string_view text, char delimiter);

    // The next row into `values`; false at the end of the text. Throws
    // CsvError for a broken quote.
    bool Next(std::vector<CsvValue>& values);

  private:
    // What ends an unquoted value: the delimiter, a quote, CR, LF.
    bool IsStop(char c) const;
    bool AtLineEnd() const;
    void SkipLineEnd();
    std::string_view Quoted(int column);
    std::string_view Unquoted(int column);

    std::string_view text_;
    char delimiter_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::deque<std::string> unquoted_;  // values whose doubled quotes were undone
    std::size_t unquotedUsed_ = 0;
};

}  // namespace tabulon::cli

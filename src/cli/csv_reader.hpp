#pragma once
// An RFC 4180 reader: rows of values, with the line each value starts on,
// pulled from a byte source a block at a time; only the row being read is
// kept. It takes CR LF, LF or a lone CR as line ends, a byte-order mark at
// the start, and skips empty lines. A broken quote is an error naming its
// line and column; what the values hold is left to the caller.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/byte_source.hpp"

namespace tabulon::cli {

struct CsvError {
    std::int64_t line = 0;
    int column = 0;  // the value's place in its row, from 1; 0 for the whole row
    std::string message;
};

// "line 3, column 2: message", or "line 3: message" for a whole row.
std::string Described(const CsvError& e);

struct CsvValue {
    std::string_view text;  // valid until the next row is read
    std::int64_t line = 0;  // where the value starts
};

class CsvReader {
  public:
    CsvReader(ByteSource& source, char delimiter);

    // The next row into `values`; false at the end of the input. Throws
    // CsvError for a broken quote, CommandFailure when the source does.
    bool Next(std::vector<CsvValue>& values);

    // Whether the input starts with a UTF-16 byte-order mark, which no UTF-8
    // text does; known once the first row has been asked for.
    bool StartsWithUtf16Mark() const { return utf16Mark_; }

  private:
    // A value as a place in the row, which stays put when the buffer moves.
    struct Span {
        std::size_t start = 0;  // from the start of the row
        std::size_t size = 0;
        std::int64_t line = 0;
    };

    void Start();
    // More bytes from the source, after dropping those before the row;
    // false at the end of the input.
    bool Fill();
    bool More() { return pos_ < end_ || Fill(); }
    // What ends an unquoted value: the delimiter, a quote, CR, LF.
    bool IsStop(char c) const;
    void SkipLineEnd();
    Span Quoted(int column);
    Span Unquoted(int column);

    ByteSource& source_;
    char delimiter_;
    std::vector<char> buffer_;
    std::size_t rowStart_ = 0;  // the bytes before it are no longer needed
    std::size_t pos_ = 0;
    std::size_t end_ = 0;  // of the bytes read
    bool started_ = false;
    bool ended_ = false;
    bool utf16Mark_ = false;
    std::int64_t line_ = 1;
    std::vector<Span> spans_;
};

}  // namespace tabulon::cli

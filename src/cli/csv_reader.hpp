#pragma once
// An RFC 4180 reader, forgiving as spreadsheets are: rows of values, with
// the line each value starts on, pulled from a byte source a block at a
// time; only the row being read is kept. It takes CR LF, LF or a lone CR as
// line ends, a byte-order mark at the start, a quote inside a value that
// does not start with one as an ordinary character, and skips empty lines
// and rows of only delimiters. Without a delimiter given, the first row
// chooses it: a semicolon or a tab where it holds those and no comma. A
// broken quote is an error naming its line and column; what the values hold
// is left to the caller.

#include <cstddef>
#include <cstdint>
#include <optional>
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
    bool quoted = false;
};

class CsvReader {
  public:
    // delimiter: none to take the first row's.
    CsvReader(ByteSource& source, std::optional<char> delimiter);

    // The next row into `values`; false at the end of the input. Throws
    // CsvError for a broken quote, CommandFailure when the source does.
    bool Next(std::vector<CsvValue>& values);

    // For a caller that reads rows of a kind it knows straight from the
    // bytes: those from the next row on, at least `want` of them where the
    // input holds that many more (the input is read no further than that).
    // The views of the last row read are no longer valid.
    std::string_view Ahead(std::size_t want);
    // Passes over the first `size` bytes of Ahead, which the caller read as
    // one row on one line, its line end included.
    void PassRow(std::size_t size) {
        pos_ += size;
        ++line_;
    }

    // Known once the first row has been asked for: the delimiter, and
    // whether the first row chose another than a comma.
    char delimiter() const { return delimiter_; }
    bool delimiterChosen() const { return chosen_; }
    // The rows of only delimiters passed over so far.
    std::int64_t rowsOfDelimiters() const { return rowsOfDelimiters_; }

  private:
    // A value as a place in the row, which stays put when the buffer moves.
    struct Span {
        std::size_t start = 0;  // from the start of the row
        std::size_t size = 0;
        std::int64_t line = 0;
        bool quoted = false;
    };

    void Start();
    // The delimiter the first row holds outside quotes: a semicolon or a tab
    // when it holds no comma; 0 for none of them.
    char FirstRowsDelimiter();
    // More bytes from the source, after dropping those before the row;
    // false at the end of the input.
    bool Fill();
    bool More() { return pos_ < end_ || Fill(); }
    bool IsLineEnd(char c) const { return c == '\n' || c == '\r'; }
    void SkipLineEnd();
    // One row into spans_; false at the end of the input.
    bool Row();
    Span Quoted(int column);
    Span Unquoted();

    ByteSource& source_;
    char delimiter_ = ',';
    bool chosen_ = false;
    bool choose_;
    std::vector<char> buffer_;
    std::size_t rowStart_ = 0;  // the bytes before it are no longer needed
    std::size_t pos_ = 0;
    std::size_t end_ = 0;  // of the bytes read
    bool started_ = false;
    bool ended_ = false;
    std::int64_t line_ = 1;
    std::int64_t rowsOfDelimiters_ = 0;
    std::vector<Span> spans_;
};

}  // namespace tabulon::cli

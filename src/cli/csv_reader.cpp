/*
 * Splits CSV input into rows of values inside one buffer that grows with the longest row. The
 * first call of Next or Ahead runs Start, which passes a byte-order mark and may choose the
 * delimiter. Row then cuts a row into spans by Quoted and Unquoted, and Next turns these into
 * views of the buffer. Spans count from rowStart_, because Fill may move the row while it is being
 * read. The views last until the next call of Next or Ahead.
 */
#include "cli/csv_reader.hpp"

#include <algorithm>
#include <cstring>

#include "base/byte_words.hpp"

namespace tabulon::cli {
namespace {

constexpr std::size_t kBlock = 1 << 16;

// Whether eight bytes hold no line end and neither `a` nor `b`: a value's
// bytes are passed over eight at a time until one of them comes.
bool PlainWord(const char* at, char a, char b) {
    // Eight bytes are read whatever they hold, so callers first make sure that pos_ + 8 is not
    // past end_.
    const std::uint64_t word = byte_words::Load(at);
    return !byte_words::HasByte(word, a) && !byte_words::HasByte(word, b) &&
           !byte_words::HasByte(word, '\r') && !byte_words::HasByte(word, '\n');
}

}  // namespace

std::string Described(const CsvError& e) {
    std::string out = "line " + std::to_string(e.line);
    if (e.column > 0) out += ", column " + std::to_string(e.column);
    return out + ": " + e.message;
}

CsvReader::CsvReader(ByteSource& source, std::optional<char> delimiter)
    : source_(source), delimiter_(delimiter.value_or(',')), choose_(!delimiter) {}

void CsvReader::Start() {
    started_ = true;
    // One read may bring fewer than the three bytes of the mark, so it is repeated until they are
    // there or the input ends.
    while (end_ < 3 && Fill()) {
    }
    const std::string_view head(buffer_.data(), end_);
    if (head.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    if (!choose_) return;
    if (const char found = FirstRowsDelimiter(); found != 0) {
        delimiter_ = found;
        chosen_ = true;
    }
}

char CsvReader::FirstRowsDelimiter() {
    // The first row is read ahead into the buffer, which it is in anyway
    // once it is read; nothing before it is dropped meanwhile.
    std::size_t i = pos_;
    for (;; ++i) {  // past the empty lines before it
        if (i == end_ && !Fill()) return 0;
        if (!IsLineEnd(buffer_[i])) break;
    }
    std::size_t commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    // A quote opens a quoted value just at the start of one. While the delimiter is unknown, each
    // of the three candidates counts as ending a value.
    bool valueStart = true;
    bool closed = false;  // just after a closing quote: a quote there is a doubled one
    for (;; ++i) {
        if (i == end_ && !Fill()) break;
        const char c = buffer_[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
                closed = true;
            }
            continue;
        }
        if (c == '"' && (valueStart || closed)) {
            quoted = true;
            closed = false;
            continue;
        }
        closed = false;
        if (IsLineEnd(c)) break;
        valueStart = c == ',' || c == ';' || c == '\t';
        if (c == ',') ++commas;
        if (c == ';') ++semicolons;
        if (c == '\t') ++tabs;
    }
    // One comma outside quotes is enough to keep the comma, and 0 means no other choice. `"Miller,
    // Ann";City` has no such comma and one semicolon, so it gives ';'. Equal numbers of semicolons
    // and tabs also give ';'.
    if (commas > 0 || (semicolons == 0 && tabs == 0)) return 0;
    return semicolons >= tabs ? ';' : '\t';
}

bool CsvReader::Fill() {
    if (ended_) return false;
    // Bytes before the current row are dropped and the rest moves to the front: rowStart_ 100,
    // pos_ 130 and end_ 164 become 0, 30 and 64. Pointers into the buffer are void afterwards,
    // also because resize may move it.
    if (rowStart_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + rowStart_, end_ - rowStart_);
        pos_ -= rowStart_;
        end_ -= rowStart_;
        rowStart_ = 0;
    }
    if (buffer_.size() - end_ < kBlock) buffer_.resize(end_ + kBlock);
    const std::size_t got = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) {
        ended_ = true;
        return false;
    }
    end_ += got;
    return true;
}

void CsvReader::SkipLineEnd() {
    // The line feed of a CR LF pair may be in the next block, so More has to fetch it before it is
    // looked for; the pair counts as one line.
    if (buffer_[pos_++] == '\r' && More() && buffer_[pos_] == '\n') ++pos_;
    ++line_;
}

CsvReader::Span CsvReader::Quoted(int column) {
    // The value may run over several lines. An unclosed quote is reported where it was opened, not
    // at the end of the input.
    const std::int64_t opened = line_;
    ++pos_;
    const std::size_t start = pos_ - rowStart_;
    // Doubled quotes are undone in place: the value is never longer than
    // the bytes it was read from.
    std::size_t size = 0;
    bool afterCr = false;
    for (;;) {
        while (pos_ + 8 <= end_ && PlainWord(buffer_.data() + pos_, '"', '"')) {
            // The target may overlap the source once a doubled quote has been shortened, hence
            // memmove. It is worked out anew from rowStart_ each time, because More may have moved
            // the row.
            std::memmove(buffer_.data() + rowStart_ + start + size, buffer_.data() + pos_, 8);
            pos_ += 8;
            size += 8;
            afterCr = false;
        }
        if (!More()) throw CsvError{opened, column, "a quote opened here is never closed"};
        const char c = buffer_[pos_++];
        if (c == '"') {
            // A second quote right after this one stands for one quote in the value, so `"a
            // ""b"""` gives a "b". Any other byte, or the end of the input, means the value is
            // closed.
            if (!More() || buffer_[pos_] != '"') break;
            ++pos_;
        } else if (c == '\r' || (c == '\n' && !afterCr)) {
            // A line break stays in the value as it was read, but CR LF adds one line: the CR is
            // counted and the LF after it is not.
            ++line_;
        }
        afterCr = c == '\r';
        buffer_[rowStart_ + start + size++] = c;
    }
    if (More() && buffer_[pos_] != delimiter_ && !IsLineEnd(buffer_[pos_]))
        throw CsvError{line_, column, "text after the closing quote of a value"};
    return {start, size, opened, true};
}

CsvReader::Span CsvReader::Unquoted() {
    const std::size_t start = pos_ - rowStart_;
    while (pos_ + 8 <= end_ && PlainWord(buffer_.data() + pos_, delimiter_, delimiter_)) pos_ += 8;
    while (More() && buffer_[pos_] != delimiter_ && !IsLineEnd(buffer_[pos_])) ++pos_;
    return {start, pos_ - rowStart_ - start, line_};
}

bool CsvReader::Row() {
    spans_.clear();
    for (;;) {
        // Gives up the row before, whose bytes Fill may now overwrite. Empty lines are passed here
        // but still counted, so later messages name the right line.
        rowStart_ = pos_;
        if (!More()) return false;
        if (!IsLineEnd(buffer_[pos_])) break;
        SkipLineEnd();
    }
    for (;;) {
        const int column = static_cast<int>(spans_.size()) + 1;
        // There is always a byte at pos_ here: More has confirmed it, either before the loop or
        // after the last delimiter.
        spans_.push_back(buffer_[pos_] == '"' ? Quoted(column) : Unquoted());
        if (!More()) break;
        if (buffer_[pos_] == delimiter_) {
            ++pos_;
            if (!More()) {
                // Input that ends right after a delimiter, as in "a,", still has a second value.
                // When a line end follows instead, Unquoted returns the empty value.
                spans_.push_back({pos_ - rowStart_, 0, line_});  // an empty last value
                break;
            }
            continue;
        }
        SkipLineEnd();
        break;
    }
    return true;
}

std::string_view CsvReader::Ahead(std::size_t want) {
    if (!started_) Start();
    // pos_ stays where it is, so the bytes shown are read again by Next. Fewer than `want` come
    // back when the input ends first.
    rowStart_ = pos_;
    while (end_ - pos_ < want && Fill()) {
    }
    return {buffer_.data() + pos_, end_ - pos_};
}

bool CsvReader::Next(std::vector<CsvValue>& values) {
    values.clear();
    if (!started_) Start();
    for (;;) {
        if (!Row()) return false;
        // A row like ",,," is passed over and counted. A quoted empty value is meant as a value,
        // so `"",""` is a row.
        const bool onlyDelimiters =
            spans_.size() > 1 && std::all_of(spans_.begin(), spans_.end(), [](const Span& s) {
                return s.size == 0 && !s.quoted;
            });
        if (!onlyDelimiters) break;
        ++rowsOfDelimiters_;
    }
    // Views are made once the whole row is in, since any Fill during Row could have moved the
    // buffer under them.
    for (const Span& s : spans_)
        values.push_back(
            {std::string_view(buffer_.data() + rowStart_ + s.start, s.size), s.line, s.quoted});
    return true;
}

}  // namespace tabulon::cli

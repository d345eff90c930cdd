#include "cli/csv_reader.hpp"

#include <cstring>

namespace tabulon::cli {
namespace {

constexpr std::size_t kBlock = 1 << 16;

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

std::string Described(const CsvError& e) {
    std::string out = "line " + std::to_string(e.line);
    if (e.column > 0) out += ", column " + std::to_string(e.column);
    return out + ": " + e.message;
}

CsvReader::CsvReader(ByteSource& source, char delimiter) : source_(source), delimiter_(delimiter) {}

void CsvReader::Start() {
    started_ = true;
    while (end_ < 3 && Fill()) {
    }
    const std::string_view head(buffer_.data(), end_);
    if (head.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    utf16Mark_ = head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
}

bool CsvReader::Fill() {
    if (ended_) return false;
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

bool CsvReader::IsStop(char c) const {
    return c == delimiter_ || c == '"' || IsLineEnd(c);
}

void CsvReader::SkipLineEnd() {
    if (buffer_[pos_++] == '\r' && More() && buffer_[pos_] == '\n') ++pos_;
    ++line_;
}

CsvReader::Span CsvReader::Quoted(int column) {
    const std::int64_t opened = line_;
    ++pos_;
    const std::size_t start = pos_ - rowStart_;
    // Doubled quotes are undone in place: the value is never longer than
    // the bytes it was read from.
    std::size_t size = 0;
    bool afterCr = false;
    for (;;) {
        if (!More()) throw CsvError{opened, column, "a quote opened here is never closed"};
        const char c = buffer_[pos_++];
        if (c == '"') {
            if (!More() || buffer_[pos_] != '"') break;
            ++pos_;
        } else if (c == '\r' || (c == '\n' && !afterCr)) {
            ++line_;
        }
        afterCr = c == '\r';
        buffer_[rowStart_ + start + size++] = c;
    }
    if (More() && buffer_[pos_] != delimiter_ && !IsLineEnd(buffer_[pos_]))
        throw CsvError{line_, column, "text after the closing quote of a value"};
    return {start, size, opened};
}

CsvReader::Span CsvReader::Unquoted(int column) {
    const std::size_t start = pos_ - rowStart_;
    while (More() && !IsStop(buffer_[pos_])) ++pos_;
    if (pos_ < end_ && buffer_[pos_] == '"')
        throw CsvError{line_, column, "a quote inside a value that does not start with one"};
    return {start, pos_ - rowStart_ - start, line_};
}

bool CsvReader::Next(std::vector<CsvValue>& values) {
    values.clear();
    spans_.clear();
    if (!started_) Start();
    for (;;) {
        rowStart_ = pos_;
        if (!More()) return false;
        if (!IsLineEnd(buffer_[pos_])) break;
        SkipLineEnd();
    }

    for (;;) {
        const int column = static_cast<int>(spans_.size()) + 1;
        spans_.push_back(buffer_[pos_] == '"' ? Quoted(column) : Unquoted(column));
        if (!More()) break;
        if (buffer_[pos_] == delimiter_) {
            ++pos_;
            if (!More()) {
                spans_.push_back({pos_ - rowStart_, 0, line_});  // an empty last value
                break;
            }
            continue;
        }
        SkipLineEnd();
        break;
    }
    for (const Span& s : spans_)
        values.push_back({std::string_view(buffer_.data() + rowStart_ + s.start, s.size), s.line});
    return true;
}

}  // namespace tabulon::cli

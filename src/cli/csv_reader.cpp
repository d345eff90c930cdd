#include "cli/csv_reader.hpp"

#include <algorithm>

namespace tabulon::cli {

CsvReader::CsvReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

bool CsvReader::IsStop(char c) const {
    return c == delimiter_ || c == '"' || c == '\r' || c == '\n';
}

bool CsvReader::AtLineEnd() const {
    return text_[pos_] == '\n' ||
           (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
}

void CsvReader::SkipLineEnd() {
    pos_ += text_[pos_] == '\r' ? 2 : 1;
    ++line_;
}

std::string_view CsvReader::Quoted(int column) {
    const int opened = line_;
    ++pos_;
    std::size_t quote = text_.find('"', pos_);
    std::string_view value;
    std::string* own = nullptr;
    for (;;) {
        if (quote == std::string_view::npos)
            throw CsvError{opened, column, "a quote opened here is never closed"};
        const std::string_view part = text_.substr(pos_, quote - pos_);
        line_ += static_cast<int>(std::count(part.begin(), part.end(), '\n'));
        pos_ = quote + 1;
        const bool doubled = pos_ < text_.size() && text_[pos_] == '"';
        if (own == nullptr && !doubled) {
            value = part;
            break;
        }
        if (own == nullptr) {
            if (unquotedUsed_ == unquoted_.size()) unquoted_.emplace_back();
            own = &unquoted_[unquotedUsed_++];
            own->clear();
        }
        own->append(part);
        if (!doubled) break;
        *own += '"';
        quote = text_.find('"', ++pos_);
    }
    if (pos_ < text_.size() && text_[pos_] != delimiter_ && !AtLineEnd())
        throw CsvError{line_, column, "text after the closing quote of a value"};
    return own ? std::string_view(*own) : value;
}

std::string_view CsvReader::Unquoted(int column) {
    const std::size_t start = pos_;
    for (;;) {
        while (pos_ < text_.size() && !IsStop(text_[pos_])) ++pos_;
        if (pos_ == text_.size() || text_[pos_] == delimiter_ || AtLineEnd()) break;
        if (text_[pos_] == '"')
            throw CsvError{line_, column, "a quote inside a value that does not start with one"};
        ++pos_;  // a CR without LF belongs to the value
    }
    return text_.substr(start, pos_ - start);
}

bool CsvReader::Next(std::vector<CsvValue>& values) {
    values.clear();
    unquotedUsed_ = 0;
    while (pos_ < text_.size() && AtLineEnd()) SkipLineEnd();
    if (pos_ >= text_.size()) return false;

    for (;;) {
        const int column = static_cast<int>(values.size()) + 1;
        const int line = line_;
        const bool quoted = text_[pos_] == '"';
        values.push_back({quoted ? Quoted(column) : Unquoted(column), line});
        if (pos_ >= text_.size()) return true;
        if (text_[pos_] == delimiter_) {
            if (++pos_ == text_.size()) {
                values.push_back({{}, line_});  // an empty last value
                return true;
            }
            continue;
        }
        SkipLineEnd();
        return true;
    }
}

}  // namespace tabulon::cli

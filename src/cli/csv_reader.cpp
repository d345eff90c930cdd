#include "cli/csv_reader.hpp"

namespace tabulon::cli {

CsvReader::CsvReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

bool CsvReader::AtLineEnd() const {
    return text_[pos_] == '\n' || text_.substr(pos_, 2) == "\r\n";
}

void CsvReader::SkipLineEnd() {
    pos_ += text_[pos_] == '\r' ? 2 : 1;
    ++line_;
}

bool CsvReader::Next(std::vector<std::string>& values, std::vector<int>& lines) {
    values.clear();
    lines.clear();
    while (pos_ < text_.size() && AtLineEnd()) SkipLineEnd();
    if (pos_ >= text_.size()) return false;

    for (;;) {
        const int column = static_cast<int>(values.size()) + 1;
        lines.push_back(line_);
        std::string& value = values.emplace_back();
        if (pos_ < text_.size() && text_[pos_] == '"') {
            const int opened = line_;
            ++pos_;
            for (;;) {
                const std::size_t quote = text_.find('"', pos_);
                if (quote == std::string_view::npos)
                    throw CsvError{opened, column, "a quote opened here is never closed"};
                const std::string_view part = text_.substr(pos_, quote - pos_);
                for (char c : part)
                    if (c == '\n') ++line_;
                value += part;
                pos_ = quote + 1;
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    value += '"';
                    ++pos_;
                    continue;
                }
                break;
            }
            if (pos_ < text_.size() && text_[pos_] != delimiter_ && !AtLineEnd())
                throw CsvError{line_, column, "text after the closing quote of a value"};
        } else {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && text_[pos_] != delimiter_ && !AtLineEnd()) {
                if (text_[pos_] == '"')
                    throw CsvError{line_, column,
                                   "a quote inside a value that does not start with one"};
                ++pos_;
            }
            value.assign(text_.substr(start, pos_ - start));
        }
        if (pos_ >= text_.size()) return true;
        if (text_[pos_] == delimiter_) {
            ++pos_;
            continue;
        }
        SkipLineEnd();
        return true;
    }
}

}  // namespace tabulon::cli

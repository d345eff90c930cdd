/*
 * Turns a list such as `Name,3,,"Last, First"` into entries, and these into column positions
 * counted from 0. Parse has the CSV reader split the list, so quotes work as they do in a CSV
 * file, and makes each value a number, a name or an empty entry. Resolve matches the entries
 * against given names, while Numbers does without any. Both return one position per entry in the
 * list's order, so result i belongs to entry i.
 */
#include "cli/column_list.hpp"

#include <algorithm>
#include <climits>

#include "cli/csv_reader.hpp"
#include "cli/shown_text.hpp"

namespace tabulon::cli {
namespace {

// Blanks are taken off, tabs are not. For "  Name " the first other character is at 2 and the last
// at 5, so 4 characters from 2 are kept.
std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') + 1 - first);
}

// Empty text must not pass as digits, or an empty entry would become column 0 and be refused. Text
// such as "-1" or "3a" is a name.
bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number too large for an int is past every last column all the same.
int NumberOf(std::string_view digits) {
    long long n = 0;
    // Held at INT_MAX after each digit, so the next multiplication by 10 still fits a long long
    // however many digits follow.
    for (const char c : digits) n = std::min<long long>(n * 10 + (c - '0'), INT_MAX);
    return static_cast<int>(n);
}

}  // namespace

ColumnList ColumnList::Parse(std::string_view list) {
    ColumnList out;
    StringSource source(list);
    CsvReader reader(source, ',');
    std::vector<CsvValue> values;
    try {
        reader.Next(values);
    } catch (const CsvError& e) {
        // The reader counts values from 1, so its column is the number of the entry.
        throw ColumnError{"entry " + std::to_string(e.column) + ": " + e.message};
    }
    // An empty list is one empty entry, as a list of blanks is.
    if (values.empty()) values.push_back({});
    for (const CsvValue& v : values) {
        const std::string_view text = Trimmed(v.text);
        Entry e;
        // Quotes make no difference here: `"3"` is column 3 as well, not a column named 3.
        if (AllDigits(text)) {
            e.number = NumberOf(text);
            if (e.number == 0) throw ColumnError{"column 0: columns are numbered from 1"};
        } else {
            // Copied, because the text is a view of the reader's buffer and the next call of Next
            // may overwrite it.
            e.name = text;
        }
        out.entries_.push_back(std::move(e));
    }
    // Anything after a line break, even a broken quote, is a second line.
    bool secondLine = true;
    // secondLine keeps its true when Next throws, so a broken second line gets the same message as
    // a good one.
    try {
        secondLine = reader.Next(values);
    } catch (const CsvError&) {
    }
    if (secondLine) throw ColumnError{"the list of columns is one line, without a line break"};
    return out;
}

bool ColumnList::empty() const {
    return std::all_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return e.number == 0 && e.name.empty(); });
}

bool ColumnList::HasEmpty() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return e.number == 0 && e.name.empty(); });
}

std::string ColumnList::FirstName() const {
    for (const Entry& e : entries_)
        if (!e.name.empty()) return e.name;
    return {};
}

std::vector<int> ColumnList::Resolve(const ColumnNames& names) const {
    std::vector<int> chosen;
    const int last = static_cast<int>(names.names.size());
    for (const Entry& e : entries_) {
        if (e.number > 0) {
            if (e.number > last)
                throw ColumnError{std::string(names.item) + " " + std::to_string(e.number) +
                                  " is past the last " + std::string(names.item) + ", " +
                                  std::to_string(last)};
            chosen.push_back(e.number - 1);
            continue;
        }
        if (e.name.empty()) {
            chosen.push_back(-1);
            continue;
        }
        // All matches are gathered so that a name found twice is refused instead of the first
        // being taken. Blanks around the given names are ignored, but upper and lower case differ.
        // Matches at 1 and 4 are reported as 2 and 5, the numbers the user can give instead.
        std::vector<int> found;
        for (int i = 0; i < last; ++i)
            if (Trimmed(names.names[static_cast<std::size_t>(i)]) == e.name) found.push_back(i);
        if (found.empty())
            throw ColumnError{ShownText(e.name) + " is not " + std::string(names.place)};
        if (found.size() > 1)
            throw ColumnError{ShownText(e.name) + " stands twice " + std::string(names.place) +
                              ", as " + std::string(names.item) + "s " +
                              std::to_string(found[0] + 1) + " and " +
                              std::to_string(found[1] + 1) + "; give its number instead"};
        chosen.push_back(found[0]);
    }
    return chosen;
}

std::vector<int> ColumnList::Numbers() const {
    std::vector<int> chosen;
    // Names and empty entries both have number 0 and so become -1; a caller that must tell them
    // apart can ask FirstName.
    for (const Entry& e : entries_) chosen.push_back(e.number - 1);
    return chosen;
}

int ColumnList::LargestNumber() const {
    int largest = 0;
    for (const Entry& e : entries_) largest = std::max(largest, e.number);
    return largest;
}

}  // namespace tabulon::cli

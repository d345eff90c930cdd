#pragma once
// The list of --columns as the user gives it: source columns by name or by
// number from 1, separated by commas (a name that holds a comma is quoted as
// in CSV), an empty entry for none. Resolved against the names it chooses
// from: a header row for import, the field titles for export.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::cli {

// Why the list cannot be used: one line, naming the entry concerned.
struct ColumnError {
    std::string message;
};

// What the names are, for the messages: "column" and "in the header", or
// "field" and "among the titles".
struct ColumnNames {
    std::span<const std::string> names;
    std::string_view item;
    std::string_view place;
};

class ColumnList {
  public:
    // Throws ColumnError for a broken quote or a column numbered 0.
    static ColumnList Parse(std::string_view list);

    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const;     // no entry chooses a column
    bool HasEmpty() const;  // some entry chooses none
    // The first entry given by name, or "" when there is none.
    std::string FirstName() const;

    // For each entry the chosen column, from 0, or -1 for an empty entry.
    // Throws ColumnError for a name not there or there twice, and for a
    // number past the last name.
    std::vector<int> Resolve(const ColumnNames& names) const;
    // Against no names (input without a header row): for each entry its
    // number less one, -1 for an empty entry or a name.
    std::vector<int> Numbers() const;
    // The largest number given, 0 when there is none.
    int LargestNumber() const;

    struct Entry {
        std::string name;  // empty for a number or an empty entry
        int number = 0;    // from 1; 0 for a name or an empty entry
    };
    // The entries as given, for a reader whose columns are names of its own.
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    std::vector<Entry> entries_;
};

}  // namespace tabulon::cli

#pragma once
// Card files built from field texts, and the fields read back out of their
// bytes, for tests that check exactly what an operation stored.

#include <string>
#include <string_view>
#include <vector>

#include "store/card_record.hpp"
#include "store/field_titles.hpp"

namespace tabulon::test::cardfiles {

inline std::string Padded(std::string_view text, int width) {
    std::string out(text.substr(0, static_cast<std::size_t>(width)));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

// One card: field i holds fields[i - 1] blank-filled, the fields not given are blanks.
inline std::string Card(const std::vector<std::string>& fields) {
    std::string out;
    for (int i = 1; i <= kFieldCount; ++i)
        out +=
            Padded(i <= static_cast<int>(fields.size()) ? fields[i - 1] : "", kFieldWidths[i - 1]);
    return out;
}

// n cards; card i has "FIRST i" in field 1 and "NAME i" in field 2.
inline std::string Cards(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += Card({"FIRST " + std::to_string(i), "NAME " + std::to_string(i)});
    return out;
}

// The title file's one record; titles not given are blanks.
inline std::string Titles(const std::vector<std::string>& titles) {
    std::string out;
    for (int i = 1; i <= kFieldCount; ++i)
        out += Padded(i <= static_cast<int>(titles.size()) ? titles[i - 1] : "", kTitleWidth);
    return out;
}

// The thirteen titles "TITLE 1" to "TITLE 13".
inline std::string NumberedTitles() {
    std::vector<std::string> titles;
    for (int i = 1; i <= kFieldCount; ++i) titles.push_back("TITLE " + std::to_string(i));
    return Titles(titles);
}

// The counter file's text for a count of n.
inline std::string CounterFile(std::size_t n) {
    return " " + std::to_string(n) + " \r\n";
}

inline std::string RecordOf(const std::string& file, int n) {
    return file.substr(static_cast<std::size_t>((n - 1) * kRecordSize), kRecordSize);
}

inline std::string FieldOf(const std::string& file, int n, int field) {
    int offset = (n - 1) * kRecordSize;
    for (int i = 1; i < field; ++i) offset += kFieldWidths[i - 1];
    return file.substr(static_cast<std::size_t>(offset),
                       static_cast<std::size_t>(kFieldWidths[field - 1]));
}

inline CardRecord RecordFromBytes(const std::string& bytes) {
    CardRecord card;
    for (std::size_t i = 0; i < card.bytes.size() && i < bytes.size(); ++i)
        card.bytes[i] = static_cast<std::uint8_t>(bytes[i]);
    return card;
}

}  // namespace tabulon::test::cardfiles

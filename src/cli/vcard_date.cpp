/*
 * Brings the birthday forms of vCards to one dashed form. CardDate drops a time and lets Dashed
 * try the forms in turn; what fits none comes back whole, as it was. IsFullDate checks the
 * calendar as well as the form.
 */
#include "cli/vcard_date.hpp"

#include <algorithm>

namespace tabulon::cli {
namespace {

bool Digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects text that Digits passed and short enough for an int; at most four digits come here.
int Number(std::string_view digits) {
    int n = 0;
    for (const char c : digits) n = n * 10 + (c - '0');
    return n;
}

// The month must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The date with its dashes, or "" when it is none of the forms.
std::string Dashed(std::string_view d) {
    if (d.size() == 8 && Digits(d))
        return std::string(d.substr(0, 4)) + "-" + std::string(d.substr(4, 2)) + "-" +
               std::string(d.substr(6, 2));
    if (d.size() == 6 && d.substr(0, 2) == "--" && Digits(d.substr(2)))
        return "--" + std::string(d.substr(2, 2)) + "-" + std::string(d.substr(4, 2));
    if (IsFullDate(d)) return std::string(d);
    if (d.size() == 7 && d.substr(0, 2) == "--" && d[4] == '-' && Digits(d.substr(2, 2)) &&
        Digits(d.substr(5, 2)))
        return std::string(d);
    return "";
}

}  // namespace

std::string CardDate(std::string_view value) {
    // Without a T, find gives npos and the whole value is tried.
    const std::size_t time = value.find('T');
    const std::string date = Dashed(value.substr(0, time));
    return date.empty() ? std::string(value) : date;
}

bool IsFullDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!Digits(y) || !Digits(m) || !Digits(d)) return false;
    const int month = Number(m), day = Number(d);
    // The month is tested first, so that DaysIn is never called with one outside its table.
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(Number(y), month);
}

}  // namespace tabulon::cli

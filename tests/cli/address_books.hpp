#pragma once
// Address books as people have them, made up here: the header rows of a
// desktop mail client's export (91 columns) and of a web mail service's (33),
// and rows of made-up people in them. Shared by the unit and end-to-end tests.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulon::test {

inline constexpr std::string_view kDesktopClientHeader =
    "First Name,Middle Name,Last Name,Title,Suffix,Initials,Web Page,Gender,Birthday,"
    "Anniversary,Location,Language,Internet Free Busy,Notes,E-mail Address,"
    "E-mail Display Name,E-mail 2 Address,E-mail 2 Display Name,E-mail 3 Address,"
    "E-mail 3 Display Name,Primary Phone,Home Phone,Home Phone 2,Mobile Phone,Pager,Home Fax,"
    "Home Address,Home Street,Home Street 2,Home Street 3,Home Address PO Box,Home City,"
    "Home State,Home Postal Code,Home Country,Spouse,Children,Manager's Name,Assistant's Name,"
    "Referred By,Company Main Phone,Business Phone,Business Phone 2,Business Fax,"
    "Assistant's Phone,Company,Job Title,Department,Office Location,Organizational ID Number,"
    "Profession,Account,Business Address,Business Street,Business Street 2,Business Street 3,"
    "Business Address PO Box,Business City,Business State,Business Postal Code,"
    "Business Country,Other Phone,Other Fax,Other Address,Other Street,Other Street 2,"
    "Other Street 3,Other Address PO Box,Other City,Other State,Other Postal Code,"
    "Other Country,Callback,Car Phone,ISDN,Radio Phone,TTY/TDD Phone,Telex,User 1,User 2,"
    "User 3,User 4,Keywords,Mileage,Hobby,Billing Information,Directory Server,Sensitivity,"
    "Priority,Private,Categories";

inline constexpr std::string_view kWebServiceHeader =
    "Name,Given Name,Additional Name,Family Name,Yomi Name,Given Name Yomi,"
    "Additional Name Yomi,Family Name Yomi,Name Prefix,Name Suffix,Initials,Nickname,"
    "Short Name,Maiden Name,Birthday,Gender,Location,Billing Information,Directory Server,"
    "Mileage,Occupation,Hobby,Sensitivity,Priority,Subject,Notes,Language,Photo,"
    "Group Membership,E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,Phone 1 - Value";

inline std::vector<std::string> HeaderColumns(std::string_view header) {
    std::vector<std::string> names;
    for (std::size_t at = 0;;) {
        const std::size_t comma = header.find(',', at);
        names.emplace_back(header.substr(at, comma - at));
        if (comma == std::string_view::npos) return names;
        at = comma + 1;
    }
}

// One row of the header's width, the named columns set and the rest empty;
// a value is quoted as the programs quote it, when it holds a comma, a
// quote or a line break. Ends with CR LF.
inline std::string AddressRow(std::string_view header,
                              std::initializer_list<std::pair<std::string_view, std::string>> set) {
    const std::vector<std::string> names = HeaderColumns(header);
    std::string row;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) row += ',';
        for (const auto& [name, value] : set) {
            if (name != names[i]) continue;
            if (value.find_first_of(",\"\r\n") == std::string::npos) {
                row += value;
                break;
            }
            row += '"';
            for (const char c : value) row += c == '"' ? std::string("\"\"") : std::string(1, c);
            row += '"';
        }
    }
    return row + "\r\n";
}

// The desktop client's export as it writes it in windows-1252: an accented
// name and a note of three lines. The accents in code page 437: e acute
// 0x82, u diaeresis 0x81, e diaeresis 0x89.
inline std::string DesktopClientExport() {
    const std::string_view h = kDesktopClientHeader;
    return std::string(h) + "\r\n" +
           AddressRow(h, {{"First Name", "Jos\xE9"},
                          {"Last Name", "M\xFCller"},
                          {"Title", "Mr."},
                          {"Birthday", "3/14/1970"},
                          {"Notes", "Met at the fair.\r\nLikes tea.\r\nCall after six."},
                          {"E-mail Address", "jose.muller@example.org"},
                          {"E-mail Display Name", "Jos\xE9 M\xFCller (jose.muller@example.org)"},
                          {"Home Phone", "0113 496 0000"},
                          {"Mobile Phone", "07700 900123"},
                          {"Home Street", "12 Mill Lane"},
                          {"Home City", "Leeds"},
                          {"Home State", "West Yorkshire"},
                          {"Home Postal Code", "LS1 4AB"},
                          {"Company", "Fair Wind Ltd"},
                          {"Private", "False"},
                          {"Sensitivity", "Normal"}}) +
           AddressRow(h, {{"First Name", "Zo\xEB"},
                          {"Last Name", "Brown"},
                          {"E-mail Address", "zoe@example.net"},
                          {"Mobile Phone", "07700 900456"},
                          {"Home City", "York"},
                          {"Private", "False"},
                          {"Sensitivity", "Normal"}});
}

inline constexpr std::string_view kDesktopClientColumns =
    "First Name,Last Name,Mobile Phone,Home Street,Home City,,Home Postal Code,E-mail Address,"
    "Company,Title,Birthday,Home Phone,Notes";

// The web service's export, in UTF-8, a note of two lines ending in LF.
inline std::string WebServiceExport() {
    const std::string_view h = kWebServiceHeader;
    return std::string(h) + "\r\n" +
           AddressRow(h, {{"Name", "Dr. Priya Raman"},
                          {"Given Name", "Priya"},
                          {"Family Name", "Raman"},
                          {"Name Prefix", "Dr."},
                          {"Nickname", "Pri"},
                          {"Birthday", "1985-04-12"},
                          {"Notes", "Plays the cello.\nMoved in May."},
                          {"Group Membership", "* myContacts"},
                          {"E-mail 1 - Type", "* Home"},
                          {"E-mail 1 - Value", "priya@example.com"},
                          {"Phone 1 - Type", "Mobile"},
                          {"Phone 1 - Value", "+1 555 0100"}}) +
           AddressRow(h, {{"Name", "Tom Okafor"},
                          {"Given Name", "Tom"},
                          {"Family Name", "Okafor"},
                          {"Group Membership", "* myContacts"},
                          {"Phone 1 - Type", "Work"},
                          {"Phone 1 - Value", "+1 555 0142"}});
}

inline constexpr std::string_view kWebServiceColumns =
    "Given Name,Family Name,Phone 1 - Value,,,,,E-mail 1 - Value,,Name Prefix,Birthday,"
    "Nickname,Notes";

}  // namespace tabulon::test

#pragma once
// What the options of import and export say, held once: the option table
// (options.cpp) sets these fields from the command line, and they go down
// unchanged to the reader and the writer of the cards, where each is used.
// An option is its entry in options.cpp, its field here, and its use.

#include <optional>
#include <string>

namespace tabulon::cli {

// What --format names; Unsaid without it: import tells vCard by the file's
// name or its first bytes, export and find write CSV. Mutt, the lines of a
// mail client's address-book query, is only written (export, find).
enum class FileFormat { Unsaid, Csv, Vcard, Mutt };

struct TransferOptions {
    FileFormat format = FileFormat::Unsaid;  // --format csv|vcard|mutt

    // The CSV's form, for import and export alike.
    std::optional<char> delimiter;       // --delimiter; without it a comma, or for import
                                         // the header row's semicolon or tab
    bool header = true;                  // a header row of titles; --no-header clears it
    std::optional<std::string> columns;  // --columns LIST, as given
    std::string encoding;                // --encoding NAME; empty for UTF-8
    bool transliterate = false;          // a character the target lacks becomes its nearest

    // import
    bool truncate = false;          // cut a value longer than its field
    bool joinLines = false;         // a line break inside a value becomes a blank
    bool titlesFromHeader = false;  // the chosen columns' names become the titles
    bool replace = false;           // every card replaced instead of added after
    bool dryRun = false;            // only say what would be added (or, for delete, removed)

    // export
    bool quoteAll = false;  // every value in quotes

    // export and find
    bool numbers = false;  // a first column "Card", each card's number
};

}  // namespace tabulon::cli

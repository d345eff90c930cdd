#include "cli/csv_card_reader.hpp"

#include "cli/card_csv.hpp"

namespace tabulon::cli {

CsvCardReader::CsvCardReader(ByteSource& bytes, const ImportOptions& options)
    : bytes_(bytes), options_(options) {
    if (!options.characterSet.empty()) converted_.emplace(bytes, options.characterSet);
}

CardsRead CsvCardReader::Read(std::string& records, const CardsWanted& wanted) {
    CardCsvOptions read;
    read.delimiter = options_.delimiter;
    read.header = options_.header;
    read.truncate = options_.truncate;
    read.joinLines = options_.joinLines;
    read.columns = options_.columns ? &*options_.columns : nullptr;
    read.characterSet = options_.characterSet;
    read.takeTitles = options_.header && wanted.titlesWanted;
    read.cardsBefore = wanted.cardsBefore;
    CardCsv csv = ReadCardCsv(converted_ ? *converted_ : bytes_, read, records);
    return {csv.cards, csv.joined, std::move(csv.titles), std::move(csv.notes)};
}

}  // namespace tabulon::cli

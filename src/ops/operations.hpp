#pragma once
// The operations behind the main-menu items. Each ends by returning to the
// main loop, which shows the main menu again; failures unwind as RunError.

#include "ops/session.hpp"
#include "store/card_record.hpp"

namespace tabulon {

void FindRecord(Session& s);
void AddRecord(Session& s);
void BrowseRecords(Session& s);
void EditRecord(Session& s, int n, const CardRecord& values);
void SortRecords(Session& s);
void PrintRecords(Session& s);
void SetupTitles(Session& s);
void ShowHelp(Session& s);

}  // namespace tabulon

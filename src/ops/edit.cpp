// Record edit: the card shown in the record view on a form beside the field
// titles, written back under its own number when the form is finished.

#include "card_screens/card_form.hpp"
#include "form/edit_form.hpp"
#include "ops/operations.hpp"
#include "store/title_file.hpp"

namespace tabulon {

void EditRecord(Session& s, int n, const CardRecord& values) {
    Console& c = s.console;
    CardStore& store = s.store;
    const FormColours& colours = s.colours;

    ClearFormScreen(c, colours);
    // The card's number in a blue band at the top left.
    c.SetColours(colours.fieldFg, colours.fieldBg);
    c.WriteNumber(n);
    c.EndLine();
    c.SetColours(colours.textFg, colours.textBg);

    WriteCardTitles(c, ReadFieldTitles(store));

    std::vector<FormField> fields = CardFormFields(values);
    EditForm(c, colours, fields);

    // The write is the last step, so a failure before it leaves the card as
    // it was; a failure it reports, even of the close after it, does too.
    store.Close(Slot::Records);
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    const Overwritten old = store.WriteRecord(Slot::Records, n, CardFromFields(fields));
    store.CloseOrTakeBack(Slot::Records, old);
}

}  // namespace tabulon

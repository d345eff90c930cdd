#pragma once
// vCards as the programs people use write them, made up here: a phone's
// vCard 2.1 (bare types, quoted-printable with soft line breaks, CHARSET,
// a base64 photo in lines of its own up to an empty one), a web address
// book's 3.0 (grouped properties with labels, escapes, a folded photo) and
// a desktop mail client's 4.0 (tel: URIs, PREF=1, a quoted TYPE list, a
// birthday without its year, a data: photo). Shared by the unit and
// end-to-end tests.

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon::test {

// `bytes` bytes of a made-up picture as base64, in lines of `width`
// characters, each line after the first starting with `indent`, each
// ending in CR LF.
inline std::string Base64Picture(std::size_t bytes, std::size_t width, std::string_view indent) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < (bytes + 2) / 3 * 4; ++i) {
        state = state * 1103515245u + 12345u;
        text += kDigits[(state >> 16) % 64];
    }
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += width) {
        if (at > 0) out += indent;
        out += text.substr(at, width) + "\r\n";
    }
    return out;
}

// A phone's export: José Müller in UTF-8 quoted-printable, Zoë Brown in
// ISO-8859-1, as an older phone writes her.
inline std::string PhoneVcards() {
    return "BEGIN:VCARD\r\n"
           "VERSION:2.1\r\n"
           "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=4D=C3=BC=6C=6C=65=72;=4A=6F=73=C3=A9;;Mr.;"
           "\r\n"
           "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=4A=6F=73=C3=A9=20=4D=C3=BC=6C=6C=65=72\r\n"
           "TEL;HOME;VOICE:0113 496 0000\r\n"
           "TEL;CELL;PREF:07700 900123\r\n"
           "EMAIL;HOME:jose.muller@example.org\r\n"
           "ADR;HOME:;;12 Mill Lane;Leeds;West Yorkshire;LS1 4AB;United Kingdom\r\n"
           "ORG:Fair Wind Ltd\r\n"
           "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Met at the fair.=0D=0ALikes tea=\r\n"
           ".=0D=0ACall after six.\r\n"
           "BDAY:19700314\r\n"
           "PHOTO;ENCODING=BASE64;JPEG:" +
           Base64Picture(3000, 76, "") +
           "\r\n"
           "END:VCARD\r\n"
           "BEGIN:VCARD\r\n"
           "VERSION:2.1\r\n"
           "N;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Brown;Zo=EB;;;\r\n"
           "TEL;CELL:07700 900456\r\n"
           "ADR;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:;;;York;;;\r\n"
           "END:VCARD\r\n";
}

// A web address book's export: a person with grouped, labelled properties
// and a photo, and a company card.
inline std::string WebVcards() {
    return "BEGIN:VCARD\r\n"
           "VERSION:3.0\r\n"
           "PRODID:-//Example//Web Address Book 1.0//EN\r\n"
           "N:Raman;Priya;;Dr.;\r\n"
           "FN:Dr. Priya Raman\r\n"
           "NICKNAME:Pri\r\n"
           "ORG:Raman & Sons\\, Ltd;Research\r\n"
           "TITLE:Chief Scientist\r\n"
           "item1.EMAIL;type=INTERNET;type=pref:priya@example.com\r\n"
           "item1.X-ABLabel:_$!<Other>!$_\r\n"
           "EMAIL;type=INTERNET;type=WORK:p.raman@example.com\r\n"
           "TEL;type=WORK;type=VOICE:+1 555 0142\r\n"
           "TEL;type=CELL;type=VOICE;type=pref:+1 555 0100\r\n"
           "item2.TEL:+1 555 0199\r\n"
           "item2.X-ABLabel:Studio\r\n"
           "item3.ADR;type=HOME;type=pref:;;1 Orchard Way\\, Flat 2;Springfield;IL;62704;U\r\n"
           " SA\r\n"
           "item3.X-ABADR:us\r\n"
           "ADR;type=WORK:;;5 Harbour Road;Bergen;;5003;Norway\r\n"
           "NOTE:Plays the cello.\\nMoved in May\\; new address.\r\n"
           "BDAY;value=date:1985-04-12\r\n"
           "PHOTO;ENCODING=b;TYPE=JPEG:" +
           Base64Picture(2000, 74, " ") +
           "X-SOCIALPROFILE;type=twitter:https://example.com/pri\r\n"
           "END:VCARD\r\n"
           "BEGIN:VCARD\r\n"
           "VERSION:3.0\r\n"
           "N:;;;;\r\n"
           "FN:Fair Wind Ltd\r\n"
           "ORG:Fair Wind Ltd;\r\n"
           "TEL;type=WORK;type=VOICE:0113 496 0123\r\n"
           "X-ABShowAs:COMPANY\r\n"
           "END:VCARD\r\n";
}

// A desktop mail client's export, in LF line ends as it writes them on
// Linux: URIs, PREF=1, a quoted list of types, a note folded inside a
// word, a birthday without its year.
inline std::string DesktopVcards() {
    return "BEGIN:VCARD\n"
           "VERSION:4.0\n"
           "PRODID:-//Example//Mail Client 4.0//EN\n"
           "UID:0d2b5a5e-0000-4000-8000-000000000001\n"
           "FN:Tom Okafor\n"
           "N:Okafor;Tom;;;\n"
           "EMAIL;TYPE=work:t.okafor@example.org\n"
           "EMAIL;PREF=1:tom@example.net\n"
           "TEL;TYPE=home;VALUE=uri:tel:+44-113-496-0000\n"
           "TEL;TYPE=\"cell,voice\";VALUE=uri:tel:+1-555-0100\n"
           "ADR;TYPE=work:;;Harbour Road 5;Bergen;;5003;Norway\n"
           "BDAY:--0314\n"
           "NOTE:Sails on Sundays; caf\xC3\xA9 by the qu\n"
           " ay, ask for S\xC3\xB6ren.\n"
           "PHOTO:data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4\n"
           " 2mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\n"
           "END:VCARD\n";
}

}  // namespace tabulon::test

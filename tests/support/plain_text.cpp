/*
 * Turns each screen byte into exactly one character, so columns in the text match columns on the
 * screen.
 */
#include "support/plain_text.hpp"

namespace tabulon::test {

std::string Plain(std::string_view text) {
    std::string out;
    for (char ch : text) {
        // Where char is signed, code 201 would be -55 and match no case without this cast.
        switch (static_cast<unsigned char>(ch)) {
            case 201:
            case 187:
            case 200:
            case 188:
            case 218:
            case 191:
            case 192:
            case 217:
                out += '+';
                break;
            case 205:
                out += '=';
                break;
            case 196:
                out += '-';
                break;
            case 186:
                out += '|';
                break;
            case 179:
                out += '!';
                break;
            case 177:
                out += '%';
                break;
            case 176:
                out += '.';
                break;
            case 0:
                out += '_';
                break;
            default:
                // Other bytes pass unchanged, so a typed '+' looks the same as a box corner.
                out += ch;
                break;
        }
    }
    return out;
}

}  // namespace tabulon::test

/*
 * Turns an error code into message text padded to one width, and draws a box around such a text
 * that stays up until a key is pressed.
 */
#include "app/error_trap.hpp"

#include "base/cp437.hpp"
#include "base/run_error.hpp"
#include "console/boxes.hpp"
#include "console/colours.hpp"

namespace tabulon {

std::string_view MessageForCode(int c) {
    switch (c) {
        case code::kFileNotFound:
            return "               FILE NOT FOUND                 ";
        case code::kOutOfMemory:
            return "               OUT OF MEMORY                  ";
        case code::kIllegalFunctionCall:
            return "            ILLEGAL FUNCTION CALL             ";
        case code::kOutOfRange:
            return "               OUT OF RANGE                   ";
        case code::kDeviceFault:
            return "               DEVICE FAULT                   ";
        case code::kOutOfPaper:
            return "               OUT OF PAPER                   ";
        case code::kDeviceError:
            return "               DEVICE ERROR                   ";
        default:
            // kInternalError, which the main loop uses for exceptions that carry no code, ends up
            // here too.
            return kGeneralMessage;
    }
}

namespace problem {
constexpr int kFrameFg = pc::kRed;  // the frame and its two lines
constexpr int kFrameBg = pc::kLightGrey;
constexpr int kMessageFg = pc::kLightGreen;
constexpr int kMessageBg = pc::kBrown;
}  // namespace problem

void ProblemBox(Console& c, std::string_view message) {
    using namespace cp437;
    c.Alert();
    c.SetColours(problem::kFrameFg, problem::kFrameBg);
    c.WriteAt(18, 15, FrameLine(kDoubleTopLeft, 50, kDoubleHoriz, kDoubleTopRight));
    c.WriteAt(19, 15, FrameLine(kDoubleVert, 50, ' ', kDoubleVert));
    c.WriteAt(20, 15, FrameLine(kDoubleBottomLeft, 50, kDoubleHoriz, kDoubleBottomRight));
    // The two captions overwrite part of the top and bottom borders, so they have to follow the
    // frame lines.
    c.WriteAt(18, 31, " We've got a problem ");
    c.WriteAt(20, 28, " Press any key to re-start ");
    c.SetColours(problem::kMessageFg, problem::kMessageBg);
    // A 46-character message starting at column 19 covers columns 19 to 64 of the blank middle
    // line, so its padding is painted in the message colours as well.
    c.WriteAt(19, 19, message);
    c.NextKey();
}

}  // namespace tabulon

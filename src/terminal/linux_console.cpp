/*
 * Talks to the console driver through ioctl calls, and takes a failed call as the sign that the
 * feature is not there.
 */
#include "terminal/linux_console.hpp"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "console/key_decoder.hpp"

namespace tabulon {

bool OnVirtualConsole() {
    char kbType = 0;
    return ioctl(STDOUT_FILENO, KDGKBTYPE, &kbType) == 0;
}

int HeldModifiers() {
    // This one byte is both request and answer: it carries the subcode in and the shift state out.
    char state = TIOCL_GETSHIFTSTATE;
    if (ioctl(STDIN_FILENO, TIOCLINUX, &state) != 0) return 0;
    const int held = static_cast<unsigned char>(state);
    int mods = 0;
    if (held & (1 << KG_SHIFT)) mods |= modifier::kShift;
    if (held & (1 << KG_CTRL)) mods |= modifier::kCtrl;
    if (held & (1 << KG_ALT)) mods |= modifier::kAlt;
    return mods;
}

bool PlayAlertTones() {
    constexpr long kClockHz = 1193180;
    constexpr int kTickMs = 55;
    auto toneFor = [](int hz) {
        // Milliseconds in the high 16 bits, clock divisor in the low: 400 Hz gives 1193180 / 400 =
        // 2982, 200 Hz gives 5965.
        return static_cast<unsigned long>(kTickMs) << 16 |
               static_cast<unsigned long>(kClockHz / hz);
    };
    if (ioctl(STDOUT_FILENO, KDMKTONE, toneFor(400)) != 0) return false;
    // The first tone ends before the second starts; the program goes on
    // while the second sounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
    ioctl(STDOUT_FILENO, KDMKTONE, toneFor(200));
    return true;
}

}  // namespace tabulon

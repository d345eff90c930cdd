/*
 * Picks how much colour a terminal gets and writes the escape codes for it. ReadColourEnvironment
 * gathers the terminal's name, its colour count and the environment variables; ChooseColourMode
 * decides from that record alone; ExtendedSgr then turns a change of pen into one escape sequence,
 * in the direct or the 256-colour form.
 */
#include "console/colour_mode.hpp"

#include <cstdlib>

namespace tabulon {
namespace {

// An unset variable reads the same as an empty one. The view points into the environment itself,
// so changing the variable can invalidate it.
std::string_view Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string_view(v) : std::string_view();
}

ColourMode OwnColours(int colours) {
    return colours >= 16  ? ColourMode::Bright16
           : colours >= 8 ? ColourMode::Bold8
                          : ColourMode::Mono;
}

void AppendColour(std::string& out, ColourMode mode, bool foreground, int pc) {
    out += foreground ? "38;" : "48;";
    if (mode == ColourMode::Direct) {
        // Red is the top byte of the three: 0xAA5500 would come out as 2;170;85;0.
        const std::uint32_t rgb = kVgaRgb[static_cast<std::size_t>(pc)];
        out += "2;" + std::to_string(rgb >> 16) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" +
               std::to_string(rgb & 0xFF);
    } else {
        out += "5;" + std::to_string(kVgaIn256[static_cast<std::size_t>(pc)]);
    }
}

}  // namespace

// The first match wins, so a known setting is taken before any detection, and a setting of any
// other text falls through to it.
ColourMode ChooseColourMode(const ColourEnvironment& env) {
    const ColourMode own = OwnColours(env.terminfoColours);
    if (env.setting == "24bit") return ColourMode::Direct;
    if (env.setting == "256") return ColourMode::Palette256;
    if (env.setting == "16") return env.terminfoColours >= 256 ? ColourMode::Bright16 : own;

    // The Linux console's colour 3 is brown already. A multiplexer that calls
    // itself screen stands between the program and the terminal whose
    // variables these are; what it passes on is only what its TERM says.
    const bool trustTerminfoOnly = env.term.starts_with("linux") || env.term.starts_with("screen");
    if (env.terminfoColours >= 256 && trustTerminfoOnly) return ColourMode::Palette256;
    // Below 8 colours the terminal's own count decides, whatever COLORTERM claims.
    if (env.terminfoColours < 8 || trustTerminfoOnly) return own;
    if (env.colorTerm == "truecolor" || env.colorTerm == "24bit") return ColourMode::Direct;
    if (env.terminfoColours >= 256) return ColourMode::Palette256;
    if (!env.xtermVersion.empty() || !env.vteVersion.empty() || !env.konsoleVersion.empty())
        return ColourMode::Palette256;
    return own;
}

ColourEnvironment ReadColourEnvironment(std::string_view term, int terminfoColours) {
    return {term,
            terminfoColours,
            Env("COLORTERM"),
            Env("XTERM_VERSION"),
            Env("VTE_VERSION"),
            Env("KONSOLE_VERSION"),
            Env("TABULON_COLOURS")};
}

std::string ExtendedSgr(ColourMode mode, const std::optional<Pen>& from, const Pen& to) {
    std::string params;
    auto add = [&](auto&& append) {
        if (!params.empty()) params += ';';
        append();
    };
    // From an unknown state, reset first: bold, reverse or blink may be on.
    if (!from) add([&] { params += '0'; });
    if (to.blink && (!from || !from->blink)) add([&] { params += '5'; });
    // After a reset blink is off already, so 25 is needed only when the known old pen blinked.
    if (!to.blink && from && from->blink) add([&] { params += "25"; });
    if (!from || from->fg != to.fg) add([&] { AppendColour(params, mode, true, to.fg); });
    if (!from || from->bg != to.bg) add([&] { AppendColour(params, mode, false, to.bg); });
    // With no change nothing may be sent: ESC [ m without parameters means reset.
    if (params.empty()) return {};
    return "\x1b[" + params + "m";
}

}  // namespace tabulon

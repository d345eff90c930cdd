#include "terminal/colour_mode.hpp"

#include <cstdlib>

namespace tabulon {
namespace {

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
        const std::uint32_t rgb = kVgaRgb[static_cast<std::size_t>(pc)];
        out += "2;" + std::to_string(rgb >> 16) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" +
               std::to_string(rgb & 0xFF);
    } else {
        out += "5;" + std::to_string(kVgaIn256[static_cast<std::size_t>(pc)]);
    }
}

// The pens drawn in reverse without colours, and whether they are bold.
struct Reversed {
    int fg;
    int bg;
    bool bold;
};
constexpr Reversed kReversed[] = {
    // The shaded background: bold too, to stand apart from the plain boxes,
    // the bold menu and the reversed ProblemBox frame drawn on it.
    {pc::kGreen, pc::kBlue, true},
    // The browse list's highlight, the access letters, the record view's
    // values and key help, the ProblemBox's frame.
    {pc::kRed, pc::kLightGrey, false},
    {pc::kLightGrey, pc::kBlue, false},  // the form fields
    {pc::kWhite, pc::kBlue, true},       // the focused button
    {pc::kYellow, pc::kBlue, false},     // its access letter, plain in the bold button
    {pc::kBrown, pc::kCyan, true},       // the menu's highlight: the bold menu reversed
    {pc::kBlue, pc::kGreen, false},      // PRINT's boxes, on the cleared screen
};

}  // namespace

MonoPen MonoPenFor(const Pen& pen) {
    MonoPen mono{pc::IsBright(pen.fg), false, pen.blink};
    for (const Reversed& r : kReversed) {
        if (r.fg == pen.fg && r.bg == pen.bg) {
            mono.bold = r.bold;
            mono.reverse = true;
        }
    }
    return mono;
}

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
    if (!to.blink && from && from->blink) add([&] { params += "25"; });
    if (!from || from->fg != to.fg) add([&] { AppendColour(params, mode, true, to.fg); });
    if (!from || from->bg != to.bg) add([&] { AppendColour(params, mode, false, to.bg); });
    if (params.empty()) return {};
    return "\x1b[" + params + "m";
}

}  // namespace tabulon

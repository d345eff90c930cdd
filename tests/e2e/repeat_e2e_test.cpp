// A run of one character sent once and repeated by the terminal (terminfo's
// rep) draws the same screens, cell by cell, as the same screens sent
// without it: on each terminal type, the program run once with the type's
// entry holding rep and once with it taken out (or, where the type has
// none, once as it is and once with it put in), both read back by libvterm.
// And the first picture clears the screen once at most.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/pty_terminal.hpp"
#include "support/card_files.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

constexpr const char* kRep = "rep=%p1%c\\E[%p2%{1}%-%db,";

// The type's terminfo entry under its own name, rep taken out or put in,
// compiled into dir/terminfo-rep or dir/terminfo-plain; that directory.
std::string CompileEntry(const TempDir& dir, const std::string& term, bool rep) {
    std::string source;
    {
        std::FILE* p = popen(("infocmp -1 -x " + term).c_str(), "r");
        if (!p) return {};
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) source.append(buf, n);
        if (pclose(p) != 0) return {};
    }
    std::istringstream in(source);
    std::string entry;
    bool named = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("#")) continue;
        if (line.find("rep=") != std::string::npos) continue;
        entry += line + "\n";
        if (!named && rep) entry += std::string("\t") + kRep + "\n";
        named = true;
    }
    const std::string out = dir.File(rep ? "terminfo-rep" : "terminfo-plain");
    const std::string file = out + ".src";
    std::ofstream(file) << entry;
    const std::string tic = "tic -x -o '" + out + "' '" + file + "' 2>/dev/null";
    return std::system(tic.c_str()) == 0 ? out : std::string();
}

// Whether the bytes hold a repetition, CSI n b.
bool Repeats(const std::string& bytes) {
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
        if (end > at + 2 && end < bytes.size() && bytes[end] == 'b') return true;
    }
    return false;
}

int Count(const std::string& bytes, const std::string& what) {
    int n = 0;
    for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
        ++n;
    return n;
}

std::string Describe(const TermCell& c) {
    std::string ch;
    ch += static_cast<char>(c.ch < 128 ? c.ch : '#');
    return "'" + ch + "' U+" + std::to_string(static_cast<unsigned>(c.ch)) + " fg " +
           std::to_string(c.fg) + "/" + std::to_string(c.fgRgb) + " bg " + std::to_string(c.bg) +
           "/" + std::to_string(c.bgRgb) + (c.bold ? " bold" : "") + (c.blink ? " blink" : "") +
           (c.reverse ? " reverse" : "");
}

// The first cell where the two screens differ, empty when none does.
std::string FirstDifference(const PtyTerminal& a, const PtyTerminal& b) {
    for (int row = 1; row <= a.rows(); ++row)
        for (int col = 1; col <= a.cols(); ++col) {
            const TermCell x = a.CellAt(row, col), y = b.CellAt(row, col);
            if (x.ch != y.ch || x.fg != y.fg || x.bg != y.bg || x.fgRgb != y.fgRgb ||
                x.bgRgb != y.bgRgb || x.bold != y.bold || x.blink != y.blink ||
                x.reverse != y.reverse)
                return "row " + std::to_string(row) + " column " + std::to_string(col) + ": " +
                       Describe(x) + " with rep, " + Describe(y) + " without";
        }
    return {};
}

TEST(RepeatE2E, ScreensWithRepEqualThoseWithout) {
    struct Type {
        const char* term;
        std::vector<std::string> env;
        bool hasRep;  // in its own entry
    };
    const Type types[] = {
        {"xterm-256color", {}, true},
        {"xterm", {}, true},
        {"xterm-256color", {"COLORTERM=truecolor"}, true},
        {"screen", {}, false},
        {"linux", {}, false},
    };
    // The screens compared, each reached by its keys from the one before.
    struct Step {
        const char* name;
        std::vector<std::string> keys;
        const char* shows;  // a text on it, as proof of arrival
    };
    const Step steps[] = {
        {"main menu", {}, "FIND RECORD"},
        {"browse list", {keys::kDown, keys::kDown, keys::kEnter}, "Jones"},
        {"main menu again", {keys::kEsc}, "FIND RECORD"},
        {"help", {keys::kEnd, keys::kUp, keys::kEnter}, "Note"},
    };
    for (const Type& type : types) {
        // A card directory each: one program at a time may use one.
        TempDir dir, other;
        for (const TempDir* d : {&dir, &other}) {
            d->Write("zapis.dat", Card({"Anna", "Smith", "555-1234"}) + Card({"Bob", "Jones"}) +
                                      Card({"Carl", "Young"}));
            d->Write("data.idx", " 3 \r\n");
            d->Write("setdata.dat", Titles({"First", "Last", "Phone"}));
        }
        const std::string what =
            std::string(type.term) + (type.env.empty() ? "" : " " + type.env[0]);
        const std::string withRep = type.hasRep ? "" : CompileEntry(dir, type.term, true);
        const std::string withoutRep = type.hasRep ? CompileEntry(dir, type.term, false) : "";
        ASSERT_FALSE(withRep.empty() && withoutRep.empty()) << what << ": tic failed";
        const auto start = [&](const TempDir& in, const std::string& terminfo) {
            PtyTerminal::Options o;
            o.dir = in.path();
            o.term = type.term;
            o.env = type.env;
            if (!terminfo.empty()) o.env.push_back("TERMINFO=" + terminfo);
            return o;
        };
        PtyTerminal rep(start(dir, withRep));
        PtyTerminal plain(start(other, withoutRep));
        for (const Step& step : steps) {
            for (PtyTerminal* t : {&rep, &plain}) {
                if (!step.keys.empty()) t->ResetByteCount();
                for (const std::string& k : step.keys) t->Send(k);
                ASSERT_TRUE(t->WaitFor([&] { return t->Contains(step.shows); }))
                    << what << ", " << step.name << "\n"
                    << t->Dump();
                t->Settle();
            }
            EXPECT_EQ(FirstDifference(rep, plain), "") << what << ", " << step.name << "\n"
                                                       << rep.Dump() << plain.Dump();
            EXPECT_FALSE(Repeats(plain.output())) << what << ", " << step.name;
            if (step.keys.empty()) {
                EXPECT_TRUE(Repeats(rep.output())) << what;
            }
        }
    }
}

// The first picture clears the screen once, in black, where it does not
// cover the terminal, and not at all where it does; curses' own clear at the
// start is left out.
TEST(RepeatE2E, TheFirstPictureClearsOnceAtMost) {
    for (const auto& [rows, cols, clears] : {std::tuple{25, 80, 0}, std::tuple{30, 100, 1}}) {
        TempDir dir;
        PtyTerminal::Options o;
        o.dir = dir.path();
        o.rows = rows;
        o.cols = cols;
        PtyTerminal t(o);
        ASSERT_TRUE(t.WaitFor([&] { return t.Contains("FIND RECORD"); })) << t.Dump();
        t.Settle();
        EXPECT_EQ(Count(t.output(), "\x1b[2J"), clears) << rows << "x" << cols;
    }
}

}  // namespace
}  // namespace tabulon::test

/*
 * Reads a source text line by line and collects the include lines that break the layering.
 * CheckFile looks up the node of the file's directory once, then passes each included name to
 * CheckInclude, which gives the text of the first rule broken or nothing. The curses rule and the
 * ban on ".." come first because they hold for files without a node too; only then are the node's
 * visible layers asked. Matching is purely textual, so an include inside a disabled #if block
 * counts as well.
 */
#include "include_rules.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <regex>

namespace tabulon::layers {
namespace {

bool IsCursesHeader(std::string_view header) {
    static constexpr std::array<std::string_view, 9> kHeaders{
        "curses.h", "ncurses.h", "term.h", "termcap.h",   "unctrl.h",
        "panel.h",  "menu.h",    "form.h", "term_entry.h"};
    if (std::find(kHeaders.begin(), kHeaders.end(), header) != kHeaders.end()) return true;
    return header.starts_with("ncursesw/") || header.starts_with("ncurses/") ||
           header.starts_with("terminfo");
}

// Empty for a name without a slash, so "screen.hpp" names no layer.
std::string_view FirstComponent(std::string_view path) {
    const auto slash = path.find('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view Directory(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string Listed(const std::set<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out.empty() ? "none" : out;
}

// Where the curses code lives, for the rule's text.
std::string CursesHome(const LayerGraph& graph) {
    const auto layers = graph.CursesLayers();
    return layers.empty() ? "the terminal library" : layers.front()->directory;
}

// What one include line breaks, if anything. node is null for files of the
// test tree that belong to no test program of a layer (tests/support).
std::optional<std::string> CheckInclude(const LayerGraph& graph, const Node* node,
                                        std::string_view header,
                                        const std::set<std::string>& testHeaders) {
    // Only a node that itself links curses privately is exempt; a file without a node never is.
    const bool curses = node && std::find(node->privateLinks.begin(), node->privateLinks.end(),
                                          kCurses) != node->privateLinks.end();
    if (IsCursesHeader(header) && !curses) {
        return "<" + std::string(header) + "> outside " + CursesHome(graph) +
               ": only the terminal library includes curses or terminfo headers";
    }
    if (header.find("..") != std::string_view::npos) {
        return "\"" + std::string(header) +
               "\" climbs out of its directory: name the layer's header as \"layer/file.hpp\"";
    }
    const std::string layer(FirstComponent(header));
    // A first component that is no layer, as in "sys/ioctl.h", ends the check here.
    if (!node || !graph.IsLayer(layer) || testHeaders.contains(std::string(header))) {
        return std::nullopt;
    }
    const std::set<std::string> seen = graph.LayersSeenBy(*node);
    if (seen.contains(layer)) return std::nullopt;
    const std::string who = node->directory == "src" ? "the program" : node->name;
    const std::string links =
        node->directory.starts_with("tests/") ? "tests/CMakeLists.txt" : "CMakeLists.txt";
    return who + " includes " + std::string(header) + ", but " + who + " sees the headers of " +
           Listed(seen) + " only: a file includes what its target links in " + links +
           ", and a layer links only layers below it";
}

}  // namespace

std::vector<Violation> CheckFile(const LayerGraph& graph, std::string_view path,
                                 std::string_view text, const std::set<std::string>& testHeaders) {
    std::vector<Violation> found;
    const std::string_view directory = Directory(path);
    const Node* node = graph.NodeOf(directory);
    if (!node && path.starts_with("src/")) {
        found.push_back({0, std::string(directory) +
                                " is no layer: give it a tabulon_layer() in CMakeLists.txt, "
                                "linking the layers below it"});
        return found;
    }
    // Only the test tree's own include directory holds such headers.
    const std::set<std::string> none;
    const std::set<std::string>& shadowed = path.starts_with("tests/") ? testHeaders : none;
    // Static, so the pattern is compiled once and not for every file. The # must be the first
    // non-blank character, which keeps out comments that mention #include.
    static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    int number = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        // The last line may lack a newline; end is then npos, and npos + 1 would wrap to 0 and
        // read the same text for ever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Counted before the pattern is tried, so lines without an include still move the number
        // on.
        ++number;
        std::smatch match;
        if (!std::regex_search(line, match, kInclude)) continue;
        if (auto rule = CheckInclude(graph, node, match[1].str(), shadowed)) {
            found.push_back({number, *rule});
        }
    }
    return found;
}

}  // namespace tabulon::layers

#include "include_rules.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <regex>
#include <set>

namespace tabulon::layers {
namespace {

struct Layer {
    std::string_view name;
    std::vector<std::string_view> links;  // the layers directly below it
};

// The allowed edges, as the build links the layers. Everything a layer
// reaches through these edges is below it; nothing else is.
const std::array<Layer, 8> kLayers{{
    {"base", {}},
    {"console", {"base"}},
    {"store", {"base"}},
    {"form", {"console"}},
    {"ops", {"form", "store"}},
    {"app", {"ops"}},
    {"cli", {"store", "ops"}},
    {"terminal", {"console"}},
}};

// The only layer that talks to curses and terminfo.
constexpr std::string_view kCursesLayer = "terminal";

const Layer* FindLayer(std::string_view name) {
    for (const Layer& layer : kLayers) {
        if (layer.name == name) return &layer;
    }
    return nullptr;
}

std::set<std::string_view> Below(const Layer& layer) {
    std::set<std::string_view> below;
    std::vector<std::string_view> todo(layer.links.begin(), layer.links.end());
    while (!todo.empty()) {
        const std::string_view name = todo.back();
        todo.pop_back();
        if (!below.insert(name).second) continue;
        const Layer* next = FindLayer(name);
        if (next) todo.insert(todo.end(), next->links.begin(), next->links.end());
    }
    return below;
}

std::string WhatItSees(const std::set<std::string_view>& below) {
    std::string out = "its own headers";
    const char* joint = " and those of ";
    for (std::string_view name : below) {
        out += joint;
        out += name;
        joint = ", ";
    }
    return out;
}

bool IsCursesHeader(std::string_view header) {
    static constexpr std::array<std::string_view, 9> kHeaders{
        "curses.h", "ncurses.h", "term.h", "termcap.h",   "unctrl.h",
        "panel.h",  "menu.h",    "form.h", "term_entry.h"};
    if (std::find(kHeaders.begin(), kHeaders.end(), header) != kHeaders.end()) return true;
    return header.starts_with("ncursesw/") || header.starts_with("ncurses/");
}

std::string_view FirstComponent(std::string_view path) {
    const auto slash = path.find('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// What one include line breaks, if anything. layer is null for the files at
// the top of src/ (the program's entry point), which may include every layer.
std::optional<std::string> CheckInclude(const Layer* layer, std::string_view header) {
    const std::string_view own = layer ? layer->name : "main";
    if (IsCursesHeader(header) && own != kCursesLayer) {
        return "<" + std::string(header) + "> outside src/" + std::string(kCursesLayer) +
               ": only the terminal library includes curses or terminfo headers";
    }
    if (header.find("..") != std::string_view::npos) {
        return "\"" + std::string(header) + "\" climbs out of its directory: name a layer instead";
    }
    const std::string_view top = FirstComponent(header);
    const Layer* target = FindLayer(top);
    if (!target || !layer || target == layer) return std::nullopt;
    const std::set<std::string_view> below = Below(*layer);
    if (below.contains(top)) return std::nullopt;
    return std::string(own) + " includes " + std::string(header) + ", but " + std::string(own) +
           " sees only " + WhatItSees(below);
}

}  // namespace

std::vector<Violation> CheckFile(std::string_view path, std::string_view text) {
    std::vector<Violation> found;
    const std::string_view dir = FirstComponent(path);
    const Layer* layer = FindLayer(dir);
    if (!dir.empty() && !layer) {
        found.push_back({0, "src/" + std::string(dir) +
                                " is not a layer: add it to the allowed edges in "
                                "tests/layers/include_rules.cpp and to the build"});
        return found;
    }
    static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    int number = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        ++number;
        std::smatch match;
        if (!std::regex_search(line, match, kInclude)) continue;
        if (auto rule = CheckInclude(layer, match[1].str())) found.push_back({number, *rule});
    }
    return found;
}

}  // namespace tabulon::layers

/*
 * Turns a text listing of build targets into nodes and checks their links. Read fills nodes_ in
 * the order of the lines, and the lookups scan that vector and hand out pointers into it, so these
 * last no longer than the graph. IsLayer decides, from a node's name and directory, which nodes
 * count as layers; LayersSeenBy, CursesLayers and BrokenRules all rest on it. BrokenRules collects
 * messages instead of stopping at the first, and an empty result means that no rule was found
 * broken.
 */
#include "layer_graph.hpp"

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace tabulon::layers {
namespace {

bool Contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// PUBLIC links come first, then PRIVATE ones; the circle search below walks them in this order,
// which decides the path it prints.
std::vector<std::string> AllLinks(const Node& node) {
    std::vector<std::string> all = node.publicLinks;
    all.insert(all.end(), node.privateLinks.begin(), node.privateLinks.end());
    return all;
}

}  // namespace

LayerGraph LayerGraph::Read(std::string_view text) {
    LayerGraph graph;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        Node node;
        // Blank and comment-only lines end here, after being counted, so later messages still give
        // the line's true number.
        if (!(words >> node.name)) continue;
        if (!(words >> node.directory) || node.directory == "PUBLIC" ||
            node.directory == "PRIVATE") {
            throw std::invalid_argument("line " + std::to_string(number) + ": \"" + line +
                                        "\" names no directory");
        }
        // Null until a keyword is read, which is how a link written before PUBLIC or PRIVATE is
        // caught. A keyword may have no links after it: "base src/base PUBLIC PRIVATE" leaves both
        // lists empty.
        std::vector<std::string>* links = nullptr;
        for (std::string word; words >> word;) {
            if (word == "PUBLIC") {
                links = &node.publicLinks;
            } else if (word == "PRIVATE") {
                links = &node.privateLinks;
            } else if (links == nullptr) {
                throw std::invalid_argument("line " + std::to_string(number) + ": \"" + word +
                                            "\" is neither PUBLIC nor PRIVATE");
            } else {
                links->push_back(word);
            }
        }
        // Find returns the first match, so a second node of the same name could never be reached
        // by name.
        if (graph.Find(node.name)) {
            throw std::invalid_argument("line " + std::to_string(number) + ": \"" + node.name +
                                        "\" comes twice");
        }
        graph.nodes_.push_back(std::move(node));
    }
    return graph;
}

const Node* LayerGraph::NodeOf(std::string_view directory) const {
    for (const Node& node : nodes_) {
        if (node.directory == directory) return &node;
    }
    return nullptr;
}

const Node* LayerGraph::Find(std::string_view name) const {
    for (const Node& node : nodes_) {
        if (node.name == name) return &node;
    }
    return nullptr;
}

// The directory must be exactly "src/" and the name: "form" at src/form is a layer, "tabulon" at
// src and "tests_ops" at tests/ops are not. A name without a node, such as ncurses, is none
// either.
bool LayerGraph::IsLayer(std::string_view name) const {
    const Node* node = Find(name);
    return node && node->directory == "src/" + std::string(name);
}

std::set<std::string> LayerGraph::LayersSeenBy(const Node& node) const {
    std::set<std::string> seen;
    if (IsLayer(node.name)) seen.insert(node.name);
    std::set<std::string> visited;
    // What linking `name` passes on: itself and, on and on, its PUBLIC links.
    std::function<void(const std::string&)> take = [&](const std::string& name) {
        // Ends the walk on circles and shared links. The set seen could not do this, as it leaves
        // out nodes that are not layers.
        if (!visited.insert(name).second) return;
        if (IsLayer(name)) seen.insert(name);
        if (const Node* next = Find(name)) {
            for (const std::string& link : next->publicLinks) take(link);
        }
    };
    // The node's own PRIVATE links count here, but take follows PUBLIC links alone from then on.
    for (const std::string& link : AllLinks(node)) take(link);
    return seen;
}

std::vector<const Node*> LayerGraph::CursesLayers() const {
    std::vector<const Node*> found;
    for (const Node& node : nodes_) {
        if (IsLayer(node.name) && Contains(AllLinks(node), kCurses)) found.push_back(&node);
    }
    return found;
}

std::vector<std::string> LayerGraph::BrokenRules() const {
    std::vector<std::string> broken;
    const std::string curses(kCurses);
    for (const Node& node : nodes_) {
        if (Contains(node.publicLinks, kCurses)) {
            broken.push_back(node.name + " links " + curses +
                             " PUBLIC: link it PRIVATE, so that what links " + node.name +
                             " does not see curses");
        }
        // Looks at PRIVATE links alone, since a PUBLIC one was reported just above and would give
        // the node two messages.
        if (!IsLayer(node.name) && Contains(node.privateLinks, kCurses)) {
            broken.push_back(node.name + " links " + curses +
                             ": only one layer, the terminal library, links curses");
        }
    }
    const std::vector<const Node*> cursesLayers = CursesLayers();
    // With several curses layers there is no single terminal library, so the check of who links it
    // is left out.
    if (cursesLayers.size() > 1) {
        std::string names;
        for (const Node* layer : cursesLayers) names += (names.empty() ? "" : ", ") + layer->name;
        broken.push_back(names + " link " + curses +
                         ": only one layer, the terminal library, links curses");
    } else if (cursesLayers.size() == 1) {
        const Node& terminal = *cursesLayers.front();
        const std::string ownTests = "tests/" + terminal.name;
        for (const Node& node : nodes_) {
            if (node.directory == "src" || node.directory == ownTests) continue;
            if (Contains(AllLinks(node), terminal.name)) {
                broken.push_back(node.name + " links " + terminal.name +
                                 ": only the program's entry point (src/main.cpp) and the tests "
                                 "in " +
                                 ownTests + " link the library that talks to curses");
            }
        }
    }
    // A layer is below what links it: two layers that reach each other are
    // neither. Each circle is told once, from its first layer by name.
    for (const Node& node : nodes_) {
        if (!IsLayer(node.name)) continue;
        std::vector<std::string> path{node.name};
        std::set<std::string> done;
        // Depth-first search for a way back to node. path holds the chain being tried: a dead end
        // pops its link, while success leaves the chain in place for the message. done keeps a
        // layer from being searched twice.
        std::function<bool(const std::string&)> reachesStart = [&](const std::string& name) {
            const Node* at = Find(name);
            if (!at) return false;
            for (const std::string& link : AllLinks(*at)) {
                if (!IsLayer(link)) continue;
                path.push_back(link);
                if (link == node.name) return true;
                if (done.insert(link).second && reachesStart(link)) return true;
                path.pop_back();
            }
            return false;
        };
        // Layers on one circle may each find it, so a path is reported only from its smallest
        // name. For cli -> store -> cli, the search from store finds store -> cli -> store, whose
        // smallest name is cli, and says nothing.
        if (reachesStart(node.name) && node.name == *std::min_element(path.begin(), path.end())) {
            std::string cycle;
            for (const std::string& name : path) cycle += (cycle.empty() ? "" : " -> ") + name;
            broken.push_back("the layers link round in a circle, " + cycle +
                             ": each layer links only layers below it");
        }
    }
    return broken;
}

}  // namespace tabulon::layers

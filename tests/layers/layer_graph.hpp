#pragma once
// The layers and test programs as the build links them, read from the file
// tests/layers/CMakeLists.txt writes from the targets themselves, so that the
// include rules follow CMakeLists.txt and are said nowhere else.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::layers {

// One library or program. A layer is the library of src/<name>; the program
// is src/ itself (its entry point); the tests of a layer are tests/<name>.
struct Node {
    std::string name;       // the layer's name, or the target's ("tests_ops")
    std::string directory;  // whose files are its own, from the top; "-" for none
    std::vector<std::string> publicLinks;
    std::vector<std::string> privateLinks;
};

// What the terminal library links to reach curses and terminfo.
inline constexpr std::string_view kCurses = "ncurses";

class LayerGraph {
  public:
    // One node a line: "name directory [PUBLIC links...] [PRIVATE links...]";
    // '#' starts a comment. Throws std::invalid_argument naming a bad line.
    static LayerGraph Read(std::string_view text);

    // The node whose own files are those directly in directory ("src/ops"),
    // or null.
    const Node* NodeOf(std::string_view directory) const;
    const Node* Find(std::string_view name) const;
    bool IsLayer(std::string_view name) const;

    // The layers whose headers the node's files may include: as CMake passes
    // include directories, its own, those it links, and what those link
    // PUBLIC, on and on.
    std::set<std::string> LayersSeenBy(const Node& node) const;

    // The layers that link curses (one, in a sound build), in the graph's
    // order.
    std::vector<const Node*> CursesLayers() const;

    // What is wrong with the links themselves, one line each: curses linked
    // PUBLIC or by more than one layer, the curses layer linked by anything
    // but the program and its own tests, a cycle among the layers.
    std::vector<std::string> BrokenRules() const;

    const std::vector<Node>& nodes() const { return nodes_; }

  private:
    std::vector<Node> nodes_;
};

}  // namespace tabulon::layers

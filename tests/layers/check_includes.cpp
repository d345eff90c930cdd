// Checks the links of the layers and every source file under src/, tests/,
// bench/, fuzz/ and tools/ against the include rules; prints one line per
// broken rule, "file:line: rule", and exits 1 when any rule is broken.
//   check_includes TOP-DIRECTORY GRAPH-FILE

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "include_rules.hpp"
#include "layer_graph.hpp"

namespace {

namespace fs = std::filesystem;

bool ReadWhole(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return static_cast<bool>(in);
}

// The C++ files under dir, in order, as paths from top.
std::vector<std::string> SourcesUnder(const fs::path& top, const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(top / dir)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".hpp" || ext == ".h")) {
            files.push_back(entry.path().lexically_relative(top).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TOP-DIRECTORY GRAPH-FILE\n", argv[0]);
        return 2;
    }
    const fs::path top = argv[1];
    std::string graphText;
    if (!ReadWhole(argv[2], graphText)) {
        std::fprintf(stderr, "check_includes: %s: cannot be read\n", argv[2]);
        return 2;
    }
    try {
        using namespace tabulon::layers;
        const LayerGraph graph = LayerGraph::Read(graphText);
        int broken = 0;
        for (const std::string& rule : graph.BrokenRules()) {
            std::printf("CMakeLists.txt: %s\n", rule.c_str());
            ++broken;
        }
        const std::vector<std::string> src = SourcesUnder(top, "src");
        const std::vector<std::string> tests = SourcesUnder(top, "tests");
        if (src.empty()) {
            std::fprintf(stderr, "check_includes: %s: no sources under src/\n", argv[1]);
            return 2;
        }
        std::set<std::string> testHeaders;
        for (const std::string& file : tests) testHeaders.insert(file.substr(6));  // "tests/"
        std::vector<std::string> files = src;
        files.insert(files.end(), tests.begin(), tests.end());
        // The benchmarks, fuzz targets and tools belong to no layer; the
        // curses rule holds for them too.
        for (const char* dir : {"bench", "fuzz", "tools"}) {
            const std::vector<std::string> more = SourcesUnder(top, dir);
            files.insert(files.end(), more.begin(), more.end());
        }
        for (const std::string& file : files) {
            std::string text;
            if (!ReadWhole(top / file, text)) {
                std::fprintf(stderr, "check_includes: %s: cannot be read\n", file.c_str());
                return 2;
            }
            for (const Violation& v : CheckFile(graph, file, text, testHeaders)) {
                std::printf("%s:%d: %s\n", file.c_str(), v.line, v.rule.c_str());
                ++broken;
            }
        }
        return broken == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "check_includes: %s: %s\n", argv[2], e.what());
        return 2;
    }
}

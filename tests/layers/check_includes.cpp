// Checks every source file under the directory given (src/) against the
// include rules; prints one line per broken rule, "file:line: rule", and
// exits 1 when any rule is broken.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "include_rules.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SRC-DIRECTORY\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".cpp" || ext == ".hpp" || ext == ".h")) {
            files.push_back(it->path());
        }
    }
    if (error || files.empty()) {
        std::fprintf(stderr, "check_includes: %s: no sources read\n", root.c_str());
        return 2;
    }
    std::sort(files.begin(), files.end());
    int broken = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "check_includes: %s: cannot be read\n", file.c_str());
            return 2;
        }
        const std::string relative = file.lexically_relative(root).generic_string();
        for (const auto& v : tabulon::layers::CheckFile(relative, text.str())) {
            std::printf("src/%s:%d: %s\n", relative.c_str(), v.line, v.rule.c_str());
            ++broken;
        }
    }
    return broken == 0 ? 0 : 1;
}

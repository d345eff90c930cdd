// Writes the pictures of the screens, NAME.svg each, into a directory
// (doc/screens, by `make screens`), and names each file it wrote.
//   write_screens DIRECTORY

#include <cstdio>
#include <fstream>
#include <string>

#include "support/screen_pictures.hpp"
#include "support/screen_svg.hpp"

int main(int argc, char** argv) {
    using namespace tabulon::test;
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_screens DIRECTORY\n");
        return 2;
    }
    for (const Picture& picture : Pictures()) {
        const std::string file = std::string(argv[1]) + "/" + std::string(picture.name) + ".svg";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << ScreenSvg(DrawPicture(picture), std::string(picture.title));
        out.close();
        if (!out) {
            std::fprintf(stderr, "write_screens: %s: cannot be written\n", file.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    return 0;
}

// A floor as a whole process, for the benchmarks that time the real binary:
//   tabulon_floor replace-whole|replace-streamed DIR NAME

#include "floors.hpp"

int main(int argc, char** argv) {
    return tabulon::bench::FloorMain(argc, argv);
}

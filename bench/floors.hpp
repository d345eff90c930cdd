#pragma once
// The floors the program's own work is measured against: what any program
// must do at least for the same result, written plainly.

namespace tabulon::bench {

// How a durable replace reads the file it copies.
enum class Reading {
    Whole,     // all of it at once into fresh memory, then one write
    Streamed,  // 128 KiB at a time through one buffer, each piece written at once
};

// `name` in the directory `dirfd` copied to a new file beside it, synced,
// renamed over `name`, and the directory synced: the least a sort that never
// loses a card must do. False on any failure.
bool DurableReplace(int dirfd, const char* name, Reading reading);

// The floor as a whole process: tabulon_floor replace-whole|replace-streamed
// DIR NAME; exits 0 when done.
int FloorMain(int argc, char** argv);

}  // namespace tabulon::bench

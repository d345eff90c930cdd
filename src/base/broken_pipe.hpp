#pragma once
// SIGPIPE would end TABULON when a print command or a reader of standard
// output goes away; with it ignored, the write fails with EPIPE and is
// reported instead. A command run for the printer gets the default back.

namespace tabulon {

void IgnoreBrokenPipe();

}  // namespace tabulon

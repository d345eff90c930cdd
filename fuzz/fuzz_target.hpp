#pragma once
// The entry point every fuzz target defines, called by libFuzzer or by the
// corpus replay.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

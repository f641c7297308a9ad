// An in-memory stand-in for the system's raw file calls (platform/raw_file.h), linked
// into the text file's fuzz target in place of the POSIX backend: a file opened for
// reading holds the bytes set here and each read gives at most as many as the next
// read size says, as a pipe or a slow device would, so that lines end, and CR LF
// pairs split, wherever the fuzzer likes across the buffer's refills. What is written
// is kept to be compared.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace memory_raw_file {

// The bytes of every file opened for reading from now on, and the most each read in
// turn gives (the list is gone through again and again; each at least 1).
void SetContent(std::string bytes, std::vector<std::size_t> read_sizes);
// Everything written since the last SetContent.
const std::string& Written();

}  // namespace memory_raw_file

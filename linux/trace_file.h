// Opening the command trace safely: a name given on the command line of a
// program that may run as root must never make it write through a planted
// symbolic link, wait on a FIFO, or empty a file that is not a trace.
#pragma once

#include <cstdio>
#include <string>

namespace kelvaro::linux_edition {

// Opens `path` once (no symbolic link followed, no wait on a FIFO, mode 0600
// when it is made), checks through that same descriptor that it is a
// regular file that is empty or begins with `mark`, and only then empties
// it. Null when the file is not used: `why` says what it is instead ("holds
// something else", "is a symbolic link, which is not followed", "is not a
// regular file"), or stays empty when it could not be opened or emptied.
std::FILE* OpenTraceFile(const char* path, const char* mark, std::string& why);

}  // namespace kelvaro::linux_edition

// Names that exist but are no regular files, for tests of readers: a FIFO
// without a writer (opening or reading it blocks) and /dev/zero (never
// ends). A reader that does not refuse them hangs its test.
#pragma once

#include "TempDir.h"

#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

struct NonRegularFileT {
    const char* what;
    std::string path;
};

// A FIFO made in dir (as name) and /dev/zero.
inline std::vector<NonRegularFileT> NonRegularFiles(const TempDirT& dir,
                                                    const std::string& name = "fifo") {
    const std::string fifo = dir.file(name);
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make a FIFO");
    }
    return {{"a FIFO", fifo}, {"a device", "/dev/zero"}};
}

// Loading shared libraries (plug-ins) by file name.
//
// dlopen maps a library's segments as its program headers describe them; a
// file cut short (an interrupted copy) then faults with SIGBUS inside the
// loader on the first touch of a page past the end. So a library is first
// checked to be a complete ELF shared object for this machine, and only then
// opened.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// True when the file is an ELF shared object (ET_DYN) of this build's class,
// byte order and machine whose program header table and every program
// header's file range lie inside the file. Otherwise false with the reason
// in plain words ("empty file", "truncated: ...", "built for another
// machine" ...).
bool CheckSharedObjectFile(const std::string& path, std::string& reason);

// Checks the file, then opens it with dlopen (RTLD_NOW | RTLD_LOCAL). Null
// with the reason (the check's, or the loader's message) when either fails.
void* OpenLibrary(const std::string& path, std::string& reason);

// What a trial load in a child process found.
enum class ProbeOutcomeT {
    Passed,        // opened, and every export was found
    LoaderRefused, // dlopen returned null; reason holds its message
    MissingExport, // the export at missingIndex is not there
    Crashed,       // the child died, hung or could not be run; reason says how
};

struct ProbeResultT {
    ProbeOutcomeT outcome = ProbeOutcomeT::Crashed;
    std::size_t missingIndex = 0;
    std::string reason;
};

// Opens the library in a short-lived child process (fork, dlopen, dlsym of
// each export, _exit), since a damaged file can fault inside the system
// loader or in the library's initialisers, where no check in this process
// can catch it. A child still running after limitMs is killed.
ProbeResultT ProbeLibrary(const std::string& path, const std::vector<std::string>& exports,
                          int limitMs);

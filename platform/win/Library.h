// Loading shared libraries (plug-ins) by file name.
//
// dlopen maps a library's segments as its program headers describe them; a
// file cut short (an interrupted copy) then faults with SIGBUS inside the
// loader on the first touch of a page past the end. So a library is first
// checked to be a complete ELF shared object for this machine, and only then
// opened.
#pragma once

#include <string>

// True when the file is an ELF shared object (ET_DYN) of this build's class,
// byte order and machine whose program header table and every program
// header's file range lie inside the file. Otherwise false with the reason
// in plain words ("empty file", "truncated: ...", "built for another
// machine" ...).
bool CheckSharedObjectFile(const std::string& path, std::string& reason);

// Checks the file, then opens it with dlopen (RTLD_NOW | RTLD_LOCAL). Null
// with the reason (the check's, or the loader's message) when either fails.
void* OpenLibrary(const std::string& path, std::string& reason);

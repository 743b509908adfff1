// The folder of a user's run-time files: the single-instance lock and the
// remote-control sockets. A folder that another user could have made first
// (a fixed name under /tmp) would let that user stop the program from
// starting or turn its remote control off, so only a folder that nobody else
// can own is used.
#pragma once

#include <string>

// True when dir is a directory (not a symbolic link) owned by this process's
// user without any access for group or others. With create, a missing one
// is made with mode 0700 first (its parent must exist). Otherwise false with
// the reason.
bool IsPrivateDirectory(const std::string& dir, bool create, std::string& reason);

// $XDG_RUNTIME_DIR when it is set and private; else "<home>/.px-runtime",
// created 0700 when missing and checked the same way. Empty when neither can
// be used. A folder that is refused is named with its reason once per
// process on standard error, and in refusal when given.
std::string UserRuntimeDirectory(std::string* refusal = nullptr);

// A private folder of that name below UserRuntimeDirectory, created when
// missing; empty (with the refusal, reported as above) when there is none.
std::string UserRuntimeSubdirectory(const std::string& name, std::string* refusal = nullptr);

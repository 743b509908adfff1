// The sensor database setup tool, run once at installation: writes the
// user's language into the program settings file, merges the delivered
// sensors into the user's sensor database as a new group and installs the
// delivered workspaces and workspace templates.
#pragma once

#include "UnicodeString.h"

#include <iosfwd>
#include <vector>

struct SensorSetupOptions {
    UnicodeString srcPath;
    UnicodeString dstPath;
    UnicodeString lang;
    UnicodeString pxName = "Pexaro";
};

// Options "-SrcPath", "-DstPath", "-Lang" and "-PxName", each taking the next
// argument; the last argument is never an option, anything else is skipped.
SensorSetupOptions ParseSensorSetupArgs(const std::vector<UnicodeString>& args);

// Exit codes of the tool.
inline constexpr int SensorSetupOk = 0;
inline constexpr int SensorSetupFailed = 1;    // a file operation failed
inline constexpr int SensorSetupBadArgs = 255; // destination is no directory

// One run over the arguments (without the program name). Every failure is
// reported as one line to err; the run carries on with its next step.
int RunSensorSetup(const std::vector<UnicodeString>& args, std::ostream& err);

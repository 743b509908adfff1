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
// argument (a later one replaces an earlier value). False, with the reason in
// error, for any other argument, for an option without its value and when
// "-SrcPath" or "-DstPath" is not given.
bool ParseSensorSetupArgs(const std::vector<UnicodeString>& args, SensorSetupOptions& options,
                          UnicodeString& error);

// What "--help" prints.
const char* SensorSetupHelpText();

// Exit codes of the tool.
inline constexpr int SensorSetupOk = 0;
inline constexpr int SensorSetupFailed = 1;      // a file operation failed
inline constexpr int SensorSetupRefused = 2;     // the command line was refused
inline constexpr int SensorSetupBadFolder = 255; // a folder is missing; nothing changed

// One run over the arguments (without the program name). "--help" anywhere
// prints the help to out and ends. A refused command line or a missing
// folder changes nothing. Every other failure is reported as one line to
// err; the run carries on with its next step.
int RunSensorSetup(const std::vector<UnicodeString>& args, std::ostream& out, std::ostream& err);

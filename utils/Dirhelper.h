// Where the system keeps its files: the data, configuration and resources
// directories under one base directory, the program's own directory, the
// default installation folder, and the folder a folder chooser opens in.
#pragma once

#include "UnicodeString.h"

// Sets the three directories under baseDir (data: baseDir/Data, configuration:
// baseDir/1.9.0/Config, resources: baseDir/Resources) and creates them; a
// relative base is taken against the current directory, an empty one is
// ~/Documents/Pexaro. Directories that cannot be created are stored all the
// same. The pictures delivered beside the program (its Resources folder) that
// the resources directory lacks are copied there.
void SetDefaultBaseDir(const UnicodeString& baseDir);
// Copies each regular file of from that to has no entry of that name for;
// an entry already there (a file, a link, a folder) is kept. Failures leave
// the file out.
void AddDeliveredResources(const UnicodeString& from, const UnicodeString& to);
// Empty until SetDefaultBaseDir has run.
UnicodeString GetDefaultDataDir();
UnicodeString GetDefaultConfigDir();
UnicodeString GetDefaultResourcesDir();

// The three directories exactly as they stand, and set back to such a state
// (empty included) without creating anything: for code that sets a base of
// its own for a while.
struct DefaultDirsT {
    UnicodeString data, config, resources;
};
DefaultDirsT GetDefaultDirs();
void RestoreDefaultDirs(const DefaultDirsT& dirs);

// Directory of the running program's executable, without a trailing "/".
UnicodeString GetExeDir();
// Default installation folder of the product family.
UnicodeString GetDefaultPxDir();

// The folder to open a folder chooser in: path (cut to its directory when
// isFile), created when missing; the data directory when that leaves nothing.
// Returns 0, or -102 when the result is empty (dir is then empty).
int GetStartDirectory(const UnicodeString& path, UnicodeString& dir, bool isFile);

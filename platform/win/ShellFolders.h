// Well-known folders of the user and of the installation, in place of the
// shell's folder queries. Paths are built with "/" and have no trailing "/".
#pragma once

#include "UnicodeString.h"

// $HOME, else the home directory of the user's account, else the temp folder.
UnicodeString GetHomeFolder();
// The documents folder shared by the product's programs: ~/Documents.
UnicodeString GetSharedDocumentsFolder();
// The installation prefix: the folder above the running program's directory
// (programs live in <prefix>/bin); "/usr/local" when the program is unknown.
UnicodeString GetProgramFilesFolder();
// $TMPDIR when set, else /tmp.
UnicodeString GetTempFolder();
// Full file name of the running program's executable (the host program, also
// when asked from a library); empty when it cannot be read.
UnicodeString GetExecutableFileName();

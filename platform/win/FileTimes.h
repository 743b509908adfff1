// File time stamps and volume facts, in place of the system's file attribute
// and volume queries.
#pragma once

#include "DateUtils.h"
#include "UnicodeString.h"

// Last write time of a file or directory as local date and time; false when
// the entry cannot be asked (missing, empty name).
bool GetFileWriteDateTime(const UnicodeString& fileName, TDateTime& localTime);

// Name of the file system that holds path, lower case ("ext4", "tmpfs",
// "vfat", "ntfs", "exfat", ...; unknown types as "0x" and the hex magic).
// A path that does not exist yet is answered for its nearest existing parent;
// false for an empty or drive-letter path or when the system cannot tell.
bool GetVolumeFileSystemName(const UnicodeString& path, UnicodeString& name);

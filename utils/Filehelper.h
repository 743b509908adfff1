// File utilities: numbered file names that never overwrite, paths completed
// against the data directory, columns of numbers as text, tree deletion and
// a file's size, write time and volume limits.
#pragma once

#include "DateUtils.h"
#include "UnicodeString.h"

#include <ostream>
#include <string>

// Makes fileName a name no file has yet: an existing name gets the next
// running number in parentheses before its extension ("report(8).txt").
// A missing directory is left alone, or created with createDir (then the name
// stays as it is). Returns 0, or -102 when the directory cannot be created,
// no number is left or the name holds a zero character.
int GetUniqueFilename(UnicodeString& fileName, bool createDir = false);
// Writes all of bytes to the open descriptor (again after interruptions);
// 0, or the errno value of the failed write.
int WriteAllBytes(int fd, const std::string& bytes);
// Copies fileName to a name no file has yet, numbered from backupName as
// GetUniqueFilename numbers ("Devices.Backup.ini", "Devices.Backup(1).ini"...);
// backupName receives the name used. Nothing is ever overwritten, and a copy
// that fails part way is removed again. Returns 0, or -102 when no complete
// copy could be made.
int KeepNumberedCopy(const UnicodeString& fileName, UnicodeString& backupName);
// Sets fileName to the highest-numbered existing member of its series, or to
// the unnumbered name when the series has no numbered member. Returns 0, or
// -103 when the directory or the file is missing.
int GetLastUniqueFilename(UnicodeString& fileName);
// Completes path against the data directory: empty gives the data directory
// with a trailing "/"; "/x" and drive paths stay; "\x" and "x" go below the
// data directory, and a ".." never climbs above it. Always 0.
int GetAbsoluteDataPath(UnicodeString& path);

// Writes n lines; line j holds vectors[0][j] .. vectors[count-1][j], each as
// "%+.4e", separated by tabs, ended by "\n", in one write. Always 0.
int VectorsToFile(const double* const* vectors, int count, int n, std::ostream& os);
int VectorsToFile(const float* const* vectors, int count, int n, std::ostream& os);
int VectorsToFile(const double* const* vectors, int count, int n, std::wostream& os);
int VectorsToFile(const float* const* vectors, int count, int n, std::wostream& os);

// Deletes a file, or a directory with everything below it; a symbolic link is
// removed as a link. Write-protected files stay, and so do the directories
// above them. Returns 0, -100 for an empty, "." or ".." or missing path, -102
// when path itself could not be deleted.
int RecursiveFileDelete(const UnicodeString& path);
// Size in bytes; 0 for a file that does not open, -1 when the end cannot be
// reached.
long long GetFileSize(const UnicodeString& fileName);
// Last write time as local date and time; Now when it cannot be read.
TDateTime GetFileWriteTime(const UnicodeString& fileName);
// Whether the volume holding path takes files beyond 2 GB (false for the FAT
// family, and when the volume cannot be asked).
bool FileSizeLarger2GBAllowed(const UnicodeString& path);

/*
 * Finds free or latest names in numbered series, copies and deletes files, completes paths and
 * formats columns of numbers. The series functions share one route: SplitName separates the
 * extension, SeriesNumber strips a trailing "(n)" from the stem, and ListSeries reports the
 * numbers present in the directory. KeepNumberedCopy builds on GetUniqueFilename, which only
 * proposes a name, and claims that name itself by an exclusive open. Positions in UnicodeString
 * count from 1, while the std::u16string code counts from 0.
 */
#include "Filehelper.h"

#include "Dirhelper.h"
#include "Exceptions.h"
#include "FileTimes.h"
#include "PathRules.h"
#include "TextFile.h"
#include "UTFStreams.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Any entry (file, directory, link, even a dangling one) takes the name.
bool EntryExists(const UnicodeString& name) {
    // lstat does not follow links, so a dangling link still counts as an entry.
    struct stat st {};
    return !name.IsEmpty() && lstat(NativePath(name).c_str(), &st) == 0;
}

// The name split into stem and extension. A name without a stem (".txt")
// becomes the first of its series, "(1).txt".
void SplitName(UnicodeString& fileName, UnicodeString& stem, UnicodeString& ext) {
    ext = ExtractFileExt(fileName);
    stem = fileName.SubString(1, fileName.Length() - ext.Length());
    if (ExtractFileName(stem).IsEmpty()) {
        stem += "(1)";
        fileName = stem + ext;
    }
}

// A stem "x(n)" carries the series number n; open receives the position of
// its "(". INT_MAX cannot be continued and counts as plain text.
bool SeriesNumber(const UnicodeString& stem, int& number, int& open) {
    if (stem.IsEmpty() || stem[stem.Length()] != u')')
        return false;
    // For "report(7)" pos is 7 and the text between the parentheses is SubString(8, 9 - 7 - 1),
    // which is "7". A pos of 0 means that there is no "(".
    const int pos = stem.LastDelimiter(u"(");
    int value = 0;
    if (pos == 0 || !TryStrToInt(stem.SubString(pos + 1, stem.Length() - pos - 1), value) ||
        value == INT_MAX)
        return false;
    // The outputs are written on success only, so callers initialise them and test the result.
    number = value;
    open = pos;
    return true;
}

UnicodeString Numbered(const UnicodeString& stem, int n, const UnicodeString& ext) {
    return stem + "(" + IntToStr(n) + ")" + ext;
}

// Calls onNumber for every entry of dir named stemName + "(" + number + ")" +
// ext whose number converts. Only the parenthesised part is a wildcard;
// names compare exactly, as the file system does.
template <class F>
void ListSeries(const UnicodeString& dir, const UnicodeString& stemName, const UnicodeString& ext,
                F onNumber) {
    const std::u16string prefix = (stemName + "(").u16();
    const std::u16string suffix = (UnicodeString(")") + ext).u16();
    DIR* d = opendir(dir.IsEmpty() ? "." : NativePath(dir).c_str());
    // A directory that cannot be opened looks like an empty series: onNumber is not called.
    if (!d)
        return;
    while (const dirent* e = readdir(d)) {
        const std::u16string name = Utf8ToUtf16(e->d_name);
        // The length test comes first because the subtraction below it would wrap for a short
        // name. It also keeps prefix and suffix from sharing characters: "report(" and ").txt"
        // need at least 7 + 5 = 12.
        if (name.size() < prefix.size() + suffix.size() ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const UnicodeString head(name.substr(0, name.size() - suffix.size()));
        // The suffix with its ")" is already cut off, so "report(7).txt" leaves "report(7" and the
        // number runs from behind the "(" to the end.
        const int open = head.LastDelimiter(u"(");
        int value = 0;
        if (TryStrToInt(head.SubString(open + 1, head.Length() - open), value))
            onNumber(value);
    }
    closedir(d);
}

template <class T> std::string VectorsText(const T* const* vectors, int count, int n) {
    std::string text;
    if (!vectors || count < 1 || n < 1)
        return text;
    // One null column empties the whole text, so no line is ever written with a column missing.
    for (int i = 0; i < count; ++i)
        if (!vectors[i])
            return text;
    // A usual cell such as "+1.2346e+00" takes 11 characters and its separator one more. A
    // three-digit exponent needs more, and the string then simply grows.
    text.reserve(static_cast<size_t>(n) * static_cast<size_t>(count) * 12);
    char cell[64];
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < count; ++i) {
            const int len = std::snprintf(cell, sizeof cell, i + 1 < count ? "%+.4e\t" : "%+.4e\n",
                                          static_cast<double>(vectors[i][j]));
            text.append(cell, static_cast<size_t>(len));
        }
    }
    return text;
}

void WriteText(const std::string& text, std::ostream& os) {
    if (!text.empty())
        os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void WriteText(const std::string& text, std::wostream& os) {
    if (text.empty())
        return;
    // Each char is widened by itself without decoding, which suits text made of plain numbers,
    // tabs and line feeds.
    const std::wstring wide(text.begin(), text.end());
    os.write(wide.data(), static_cast<std::streamsize>(wide.size()));
}

// Behind every VectorsToFile overload.
template <class T, class Os> int WriteVectors(const T* const* vectors, int count, int n, Os& os) {
    WriteText(VectorsText(vectors, count, n), os);
    return 0;
}

int DeleteTree(const std::string& path) {
    struct stat st {};
    // The link itself is examined, so a link to a directory goes to unlink below and its target is
    // not entered.
    if (lstat(path.c_str(), &st) != 0)
        return -100;
    if (S_ISDIR(st.st_mode)) {
        const std::string dir = path.back() == '/' ? path : path + "/";
        // The names are collected and the directory is closed before anything is deleted, so
        // entries do not vanish under readdir and deep trees do not hold one open directory per
        // level.
        std::vector<std::string> entries;
        if (DIR* d = opendir(path.c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..")
                    entries.push_back(name);
            }
            closedir(d);
        }
        // Results of the children are not collected: whatever stays behind makes rmdir fail on a
        // non-empty directory, and that gives the -102.
        for (const auto& name : entries)
            DeleteTree(dir + name);
        return rmdir(path.c_str()) == 0 ? 0 : -102;
    }
    // A write-protected file is kept, as rm would ask before removing it.
    if (S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return -102;
    return unlink(path.c_str()) == 0 ? 0 : -102;
}

} // namespace

int GetUniqueFilename(UnicodeString& fileName, bool createDir) {
    // The system sees such a name only up to its zero character, so every
    // number would seem taken.
    if (fileName.u16().find(u'\0') != std::u16string::npos)
        return -102;
    UnicodeString stem, ext;
    // This may already change fileName: ".txt" becomes "(1).txt" even if no such file exists.
    SplitName(fileName, stem, ext);
    const UnicodeString dir = ExtractFileDir(fileName);
    if (dir.IsEmpty() || DirectoryExists(dir)) {
        if (!EntryExists(fileName))
            return 0;
        int n = 0;
        int series = 0, open = 0;
        if (SeriesNumber(stem, series, open)) {
            // A taken "report(7).txt" continues its own series: n becomes 7, the stem "report",
            // and the first number tried is 8. An unnumbered name starts at 1.
            n = series;
            stem = stem.SubString(1, open - 1);
        }
        ++n;
        // The directory is listed only when the next number is taken too.
        if (EntryExists(Numbered(stem, n, ext))) {
            // With 8 and 12 present and n at 8, n ends at 13 in whatever order the entries arrive;
            // gaps below the highest number are not filled. INT_MAX is passed over because found +
            // 1 would overflow.
            ListSeries(dir, ExtractFileName(stem), ext, [&n](int found) {
                if (found != INT_MAX && found >= n)
                    n = found + 1;
            });
        }
        // The listing may miss names that do not parse the same way.
        while (EntryExists(Numbered(stem, n, ext))) {
            if (n == INT_MAX)
                return -102;
            ++n;
        }
        // The name is free at this moment but not reserved, so a caller that must not overwrite
        // has to create it exclusively.
        fileName = Numbered(stem, n, ext);
        return 0;
    }
    if (!createDir)
        return 0;
    const UnicodeString full = PathRules::IsRootedPath(dir) ? dir : PathRules::ExpandPath(dir);
    return ForceDirectories(full) ? 0 : -102;
}

int WriteAllBytes(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so EIO stands in and the caller still gets a
        // non-zero result.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int KeepNumberedCopy(const UnicodeString& fileName, UnicodeString& backupName) {
    std::string bytes;
    try {
        // The source is read completely before a name is chosen, so an unreadable file leaves no
        // empty copy behind.
        bytes = LoadFileBytes(fileName);
    } catch (const Exception&) {
        return -102;
    }
    // The search works on a copy, so backupName keeps its old value on every failure.
    UnicodeString name = backupName;
    if (GetUniqueFilename(name) != 0)
        return -102;
    const std::string path = NativePath(name);
    // O_EXCL: a name taken since the look-up is never written over.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return -102;
    struct stat st {};
    // The copy starts as 0600 and takes the source's permission bits before any data is written.
    // fchmod ignores the umask; if the source cannot be queried, the mode stays 0600.
    if (::stat(NativePath(fileName).c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 0777);
    bool ok = WriteAllBytes(fd, bytes) == 0;
    // close stands on the left of && so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
        return -102;
    }
    backupName = name;
    return 0;
}

int GetLastUniqueFilename(UnicodeString& fileName) {
    UnicodeString stem, ext;
    SplitName(fileName, stem, ext);
    const UnicodeString dir = ExtractFileDir(fileName);
    if (!dir.IsEmpty() && !DirectoryExists(dir))
        return -103;
    int series = 0, open = 0;
    if (SeriesNumber(stem, series, open))
        stem = stem.SubString(1, open - 1);
    int highest = -1;
    ListSeries(dir, ExtractFileName(stem), ext,
               [&highest](int found) { highest = std::max(highest, found); });
    // -1 means that no number was found. A highest number of 0 is treated alike, since numbering
    // starts at 1. fileName is set to the unnumbered name even when the result is -103.
    if (highest <= 0) {
        fileName = stem + ext;
        return FileExists(fileName) ? 0 : -103;
    }
    fileName = Numbered(stem, highest, ext);
    return 0;
}

int GetAbsoluteDataPath(UnicodeString& path) {
    const UnicodeString data = GetDefaultDataDir();
    if (path.IsEmpty())
        path = data + "/";
    else if (PathRules::IsDrivePath(path) || path[1] == u'/')
        ; // absolute already
    else {
        // "\x" counts as below the data directory too; ".." stays inside it.
        std::u16string rel = PathRules::SlashPath(path).u16();
        // "\logs\a.txt" arrives here as "/logs/a.txt" and becomes "logs/a.txt". A path of slashes
        // alone is erased entirely, as npos then serves as the count.
        rel.erase(0, rel.find_first_not_of(u'/'));
        path = data.IsEmpty() ? "/" + UnicodeString(rel)
                              : PathRules::ExpandBelow(data, UnicodeString(rel));
    }
    return 0;
}

int VectorsToFile(const double* const* vectors, int count, int n, std::ostream& os) {
    return WriteVectors(vectors, count, n, os);
}

int VectorsToFile(const float* const* vectors, int count, int n, std::ostream& os) {
    return WriteVectors(vectors, count, n, os);
}

int VectorsToFile(const double* const* vectors, int count, int n, std::wostream& os) {
    return WriteVectors(vectors, count, n, os);
}

int VectorsToFile(const float* const* vectors, int count, int n, std::wostream& os) {
    return WriteVectors(vectors, count, n, os);
}

int RecursiveFileDelete(const UnicodeString& path) {
    // Refusing the empty path here also protects DeleteTree, which reads the last character of a
    // directory's path.
    if (path.IsEmpty() || path == "." || path == ".." || PathRules::IsDrivePath(path))
        return -100;
    return DeleteTree(NativePath(path));
}

long long GetFileSize(const UnicodeString& fileName) {
    UTF::ifstream file(fileName, std::ios_base::binary);
    if (!file.good())
        return 0;
    file.seekg(0, std::ios_base::end);
    // A failed seek skips tellg and gives -1, the same value tellg reports for its own failure.
    const std::streamoff end = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    return end < 0 ? -1 : static_cast<long long>(end);
}

TDateTime GetFileWriteTime(const UnicodeString& fileName) {
    TDateTime local;
    return GetFileWriteDateTime(fileName, local) ? local : Now();
}

bool FileSizeLarger2GBAllowed(const UnicodeString& path) {
    UnicodeString name;
    if (!GetVolumeFileSystemName(path, name))
        return false;
    // Lower case makes the comparison independent of how the name is reported. The match is on the
    // whole name, so "exfat" is not taken for a member of the family.
    name = name.LowerCase();
    // The FAT family keeps file sizes in 32 bits.
    return !(name == "vfat" || name == "msdos");
}

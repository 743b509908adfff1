// The limit-curve file ".pxlim": UTF-8 with byte order mark, CR LF lines,
// "Version" 1, "Instrument" with the writing analyzer's type number, then one
// point per line (x, y, on), tab-separated. Every analyzer with user limit
// curves reads and writes this form with its own type numbers.
#pragma once

#include "UnicodeString.h"

#include <initializer_list>
#include <string>
#include <span>
#include <vector>

// One row of a limit curve: the point (x1, y1), the end of its segment
// (x2, y2, taken from the next point) and whether the segment is on.
struct LimitRowT {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    int on = 1;
};

// Instrument type numbers of the analyzers that write limit curves.
constexpr int kLimitFileTypeFennic = 410;
constexpr int kLimitFileTypeFennic3D = 450;
// At most this many points are read from a file.
constexpr unsigned kLimitFileMaxPoints = 100;

// The file's text for the rows' points (x1, y1, on) in the given order:
// byte order mark, the header lines and the points, each line ended by "\n"
// (the caller's text stream turns it into CR LF). Numbers as "%g".
std::string LimitFileText(int instrumentType, std::span<const LimitRowT> rows);

// Writes the points to fileName in text mode (CR LF). 0, or −102 when the file
// cannot be created or written.
int WriteLimitFile(const UnicodeString& fileName, int instrumentType,
                   std::span<const LimitRowT> rows);

// What reading a limit-curve file found wrong. A damaged point line is no
// failure: the points before it are kept and the reading ends there.
enum class LimitFileProblem {
    None,
    NotOpened,       // the file does not open
    NoByteOrderMark, // the first three bytes are not EF BB BF
    NoVersion,       // no "Version" line, or its number does not parse
    WrongVersion,    // a version other than 1
    NoInstrument,    // no "Instrument" line, or its number does not parse
    WrongInstrument, // a type number not among the accepted ones
    DamagedPoint,    // a point line that does not parse (Line tells which)
    TooManyPoints,   // more than kLimitFileMaxPoints points; the first ones are read
};

struct LimitFileStatusT {
    LimitFileProblem Problem = LimitFileProblem::None;
    // 1-based line of the problem in the file, 0 when it concerns no line.
    unsigned Line = 0;
};

// Reads the points of fileName into rows (x1, y1, on; x2 and y2 are 0), at
// most kLimitFileMaxPoints, in file order. 0, with rows replaced (also when a
// damaged point line ended the points early); −103 when the file does not
// open, −100 for a file without byte order mark, with another version or with
// a type not among acceptedTypes; then rows stay as they were. status (may be
// null) tells what was wrong.
int ReadLimitFile(const UnicodeString& fileName, std::span<const int> acceptedTypes,
                  std::vector<LimitRowT>& rows, LimitFileStatusT* status = nullptr);
// The same on the file's text (as read in text mode: lines end with "\n").
int ParseLimitFile(const std::string& text, std::span<const int> acceptedTypes,
                   std::vector<LimitRowT>& rows, LimitFileStatusT* status = nullptr);
inline int ReadLimitFile(const UnicodeString& fileName, std::initializer_list<int> acceptedTypes,
                         std::vector<LimitRowT>& rows, LimitFileStatusT* status = nullptr) {
    return ReadLimitFile(
        fileName, std::span<const int>(acceptedTypes.begin(), acceptedTypes.size()), rows, status);
}
inline int ParseLimitFile(const std::string& text, std::initializer_list<int> acceptedTypes,
                          std::vector<LimitRowT>& rows, LimitFileStatusT* status = nullptr) {
    return ParseLimitFile(text, std::span<const int>(acceptedTypes.begin(), acceptedTypes.size()),
                          rows, status);
}

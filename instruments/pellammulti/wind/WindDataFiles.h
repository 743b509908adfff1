// The wind-turbine window's band data files as plain functions over plain
// data: the time-data file of a band (rate, start stamp, column heads, one
// 52-byte line per sample) and its spectrum file, their writers and readers.
// Nothing here touches a window's controls, so the readers can be fed any
// bytes. Numbers are written with the decimal separator of the settings and
// read with "." or ","; the C library locale is never switched.
#pragma once

#include "DateUtils.h"
#include "StorageExport.h"
#include "SysUtils.h"
#include "UnicodeString.h"

#include <cstdio>
#include <memory>

class TForm_PellamMulti;

// Bytes of one data line on disk (50 characters and CR LF); the readers find
// a time by its line position.
constexpr long WindDataLineBytes = 52;
// Rates from here on would need display blocks longer than 230 samples.
constexpr float WindMaxTimeDataRate = 115500.0f;
constexpr int WindTimePointCapacity = 1000000;
constexpr int WindRangeSideCapacity = 200000;

// ------------------------------------------------------------------ writing

// "Event_<n>.dat" and "Event_<n>_fft.dat" in folder (which ends with a path
// delimiter or is empty).
UnicodeString WindTimeFileName(const UnicodeString& folder, int n);
UnicodeString WindSpectrumFileName(const UnicodeString& folder, int n);
// The smallest n from first on (at least 1) for which none of the data files
// of the numbers n .. n + count - 1 exists in folder.
int FreeWindEventNumber(const UnicodeString& folder, int first, int count);

// The column-head pattern of a band with its two unit flags (velocity, mm);
// empty for another pair, which writes no column-head line.
UnicodeString WindColumnHeadPattern(bool spectrum, int velocityFlag, int mmFlag);

// Creates the time-data file path into *file and writes its five header
// lines: rate (single precision), empty, start stamp, empty, column heads.
// window (may be null) creates its measurement folder once. An existing file
// is never opened: -102 for it, for an empty path, and for a folder or file
// that cannot be made; -105 when *file is already set.
int OpenWindTimeFile(TForm_PellamMulti* window, std::FILE** file, const UnicodeString& path,
                     double sampleRate, TDateTime start, int velocityFlag, int mmFlag,
                     const TFormatSettings& fs = UserFormatSettings());
// The same for a spectrum file: rate, two empty lines, column heads.
int OpenWindSpectrumFile(TForm_PellamMulti* window, std::FILE** file, const UnicodeString& path,
                         double sampleRate, int velocityFlag, int mmFlag,
                         const TFormatSettings& fs = UserFormatSettings());

// count lines: the time *runningTime (advanced by step per line written) and
// the three axes' values times their multipliers. A value that cannot be
// written as a number of fixed width (infinite, not a number) ends the
// writing there with -102; else 0, or -102 when the stream fails.
int WriteWindTimeLines(std::FILE* file, const float* const axes[3], const float multipliers[3],
                       int count, double* runningTime, double step,
                       const TFormatSettings& fs = UserFormatSettings());

// The spectrum of a band's three axes as the file keeps it.
struct WindSpectrumSourceT {
    const float* amplitudes[3] = {nullptr, nullptr, nullptr};
    int lineCounts[3] = {0, 0, 0};
    float multipliers[3] = {1, 1, 1};
    // Line spacing of the X axis, Hz, and the band's upper limit, Hz.
    double lineSpacing = 0;
    double upperFrequency = 0;
};
// Writes trunc(upper / df + 2) lines, at most as many as every axis holds:
// frequency i x df, then the amplitudes times their multipliers, negative
// ones as 0 (the source stays untouched). -105 without a stream; -102 when
// no axis has lines or the spacing is not positive (nothing written), or a
// write fails; else 0.
int WriteWindSpectrumLines(std::FILE* file, const WindSpectrumSourceT& source,
                           const TFormatSettings& fs = UserFormatSettings());

// ------------------------------------------------------------------ reading

// What the time-data reader knows of a file: its display points (per
// complete block of samples its minimum and maximum in their order, both at
// the block's first time) and where it stands in the file.
struct WindTimeDataT {
    std::unique_ptr<float[]> times;
    std::unique_ptr<float[]> values[3];
    int pointCount = 0;
    // Size of the point buffers made by a first load, and the most points
    // one range load may gather before, and after, the loaded ones.
    int capacity = WindTimePointCapacity;
    int sideCapacity = WindRangeSideCapacity;
    float sampleRate = 0;
    int blockLength = 1;
    // Start stamp of the data (days) less the first time; 0 when unknown.
    double startTime = 0;
    float firstTime = 0;
    long dataStart = 0;
    float endTime = 0;
    float loadedFrom = 0;
    float loadedTo = 0;
    // The file of the first load ends inside a line (cut while it was
    // written): its data end with the last whole line.
    bool torn = false;
};

// A first load (firstLoad) forgets what data held, reads the header and the
// display points of from to to (seconds); otherwise the points of from to to
// that data lacks are joined before or after the loaded ones. Only whole
// lines are read; the end time is that of the last one. 0 done (also a
// range outside the file); 4 the file cannot be opened (or is no regular
// file); 5 no end time, a rate line, start line or rate that is not
// accepted, or no display point.
int ReadWindTimeData(WindTimeDataT& data, const UnicodeString& path, float from, float to,
                     bool firstLoad, const TFormatSettings& fs = UserFormatSettings());
// A request of the time chart, from and to in days: loads what the range
// lacks from path. 1 nothing to do (no points, no start time, or from beyond
// 600 s), else 0.
int ReadWindTimeRange(WindTimeDataT& data, const UnicodeString& path, double from, double to,
                      const TFormatSettings& fs = UserFormatSettings());

// A spectrum file as read: amplitudes of the three axes (capacity lines, the
// unused ones 1e-35), the line count (lines read less one, at least 0), the
// line spacing and the rate of the rate line.
struct WindSpectrumT {
    std::unique_ptr<float[]> amplitudes[3];
    int capacity = 0;
    int lineCount = 0;
    float sampleRate = 0;
    float firstFrequency = 0;
    float lineSpacing = 0;
};
// 4 the file cannot be opened, else 0; a file without rate or data lines is
// a spectrum of 0 lines; lines beyond trunc(size / 51 x 1.1) are not read.
int ReadWindSpectrumFile(WindSpectrumT& spectrum, const UnicodeString& path,
                         const TFormatSettings& fs = UserFormatSettings());

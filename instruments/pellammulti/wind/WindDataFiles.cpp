// Writers and readers of the wind-turbine band data files. The writers
// build on the shared signal text file opener and line writer; the readers
// take any bytes: every line is read into a bounded buffer, every number is
// checked, and nothing is ever written. A time-data file cut by a crash
// while it was written ends inside a line: its whole lines are read, the
// cut one is not.
#include "WindDataFiles.h"
#include "TimeFileLines.h"

#include "MultiText.h"
#include "RegularFile.h"
#include "StorageExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Longest line the readers take: 99 characters of a time-data file, 149 of
// a spectrum file (the rest of a longer line is skipped with it).
constexpr std::size_t TimeLineLimit = 99;
constexpr std::size_t SpectrumLineLimit = 149;
// Word buffers of the start stamp.
constexpr std::size_t DateWordLimit = 83;
constexpr std::size_t TimeWordLimit = 19;
constexpr double LastRequestStart = 600.0 / 86400.0;

UnicodeString EscapePercent(const UnicodeString& text) {
    UnicodeString out;
    for (int i = 1; i <= text.Length(); ++i) {
        out += text[i];
        if (text[i] == u'%')
            out += u'%';
    }
    return out;
}

// The time-data column heads with their words put in, "%" kept as "%%".
UnicodeString TimeHeads(int velocityFlag, int mmFlag) {
    const UnicodeString pattern = WindColumnHeadPattern(false, velocityFlag, mmFlag);
    const UnicodeString time = EscapePercent(MultiTr("Zeit"));
    const UnicodeString value = EscapePercent(MultiTr("Messwert"));
    UnicodeString out;
    int used = 0;
    for (int i = 1; i <= pattern.Length(); ++i) {
        if (pattern[i] == u'%' && i < pattern.Length() && pattern[i + 1] == u's') {
            out += used++ == 0 ? time : value;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// A regular file opened for reading; a FIFO (whose open would wait for a
// writer), a folder or a device is no data file.
struct InputFileT {
    std::FILE* f = nullptr;
    explicit InputFileT(const UnicodeString& path) {
        const int fd = OpenRegularFile(NativePath(path));
        if (fd >= 0 && !(f = fdopen(fd, "rb")))
            close(fd);
    }
    ~InputFileT() {
        if (f)
            std::fclose(f);
    }
    InputFileT(const InputFileT&) = delete;
    InputFileT& operator=(const InputFileT&) = delete;
};

// torn: the file ends before the line's line end.
enum class LineT { line, end, tooLong, torn };

// One line without its line end; a line longer than limit is read to its
// end and reported as too long.
LineT ReadLine(std::FILE* f, std::string& line, std::size_t limit) {
    line.clear();
    bool any = false;
    bool tooLong = false;
    bool ended = false;
    for (int c; (c = getc_unlocked(f)) != EOF;) {
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        if (line.size() <= limit)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    if (!any)
        return LineT::end;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (tooLong || line.size() > limit)
        return LineT::tooLong;
    return ended ? LineT::line : LineT::torn;
}

long FileSize(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(f);
    return size > 0 ? size : 0;
}

// Positions the stream after a byte-order mark, if the file starts with one.
void SkipByteOrderMark(std::FILE* f) {
    unsigned char mark[4] = {0, 0, 0, 0};
    std::fseek(f, 0, SEEK_SET);
    const std::size_t n = std::fread(mark, 1, 4, f);
    std::fseek(f, n >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF ? 3 : 0,
               SEEK_SET);
}

std::string Dotted(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

bool StartsWith(const std::string& line, const std::string& prefix) {
    return !prefix.empty() && line.compare(0, prefix.size(), prefix) == 0;
}

bool IsDataLine(const std::string& line) {
    return !line.empty() && (line[0] == '+' || line[0] == '-');
}

std::string OwnRatePrefix() {
    std::string own = MultiTr("Abtastrate = %f Werte pro Sekunde\n\n").ToUtf8();
    return own.substr(0, own.find('%'));
}

// The rate line: the current translation of the rate text, or a line that
// begins "Ab" or "Sa" as the rate lines of every language do.
bool IsRateLine(const std::string& line) {
    return StartsWith(line, OwnRatePrefix()) || StartsWith(line, "Ab") || StartsWith(line, "Sa");
}

// The rate of a rate line: the number after the translated prefix, else the
// number after its "=" (so rate lines of other languages read too); 0 when
// there is none.
float RateOf(const std::string& line) {
    const std::string own = OwnRatePrefix();
    std::string rest;
    if (StartsWith(line, own)) {
        rest = line.substr(own.size());
    } else if (const std::size_t eq = line.find('='); eq != std::string::npos) {
        rest = line.substr(eq + 1);
    } else {
        return 0;
    }
    float rate = 0;
    if (std::sscanf(Dotted(rest).c_str(), "%f", &rate) != 1 || !std::isfinite(rate))
        return 0;
    return rate;
}

// Up to count numbers of a line (separated by blanks or tabs, with "." or
// ","), as many as were read.
int Numbers(const std::string& line, float* v, int count) {
    char text[SpectrumLineLimit + 2];
    const std::size_t n = std::min(line.size(), sizeof text - 1);
    for (std::size_t i = 0; i < n; ++i)
        text[i] = line[i] == ',' ? '.' : line[i];
    text[n] = 0;
    const char* at = text;
    int read = 0;
    while (read < count) {
        char* end = nullptr;
        v[read] = std::strtof(at, &end);
        if (end == at)
            break;
        at = end;
        ++read;
    }
    return read;
}

// The first number of a data line; false when there is none.
bool FirstNumber(const std::string& line, float& value) {
    return IsDataLine(line) && Numbers(line, &value, 1) == 1 && std::isfinite(value);
}

bool DataValues(const std::string& line, float v[4]) {
    if (Numbers(line, v, 4) != 4)
        return false;
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
}

// The start line: the translated label, then the date, the time and the
// AM/PM word as far as present. 0 read, 5 another label, a word too long, a
// missing date or a date or time the settings cannot convert.
int ReadStartLine(const std::string& line, const TFormatSettings& fs, double& stamp) {
    const std::string label = MultiTr("Start-Zeitpunkt der Daten: ").ToUtf8();
    if (!StartsWith(line, label))
        return 5;
    std::vector<std::string> words;
    std::size_t at = label.size();
    while (words.size() < 3) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at >= line.size())
            break;
        const std::size_t end = line.find_first_of(" \t", at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? line.size() : end;
    }
    if (words.empty() || words[0].size() > DateWordLimit ||
        (words.size() > 1 && words[1].size() > TimeWordLimit))
        return 5;
    TDateTime date, time;
    if (!TryStrToDateTime(UnicodeString::FromUtf8(words[0]), date, fs))
        return 5;
    if (words.size() > 1) {
        std::string text = words[1];
        if (words.size() > 2)
            text.append(" ").append(words[2], 0, 2);
        if (!TryStrToDateTime(UnicodeString::FromUtf8(text), time, fs))
            return 5;
    }
    stamp = static_cast<double>(date) + static_cast<double>(time);
    return std::isfinite(stamp) ? 0 : 5;
}

// One block's minimum and maximum in the order they occur (the minimum
// first when both lie at the same sample).
void BlockPair(const float* b, int n, float pair[2]) {
    const int lo = static_cast<int>(std::min_element(b, b + n) - b);
    const int hi = static_cast<int>(std::max_element(b, b + n) - b);
    pair[0] = lo <= hi ? b[lo] : b[hi];
    pair[1] = lo <= hi ? b[hi] : b[lo];
}

// Display points gathered beside the loaded ones.
struct SideT {
    std::vector<float> times, values[3];
    std::size_t size() const { return times.size(); }
    void add(float t, const float pair[3][2]) {
        for (int k = 0; k < 2; ++k) {
            times.push_back(t);
            for (int a = 0; a < 3; ++a)
                values[a].push_back(pair[a][k]);
        }
    }
};

// Seeks to pos (within the file) and reads the line there.
LineT ReadLineAt(std::FILE* f, long pos, std::string& line) {
    std::fseek(f, pos, SEEK_SET);
    return ReadLine(f, line, TimeLineLimit);
}

int FirstLoad(WindTimeDataT& d, std::FILE* f, float from, float to, const TFormatSettings& fs) {
    // Nothing of the file read before stays, its end time least of all.
    d.times.reset();
    for (auto& v : d.values)
        v.reset();
    d.pointCount = 0;
    d.sampleRate = 0;
    d.blockLength = 1;
    d.startTime = 0;
    d.firstTime = 0;
    d.dataStart = 0;
    d.endTime = 0;
    d.loadedFrom = d.loadedTo = 0;
    const long size = FileSize(f);
    const long whole = LineEndBefore(f, size);
    d.torn = whole < size;
    // The end time is that of the last whole line.
    std::string line;
    float end = 0;
    if (whole > 0 && ReadLineAt(f, LineEndBefore(f, whole - 1), line) == LineT::line)
        FirstNumber(line, end);
    if (end == 0)
        return 5;
    SkipByteOrderMark(f);

    d.endTime = end;
    const int capacity = std::max(0, d.capacity);
    d.times.reset(new float[capacity]);
    for (auto& v : d.values)
        v.reset(new float[capacity]);

    enum { rate, start, data } state = rate;
    bool positioned = false;
    float block[3][256];
    int fill = 0;
    float blockTime = 0;
    int points = 0;
    // A line whose time lies before the one read last is no sample of this
    // run: the display points stay in time order.
    float lastTime = -INFINITY;
    for (;;) {
        const long here = std::ftell(f);
        const LineT r = ReadLine(f, line, TimeLineLimit);
        if (r == LineT::end || r == LineT::torn)
            break;
        if (r == LineT::tooLong)
            continue;
        if (state == rate) {
            if (!IsRateLine(line))
                continue;
            d.sampleRate = RateOf(line);
            if (!(d.sampleRate > 0) || d.sampleRate >= WindMaxTimeDataRate)
                return 5;
            d.blockLength = std::max(1, static_cast<int>(d.sampleRate * 1.0 * 0.002));
            state = start;
            continue;
        }
        if (state == start) {
            if (line.empty() || line[0] != 'S')
                continue;
            double stamp = 0;
            if (ReadStartLine(line, fs, stamp) != 0)
                return 5;
            d.startTime = stamp - d.firstTime / 86400.0;
            state = data;
            continue;
        }
        if (!IsDataLine(line))
            continue;
        if (!positioned) {
            // The first data line fixes where the data begin; jump to the
            // line of the range's start.
            positioned = true;
            if (from < d.firstTime) {
                to += d.firstTime - from;
                from = d.firstTime;
            }
            to = std::min(to, d.endTime);
            d.dataStart = here;
            const double offset = static_cast<double>(from - d.firstTime) * d.sampleRate;
            const long lines =
                offset > 0 ? static_cast<long>(std::min(offset, static_cast<double>(size))) : 0;
            std::fseek(f, d.dataStart + lines * WindDataLineBytes, SEEK_SET);
            continue;
        }
        float v[4];
        if (!DataValues(line, v) || v[0] < lastTime)
            continue;
        const float t = lastTime = v[0];
        if (t >= to) {
            if (t == d.endTime)
                d.loadedTo = t;
            break;
        }
        if (fill == 0)
            blockTime = t;
        for (int a = 0; a < 3; ++a)
            block[a][fill] = v[a + 1];
        if (++fill < d.blockLength)
            continue;
        fill = 0;
        if (points + 2 > capacity)
            continue;
        float pair[3][2];
        for (int a = 0; a < 3; ++a)
            BlockPair(block[a], d.blockLength, pair[a]);
        for (int k = 0; k < 2; ++k) {
            d.times[points] = blockTime;
            for (int a = 0; a < 3; ++a)
                d.values[a][points] = pair[a][k];
            ++points;
        }
    }
    d.pointCount = points;
    if (points == 0)
        return 5;
    d.loadedFrom = d.times[0];
    if (d.loadedTo < d.endTime)
        d.loadedTo = d.times[points - 1];
    return 0;
}

int RangeLoad(WindTimeDataT& d, std::FILE* f, float from, float to) {
    if (!d.times || d.pointCount <= 0 || !(d.sampleRate > 0))
        return 0;
    from = std::max(from, d.firstTime);
    to = std::min(to, d.endTime);
    if (to <= d.firstTime || from >= d.endTime)
        return 0;
    const float heldFirst = d.times[0];
    const float heldLast = d.times[d.pointCount - 1];
    // One read gathers at most sideCapacity points on a side: the part of
    // the range nearest to the loaded points is read, the rest on a later
    // request. Two blocks of slack keep the block alignment inside it.
    const int sideCapacity = std::max(0, d.sideCapacity);
    const long sideBlocks = std::max(0, sideCapacity / 2 - 2);
    const long size = FileSize(f);
    const long lastLine = std::max(d.dataStart, LineEndBefore(f, size) - WindDataLineBytes);
    const auto lineOf = [&](float t) {
        const double k = std::floor(static_cast<double>(t - d.firstTime) * d.sampleRate + 0.5);
        return k > 0 ? static_cast<long>(std::min(k, static_cast<double>(size))) : 0L;
    };
    long pos = 0;
    if (from < heldFirst) {
        // Whole blocks ending where the loaded ones begin, so the curve
        // goes on without a gap.
        const long held = lineOf(heldFirst);
        const long want = lineOf(from);
        long blocks = std::min(sideBlocks, (held - want + d.blockLength - 1) / d.blockLength);
        blocks = std::min(blocks, held / d.blockLength);
        pos = std::min(lastLine, d.dataStart + (held - blocks * d.blockLength) * WindDataLineBytes);
        to = std::min(to, heldFirst);
    } else {
        to = static_cast<float>(
            std::min(static_cast<double>(to),
                     from + static_cast<double>(sideBlocks) * d.blockLength / d.sampleRate));
        if (!(to > from))
            return 0;
        // The line of the range's start, found by its position (line k
        // holds the time k / rate); then the line at or before it.
        pos = std::min(lastLine, d.dataStart + lineOf(from) * WindDataLineBytes);
        std::string line;
        ReadLineAt(f, pos, line);
        float t = 0;
        if (!FirstNumber(line, t)) {
            // Landed inside a line: take the line it belongs to.
            pos = std::max(d.dataStart, std::ftell(f) - WindDataLineBytes);
            ReadLineAt(f, pos, line);
            if (!FirstNumber(line, t))
                t = from;
        }
        while (t > from && pos > d.dataStart) {
            pos = std::max(d.dataStart, pos - WindDataLineBytes);
            ReadLineAt(f, pos, line);
            if (!FirstNumber(line, t))
                break;
        }
    }
    std::fseek(f, pos, SEEK_SET);

    std::string line;
    float t = 0;
    SideT before, after;
    float block[3][256];
    int fill = 0;
    float blockTime = 0;
    float lastTime = -INFINITY;
    const std::size_t total = static_cast<std::size_t>(std::max(0, d.capacity));
    for (;;) {
        const LineT r = ReadLine(f, line, TimeLineLimit);
        if (r == LineT::end || r == LineT::torn)
            break;
        if (r == LineT::tooLong || !IsDataLine(line))
            continue;
        float v[4];
        if (!DataValues(line, v) || v[0] < lastTime)
            continue;
        t = lastTime = v[0];
        if (t >= to) {
            if (t == d.endTime)
                d.loadedTo = t;
            break;
        }
        if (t >= heldFirst && t <= heldLast && before.size() + after.size() > 0)
            break;
        if (fill == 0)
            blockTime = t;
        for (int a = 0; a < 3; ++a)
            block[a][fill] = v[a + 1];
        if (++fill < d.blockLength)
            continue;
        fill = 0;
        // A block that begins among the loaded points is one of them.
        const bool isBefore = blockTime < heldFirst;
        if (!isBefore && !(blockTime > heldLast))
            continue;
        SideT& side = isBefore ? before : after;
        if (static_cast<std::size_t>(d.pointCount) + before.size() + after.size() + 2 > total ||
            side.size() + 2 > static_cast<std::size_t>(sideCapacity))
            continue;
        float pair[3][2];
        for (int a = 0; a < 3; ++a)
            BlockPair(block[a], d.blockLength, pair[a]);
        side.add(blockTime, pair);
    }

    if (before.size() > 0) {
        const std::size_t n = before.size();
        std::unique_ptr<float[]> times(new float[total]);
        std::copy(before.times.begin(), before.times.end(), times.get());
        std::copy(d.times.get(), d.times.get() + d.pointCount, times.get() + n);
        d.times = std::move(times);
        for (int a = 0; a < 3; ++a) {
            std::unique_ptr<float[]> values(new float[total]);
            std::copy(before.values[a].begin(), before.values[a].end(), values.get());
            std::copy(d.values[a].get(), d.values[a].get() + d.pointCount, values.get() + n);
            d.values[a] = std::move(values);
        }
        d.pointCount += static_cast<int>(n);
    }
    if (after.size() > 0) {
        std::copy(after.times.begin(), after.times.end(), d.times.get() + d.pointCount);
        for (int a = 0; a < 3; ++a)
            std::copy(after.values[a].begin(), after.values[a].end(),
                      d.values[a].get() + d.pointCount);
        d.pointCount += static_cast<int>(after.size());
    }
    if (d.pointCount == 0)
        return 5;
    d.loadedFrom = d.times[0];
    if (d.loadedTo < d.endTime)
        d.loadedTo = d.times[d.pointCount - 1];
    return 0;
}

} // namespace

// ------------------------------------------------------------------ writing

UnicodeString WindTimeFileName(const UnicodeString& folder, int n) {
    return folder + "Event_" + IntToStr(n) + ".dat";
}

UnicodeString WindSpectrumFileName(const UnicodeString& folder, int n) {
    return folder + "Event_" + IntToStr(n) + "_fft.dat";
}

int FreeWindEventNumber(const UnicodeString& folder, int first, int count) {
    int n = std::max(first, 1);
    for (;;) {
        n = FreeEventNumber(folder, n);
        int k = 1;
        while (k < count && FreeEventNumber(folder, n + k) == n + k)
            ++k;
        if (k >= count)
            return n;
        n += k;
    }
}

UnicodeString WindColumnHeadPattern(bool spectrum, int velocityFlag, int mmFlag) {
    const char* unit = nullptr;
    if (velocityFlag == 0 && mmFlag == 0)
        unit = "m/s²";
    else if (velocityFlag == 0 && mmFlag == 1)
        unit = "mm/s²";
    else if (velocityFlag == 1 && mmFlag == 0)
        unit = "m/s";
    else if (velocityFlag == 1 && mmFlag == 1)
        unit = "mm/s";
    if (!unit)
        return UnicodeString();
    const std::string u = unit;
    const std::string first = spectrum ? "%s f (Hz)" : "%s (s)";
    return UnicodeString::FromUtf8("\n" + first + "\t%s X (" + u + ")\t%s Y (" + u + ")\t%s Z (" +
                                   u + ")\n");
}

int OpenWindTimeFile(TForm_PellamMulti* window, std::FILE** file, const UnicodeString& path,
                     double sampleRate, TDateTime start, int velocityFlag, int mmFlag,
                     const TFormatSettings& fs) {
    if (*file)
        return -105;
    if (path.IsEmpty() || FileExists(path))
        return -102;
    // Start stamp and heads become the opener's column-head text, so its
    // only "%s" placeholders are already filled.
    const UnicodeString heads = EscapePercent(MultiTr("Start-Zeitpunkt der Daten: ")) +
                                EscapePercent(DateTimeToStr(start, fs)) + "\n" +
                                TimeHeads(velocityFlag, mmFlag);
    return WriteSignalTextFile(window, file, path, heads,
                               static_cast<double>(static_cast<float>(sampleRate)), 3, fs);
}

int OpenWindSpectrumFile(TForm_PellamMulti* window, std::FILE** file, const UnicodeString& path,
                         double sampleRate, int velocityFlag, int mmFlag,
                         const TFormatSettings& fs) {
    if (*file)
        return -105;
    if (path.IsEmpty() || FileExists(path))
        return -102;
    return WriteSignalTextFile(
        window, file, path, WindColumnHeadPattern(true, velocityFlag, mmFlag), sampleRate, 3, fs);
}

int WriteWindTimeLines(std::FILE* file, const float* const axes[3], const float multipliers[3],
                       int count, double* runningTime, double step, const TFormatSettings& fs) {
    if (!file)
        return -105;
    if (count <= 0)
        return 0;
    std::vector<float> scaled[3];
    int printable = count;
    for (int a = 0; a < 3; ++a) {
        scaled[a].assign(static_cast<std::size_t>(count), 0.0f);
        for (int i = 0; i < count; ++i)
            scaled[a][static_cast<std::size_t>(i)] = axes[a][i] * multipliers[a];
    }
    for (int i = 0; i < printable; ++i)
        for (int a = 0; a < 3; ++a)
            if (!std::isfinite(scaled[a][static_cast<std::size_t>(i)])) {
                printable = i;
                break;
            }
    float* columns[3] = {scaled[0].data(), scaled[1].data(), scaled[2].data()};
    const int r = WriteSpectrumLinesContinued(file, columns, 3, printable, runningTime, step, fs);
    return r != 0 || printable < count ? -102 : 0;
}

int WriteWindSpectrumLines(std::FILE* file, const WindSpectrumSourceT& source,
                           const TFormatSettings& fs) {
    if (!file)
        return -105;
    const int* n = source.lineCounts;
    if ((n[0] <= 0 && n[1] <= 0 && n[2] <= 0) || !(source.lineSpacing > 0) ||
        !std::isfinite(source.lineSpacing))
        return -102;
    const double wanted = source.upperFrequency / source.lineSpacing + 2.0;
    int lines = wanted > 0 && wanted < 2.0e9 ? static_cast<int>(wanted) : 0;
    for (int a = 0; a < 3; ++a)
        lines = std::min(lines, std::max(0, n[a]));
    std::vector<float> scaled[3];
    for (int a = 0; a < 3; ++a) {
        scaled[a].assign(static_cast<std::size_t>(lines), 0.0f);
        for (int i = 0; i < lines && source.amplitudes[a]; ++i)
            scaled[a][static_cast<std::size_t>(i)] =
                std::max(0.0f, source.amplitudes[a][i]) * source.multipliers[a];
    }
    float* columns[3] = {scaled[0].data(), scaled[1].data(), scaled[2].data()};
    return WriteSpectrumLines(file, columns, 3, lines, 0.0, source.lineSpacing, fs);
}

// ------------------------------------------------------------------ reading

int ReadWindTimeData(WindTimeDataT& data, const UnicodeString& path, float from, float to,
                     bool firstLoad, const TFormatSettings& fs) {
    InputFileT in(path);
    if (!in.f)
        return 4;
    if (!std::isfinite(from) || !std::isfinite(to))
        return firstLoad ? 5 : 0;
    return firstLoad ? FirstLoad(data, in.f, from, to, fs) : RangeLoad(data, in.f, from, to);
}

int ReadWindTimeRange(WindTimeDataT& data, const UnicodeString& path, double from, double to,
                      const TFormatSettings& fs) {
    if (!data.times || data.pointCount <= 0 || data.startTime == 0 || from > LastRequestStart ||
        !std::isfinite(from) || !std::isfinite(to))
        return 1;
    const double f = from * 86400.0;
    double h = to * 86400.0;
    if (f >= data.loadedFrom && h <= data.loadedTo)
        return 0;
    h = std::min(h, static_cast<double>(data.endTime));
    if (f > h)
        return 0;
    const auto load = [&](double a, double b) {
        ReadWindTimeData(data, path, static_cast<float>(a), static_cast<float>(b), false, fs);
    };
    if (f >= data.loadedFrom && h > data.loadedTo) {
        if (data.loadedTo < data.endTime)
            load(data.loadedTo, h);
    } else if (f < data.loadedFrom && h <= data.loadedTo) {
        if (data.loadedFrom > data.firstTime)
            load(f, data.loadedFrom);
    } else {
        if (data.loadedFrom > data.firstTime)
            load(f, data.loadedFrom);
        if (data.loadedTo < data.endTime)
            load(data.loadedTo, h);
    }
    return 0;
}

int ReadWindSpectrumFile(WindSpectrumT& s, const UnicodeString& path, const TFormatSettings&) {
    InputFileT in(path);
    if (!in.f)
        return 4;
    const long size = FileSize(in.f);
    s.capacity = static_cast<int>(std::min(static_cast<double>(size) / 51.0 * 1.1, 2.0e9));
    SkipByteOrderMark(in.f);
    for (auto& a : s.amplitudes) {
        a.reset(new float[static_cast<std::size_t>(s.capacity)]);
        std::fill(a.get(), a.get() + s.capacity, 1e-35f);
    }
    s.sampleRate = 0;
    s.firstFrequency = 0;
    s.lineSpacing = 0;
    bool data = false;
    int count = 0;
    float last = 0;
    std::string line;
    for (;;) {
        // A spectrum's last line is taken with or without its line end.
        const LineT r = ReadLine(in.f, line, SpectrumLineLimit);
        if (r == LineT::end)
            break;
        if (r == LineT::tooLong)
            continue;
        if (!data) {
            if (IsRateLine(line)) {
                s.sampleRate = RateOf(line);
                data = true;
            }
            continue;
        }
        if (line.empty() || line[0] != '+')
            continue;
        if (count >= s.capacity)
            break;
        float v[4];
        if (!DataValues(line, v))
            continue;
        if (count == 0)
            s.firstFrequency = v[0];
        last = v[0];
        for (int a = 0; a < 3; ++a)
            s.amplitudes[a][count] = v[a + 1];
        ++count;
    }
    s.lineCount = std::max(0, count - 1);
    if (s.lineCount > 0)
        s.lineSpacing = (last - s.firstFrequency) / static_cast<float>(s.lineCount);
    return 0;
}

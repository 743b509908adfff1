// Reading the event files back: the start header of a time-data file, the
// min/max envelope of a time range of it (fresh, or extending the envelope
// held), the time-range requests of the time charts and the event spectrum.
// Data lines are 52 bytes wide, so a time is found by its line position.
// Numbers are read with "." or ","; the C library locale stays as it is.
// A time-data file cut by a crash while it was written ends inside a line:
// the readers take the whole lines before the cut and nothing after it.
#include "Pellam4150Form.h"
#include "TimeFileLines.h"

#include "CsvFormat.h"
#include "MultiText.h"
#include "RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Line k after the first data line starts k * 52 bytes further on. The jumps into a file and the
// time given to each line rest on this, so a line of another width would shift the times of those
// after it.
constexpr long LineWidth = 52;
constexpr int MaxLine = 99;
// Holds the largest block that MaxRate allows: 96000 * 6 * 0.002 = 1152 lines, so the two limits
// have to be changed together.
constexpr int BlockCapacity = 1152;
constexpr float MaxRate = 96000.0f;

// A regular file opened for reading; a FIFO (whose open would wait for a
// writer), a folder or a device is no event file.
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

// Restores the date and time settings of the caller on every return.
struct DateGuardT {
    TransientDateTimeFormatT formats{UserFormatSettings()};
    ~DateGuardT() { formats.Restore(); }
};

// torn: the file ends before the line's line end.
enum class LineT { line, end, tooLong, torn };

// One line without its line end, at most MaxLine characters (a longer one
// is read up to its end and reported).
LineT ReadLine(std::FILE* f, std::string& line) {
    line.clear();
    bool any = false;
    bool tooLong = false;
    for (int c; (c = std::getc(f)) != EOF;) {
        any = true;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return tooLong || line.size() > MaxLine ? LineT::tooLong : LineT::line;
        }
        // One character beyond MaxLine is kept, so that 99 characters followed by "\r\n" still
        // pass: 100 are stored, the "\r" goes, 99 remain. A 100th real character leaves the size
        // at 100 and the line counts as too long.
        if (line.size() <= MaxLine)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    if (!any)
        return LineT::end;
    // A torn line that is too long keeps its 100 characters, by which LoadEventSpectrum tells it
    // from a usable last line.
    if (!tooLong && !line.empty() && line.back() == '\r')
        line.pop_back();
    return LineT::torn;
}

// The position after a byte-order mark, if the file starts with one.
long DataBegin(std::FILE* f) {
    unsigned char mark[4] = {0, 0, 0, 0};
    std::fseek(f, 0, SEEK_SET);
    const std::size_t n = std::fread(mark, 1, 4, f);
    const long begin = n >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF ? 3 : 0;
    std::fseek(f, begin, SEEK_SET);
    return begin;
}

long FileSize(std::FILE* f) {
    std::fseek(f, 0, SEEK_END);
    return std::ftell(f);
}

// Numbers may carry a decimal comma.
std::string Dotted(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

bool IsDataLine(const std::string& line) {
    return !line.empty() && (line[0] == '+' || line[0] == '-');
}

// An empty prefix matches nothing; otherwise a translation with no text before its "%" would turn
// every line into a rate line.
bool StartsWith(const std::string& line, const std::string& prefix) {
    return !prefix.empty() && line.compare(0, prefix.size(), prefix) == 0;
}

// The rate line: the translated rate text, or a line beginning "Ab" or "Sa".
bool IsRateLine(const std::string& line) {
    std::string own = MultiTr("Abtastrate = %f Werte pro Sekunde\n\n").ToUtf8();
    own = own.substr(0, own.find('%'));
    return StartsWith(line, own) || StartsWith(line, "Ab") || StartsWith(line, "Sa");
}

// The rate of a rate line; 0 when none can be read.
float RateOf(const std::string& line) {
    std::string own = MultiTr("Abtastrate = %f Werte pro Sekunde\n\n").ToUtf8();
    own = own.substr(0, own.find('%'));
    float rate = 0;
    if (StartsWith(line, own) &&
        std::sscanf(Dotted(line.substr(own.size())).c_str(), "%f", &rate) == 1)
        return std::isfinite(rate) ? rate : 0;
    char a[100], b[100];
    if (std::sscanf(Dotted(line).c_str(), "%99s %99s %f", a, b, &rate) != 3)
        return 0;
    // The scan accepts "inf" and "nan"; they become 0, which the callers reject as a rate.
    return std::isfinite(rate) ? rate : 0;
}

// The start header. -1: another label (the line stays unread); 0: read;
// 5: its date or time cannot be converted with any candidate format.
int ParseStartHeader(const std::string& line, TransientDateTimeFormatT& formats, TDateTime& stamp,
                     double& seconds) {
    const std::string label = MultiTr("Start-Zeitpunkt der Daten: ").ToUtf8();
    if (!StartsWith(line, label))
        return -1;
    std::string rest = line.substr(label.size());
    // Commas become points from the bracket on, where the seconds stand; the date and time before
    // it keep their own separators for the conversion.
    if (const std::size_t open = rest.find('('); open != std::string::npos)
        rest = rest.substr(0, open) + Dotted(rest.substr(open));
    char date[20] = {}, time[20] = {}, marker[10] = {};
    UnicodeString dateText, timeText;
    if (std::sscanf(rest.c_str(), "%19s %19s (%lf", date, time, &seconds) == 3) {
        dateText = UnicodeString::FromUtf8(date);
        timeText = UnicodeString::FromUtf8(time);
    } else if (std::sscanf(rest.c_str(), "%19s %19s %9s (%lf", date, time, marker, &seconds) == 4) {
        // A time with a 12-hour marker, such as "03:15:00 PM (0,5": the first scan stops at the
        // marker with two items, this one takes it as a word of its own.
        dateText = UnicodeString::FromUtf8(date);
        timeText =
            UnicodeString::FromUtf8(std::string(time) + " " + std::string(marker).substr(0, 2));
    } else {
        return 5;
    }
    if (!std::isfinite(seconds))
        return 5;
    // Each failure asks DetectDateTimeFormat for other settings and tries again; the loop ends
    // when both texts convert or that function returns false.
    for (;;) {
        TDateTime d, t;
        if (TryStrToDateTime(dateText, d, formats.Settings()) &&
            TryStrToDateTime(timeText, t, formats.Settings())) {
            stamp = TDateTime(static_cast<double>(d) + static_cast<double>(t));
            return 0;
        }
        if (!TForm_PellamMulti::DetectDateTimeFormat(formats))
            return 5;
    }
}

float FirstNumber(const std::string& line) {
    float value = 0;
    if (std::sscanf(Dotted(line).c_str(), "%f", &value) != 1 || !std::isfinite(value))
        return 0;
    return value;
}

} // namespace

int TForm_Pellam4150::ReadTimeDataFile(const UnicodeString& path, TDateTime reference,
                                       double* seconds) {
    InputFileT in(path);
    if (!in.f)
        return 4;
    DateGuardT guard;
    DataBegin(in.f);
    bool rateSeen = false;
    std::string line;
    for (;;) {
        const LineT r = ReadLine(in.f, line);
        if (r == LineT::end || r == LineT::torn)
            // Without a rate line the file is no time-data file.
            return rateSeen ? 0 : 5;
        if (r == LineT::tooLong)
            return 5;
        if (!rateSeen) {
            if (IsRateLine(line)) {
                if (!(RateOf(line) > 0))
                    return 5;
                rateSeen = true;
                continue;
            }
        } else if (!line.empty() && line[0] == 'S') {
            TDateTime stamp;
            double start = 0;
            const int h = ParseStartHeader(line, guard.formats, stamp, start);
            if (h == 5)
                return 5;
            if (h == 0) {
                if (seconds)
                    *seconds =
                        start +
                        (static_cast<double>(reference) - static_cast<double>(stamp)) * 86400.0;
                return 0;
            }
            continue;
        }
        // The headers stand before the data, so a data line met here means that one of them is
        // missing.
        if (IsDataLine(line))
            return 5;
    }
}

// Goes through the stored results in their order: one with event number 0 starts a new shared
// clock, and the events after it hold that same clock until the next 0. Events standing before the
// first such result get a null clock, so the order of measurementStorage matters.
int TForm_Pellam4150::AfterStorageLoaded() {
    std::shared_ptr<WallClockMemoryT> clock;
    for (const std::unique_ptr<ResultT>& r : measurementStorage) {
        if (r->eventNumber == 0) {
            r->wallClock = std::make_shared<WallClockMemoryT>(r->time);
            clock = r->wallClock;
            continue;
        }
        if (!r->timeDataFile.IsEmpty()) {
            // The return value is not needed: if the file cannot be read, timeSinceStart keeps its
            // stored value.
            ReadTimeDataFile(r->timeDataFile, r->time, &r->timeSinceStart);
            // The maxima of a late event are searched near its start.
            if (r->timeSinceStart > 99900.0)
                for (double& t : r->timeOfMax)
                    t = r->timeSinceStart + 0.5;
        }
        r->wallClock = clock;
        if (clock)
            clock->check(SecondsT(r->timeSinceStart), r->time);
    }
    return 0;
}

// Returns 0, 4 if the file cannot be opened, or 5 if its content is unusable. A fresh load finds
// the end time, reads the headers and fills a new envelope. An extension relies on what that load
// left, enters the file by line position and collects pairs before or after the held ones; they
// are joined at the end, so a failed extension leaves the held envelope as it was.
int TForm_Pellam4150::LoadTimeData(const UnicodeString& path, float from, float to, bool fresh) {
    if (fresh)
        time_data_torn = false;
    InputFileT in(path);
    if (!in.f)
        return 4;
    DateGuardT guard;
    const long begin = DataBegin(in.f);
    const long size = FileSize(in.f);
    // Where the whole lines end: what follows was cut while it was written.
    const long whole = LineEndBefore(in.f, size);
    std::string line;

    enum { ExpectRateLine, ExpectHeader, Data } state = ExpectRateLine;
    bool beyond = false;
    bool hasTarget[3] = {false, false, false};
    double target[3] = {0, 0, 0};

    if (fresh) {
        // Whatever was held belongs to another load: a fresh load that fails
        // leaves no envelope to show.
        envelope_count = 0;
        // The end time is that of the last whole line, never one of the
        // file shown before.
        time_data_torn = whole < size;
        time_data_end = 0;
        if (whole > begin) {
            // whole - 1 lies before the last line end, so the search finds the end of the line
            // before it, which is where the last whole line begins.
            std::fseek(in.f, std::max(begin, LineEndBefore(in.f, whole - 1)), SEEK_SET);
            if (ReadLine(in.f, line) == LineT::line && IsDataLine(line))
                time_data_end = FirstNumber(line);
        }
        if (time_data_end == 0)
            return 5;
        for (int a = 0; a < 3; ++a) {
            const Pellam4150Channel* channel = axis_channels[a];
            if (!channel)
                continue;
            // A maximum after the file's end, say at 12 s in a file of 10 s, lets the load succeed
            // even if it finds no points.
            if (channel->eventMaxTime > time_data_end)
                beyond = true;
            if (channel->eventMaxTime > 99900.0 && channel->eventMaxValue != 0) {
                // A maximum of 0 gets no search, as the match below divides by the target.
                hasTarget[a] = true;
                target[a] =
                    channel->eventMaxSign == "-" ? -channel->eventMaxValue : channel->eventMaxValue;
            }
        }
        std::fseek(in.f, begin, SEEK_SET);
        time_data_header_size = 0;
        time_data_start = 0;
        loaded_from = loaded_to = 0;
        time_data_rate = 0;
        time_data_zero = 0;
        envelope_count = 0;
        envelope_times.reset(new double[EnvelopeCapacity]);
        for (auto* channel : axis_channels)
            if (channel) {
                delete[] channel->eventTimeValues;
                channel->eventTimeValues = new float[EnvelopeCapacity];
            }
    } else {
        // An extension needs the rate, header position and envelope of an earlier fresh load, and
        // values in each of the three channels, which are used below without a further check.
        if (!envelope_times || envelope_count <= 0 || !(time_data_rate > 0) ||
            time_data_header_size <= 0)
            return 5;
        for (auto* channel : axis_channels)
            if (!channel || !channel->eventTimeValues)
                return 5;
        if (from < time_data_start)
            from = static_cast<float>(time_data_start);
        if (to > time_data_end)
            to = time_data_end;
        if (to <= time_data_start || from >= time_data_end)
            return 0;
        const long hs = time_data_header_size;
        // With a rate of 1000 and a start of 0, from = 2 s gives 2 * 1000 * 52 = 104000 bytes
        // after the first data line.
        const double offset = (from - time_data_start) * time_data_rate * LineWidth;
        // A jump never leaves the file (nor overflows on odd header seconds).
        long pos =
            hs + (offset > 0 ? static_cast<long>(std::min(offset, static_cast<double>(size))) : 0);
        if (pos > whole - LineWidth)
            pos = std::max(hs, whole - LineWidth);
        std::fseek(in.f, pos, SEEK_SET);
        LineT r = ReadLine(in.f, line);
        if (r == LineT::tooLong)
            return 5;
        if (r != LineT::line || !IsDataLine(line)) {
            // Landed inside a line: take the whole line it ends.
            pos = std::max(hs, std::ftell(in.f) - LineWidth);
            std::fseek(in.f, pos, SEEK_SET);
            if (ReadLine(in.f, line) == LineT::tooLong)
                return 5;
        }
        // In case the jump landed too late, the loop below walks back line by line until the
        // printed time is no later than from. A line that is no data counts as minus infinity and
        // ends the walk.
        float t = IsDataLine(line) ? FirstNumber(line) : -INFINITY;
        while (from < t && pos > hs) {
            pos = std::max(hs, pos - LineWidth);
            std::fseek(in.f, pos, SEEK_SET);
            if (ReadLine(in.f, line) == LineT::tooLong)
                return 5;
            t = IsDataLine(line) ? FirstNumber(line) : -INFINITY;
        }
        std::fseek(in.f, pos, SEEK_SET);
        state = Data;
    }

    // Block buffers and the points of this read.
    static thread_local float block[3][BlockCapacity];
    int fill = 0;
    double blockTime = 0;
    bool firstData = fresh;
    int points = 0;
    std::vector<double> beforeTimes, afterTimes;
    std::vector<float> beforeValues[3], afterValues[3];
    const double heldFirst = fresh ? 0 : envelope_times[0];
    // The last held pair stands for a whole block: its lines count as held,
    // so that asking again for the data end adds no overlapping pairs.
    const double heldLast =
        fresh ? 0 : envelope_times[envelope_count - 1] + (envelope_block - 0.5) / time_data_rate;
    int result = 0;

    for (;;) {
        const long p = std::ftell(in.f);
        const LineT r = ReadLine(in.f, line);
        if (r == LineT::end || r == LineT::torn)
            break;
        if (r == LineT::tooLong) {
            result = 5;
            break;
        }
        if (state == ExpectRateLine) {
            if (IsRateLine(line)) {
                time_data_rate = RateOf(line);
                if (!(time_data_rate > 0) || time_data_rate > MaxRate) {
                    result = 5;
                    break;
                }
                // A block covers 12 ms (6 * 0.002 s): 12 lines at a rate of 1000. Rates too low
                // for one whole line, such as 50 with 0.6, get blocks of a single line.
                envelope_block = std::max(1, static_cast<int>(time_data_rate * 6 * 0.002));
                state = ExpectHeader;
            }
            continue;
        }
        if (state == ExpectHeader) {
            if (line.empty() || line[0] != 'S')
                continue;
            TDateTime stamp;
            double start = 0;
            const int h = ParseStartHeader(line, guard.formats, stamp, start);
            if (h == 5) {
                result = 5;
                break;
            }
            if (h == 0) {
                time_data_start = start;
                // The clock time at which the file's time axis is 0: a stamp of 10:00:05 with a
                // start of 5 s gives 10:00:00. RequestTimeRange loads nothing while this is 0.
                time_data_zero = TDateTime(static_cast<double>(stamp) - start / 86400.0);
                state = Data;
            }
            continue;
        }
        if (!IsDataLine(line))
            continue;
        if (firstData) {
            firstData = false;
            if (from < time_data_start)
                from = static_cast<float>(time_data_start);
            if (to > time_data_end)
                to = time_data_end;
            time_data_header_size = static_cast<int>(p);
            const double offset = (from - time_data_start) * time_data_rate * LineWidth;
            const long jump = offset > 0
                                  ? static_cast<long>(std::min(offset, static_cast<double>(size))) /
                                        LineWidth * LineWidth
                                  : 0;
            // The jump was cut to whole lines: 104026 bytes become 2000 * 52 = 104000. Even a jump
            // of 0 seeks back, so that the first data line, already read, is read again and goes
            // into a block.
            std::fseek(in.f, p + jump, SEEK_SET);
            continue;
        }
        double lineTime = 0;
        float v[3] = {0, 0, 0};
        if (std::sscanf(Dotted(line).c_str(), "%lf\t%f\t%f\t%f", &lineTime, &v[0], &v[1], &v[2]) !=
            4)
            continue;
        const double t =
            static_cast<double>((p - time_data_header_size) / LineWidth) / time_data_rate +
            time_data_start;
        if (fresh)
            for (int a = 0; a < 3; ++a)
                if (hasTarget[a] && std::fabs(t - axis_channels[a]->eventMaxTime) <= 0.5 &&
                    std::fabs(v[a] - target[a]) / std::fabs(target[a]) < 0.001) {
                    // The first line within 0.5 s of the noted maximum and within 0.1 % of its
                    // signed value gives the exact time: -1.999 matches -2.000. Clearing the flag
                    // keeps later lines from moving it again.
                    axis_channels[a]->eventMaxTime = t;
                    hasTarget[a] = false;
                }
        // Lines still waiting for a full block are dropped here, as at the end of the file; a pair
        // stands for a whole block.
        if (t > to)
            break;
        // With a rate of 1000 a block has 12 lines, so a last pair at 5.000 s makes heldLast
        // 5.0115: the line at 5.011 s is held, the one at 5.012 s is new. Once pairs before the
        // envelope are collected, a held line ends the read; otherwise the held lines are skipped
        // to get at those after them.
        if (!fresh && t >= heldFirst && t <= heldLast) {
            if (!beforeTimes.empty())
                break;
            continue;
        }
        for (int a = 0; a < 3; ++a)
            block[a][fill] = v[a];
        // Both values of a pair get the time of the block's first line.
        if (fill == 0)
            blockTime = t;
        if (fill < envelope_block - 1 && fill < BlockCapacity - 1) {
            ++fill;
            continue;
        }
        // A whole block: its minimum and maximum in the order they occur.
        const int n = fill + 1;
        fill = 0;
        float pair[3][2];
        for (int a = 0; a < 3; ++a) {
            const float* b = block[a];
            const int lo = static_cast<int>(std::min_element(b, b + n) - b);
            const int hi = static_cast<int>(std::max_element(b, b + n) - b);
            // Keeps the envelope running the way the signal does: 1, 5, -2 gives the pair 5, -2.
            // If the values are equal, both indices are 0 and the value is stored twice.
            pair[a][0] = lo <= hi ? b[lo] : b[hi];
            pair[a][1] = lo <= hi ? b[hi] : b[lo];
        }
        if (fresh) {
            // A full envelope takes no more points, but reading goes on, so that maxima further on
            // can still be matched.
            if (points + 2 > EnvelopeCapacity)
                continue;
            for (int k = 0; k < 2; ++k) {
                envelope_times[points] = blockTime;
                for (int a = 0; a < 3; ++a)
                    axis_channels[a]->eventTimeValues[points] = pair[a][k];
                ++points;
            }
            continue;
        }
        // Counts both sides together with the held points, so that the join after the loop cannot
        // run past the arrays.
        const std::size_t gathered = beforeTimes.size() + afterTimes.size();
        if (envelope_count + gathered + 2 > static_cast<std::size_t>(EnvelopeCapacity))
            continue;
        const bool before = blockTime < heldFirst;
        if (!before && !(blockTime > heldLast))
            continue;
        std::vector<double>& times = before ? beforeTimes : afterTimes;
        if (times.size() + 2 > static_cast<std::size_t>(EnvelopeExtensionCapacity))
            continue;
        for (int k = 0; k < 2; ++k) {
            times.push_back(blockTime);
            for (int a = 0; a < 3; ++a)
                (before ? beforeValues : afterValues)[a].push_back(pair[a][k]);
        }
    }

    if (fresh) {
        envelope_count = result == 0 ? points : 0;
        if (result == 0 && state != Data && points == 0 && !beyond)
            result = 5;
        if (result == 0 && points == 0 && !beyond)
            result = 5;
    } else if (result == 0) {
        if (!beforeTimes.empty()) {
            const int n = static_cast<int>(beforeTimes.size());
            std::unique_ptr<double[]> times(new double[EnvelopeCapacity]);
            std::copy(beforeTimes.begin(), beforeTimes.end(), times.get());
            std::copy(envelope_times.get(), envelope_times.get() + envelope_count, times.get() + n);
            envelope_times = std::move(times);
            for (int a = 0; a < 3; ++a) {
                float* values = new float[EnvelopeCapacity];
                std::copy(beforeValues[a].begin(), beforeValues[a].end(), values);
                std::copy(axis_channels[a]->eventTimeValues,
                          axis_channels[a]->eventTimeValues + envelope_count, values + n);
                delete[] axis_channels[a]->eventTimeValues;
                axis_channels[a]->eventTimeValues = values;
            }
            // Raised after the times and the three channels are copied, since the copies still
            // need the old count, and before later points are appended behind it.
            envelope_count += n;
        }
        if (!afterTimes.empty()) {
            std::copy(afterTimes.begin(), afterTimes.end(), envelope_times.get() + envelope_count);
            for (int a = 0; a < 3; ++a)
                std::copy(afterValues[a].begin(), afterValues[a].end(),
                          axis_channels[a]->eventTimeValues + envelope_count);
            envelope_count += static_cast<int>(afterTimes.size());
        }
    }
    if (result != 0)
        return result;
    if (envelope_count > 0) {
        loaded_from = static_cast<float>(envelope_times[0]);
        // The loaded range ends at the start time of the last block, which can stay just short of
        // time_data_end; a request for the last few lines then reads again without adding a pair.
        if (loaded_to < time_data_end)
            loaded_to = static_cast<float>(envelope_times[envelope_count - 1]);
    }
    return 0;
}

// Takes a range in days: 0.0001 is 8.64 s. Returns 1 if there is no envelope to extend or from is
// a day or more, and 0 otherwise, even when a load fails, since its result is dropped. Held points
// stay; what is missing before or after them is read in addition.
int TForm_Pellam4150::RequestTimeRange(double from, double to) {
    if (!spectrum_freqs || !envelope_times || envelope_count <= 0 || time_data_zero == 0 ||
        from >= 1.0)
        return 1;
    const double f = from * 86400.0;
    double t = to * 86400.0;
    if (f >= loaded_from && t <= loaded_to)
        return 0;
    if (t > time_data_end)
        t = time_data_end;
    if (f > t)
        return 0;
    const auto load = [this](double a, double b) {
        LoadTimeData(shown_time_data_file, static_cast<float>(a), static_cast<float>(b), false);
    };
    if (f >= loaded_from && t > loaded_to) {
        if (loaded_to < time_data_end)
            load(loaded_to, t);
    } else if (f < loaded_from && t <= loaded_to) {
        if (loaded_from > time_data_start)
            load(f, loaded_from);
    } else {
        // Two reads, because an extension that has gathered earlier points stops at the held
        // envelope and does not reach the part after it.
        if (loaded_from > time_data_start)
            load(f, loaded_from);
        if (loaded_to < time_data_end)
            load(loaded_to, t);
    }
    return 0;
}

// Fills the frequencies and the values of each channel present from the "+" lines after the rate
// line. Returns 0, 4 if the file cannot be opened, or 5 if it has a line that is too long or no
// usable rate. The buffers are allocated once at full capacity and used again by later loads.
int TForm_Pellam4150::LoadEventSpectrum(const UnicodeString& path) {
    InputFileT in(path);
    if (!in.f)
        return 4;
    if (!spectrum_freqs) {
        spectrum_freqs.reset(new float[SpectrumCapacity]);
        spectrum_rate = 0;
    }
    for (auto* channel : axis_channels)
        if (channel && !channel->eventSpectrum)
            channel->eventSpectrum = new float[SpectrumCapacity];
    DataBegin(in.f);
    bool rateSeen = false;
    int n = 0;
    int result = 0;
    std::string line;
    for (;;) {
        LineT r = ReadLine(in.f, line);
        // A spectrum's last line is taken with or without its line end.
        if (r == LineT::torn)
            r = line.size() > MaxLine ? LineT::tooLong : LineT::line;
        if (r == LineT::end)
            break;
        if (r == LineT::tooLong) {
            result = 5;
            break;
        }
        if (!rateSeen) {
            if (IsRateLine(line)) {
                spectrum_rate = RateOf(line);
                if (!(spectrum_rate > 0)) {
                    result = 5;
                    break;
                }
                rateSeen = true;
            }
            continue;
        }
        if (line.empty() || line[0] != '+')
            continue;
        if (n >= SpectrumCapacity)
            break;
        float v[4] = {0, 0, 0, 0};
        // A line without four numbers is skipped and n stays, so the arrays have no gaps.
        if (std::sscanf(Dotted(line).c_str(), "%f\t%f\t%f\t%f", &v[0], &v[1], &v[2], &v[3]) != 4)
            continue;
        spectrum_freqs[n] = v[0];
        for (int a = 0; a < 3; ++a)
            if (axis_channels[a])
                axis_channels[a]->eventSpectrum[n] = v[a + 1];
        // n ends as the number of lines stored, while spectrum_count becomes the index of the last
        // one: 400 lines give 399, and a single line gives 0.
        ++n;
    }
    if (!rateSeen && result == 0)
        result = 5;
    // A file without data lines leaves nothing to read: count 0.
    spectrum_count = n > 0 ? n - 1 : 0;
    return result;
}

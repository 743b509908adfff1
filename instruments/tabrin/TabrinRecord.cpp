#include "TabrinRecord.h"

#include "ExtCtrls.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

namespace TabrinRecord {

namespace {
// Version written into every header.
constexpr int MajorVersion = 1;
constexpr int MinorVersion = 9;
const char Bom[] = "\xEF\xBB\xBF";
} // namespace

namespace {
// Room for one value's text: sign, digit, point, decimals, "e", exponent.
constexpr std::size_t MaxValueText = 32;

// Powers of ten 1e-40 .. 1e40 as the number parser rounds them.
struct PowersOfTenT {
    static constexpr int Lowest = -40;
    double value[81];
    PowersOfTenT() {
        for (int p = Lowest; p <= 40; ++p)
            value[p - Lowest] = std::strtod(("1e" + std::to_string(p)).c_str(), nullptr);
    }
    double operator()(int p) const { return value[p - Lowest]; }
};
const PowersOfTenT& PowerOfTen() {
    static const PowersOfTenT powers;
    return powers;
}

// The digits of "%+.*e" worked out in double arithmetic: |value| scaled to
// 1 + decimals integer digits and rounded. The scaled value is off its exact
// product by far less than 1e-12 of itself, so its rounding is the exact
// rounding unless it lies that close to a half; then (and for what lies
// outside the usual magnitudes) false, and the exact path writes the text.
bool PutValueQuick(char*& out, double value, int decimals, char decimalSeparator,
                   const PowersOfTenT& p10) {
    if (decimals < 1 || decimals > 8)
        return false;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int binaryExponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    const double a = std::fabs(value);
    const double lowest = p10(decimals);
    const auto first = static_cast<std::uint64_t>(lowest);
    const std::uint64_t top = first * 10;
    std::uint64_t n = 0;
    int k = 0;
    if (a != 0.0) {
        // 2^-99 .. 2^100, about 1.6e-30 .. 1.3e30.
        if (binaryExponent < -99 || binaryExponent >= 100)
            return false;
        // floor(lg 2^e) for the binary exponent, then one up when a reaches
        // the next power of ten. Near a power of ten the rounding below
        // comes out at "10" or "1" alike and is set right there.
        k = (binaryExponent * 78913) >> 18;
        k += a >= p10(k + 1) ? 1 : 0;
        const double scaled = a * p10(decimals - k);
        const auto whole = static_cast<std::uint64_t>(scaled);
        const double fraction = scaled - static_cast<double>(whole);
        if (std::fabs(fraction - 0.5) < scaled * 1e-12)
            return false;
        n = whole + (fraction > 0.5 ? 1 : 0);
        if (n == top) {
            n = first;
            ++k;
        }
        if (n < first || n >= top)
            return false;
    }
    *out++ = std::signbit(value) ? '-' : '+';
    char digits[12];
    for (int i = decimals; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    *out++ = digits[0];
    *out++ = decimalSeparator;
    std::memcpy(out, digits + 1, static_cast<std::size_t>(decimals));
    out += decimals;
    *out++ = 'e';
    *out++ = k < 0 ? '-' : '+';
    const int e = k < 0 ? -k : k;
    if (e >= 100)
        *out++ = static_cast<char>('0' + e / 100);
    *out++ = static_cast<char>('0' + e / 10 % 10);
    *out++ = static_cast<char>('0' + e % 10);
    return true;
}

// Writes the "%+.*e" text of value at out, the decimal point replaced by
// decimalSeparator; returns its end. What the quick digits leave open goes
// through the exact conversion of the C++ library (the rounding printf
// gives, without printf's parsing of its format on every value).
char* PutValue(char* out, double value, int decimals, char decimalSeparator,
               const PowersOfTenT& p10 = PowerOfTen()) {
    if (PutValueQuick(out, value, decimals, decimalSeparator, p10))
        return out;
    char* const start = out;
    if (!std::signbit(value))
        *out++ = '+';
    out = std::to_chars(out, start + MaxValueText, value, std::chars_format::scientific, decimals)
              .ptr;
    if (decimalSeparator != '.')
        for (char* c = start; c < out && c < start + 4; ++c)
            if (*c == '.') {
                *c = decimalSeparator;
                break;
            }
    return out;
}
} // namespace

std::string FormatValue(double value, int decimals, char decimalSeparator) {
    char text[MaxValueText];
    return std::string(text, PutValue(text, value, decimals, decimalSeparator));
}

std::string FormatHeaderNumber(double value)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << value;
    return os.str();
}

void ConvertSignal(const float* in, int n, double factor, bool dB, float* out)
{
    for (int i = 0; i < n; ++i) {
        float v = static_cast<float>(in[i] * factor);
        if (dB)
            v = static_cast<float>(20.0 * std::log10(static_cast<double>(std::max(v, LevelFloor))));
        out[i] = v;
    }
}

void ConvertTacho(const std::int16_t* in, int n, float* out)
{
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(in[i]);
}

std::uint64_t RecordSize(double pre, double post, double valueRate, int channels,
                         int bytesPerValue, int format)
{
    const double perRow = format == HeaderText ? channels * 12.0 + 1.0
                                               : static_cast<double>(channels) * bytesPerValue;
    const double bytes = (pre + post) * valueRate * perRow + HeaderBlockSize;
    if (!(bytes >= 0.0) || bytes >= 1.8e19)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(bytes);
}

UnicodeString SizeText(std::uint64_t bytes, char16_t decimalSeparator)
{
    if (bytes < 1024)
        return UnicodeString(std::to_string(bytes) + " Byte");
    static const struct { double unit; const char* name; } units[] = {
        {1024.0, " KB"}, {1048576.0, " MB"}, {1073741824.0, " GB"}};
    int u = bytes < 1048576ULL ? 0 : bytes < 1073741824ULL ? 1 : 2;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / units[u].unit);
    std::string s = text;
    if (decimalSeparator != u'.') {
        const std::size_t point = s.find('.');
        if (point != std::string::npos)
            return UnicodeString(s.substr(0, point)) + UnicodeString(std::u16string(1, decimalSeparator))
                   + UnicodeString(s.substr(point + 1) + units[u].name);
    }
    return UnicodeString(s + units[u].name);
}

UnicodeString DurationText(double seconds)
{
    if (!(seconds >= 0.0))
        seconds = 0.0;
    const double h = std::trunc(seconds / 3600.0);
    const double m = std::trunc((seconds - 3600.0 * h) / 60.0);
    const double s = seconds - 3600.0 * h - 60.0 * m;
    std::string out;
    for (double part : {h, m, s}) {
        char text[40];
        std::snprintf(text, sizeof text, "%.15g", part);
        if (!out.empty())
            out += ':';
        if (part <= 9.0)
            out += '0';
        out += text;
    }
    return UnicodeString(out);
}

long long FitCount(std::uint64_t freeBytes, std::uint64_t recordSize)
{
    if (recordSize == 0)
        return 0;
    return static_cast<long long>(freeBytes / recordSize);
}

UnicodeString GroupedNumber(long long value, char16_t thousandSeparator)
{
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::u16string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += thousandSeparator;
        out += static_cast<char16_t>(digits[i]);
    }
    if (value < 0)
        out.insert(out.begin(), u'-');
    return UnicodeString(out);
}

} // namespace TabrinRecord

using namespace TabrinRecord;

// ---- record file ----

// What is open stays as written.
TabrinRecordFileT::~TabrinRecordFileT() = default;

void TabrinRecordFileT::Put(const void* bytes, std::size_t n)
{
    if (!file_.IsOpen() || failed_ || n == 0)
        return;
    if (!file_.Write(bytes, n))
        failed_ = true;
}

int TabrinRecordFileT::Open(int format, const UnicodeString& headerName,
                            const UnicodeString& dataName, const std::string& header)
{
    format_ = format;
    failed_ = false;
    dataName_ = dataName;
    std::string text = std::string(Bom) + header;
    if (format == HeaderBinary) {
        // The header text lies in a block of spaces whose last byte is 0.
        if (text.size() > static_cast<std::size_t>(HeaderBlockSize - 1))
            return -103;
        text.resize(HeaderBlockSize - 1, ' ');
        text.push_back('\0');
    }
    if (format == HeaderPlusI32) {
        ExportFileT head;
        if (head.Create(headerName) != 0)
            return -102;
        if (!head.Write(text.data(), text.size()) || head.Commit() != 0) {
            failed_ = true;
            return -104;
        }
        text.clear();
    }
    if (file_.Create(dataName) != 0 || file_.Publish() != 0)
        return -102;
    Put(text.data(), text.size());
    return failed_ ? -104 : 0;
}

template <class V>
void TabrinRecordFileT::WriteRows(const V* values, int rows, int channels, int textDecimals,
                                  char decimalSeparator)
{
    if (rows <= 0 || channels <= 0)
        return;
    const std::size_t count = static_cast<std::size_t>(rows) * channels;
    if (format_ != HeaderText) {
        Put(values, count * sizeof(V));
        return;
    }
    // One buffer for all rows, kept from call to call.
    textBuffer_.resize(count * (MaxValueText + 2));
    char* const begin = textBuffer_.data();
    char* out = begin;
    std::size_t column = 0;
    const PowersOfTenT& p10 = PowerOfTen();
    for (std::size_t i = 0; i < count; ++i) {
        out = PutValue(out, values[i], textDecimals, decimalSeparator, p10);
        if (++column == static_cast<std::size_t>(channels)) {
            column = 0;
            *out++ = '\r';
            *out++ = '\n';
        } else {
            *out++ = '\t';
        }
    }
    Put(begin, static_cast<std::size_t>(out - begin));
}

void TabrinRecordFileT::WriteDoubleRows(const double* values, int rows, int channels,
                                        int textDecimals, char decimalSeparator)
{
    WriteRows(values, rows, channels, textDecimals, decimalSeparator);
}

void TabrinRecordFileT::WriteFloatRows(const float* values, int rows, int channels,
                                       char decimalSeparator)
{
    // Samples are written with four decimals in the text format.
    WriteRows(values, rows, channels, 4, decimalSeparator);
}

bool TabrinRecordFileT::Close()
{
    if (!file_.IsOpen())
        return !failed_;
    if (file_.Commit() != 0)
        failed_ = true;
    return !failed_;
}

// ---- recorder ----

TabrinRecorderT::TabrinRecorderT(TabrinRecordHostT& host) : host_(host)
{
    deadTimer_ = std::make_unique<TTimer>(nullptr);
    deadTimer_->SetEnabled(false);
    deadTimer_->OnTimer = [this](TObject* sender) { DeadTimeElapsed(sender); };
}

TabrinRecorderT::~TabrinRecorderT()
{
    // Destruction never finishes a record; what is open stays as written.
    if (file_)
        file_->Close();
}

bool TabrinRecorderT::DeadTimeRunning() const { return deadTimer_->Enabled(); }

void TabrinRecorderT::StopDeadTime() { deadTimer_->SetEnabled(false); }

void TabrinRecorderT::DeadTimeElapsed(TObject*) { deadTimer_->SetEnabled(false); }

void TabrinRecorderT::Start(bool pending)
{
    if (file_)
        CloseIncompleteRecord();
    prePending = pending;
    overallAlarm = overallTrigger = false;
    RecordCount = 0;
    PostTriggerCount = PostTriggerTarget = 0;
    headerRefusalLogged_ = false;
}

void TabrinRecorderT::Stop() { CloseIncompleteRecord(); }

int TabrinRecorderT::ProgressPercent() const
{
    const double total = settings.pre + settings.post;
    if (total <= 0.0 || valueRate <= 0.0)
        return 100;
    const double p = (PostTriggerCount / valueRate + settings.pre) * 100.0 / total;
    return static_cast<int>(std::clamp(p, 0.0, 100.0));
}

UnicodeString TabrinRecorderT::BaseName(bool dataFile) const
{
    UnicodeString name = settings.createDefaultFilenames ? UnicodeString(DefaultNamePattern)
                                                         : settings.targetFilename;
    if (dataFile)
        return name + UnicodeString(".i32");
    return name + UnicodeString(settings.format == HeaderBinary ? ".dat" : ".txt");
}

std::string TabrinRecorderT::BuildHeader()
{
    std::string text;
    int lines = 0;
    auto line = [&](const std::string& key, const std::string& value) {
        text += key + "=" + value + "\r\n";
        ++lines;
    };
    const int channels = host_.VisibleChannels();
    line("ID", std::to_string(host_.InstrumentType()));
    line("Version", std::to_string(MajorVersion) + "." + std::to_string(MinorVersion));
    line("Pretrigger", std::to_string(static_cast<long long>(std::trunc(settings.pre))));
    line("Posttrigger", std::to_string(static_cast<long long>(std::trunc(settings.post))));
    line("SampleRate", FormatHeaderNumber(valueRate));
    line("NumChannels", std::to_string(channels));
    for (int ch = 0; ch < channels; ++ch)
        host_.WriteChannelHeaderKeys(ch, text, lines);
    if (settings.format == HeaderText) {
        line("DataType", "Text");
        line("DataStart", std::to_string(lines + 2));
    } else {
        line("DataType", "binary");
        line("DataStart", settings.format == HeaderBinary ? "4096" : "0");
        line("DataSize", std::to_string(BytesPerValue()));
    }
    return text;
}

void TabrinRecorderT::AppendValueRow()
{
    const int channels = host_.VisibleChannels();
    std::vector<double> row(static_cast<std::size_t>(channels));
    for (int ch = 0; ch < channels; ++ch)
        row[ch] = host_.ChannelValue(ch);
    file_->WriteDoubleRows(row.data(), 1, channels, 3, decimalSeparator);
}

void TabrinRecorderT::WriteSignals(bool history, int offset, int count)
{
    const int channels = host_.VisibleChannels();
    if (channels <= 0 || count <= 0)
        return;
    std::vector<TabrinSignalViewT> views;
    std::vector<int> starts;
    int rows = count;
    for (int ch = 0; ch < channels; ++ch) {
        TabrinSignalViewT v = history ? host_.ChannelHistory(ch) : host_.ChannelFrame(ch);
        int start = offset;
        if (history) {
            // The samples end just before the trigger sample of the current
            // frame, which closes the history.
            const int frame = host_.ChannelFrame(ch).length;
            start = v.length - frame + offset - count;
        }
        start = std::max(start, 0);
        // Never read beyond what the channel holds.
        rows = std::min(rows, std::max(0, v.length - start));
        if (!v.samples && !v.tacho)
            rows = 0;
        views.push_back(v);
        starts.push_back(start);
    }
    if (rows <= 0)
        return;
    std::vector<float> column(static_cast<std::size_t>(rows));
    std::vector<float> out(static_cast<std::size_t>(rows) * channels);
    for (int ch = 0; ch < channels; ++ch) {
        const TabrinSignalViewT& v = views[ch];
        if (v.tacho)
            ConvertTacho(v.tacho + starts[ch], rows, column.data());
        else
            ConvertSignal(v.samples + starts[ch], rows, v.factor, v.dB, column.data());
        for (int r = 0; r < rows; ++r)
            out[static_cast<std::size_t>(r) * channels + ch] = column[r];
    }
    file_->WriteFloatRows(out.data(), rows, channels, decimalSeparator);
}

int TabrinRecorderT::WriteRecordFile(int triggerOffset)
{
    if (settings.blockByFileCount && RecordCount >= settings.maxFileCount)
        return -105;
    host_.UpdateEstimate();
    if (host_.CurrentFitCount() < 1)
        return -105;
    if (settings.blockByLowMem
        && host_.FreeBytes() < static_cast<std::uint64_t>(settings.minFreeMegabytes) * 1048576ULL)
        return -105;
    if (settings.blockByDeadTime && DeadTimeRunning())
        return -105;

    const UnicodeString headerName = host_.ResolveFileName(BaseName(false));
    const UnicodeString dataName =
        settings.format == HeaderPlusI32 ? host_.ResolveFileName(BaseName(true)) : headerName;
    if (headerName.IsEmpty() || dataName.IsEmpty())
        return -102;

    file_ = std::make_unique<TabrinRecordFileT>();
    currentName = dataName;
    const int opened = file_->Open(settings.format, headerName, dataName, BuildHeader());
    if (opened == -103) {
        file_.reset();
        if (!headerRefusalLogged_)
            host_.LogError(UnicodeString("Record header does not fit into its block: ") + headerName);
        headerRefusalLogged_ = true;
        return -102;
    }
    if (opened == -102) {
        file_.reset();
        return -102;
    }
    PostTriggerCount = 0;
    PostTriggerTarget = static_cast<long long>(std::trunc(settings.post * valueRate));
    const double total = settings.pre + settings.post;
    host_.RecordStarted(total > 0.0 ? static_cast<int>(std::trunc(100.0 * settings.pre / total)) : 0);

    if (!file_->Failed() && settings.pre != 0.0) {
        const int channels = host_.VisibleChannels();
        if (!settings.signals) {
            std::vector<std::vector<double>> rings;
            std::size_t rows = SIZE_MAX;
            for (int ch = 0; ch < channels; ++ch) {
                rings.push_back(host_.ChannelPreValues(ch));
                rows = std::min(rows, rings.back().size());
            }
            if (channels > 0 && rows > 0) {
                std::vector<double> out(rows * channels);
                for (int ch = 0; ch < channels; ++ch) {
                    const std::vector<double>& ring = rings[ch];
                    const std::size_t skip = ring.size() - rows;
                    for (std::size_t r = 0; r < rows; ++r)
                        out[r * channels + ch] = ring[skip + r];
                }
                file_->WriteDoubleRows(out.data(), static_cast<int>(rows), channels, 4, decimalSeparator);
            }
        } else {
            const int samples = static_cast<int>(std::ceil(settings.pre * valueRate));
            WriteSignals(true, triggerOffset, samples);
        }
    }
    if (file_->Failed()) {
        CloseFailedRecord();
        return -102;
    }
    return 0;
}

void TabrinRecorderT::CloseFailedRecord()
{
    file_->Close();
    file_.reset();
    host_.LogError(UnicodeString("Record could not be written completely: ") + currentName);
    if (settings.deleteIncomplete)
        std::remove(currentName.ToUtf8().c_str());
    host_.RecordAborted();
}

void TabrinRecorderT::ProcessValueTick()
{
    if (file_) {
        const long long n = PostTriggerCount++;
        if (n < PostTriggerTarget) {
            if (!settings.lastValueOnly || PostTriggerCount == PostTriggerTarget)
                AppendValueRow();
            if (file_->Failed())
                CloseFailedRecord();
            else
                host_.RecordProgress(ProgressPercent());
        } else {
            FinishRecord();
        }
    }
    const int channels = host_.VisibleChannels();
    const bool all = settings.overallLogic == 1;
    bool alarm = all && channels > 0;
    bool trigger = alarm;
    for (int ch = 0; ch < channels; ++ch) {
        const bool fired = host_.ChannelAlarmFired(ch);
        const bool pending = host_.ChannelAlarmPending(ch);
        if (all) {
            alarm = alarm && fired;
            trigger = trigger && pending;
        } else {
            alarm = alarm || fired;
            trigger = trigger || pending;
        }
    }
    overallAlarm = alarm;
    overallTrigger = trigger;
    if ((overallAlarm || settings.logEvent == 0) && !file_ && !prePending
        && (settings.pre > 0.0 || settings.post > 0.0))
        WriteRecordFile(0);
}

void TabrinRecorderT::ProcessSignalTick()
{
    const int channels = host_.VisibleChannels();
    const int frame = channels > 0 ? host_.ChannelFrame(0).length : 0;
    if (file_)
        WritePostTriggerSignals(0, frame);
    overallAlarm = false;
    int trigger = 0;
    if (settings.overallLogic == 0) {
        int first = INT_MAX;
        overallTrigger = false;
        for (int ch = 0; ch < channels; ++ch) {
            if (host_.ChannelViolation(ch)) {
                host_.ChannelScan(ch, 0, frame);
                if (host_.ChannelAlarmFired(ch) && host_.ChannelScanIndex(ch) < first)
                    first = host_.ChannelScanIndex(ch);
            }
            overallAlarm = overallAlarm || host_.ChannelAlarmFired(ch);
            overallTrigger = overallTrigger || host_.ChannelAlarmPending(ch);
        }
        trigger = first;
    } else {
        bool pending = channels > 0;
        bool violated = channels > 0;
        for (int ch = 0; ch < channels; ++ch) {
            pending = pending && host_.ChannelAlarmPending(ch);
            violated = violated && host_.ChannelViolation(ch);
        }
        overallTrigger = pending;
        if (violated) {
            for (int i = 0; i < frame && !overallAlarm; ++i) {
                bool all = true;
                for (int ch = 0; ch < channels; ++ch) {
                    host_.ChannelScan(ch, i, 1);
                    all = all && host_.ChannelAlarmFired(ch);
                }
                if (all) {
                    overallAlarm = true;
                    trigger = i;
                }
            }
        }
    }
    // An alarm carried over without a scan in this frame starts at its
    // beginning.
    if (settings.logEvent == 0 || trigger < 0 || trigger >= frame)
        trigger = 0;
    if ((overallAlarm || settings.logEvent == 0) && !file_ && !prePending
        && (settings.pre > 0.0 || settings.post > 0.0))
        if (WriteRecordFile(trigger) == 0)
            WritePostTriggerSignals(trigger, frame - trigger);
}

int TabrinRecorderT::WritePostTriggerSignals(int offset, int count)
{
    if (!file_ || count <= 0)
        return 0;
    const long long n = std::min<long long>(count, PostTriggerTarget - PostTriggerCount);
    if (n > 0) {
        WriteSignals(false, offset, static_cast<int>(n));
        if (file_->Failed()) {
            CloseFailedRecord();
            return 0;
        }
        PostTriggerCount += n;
        host_.RecordProgress(ProgressPercent());
    }
    if (PostTriggerCount >= PostTriggerTarget)
        FinishRecord();
    return 0;
}

void TabrinRecorderT::FinishRecord()
{
    if (!file_)
        return;
    if (!file_->Close()) {
        CloseFailedRecord();
        return;
    }
    file_.reset();
    ++RecordCount;
    host_.RecordFinished(currentName);
    if (settings.blockByDeadTime) {
        deadTimer_->SetInterval(static_cast<unsigned>(std::trunc(std::max(0.0, settings.deadTime) * 1000.0)));
        deadTimer_->SetEnabled(true);
    }
}

void TabrinRecorderT::CloseIncompleteRecord()
{
    if (!file_)
        return;
    if (!settings.signals && settings.lastValueOnly)
        AppendValueRow();
    const bool failed = !file_->Close();
    file_.reset();
    if (failed)
        host_.LogError(UnicodeString("Record could not be written completely: ") + currentName);
    if (settings.deleteIncomplete)
        std::remove(currentName.ToUtf8().c_str());
    host_.RecordAborted();
}

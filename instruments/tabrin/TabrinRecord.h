// Recording of the data logger: the record files of the three formats, the
// trigger state machine with pre- and post-trigger parts and the blocking
// rules, and the estimate of what one record costs. The window owns one
// TabrinRecorderT and answers its questions through TabrinRecordHostT, so the
// whole recording runs (and is tested) without engine or screen.
#pragma once

#include "ExportFile.h"
#include "UnicodeString.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class TObject;
class TTimer;

namespace TabrinRecord {

// Record formats (index of the format list).
enum FormatT { HeaderBinary = 0, HeaderText = 1, HeaderPlusI32 = 2 };

// The block that holds the header of format 0; the data start behind it.
inline constexpr int HeaderBlockSize = 4096;
// Signal levels at or below this are written as the level of this value.
inline constexpr float LevelFloor = 1.0e-35f;
// Default file-name pattern: caption, date and time.
inline constexpr const char* DefaultNamePattern = "%n %J-%M-%d %h-%m-%s";

// The number text of data values: "%+.4e" (pre-trigger rows and signals) or
// "%+.3e" (characteristic values after the trigger), the decimal point
// replaced by decimalSeparator.
std::string FormatValue(double value, int decimals, char decimalSeparator);
// A header value in the classic stream default (six significant digits).
std::string FormatHeaderNumber(double value);
// Scales raw samples, then for dB turns each into 20 lg(max(v, 1e-35)).
void ConvertSignal(const float* in, int n, double factor, bool dB, float* out);
void ConvertTacho(const std::int16_t* in, int n, float* out);

// ---- estimate ----
// Bytes of one record (truncated to an integer).
std::uint64_t RecordSize(double pre, double post, double valueRate, int channels,
                         int bytesPerValue, int format);
// "8.1 KB": Byte below 1024, then KB, MB, GB with one decimal.
UnicodeString SizeText(std::uint64_t bytes, char16_t decimalSeparator);
// "00:01:05" for 65 s.
UnicodeString DurationText(double seconds);
// Records that still fit; 0 when a record has no size.
long long FitCount(std::uint64_t freeBytes, std::uint64_t recordSize);
// "12.345" with the thousands separator, no decimals.
UnicodeString GroupedNumber(long long value, char16_t thousandSeparator);

} // namespace TabrinRecord

// The settings the recording uses (kept by the window, copied in at switch-on
// and whenever they change).
struct TabrinRecordSettingsT {
    bool signals = false;     // "Signale" (every sample) instead of "Kennwerte"
    int logEvent = 1;         // 0 always, 1 only on alarm
    int overallLogic = 0;     // 0 "ODER", 1 "UND"
    double pre = 0.0;         // seconds
    double post = 0.0;        // seconds
    bool blockByFileCount = false;
    int maxFileCount = 10;
    bool blockByLowMem = false;
    int minFreeMegabytes = 10;
    bool blockByDeadTime = false;
    double deadTime = 10.0;   // seconds
    bool deleteIncomplete = false;
    bool lastValueOnly = false;
    int format = TabrinRecord::HeaderBinary;
    bool createDefaultFilenames = true;
    UnicodeString targetFilename = UnicodeString(TabrinRecord::DefaultNamePattern);
};

// The progress bar with its label on panel 0 of the window's status bar:
// state 0 hidden, 1 "Einschwingen", 2 "Vorlaufspeicher füllen", 3 "Speichern".
class RecordGaugeT {
public:
    void SetState(int newState);
    void StartCountdown(double seconds);
    void CountDown(double elapsed);
    void SetProgress(int percent);
    void Reset();
    void Show() { visible = true; }
    void Hide() { visible = false; }

    int state = 0;
    int position = 0;
    double total = 0.0;
    double remaining = 0.0;
    bool visible = false;
    // White once progress was set above 0, else the face colour.
    bool whiteBackground = false;
    UnicodeString label;
};

// One channel's samples for signals mode, as the channel hands them over.
struct TabrinSignalViewT {
    const float* samples = nullptr;      // sensor channels
    const std::int16_t* tacho = nullptr; // tacho channels
    int length = 0;
    double factor = 1.0; // SI multiplier times value factor (sensor channels)
    bool dB = false;
};

// What the recorder needs of the window and its channels. Channel indices are
// positions among the visible channels, from 0.
class TabrinRecordHostT {
public:
    virtual ~TabrinRecordHostT() = default;

    virtual int VisibleChannels() = 0;
    virtual int InstrumentType() = 0;
    // Characteristic values.
    virtual double ChannelValue(int channel) = 0;
    virtual bool ChannelAlarmFired(int channel) = 0;
    virtual bool ChannelAlarmPending(int channel) = 0;
    // The pre-trigger ring unrolled oldest first (ends with the newest value).
    virtual std::vector<double> ChannelPreValues(int channel) = 0;
    // Appends the channel's header key lines, each ended by CR LF, and counts
    // them.
    virtual void WriteChannelHeaderKeys(int channel, std::string& text, int& lines) = 0;
    // Signals.
    virtual bool ChannelViolation(int channel) = 0;
    // Runs the channel's per-sample alarm scan over count samples from from.
    virtual void ChannelScan(int channel, int from, int count) = 0;
    virtual int ChannelScanIndex(int channel) = 0;
    // The current frame, and the history (oldest first) that ends with it.
    virtual TabrinSignalViewT ChannelFrame(int channel) = 0;
    virtual TabrinSignalViewT ChannelHistory(int channel) = 0;

    // Placeholders replaced and the name made unique (folder created); empty
    // when no file can be made there.
    virtual UnicodeString ResolveFileName(const UnicodeString& name) = 0;
    // Free bytes of the folder the next record goes to.
    virtual std::uint64_t FreeBytes() = 0;
    // Record size and fit count are current (the estimate was updated).
    virtual void UpdateEstimate() = 0;
    virtual long long CurrentFitCount() = 0;

    // A record started (pre share in percent), progressed, finished or was
    // closed incomplete.
    virtual void RecordStarted(int percent) = 0;
    virtual void RecordProgress(int percent) = 0;
    virtual void RecordFinished(const UnicodeString& file) = 0;
    virtual void RecordAborted() = 0;
    virtual void LogError(const UnicodeString& text) = 0;
};

// One record file (and its data file in format 2). Every write is checked;
// once one fails the file is failed for good.
class TabrinRecordFileT {
public:
    TabrinRecordFileT() = default;
    ~TabrinRecordFileT();
    TabrinRecordFileT(const TabrinRecordFileT&) = delete;
    TabrinRecordFileT& operator=(const TabrinRecordFileT&) = delete;

    // Writes the header (text with its lines ended, without byte order mark):
    // format 0 into the 4096-byte block of dataName, format 1 at the start of
    // dataName, format 2 into headerName. -102 when a file cannot be made,
    // -103 when the header does not fit into the block of format 0.
    int Open(int format, const UnicodeString& headerName, const UnicodeString& dataName,
             const std::string& header);
    bool IsOpen() const { return file_.IsOpen(); }
    bool Failed() const { return failed_; }
    int Format() const { return format_; }
    const UnicodeString& DataName() const { return dataName_; }

    // Rows of channels values each, row after row.
    void WriteDoubleRows(const double* values, int rows, int channels, int textDecimals,
                         char decimalSeparator);
    void WriteFloatRows(const float* values, int rows, int channels, char decimalSeparator);
    // Flushes and closes; false when anything was lost.
    bool Close();

private:
    void Put(const void* bytes, std::size_t n);
    template <class V> void WriteRows(const V* values, int rows, int channels, int textDecimals,
                                      char decimalSeparator);

    // Made under a temporary name and renamed onto its name at once, so
    // nothing planted at the checked name is written through.
    ExportFileT file_;
    int format_ = 0;
    bool failed_ = false;
    UnicodeString dataName_;
    std::vector<char> textBuffer_;
};

// The recording control: settling is the window's; this starts, feeds and
// finishes records tick by tick.
class TabrinRecorderT {
public:
    explicit TabrinRecorderT(TabrinRecordHostT& host);
    ~TabrinRecorderT();
    TabrinRecorderT(const TabrinRecorderT&) = delete;
    TabrinRecorderT& operator=(const TabrinRecorderT&) = delete;

    TabrinRecordSettingsT settings;
    // Values (or samples) per second of every channel.
    double valueRate = 1.0;
    // Decimal separator of text data (from the user's format settings).
    char decimalSeparator = '.';

    // Clears counters and flags for a new run; prePending as at switch-on.
    void Start(bool prePending);
    // Closes an open record as incomplete.
    void Stop();

    // One value tick (characteristic values) or one frame (signals).
    void ProcessValueTick();
    void ProcessSignalTick();
    int WritePostTriggerSignals(int offset, int count);
    // Starts a record: 0, -105 blocked, -102 no file.
    int WriteRecordFile(int triggerOffset);
    void FinishRecord();
    void CloseIncompleteRecord();

    // The header of a record as it would be written now (CR LF lines).
    std::string BuildHeader();
    // The base name (pattern or field) with the format's extension.
    UnicodeString BaseName(bool dataFile) const;

    bool Recording() const { return file_ != nullptr; }
    bool prePending = false;
    bool overallAlarm = false;
    bool overallTrigger = false;
    int RecordCount = 0;
    long long PostTriggerCount = 0;
    long long PostTriggerTarget = 0;
    // Name of the file being (or last) written; format 2 the data file.
    UnicodeString currentName;
    bool DeadTimeRunning() const;
    void StopDeadTime();
    int GetOverallState() const { return overallAlarm ? 2 : (overallTrigger ? 1 : 0); }
    int BytesPerValue() const { return settings.signals ? 4 : 8; }

private:
    void AppendValueRow();
    void WriteSignals(bool history, int offset, int count);
    void CloseFailedRecord();
    void DeadTimeElapsed(TObject* sender);
    int ProgressPercent() const;

    TabrinRecordHostT& host_;
    std::unique_ptr<TabrinRecordFileT> file_;
    std::unique_ptr<TTimer> deadTimer_;
    bool headerRefusalLogged_ = false;
};

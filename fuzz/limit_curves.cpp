// Limit-curve files ".pxlim" as the analyzers read them: the file reader on
// its own, and the shared limit table opening a file through its button or
// naming it in the settings.
//
// Input: byte 0 chooses, the rest is the file.
//   bits 0-1  0 the reader alone, 1 the table's open button, 2 the table's
//             settings, 3 the open button of an order table
//   bit 2     the band analyzer's accepted types (410, 456) instead of 410, 450
//   bit 3     the window shows 1/min instead of Hz
//   bit 4     the table holds rows before the file is read
// The reader answers 0 or -100 for a file that is there, replaces the rows
// only with 0, keeps at most its maximum of finite points and reads the same
// text from the file as from the bytes; the points it read are written and
// read back alike. The table takes the points read (within its columns,
// sorted and chained) or keeps its rows and tells the user once when the
// open button chose the file. No file is written or deleted.
#include "FuzzFiles.h"

#include "Buttons.h"
#include "Classes.h"
#include "DialogCheck.h"
#include "Dialogs.h"
#include "FennicFrameLimit.h"
#include "Controls.h"
#include "Inihelper.h"
#include "TreeList.h"
#include "Windows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// What the table asks of its analyzer: Hz or 1/min, and a highest order.
class Host : public FennicLimitHost {
public:
    void DrawLimitCurve() override {}
    void HideLimitCurve() override {}
    void ShowLimitSeries(bool) override {}
    bool IsRunning() const override { return false; }
    void ClearOutputStatesSent() override {}
    void UpdateAllLimitCurves() override {}
    int GetLimitFileType() const override { return kLimitFileTypeFennic; }
    double GetOrderFactor() const override { return orderAxis ? 1.0 : 1.0 / unitToHz; }
    double GetFrequencyUnitFactor() const override { return orderAxis ? 1.0 : unitToHz; }
    double GetHzToUnit() const override { return 1.0 / unitToHz; }
    double GetOrderLimitMaximum() const override { return 200.0; }

    double unitToHz = 1.0;
    bool orderAxis = false;
};

// The bytes as text mode reads them: CR LF as "\n".
std::string TextMode(const std::uint8_t* data, std::size_t size) {
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            continue;
        text += static_cast<char>(data[i]);
    }
    return text;
}

bool SameRows(const std::vector<LimitRowT>& a, const std::vector<LimitRowT>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1 || a[i].x2 != b[i].x2 || a[i].y2 != b[i].y2 ||
            a[i].on != b[i].on)
            return false;
    return true;
}

bool Refused(LimitFileProblem p) {
    return p == LimitFileProblem::NoByteOrderMark || p == LimitFileProblem::NoVersion ||
           p == LimitFileProblem::WrongVersion || p == LimitFileProblem::NoInstrument ||
           p == LimitFileProblem::WrongInstrument;
}

// The reader on the file; its rows (or none when it refused the file).
int ReadAlone(const UnicodeString& path, const std::vector<int>& types, std::size_t size,
              std::vector<LimitRowT>& read, const std::string& text) {
    const std::vector<LimitRowT> sentinel{{-7, -7, -7, -7, -7}};
    std::vector<LimitRowT> rows = sentinel;
    LimitFileStatusT status;
    const int r = ReadLimitFile(path, types, rows, &status);
    Check(r == 0 || r == -100);
    if (r == 0) {
        Check(!Refused(status.Problem));
        Check(rows.size() <= kLimitFileMaxPoints);
        Check(status.Problem != LimitFileProblem::TooManyPoints ||
              rows.size() == kLimitFileMaxPoints);
        for (const LimitRowT& row : rows)
            Check(std::isfinite(row.x1) && std::isfinite(row.y1) && row.x2 == 0 && row.y2 == 0);
    } else {
        Check(Refused(status.Problem));
        Check(SameRows(rows, sentinel));
    }
    Check(status.Problem == LimitFileProblem::None || status.Line >= 1);

    // The same text given directly (a file beyond the reader's limit is
    // judged by its beginning, which only the file reader cuts).
    if (size < (1u << 20)) {
        std::vector<LimitRowT> parsed = sentinel;
        LimitFileStatusT parsedStatus;
        const int p = ParseLimitFile(text, types, parsed, &parsedStatus);
        Check(p == r && SameRows(parsed, rows));
        Check(parsedStatus.Problem == status.Problem && parsedStatus.Line == status.Line);
    }
    if (r != 0)
        return r;

    // Written and read back: the same count, and a second writing gives the
    // same text.
    const std::string written = LimitFileText(types.front(), rows);
    std::vector<LimitRowT> again;
    LimitFileStatusT againStatus;
    Check(ParseLimitFile(written, types, again, &againStatus) == 0);
    Check(againStatus.Problem == LimitFileProblem::None && again.size() == rows.size());
    Check(LimitFileText(types.front(), again) == written);
    read = rows;
    return r;
}

struct Point {
    double x;
    double y;
    int on;
    bool operator<(const Point& o) const { return std::tie(x, y, on) < std::tie(o.x, o.y, o.on); }
    bool operator==(const Point& o) const { return x == o.x && y == o.y && on == o.on; }
};

void ThroughTable(const UnicodeString& path, const std::vector<int>& types, int reader, bool rpm,
                  bool held, int code, const std::vector<LimitRowT>& read) {
    Host host;
    host.unitToHz = rpm ? 1.0 / 60.0 : 1.0;
    const bool order = reader == 3;
    host.orderAxis = order;
    TForm form(nullptr);
    auto* table = new TFrame_LimitFyx(&form, static_cast<FennicLimitHost*>(&host));
    table->SetParent(&form);
    table->AcceptedFileTypes = types;
    table->Init(order);
    table->SetMaxFrequency(20000.0);
    if (held) {
        auto lines = std::make_unique<TStringList>();
        for (const char* line :
             {"Version=2.0", "Build=7000", "LimitCount 0=2", "xLimit_0 0=10", "yLimit_0 0=1",
              "LimitOn_0 0=1", "xLimit_1 0=30", "yLimit_1 0=2", "LimitOn_1 0=0", "LimitCount_o 0=1",
              "xLimit_0_o 0=1.5", "yLimit_0_o 0=2", "LimitOn_0_o 0=1"})
            lines->Add(line);
        ConfigIOT settings(lines.get());
        table->ReadConfig(settings, " 0");
    }
    const std::vector<LimitRowT> before = table->GetRows();
    DialogService().Reset();
    if (reader == 2) {
        auto lines = std::make_unique<TStringList>();
        lines->Add("Version=2.0");
        lines->Add("Build=7000");
        lines->Add("LimitFileName 0=" + path);
        ConfigIOT settings(lines.get());
        table->ReadConfig(settings, " 0");
    } else {
        DialogService().PushFile(path);
        table->BitBtn_OpenLimits->Click();
    }
    Check(table->LimitFileName == path);
    const std::vector<LimitRowT> rows = table->GetRows();
    if (code != 0) {
        Check(SameRows(rows, before));
        Check(MessagesShown() == (reader == 2 ? 0 : 1));
        return;
    }
    Check(MessagesShown() == 0);
    Check(rows.size() == read.size());
    // The points read, held within the columns, in abscissa order and each
    // segment running to the next point.
    const double factor = order ? 1.0 : host.GetOrderFactor();
    std::vector<Point> want, got;
    for (const LimitRowT& row : read)
        want.push_back({table->cxCol_Limits_x1->Clamp(row.x1 * factor),
                        table->cxCol_Limits_y1->Clamp(row.y1), row.on != 0 ? 1 : 0});
    for (const LimitRowT& row : rows)
        got.push_back({row.x1, row.y1, row.on});
    std::sort(want.begin(), want.end());
    std::vector<Point> sortedGot = got;
    std::sort(sortedGot.begin(), sortedGot.end());
    Check(want == sortedGot);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Check(rows[i].x1 >= table->cxCol_Limits_x1->MinValue &&
              rows[i].x1 <= table->cxCol_Limits_x1->MaxValue);
        if (i + 1 < rows.size()) {
            Check(rows[i].x1 <= rows[i + 1].x1);
            Check(rows[i].x2 == rows[i + 1].x1 && rows[i].y2 == rows[i + 1].y1);
        } else {
            Check(rows[i].x2 == table->MaxAbscissa * factor && rows[i].y2 == rows[i].y1);
        }
    }
    Check(table->BitBtn_NewLimit->Enabled() == (rows.size() < kMaxLimitRows));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const int reader = choice & 3;
    const std::vector<int> types =
        (choice & 4) ? std::vector<int>{kLimitFileTypeFennic, 456}
                     : std::vector<int>{kLimitFileTypeFennic, kLimitFileTypeFennic3D};
    // Questions nobody answers take their default without a word.
    DialogService().OnUnanswered = [](const UnicodeString&) {};

    const UnicodeString path = fuzz::WriteFile("curve.pxlim", data + 1, size - 1);
    const std::map<std::string, std::string> before = fuzz::Snapshot();
    std::vector<LimitRowT> read;
    const int code = ReadAlone(path, types, size - 1, read, TextMode(data + 1, size - 1));
    if (reader != 0)
        ThroughTable(path, types, reader, (choice & 8) != 0, (choice & 16) != 0, code, read);
    ProcessMessages();
    Check(fuzz::Snapshot() == before);
    DialogService().Reset();
    std::filesystem::remove(NativePath(path));
    return 0;
}

// The result writers of the window with 3D views: the shown chart (the
// waterfall in the 3D view, else the spectrum chart) as a picture with a
// block of captions under it, and the spectra as a text table: the shown one
// in the 2D view, every filled entry of the history, oldest first, in the 3D
// view. Files go through the export frame's WriteResultFile, so a file is
// there under its name only when it is complete; a file that cannot be
// written is logged and never named as stored.
#include "Fennic3DForm.h"

#include "Fennic3DChannel.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameCursor.h"
#include "Fennic3DFrameExport.h"
#include "Fennic3DWaterfallCursors.h"
#include "FennicAbscissa.h"
#include "FennicSignalFrames.h"

#include "Clipboard.h"
#include "DateUtils.h"
#include "Filehelper.h"
#include "Logger.h"
#include "PictureExport.h"
#include "SysUtils.h"
#include "WriteUtf8.h"

#include <locale>
#include <sstream>
#include <vector>

using fennic3d::T;

namespace {

// Caption block under an exported picture.
constexpr int kDateBand = 20;
constexpr int kLineHeight = 15;
constexpr int kCaptionTop = 5;
constexpr int kColumnLeft = 160;
constexpr int kCursorColumnGap = 150;
constexpr const char* kCaptionFont = "Microsoft Sans Serif";

// Status panels: sensor, source, amplitude kind.
constexpr int kPanelSensor = 0;
constexpr int kPanelSource = 1;
constexpr int kPanelAmplitudeKind = 3;

UnicodeString PanelText(const Fennic3DChannel& channel, int panel) {
    if (channel.StatusBar == nullptr)
        return {};
    const TStatusPanel* item = channel.StatusBar->Panels()->Items(panel);
    return item ? item->Text() : UnicodeString();
}

UnicodeString ParameterText(const TFrame_SignalFyx* frame) {
    return frame && frame->ComboBox_Parameter ? frame->ComboBox_Parameter->Text() : UnicodeString();
}

UnicodeString CaptionOf(const TControl* control) {
    if (const auto* label = dynamic_cast<const TLabel*>(control))
        return label->Caption();
    if (const auto* box = dynamic_cast<const TGroupBox*>(control))
        return box->Caption();
    return {};
}

void LogNotWritten(const UnicodeString& name) {
    MsgToLogger(2, 1, "Fennic3D: result file not written: " + name);
}

// Writes name through the export frame; a failure is logged and the frame
// then names no file.
void StoreResult(TFrame_Export* frame, const UnicodeString& name, const ResultFileWriter& write) {
    if (frame == nullptr || name.IsEmpty())
        return;
    if (frame->WriteResultFile(name, write) != 0)
        LogNotWritten(name);
}

// One cursor of the shown view's cursor panel as the captions show it.
struct CaptionCursorT {
    bool on = false;
    TColor color = clBlack;
    UnicodeString head;      // the group's caption
    UnicodeString frequency; // the frequency label
    UnicodeString value;     // the channel's value label
};

} // namespace

// ---------------------------------------------------------------- sources

TChart* TForm_Fennic3D::WaterfallChart() const {
    // Only the waterfall frame is ever kept in this slot.
    const auto* frame = static_cast<const TFrame_Chart*>(chartFrame);
    return frame ? frame->Chart : nullptr;
}

TChart* TForm_Fennic3D::ExportSourceChart() const {
    if (view3D)
        if (TChart* waterfall = WaterfallChart())
            return waterfall;
    return Chart1;
}

void TForm_Fennic3D::BitBtn_CopyClick(TObject* /*Sender*/) {
    if (exportFrame)
        exportFrame->ExportNow();
}

void TForm_Fennic3D::CreateExportFrame() {
    exportFrame = new TFrame_Export(this, this);
    exportFrame->SetParent(TabSheet_DataTransfer);
    exportFrame->SetAlign(alClient);
    exportFrame->Init();
    if (BitBtn_Copy && !BitBtn_Copy->OnClick)
        BitBtn_Copy->OnClick = [this](TObject* s) { BitBtn_CopyClick(s); };
}

// ---------------------------------------------------------------- pictures

void TForm_Fennic3D::DrawExportCaptions(TCanvas& canvas, int y0) {
    const Fennic3DChannel* channel = Channel();
    const TFrame_SignalFyx* signal = channel ? channel->GetSignalFrame() : nullptr;
    // Each caption is drawn on its own white box, so a later caption
    // covers what an earlier, longer one left under it.
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWhite;
    canvas.Font.Name = kCaptionFont;
    canvas.Font.Size = 8;
    canvas.Font.Color = clBlack;
    canvas.TextOut(0, y0, DateTimeToStr(Now()));
    if (channel == nullptr)
        return;
    const int y1 = y0 + kLineHeight;
    canvas.Font.Color = channel->Color;
    canvas.TextOut(0, y1,
                   PanelText(*channel, kPanelSensor) + " -> " + PanelText(*channel, kPanelSource));

    // The cursor panel of the shown view (only the panel frames are kept in
    // these slots).
    const auto* panel =
        static_cast<const TFrame_Cursor_Fyx3D*>(view3D ? cursor3DFrame : cursor2DFrame);
    CaptionCursorT cursors[2];
    if (panel != nullptr) {
        for (int i = 0; i < 2; ++i) {
            CaptionCursorT& c = cursors[i];
            const CursorDataT* data = panel->cursor[static_cast<std::size_t>(i)];
            const TCheckBox* box =
                i == 0 ? panel->CheckBox_Cursor1_Active : panel->CheckBox_Cursor2_Active;
            c.on = data ? data->active : (box && box->Checked());
            if (data && data->tool)
                c.color = data->tool->Pen.Color;
            c.head = CaptionOf(i == 0 ? panel->GroupBox_Cursor1 : panel->GroupBox_Cursor2);
            c.frequency = CaptionOf(i == 0 ? panel->Label_f1 : panel->Label_f2);
            c.value = CaptionOf(i == 0 ? panel->Label_Cursor1_1 : panel->Label_Cursor2_1);
        }
    }

    if (!cursors[0].on && !cursors[1].on) {
        canvas.Font.Color = channel->Color;
        canvas.TextOut(kColumnLeft, y1,
                       ParameterText(signal) + "   " +
                           (signal ? signal->GetMeasurandText() : UnicodeString()) + "   " +
                           (signal ? signal->GetUnitText() : UnicodeString()));
        return;
    }
    // Each column's values begin after its head; the second column stands
    // a fixed gap right of where the first begins, whether or not the first
    // is on.
    int x = kColumnLeft;
    for (int i = 0; i < 2; ++i) {
        const CaptionCursorT& c = cursors[i];
        if (!c.on)
            continue;
        x += i * kCursorColumnGap;
        canvas.Font.Color = c.color;
        const UnicodeString head = c.head.Trim() + "   ";
        const int values = x + canvas.TextWidth(head);
        canvas.TextOut(x, y0, head + c.frequency);
        canvas.Font.Color = channel->Color;
        canvas.TextOut(x, y1, PanelText(*channel, kPanelAmplitudeKind));
        canvas.TextOut(values, y1, c.value);
    }
}

void TForm_Fennic3D::ExportBitmap(int kind, bool png) {
    TChart* chart = ExportSourceChart();
    if (chart == nullptr || Chart1 == nullptr)
        return;
    // Both views take the same place in the window: Chart1's rectangle.
    std::unique_ptr<TBitmap> bitmap =
        chart->TeeCreateBitmap(clWhite, TRect{0, 0, Chart1->Width() - 1, Chart1->Height() - 1});
    if (!bitmap)
        return;
    const int chartHeight = bitmap->Height();
    // The added rows are white: the platform's resize fills new pixels so.
    bitmap->SetHeight(chartHeight + kDateBand + kLineHeight * channelCount);
    DrawExportCaptions(bitmap->Canvas(), chartHeight + kCaptionTop);

    if (kind == 1) {
        WithClipboard(*this,
                      [&](TClipboard& clipboard) { AssignPicture(clipboard, *bitmap, png); });
        return;
    }
    if (exportFrame == nullptr)
        return;
    const UnicodeString name =
        kind == 3 ? exportFrame->BuildFileNameWithExtension() : exportFrame->BuildFileName();
    StoreResult(exportFrame, name, SavingResultWriter([&](const UnicodeString& path) {
                    SavePicture(*bitmap, path, png);
                }));
}

void TForm_Fennic3D::ExportMetafile(int kind) {
    TChart* chart = ExportSourceChart();
    if (chart == nullptr || Chart1 == nullptr)
        return;
    TMetafile picture;
    if (!ChartMetafileWithBand(
            *chart, TRect{0, 0, Chart1->Width(), Chart1->Height()},
            kDateBand + kLineHeight * channelCount,
            [&](TCanvas& canvas, int chartHeight) {
                DrawExportCaptions(canvas, chartHeight + kCaptionTop);
            },
            picture))
        return;

    if (kind == 1) {
        WithClipboard(*this, [&](TClipboard& clipboard) { clipboard.Assign(picture); });
        return;
    }
    if (exportFrame == nullptr)
        return;
    StoreResult(exportFrame, exportFrame->BuildFileName(),
                SavingResultWriter([&](const UnicodeString& path) { picture.SaveToFile(path); }));
}

// ---------------------------------------------------------------- text table

bool TForm_Fennic3D::BuildExportText(std::string& text) {
    text.clear();
    Fennic3DChannel* channel = Channel();
    if (channel == nullptr || !channel->HasLastEntry())
        return false;
    const TFrame_SignalFyx* signal = channel->GetSignalFrame();
    const bool phase = channel->PhaseAxis != nullptr && channel->PhaseAxis->EndPosition() > 0;
    const auto pick = [](const std::array<UnicodeString, 2>& texts, int i) {
        return i >= 0 && i < 2 ? texts[static_cast<std::size_t>(i)] : UnicodeString();
    };

    std::ostringstream out;
    out.imbue(std::locale::classic());
    WriteUtf8(out, DateTimeToStr(Now())) << "\n";
    WriteUtf8(out << "\t", PanelText(*channel, kPanelSensor)) << (phase ? "\t" : "") << "\n";
    WriteUtf8(out << "\t", PanelText(*channel, kPanelSource)) << (phase ? "\t" : "") << "\n";
    WriteUtf8(out, pick(unitSymbols, unitIndex)) << "\t";
    WriteUtf8(out, signal ? signal->GetMeasurandText() : UnicodeString());
    if (phase)
        WriteUtf8(out << "\t", T("Phase"));
    out << "\n";
    WriteUtf8(out, pick(unitNames, unitIndex)) << "\t";
    WriteUtf8(out, signal ? signal->GetUnitTextSingleLine() : UnicodeString());
    if (phase)
        WriteUtf8(out << "\t", "°");
    out << "\n";
    WriteUtf8(out << "\t", ParameterText(signal)) << (phase ? "\t" : "") << "\n";

    // Oldest first: from the write position to the end, then from the start.
    SpectrumHistoryT& history = channel->History;
    const int count = history.Capacity();
    const int start = static_cast<int>(history.WriteIndex());
    const int shown = channel->GetShownIndex();
    int written = 0;
    std::vector<float> amplitude, phases;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        const FFTDataT* entry = history.Entry(i);
        if (entry == nullptr || !entry->filled || (!view3D && i != shown))
            continue;
        ++written;
        if (view3D)
            out << written << "/" << count;
        out << "\tt = " << entry->time << " s\n";
        long long first = 0;
        const unsigned lines = channel->VisibleLines(i, first);
        amplitude.assign(lines, 0.0f);
        phases.assign(phase ? lines : 0, 0.0f);
        const unsigned rows =
            channel->GetSpectrum(i, nullptr, amplitude.data(), phase ? phases.data() : nullptr);
        if (rows == 0 || entry->data == nullptr)
            continue;
        const float* columns[2] = {amplitude.data(), phases.data()};
        std::ostringstream numbers;
        VectorsToFile(columns, phase ? 2 : 1, static_cast<int>(rows), numbers);
        // The abscissa per row in double: single precision cannot tell
        // neighbouring fine lines apart high up.
        const double step = entry->data->Spacing() * hzToUnit;
        const double firstLine = static_cast<double>(first);
        const int decimals = fennic::AbscissaDecimals(step, (firstLine + rows - 1) * step);
        std::string body = fennic::PrependAbscissa(numbers.str(), static_cast<int>(rows), decimals,
                                                   [&](int r) { return (firstLine + r) * step; });
        ApplyUserDecimalSeparator(body);
        out << body;
    }
    text = out.str();
    return true;
}

void TForm_Fennic3D::ExportText(int kind) {
    std::string text;
    if (!BuildExportText(text))
        return;
    if (kind == 1) {
        WithClipboard(*this, [&](TClipboard& clipboard) {
            clipboard.SetAsText(UnicodeString::FromUtf8(text));
        });
        return;
    }
    if (exportFrame == nullptr)
        return;
    StoreResult(exportFrame, exportFrame->BuildFileName(), TextResultWriter(text));
}

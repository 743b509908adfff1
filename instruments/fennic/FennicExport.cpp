// The result writers of the analyzer window: the chart as a picture (bitmap,
// PNG or vector picture) with a block of caption rows under it, and the
// spectra of the shown channels as a tab-separated text table. Where a
// result goes is the export frame's business; files are written through its
// WriteResultFile, so a file appears only when it is complete.
#include "FennicForm.h"

#include "Clipboard.h"
#include "DateUtils.h"
#include "FennicChannel.h"
#include "FennicAbscissa.h"
#include "FennicData.h"
#include "FennicFrameExport.h"
#include "FennicKernels.h"
#include "FennicSignalFrames.h"
#include "Filehelper.h"
#include "PictureExport.h"
#include "SysUtils.h"
#include "WriteUtf8.h"

#include <algorithm>
#include <cmath>
#include <sstream>

using fennic::T;

namespace {

// Caption block under an exported chart picture.
constexpr int kDateBand = 20;
constexpr int kLineHeight = 15;
constexpr int kCursorColumnLeft = 160;
constexpr int kCursorColumnGap = 150;
constexpr const char* kCaptionFont = "Microsoft Sans Serif";

// A channel needs more rows than any real spectrum holds only when the axis
// is far outside the analysed range; such a channel contributes zeros
// rather than an allocation of that size.
constexpr int kMaxChannelRows = 1 << 26;

UnicodeString PanelText(const FennicChannel& channel, int panel) {
    if (channel.StatusBar == nullptr)
        return UnicodeString();
    const TStatusPanel* item = channel.StatusBar->Panels()->Items(panel);
    return item ? item->Text() : UnicodeString();
}

// Sensor text, source text and characteristic abbreviation of the bar.
UnicodeString SensorText(const FennicChannel& channel) {
    return PanelText(channel, 0);
}
UnicodeString SourceText(const FennicChannel& channel) {
    return PanelText(channel, 1);
}
UnicodeString ParameterAbbreviation(const FennicChannel& channel) {
    return PanelText(channel, 3);
}

UnicodeString ParameterName(const FennicChannel& channel) {
    const TFrame_SignalFyx* frame = channel.GetSignalFrame();
    return frame && frame->ComboBox_Parameter ? frame->ComboBox_Parameter->Text() : UnicodeString();
}
UnicodeString QuantityText(const FennicChannel& channel) {
    const TFrame_SignalFyx* frame = channel.GetSignalFrame();
    return frame ? frame->GetMeasurandText() : UnicodeString();
}
UnicodeString ChannelUnitText(const FennicChannel& channel) {
    const TFrame_SignalFyx* frame = channel.GetSignalFrame();
    return frame ? frame->GetUnitText() : UnicodeString();
}
UnicodeString UnitTextSingleLine(const FennicChannel& channel) {
    const TFrame_SignalFyx* frame = channel.GetSignalFrame();
    return frame ? frame->GetUnitTextSingleLine() : UnicodeString();
}

// Stores a result in the file the export frame names (its fixed name for
// the e-mail reporters); nothing without a frame or a name.
void StoreResult(TFrame_ExportFyx* frame, bool fixedName, const ResultFileWriter& write) {
    if (frame == nullptr)
        return;
    const UnicodeString name = fixedName ? frame->BuildFixedFileName() : frame->BuildFileName();
    if (!name.IsEmpty())
        frame->WriteResultFile(name, write);
}

} // namespace

std::ostream& TForm_Fennic::WriteUtf8Text(std::ostream& stream, const UnicodeString& text) {
    return WriteUtf8(stream, text);
}

// ---------------------------------------------------------------- pictures

void TForm_Fennic::DrawExportCaptions(TCanvas& canvas, int y0) {
    const int shown = std::clamp(NumChannels, 0, 4);
    canvas.Brush.Style = bsClear;
    canvas.Font.Size = 8;
    canvas.Font.Name = kCaptionFont;
    canvas.Font.Color = clBlack;
    canvas.TextOut(0, y0, DateTimeToStr(Now()));

    int y = y0;
    for (int i = 0; i < shown; ++i) {
        const FennicChannel& channel = *Channels[i];
        y += kLineHeight;
        canvas.Font.Color = channel.Color;
        canvas.TextOut(0, y, SensorText(channel) + " -> " + SourceText(channel));
    }

    const bool anyCursor = Cursors[0].Active || Cursors[1].Active;
    if (!anyCursor) {
        y = y0;
        for (int i = 0; i < shown; ++i) {
            const FennicChannel& channel = *Channels[i];
            y += kLineHeight;
            canvas.Font.Color = channel.Color;
            canvas.TextOut(kCursorColumnLeft, y,
                           ParameterName(channel) + "   " + QuantityText(channel) + "   " +
                               ChannelUnitText(channel));
        }
        return;
    }

    // Each column's values begin after its head text; the next column
    // starts a fixed gap to the right of there.
    int x = kCursorColumnLeft;
    for (int k = 0; k < 2; ++k) {
        const CursorT& cursor = Cursors[k];
        if (!cursor.Active)
            continue;
        y = y0;
        x += kCursorColumnGap * k;
        const int left = x;
        canvas.Font.Color = cursor.Tool ? cursor.Tool->Pen.Color : clBlack;
        const UnicodeString head =
            (cursor.GroupBox ? cursor.GroupBox->Caption().Trim() : UnicodeString()) + "   ";
        const int values = left + canvas.TextWidth(head);
        canvas.TextOut(left, y,
                       head + (cursor.FreqLabel ? cursor.FreqLabel->Caption() : UnicodeString()));
        for (int i = 0; i < shown; ++i) {
            const FennicChannel& channel = *Channels[i];
            y += kLineHeight;
            canvas.Font.Color = channel.Color;
            canvas.TextOut(left, y, ParameterAbbreviation(channel));
            const TLabel* readout = channel.CursorLabels[k];
            if (readout == nullptr)
                readout = k == 0 ? Label_Cursor1[i] : Label_Cursor2[i];
            if (readout != nullptr)
                canvas.TextOut(values, y, readout->Caption());
        }
        x = values;
    }
}

void TForm_Fennic::ExportChartImage(int destination, bool png) {
    if (Chart1 == nullptr)
        return;
    const int width = Chart1->Width();
    const int height = Chart1->Height();
    std::unique_ptr<TBitmap> bitmap =
        Chart1->TeeCreateBitmap(clWhite, TRect{0, 0, width - 1, height - 1});
    if (!bitmap)
        return;
    const int chartHeight = bitmap->Height();
    const int shown = std::clamp(NumChannels, 0, 4);
    // The added rows are white: the platform's resize fills new pixels so.
    bitmap->SetHeight(chartHeight + kDateBand + kLineHeight * shown);
    DrawExportCaptions(bitmap->Canvas(), chartHeight + 5);

    if (destination == 1) {
        WithClipboard(*this,
                      [&](TClipboard& clipboard) { AssignPicture(clipboard, *bitmap, png); });
        return;
    }
    StoreResult(ExportFrame, destination != 2, SavingResultWriter([&](const UnicodeString& path) {
                    SavePicture(*bitmap, path, png);
                }));
}

void TForm_Fennic::ExportChartMetafile(int destination) {
    if (Chart1 == nullptr)
        return;
    const int shown = std::clamp(NumChannels, 0, 4);
    TMetafile picture;
    if (!ChartMetafileWithBand(
            *Chart1, TRect{0, 0, Chart1->Width(), Chart1->Height()},
            kDateBand + kLineHeight * shown,
            [&](TCanvas& canvas, int chartHeight) { DrawExportCaptions(canvas, chartHeight + 5); },
            picture))
        return;

    if (destination == 1) {
        WithClipboard(*this, [&](TClipboard& clipboard) { clipboard.Assign(picture); });
        return;
    }
    StoreResult(ExportFrame, false,
                SavingResultWriter([&](const UnicodeString& path) { picture.SaveToFile(path); }));
}

// ---------------------------------------------------------------- text table

bool TForm_Fennic::BuildSpectrumText(std::string& text) {
    text.clear();
    const int shown = std::clamp(NumChannels, 0, 4);
    if (shown == 0 || Chart1 == nullptr)
        return false;
    for (int i = 0; i < shown; ++i) {
        // A set allocated for a measurement holds no spectrum until the
        // first one arrives.
        const FFTDataT* set = Channels[i]->CurrentResult;
        if (set == nullptr || !set->HasData || !set->Data || !(set->Data->Spacing() > 0.0))
            return false;
    }
    const bool phase = ComboBox_PhaseSize && ComboBox_PhaseSize->ItemIndex() > 0;

    std::ostringstream out;
    auto end = [&](int i) { out << (i + 1 < shown ? "\t" : "\n"); };
    WriteUtf8Text(out, DateTimeToStr(Now())) << "\n";
    out << "\t";
    for (int i = 0; i < shown; ++i) {
        WriteUtf8Text(out, SensorText(*Channels[i])) << (phase ? "\t" : "");
        end(i);
    }
    out << "\t";
    for (int i = 0; i < shown; ++i) {
        WriteUtf8Text(out, SourceText(*Channels[i])) << (phase ? "\t" : "");
        end(i);
    }
    WriteUtf8Text(out, GetAxisSymbol()) << "\t";
    for (int i = 0; i < shown; ++i) {
        WriteUtf8Text(out, QuantityText(*Channels[i]));
        if (phase)
            WriteUtf8Text(out << "\t", T("Phase"));
        end(i);
    }
    WriteUtf8Text(out, GetAxisUnit()) << "\t";
    for (int i = 0; i < shown; ++i) {
        WriteUtf8Text(out, UnitTextSingleLine(*Channels[i]));
        if (phase)
            WriteUtf8Text(out << "\t", "°");
        end(i);
    }
    out << "\t";
    for (int i = 0; i < shown; ++i) {
        WriteUtf8Text(out, ParameterName(*Channels[i])) << (phase ? "\t" : "");
        end(i);
    }

    // Rows: the first channel's lines in the visible range, clipped to the
    // lines it holds. Every channel fills those rows from its own lines;
    // rows it has no line for hold 0.
    const double toHz = GetFrequencyUnitFactor();
    const double lo = Chart1->BottomAxis()->Minimum() * toHz;
    const double hi = Chart1->BottomAxis()->Maximum() * toHz;
    const DataSetT<float>& first = *Channels[0]->CurrentResult->Data;
    const double spacing = first.Spacing();
    const double lines = static_cast<double>(first.Points().size());
    const double i0 = std::clamp(std::floor(lo / spacing), 0.0, lines);
    const double i1 = std::clamp(std::ceil(hi / spacing), 0.0, lines);
    const int rows = i1 > i0 ? static_cast<int>(i1 - i0) : 0;

    // The value columns; the abscissa is computed per row in double, as
    // single precision cannot tell neighbouring lines apart high up.
    const int columns = shown * (phase ? 2 : 1);
    std::vector<std::vector<float>> table(static_cast<size_t>(columns),
                                          std::vector<float>(static_cast<size_t>(rows), 0.0f));
    std::vector<float> a, p;
    for (int i = 0; i < shown && rows > 0; ++i) {
        FennicChannel& channel = *Channels[i];
        const DataSetT<float>& data = *channel.CurrentResult->Data;
        const int own = CountLinesInRange(data, lo, hi);
        if (own <= 0 || own > kMaxChannelRows)
            continue;
        a.assign(static_cast<size_t>(own), 0.0f);
        p.assign(static_cast<size_t>(own), 0.0f);
        channel.FillExportColumns(nullptr, a.data(), phase ? p.data() : nullptr);
        // Row r of the table is line i0 + r; the channel's arrays start at
        // its own first visible line.
        const double ownFirst = std::floor(lo / data.Spacing());
        const int column = phase ? 2 * i : i;
        for (int r = 0; r < rows; ++r) {
            const double j = i0 + r - ownFirst;
            if (j < 0 || j >= own)
                continue;
            const auto k = static_cast<size_t>(j);
            table[static_cast<size_t>(column)][static_cast<size_t>(r)] = a[k];
            if (phase)
                table[static_cast<size_t>(column + 1)][static_cast<size_t>(r)] = p[k];
        }
    }
    if (rows > 0) {
        std::vector<const float*> vectors;
        for (const auto& column : table)
            vectors.push_back(column.data());
        std::ostringstream numbers;
        VectorsToFile(vectors.data(), columns, rows, numbers);
        const std::string values = numbers.str();

        // Each row: the line's abscissa in the shown unit, then the values.
        const double step = spacing * GetOrderFactor();
        const int decimals = fennic::AbscissaDecimals(step, (i0 + rows - 1) * step);
        std::string body =
            fennic::PrependAbscissa(values, rows, decimals, [&](int r) { return (i0 + r) * step; });
        ApplyUserDecimalSeparator(body);
        out << body;
    }
    text = out.str();
    return true;
}

void TForm_Fennic::ExportSpectrumText(int destination) {
    std::string text;
    if (!BuildSpectrumText(text))
        return;
    if (destination == 1) {
        WithClipboard(*this, [&](TClipboard& clipboard) {
            clipboard.SetAsText(UnicodeString::FromUtf8(text));
        });
        return;
    }
    // Text mode: every LF of the table becomes CR LF in the file.
    StoreResult(ExportFrame, false, TextResultWriter(text));
}

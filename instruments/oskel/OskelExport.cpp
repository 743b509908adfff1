// The oscilloscope's exports: the chart as a picture (bitmap, PNG or vector
// picture) with a caption of date, cursors and channels under it, the shown
// samples as a tab-separated text table, and the shown samples as a WAVE
// file. Nothing here shows a message: a failing step ends the export.
#include "OskelForm.h"

#include "Clipboard.h"
#include "DateUtils.h"
#include "Dirhelper.h"
#include "ExportFile.h"
#include "ExportLegend.h"
#include "Filehelper.h"
#include "Graphics.h"
#include "OskelChannel.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "PictureExport.h"
#include "SysUtils.h"
#include "Wavehelper.h"
#include "WriteUtf8.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

using oskel::T;

namespace {

using ExportLegend::kLineHeight;
constexpr int kCaptionPoints = 8;
// Rows of a text file are formatted and written this many at a time.
constexpr int kRowBlock = 1000;
// Most characters of one row: the time, then one value per channel.
constexpr std::size_t kTimeChars = 14;
constexpr std::size_t kValueChars = 12;

UnicodeString PanelText(const OskelChannel& channel, int panel) {
    if (channel.statusBar == nullptr)
        return UnicodeString();
    const TStatusPanel* item = channel.statusBar->Panels()->Items(panel);
    return item != nullptr ? item->Text() : UnicodeString();
}

UnicodeString MeasurandText(const OskelChannel& channel) {
    const TFrame_SignalOsk* s = channel.signalFrame;
    return s && s->ComboBox_Measurand ? s->ComboBox_Measurand->Text() : UnicodeString();
}

UnicodeString UnitText(const OskelChannel& channel) {
    const TFrame_SignalOsk* s = channel.signalFrame;
    return s && s->ComboBox_Unit ? s->ComboBox_Unit->Text() : UnicodeString();
}

// The shown channels, channel 1 first.
std::vector<OskelChannel*> Shown(TForm_Oskel& form) {
    std::vector<OskelChannel*> shown;
    for (int i = 0; i < std::clamp(form.channelCount, 0, 4); ++i)
        if (OskelChannel* c = form.GetChannel(i))
            shown.push_back(c);
    return shown;
}

bool CursorOn(const TForm_Oskel::CursorT& cursor) {
    return cursor.activeBox != nullptr && cursor.activeBox->Checked();
}

bool ToFile(const TForm_Oskel& form) {
    return form.RadioButton_ToFile != nullptr && form.RadioButton_ToFile->Checked();
}

// Formats v by the C format (the process locale stays "C") and puts the
// user's decimal separator in place of the point.
void AppendFormatted(std::string& out, const char* format, double v, const std::string& decimal) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, v);
    if (n <= 0)
        return;
    const std::string text(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
    const std::size_t point = text.find('.');
    if (point == std::string::npos || decimal == ".")
        out += text;
    else
        out.append(text, 0, point).append(decimal).append(text, point + 1, std::string::npos);
}

// The file name of a file export; empty when expansion or uniqueness fails.
UnicodeString FileExportName(TForm_Oskel& form) {
    form.exportFileName = form.VrStrEdit_File ? form.VrStrEdit_File->Text() : UnicodeString();
    const bool parsed = form.ParseFilename(form.exportFileName) == 0;
    if (parsed)
        form.exportFileName = ExportPathBelowData(form.exportFileName);
    if (!parsed || GetUniqueFilename(form.exportFileName, true) != 0) {
        form.exportFileName = UnicodeString();
        return UnicodeString();
    }
    return form.exportFileName;
}

void PutOnClipboard(TForm_Oskel& form, const std::function<void(TClipboard&)>& put) {
    form.GatherClipboard();
    try {
        put(*Clipboard());
    } catch (...) {
        // No export shows a message; the clipboard just keeps what it had.
    }
    Clipboard()->Close();
}

// The caption's type and its first line, the date and time; returns the
// line's top.
int BeginCaption(TCanvas& canvas, int chartHeight) {
    canvas.Font.Size = kCaptionPoints;
    const int y = chartHeight + ExportLegend::kGap;
    ExportLegend::DrawDateLine(canvas, y);
    return y;
}

} // namespace

void TForm_Oskel::GetCaptionHeight(int& height) {
    height += ExportLegend::kBand + kLineHeight * channelCount;
    if (displayMode == 1)
        height += kLineHeight;
    else if (ComboBox_Evaluation && ComboBox_Evaluation->ItemIndex() > 0)
        height += kLineHeight * channelCount;
}

void TForm_Oskel::DrawImageCaption(TCanvas* canvas, int chartHeight) {
    if (canvas == nullptr)
        return;
    int y = BeginCaption(*canvas, chartHeight);

    std::array<ExportLegend::CursorHeadT, 2> heads;
    for (std::size_t k = 0; k < cursors.size(); ++k) {
        const CursorT& cursor = cursors[k];
        heads[k].on = CursorOn(cursor);
        if (cursor.groupBox)
            heads[k].caption = cursor.groupBox->Caption();
        if (cursor.timeLabel)
            heads[k].time = cursor.timeLabel->Caption();
        if (cursor.tool)
            heads[k].colour = cursor.tool->Pen.Color;
    }
    const std::array<int, 2> valueX = ExportLegend::DrawCursorHeads(*canvas, y, heads);
    const std::array<bool, 2> on{heads[0].on, heads[1].on};
    const bool anyCursor = on[0] || on[1];
    for (OskelChannel* channel : Shown(*this)) {
        y += kLineHeight;
        canvas->Font.Color = channel->colour;
        const UnicodeString source = PanelText(*channel, 0) + " -> " + PanelText(*channel, 1);
        if (anyCursor) {
            canvas->TextOut(0, y, source);
            for (std::size_t k = 0; k < 2; ++k)
                if (on[k] && channel->cursorLabels[k])
                    canvas->TextOut(valueX[k], y, channel->cursorLabels[k]->Caption());
        } else {
            canvas->TextOut(0, y,
                            source + "   " + MeasurandText(*channel) + "   " + UnitText(*channel));
        }
        if (channel->decay && channel->decay->valid) {
            y += kLineHeight;
            canvas->TextOut(0, y, channel->decay->GetReportText());
        }
        if (channel->hic && channel->hic->valid) {
            y += kLineHeight;
            canvas->TextOut(0, y, channel->hic->GetReportText());
        }
    }
}

void TForm_Oskel::DrawOrbitImageCaption(TCanvas* canvas, int chartHeight) {
    if (canvas == nullptr)
        return;
    int y = BeginCaption(*canvas, chartHeight);
    // The orbit cursor panel prints the active cursors' read-outs.
    const bool anyCursor = cursorOrbitFrame != nullptr && cursorOrbitFrame->AnyCursorActive();
    if (cursorOrbitFrame != nullptr)
        cursorOrbitFrame->PrintCursors(*canvas, ExportLegend::kCursorLeft, ExportLegend::kCursorGap,
                                       y);
    for (OskelChannel* channel : Shown(*this)) {
        y += kLineHeight;
        canvas->Font.Color = channel->colour;
        UnicodeString line = PanelText(*channel, 0) + " -> " + PanelText(*channel, 1);
        if (!anyCursor)
            line += "   " + MeasurandText(*channel) + "   " + UnitText(*channel);
        canvas->TextOut(0, y, line);
    }
    y += kLineHeight;
    if (evalOrbitFrame != nullptr)
        evalOrbitFrame->PrintResults(*canvas, 0, y);
}

// ------------------------------------------------------------------ pictures

namespace {

TChart* PictureSource(TForm_Oskel& form) {
    if (form.displayMode == 1)
        return form.orbitChartFrame ? form.orbitChartFrame->Chart1 : nullptr;
    return form.Chart1;
}

} // namespace

void TForm_Oskel::ExportImage() {
    TChart* chart = PictureSource(*this);
    if (chart == nullptr)
        return;
    const bool png = dataFormat == 1;
    std::unique_ptr<TBitmap> bitmap =
        chart->TeeCreateBitmap(clWhite, TRect{0, 0, chart->Width() - 1, chart->Height() - 1});
    if (!bitmap)
        return;
    const int chartHeight = bitmap->Height();
    int height = chartHeight;
    GetCaptionHeight(height);
    // The rows added for the caption are white, as new rows of a bitmap are.
    bitmap->SetHeight(height);
    if (displayMode == 1)
        DrawOrbitImageCaption(&bitmap->Canvas(), chartHeight);
    else
        DrawImageCaption(&bitmap->Canvas(), chartHeight);

    if (!ToFile(*this)) {
        PutOnClipboard(*this,
                       [&](TClipboard& clipboard) { AssignPicture(clipboard, *bitmap, png); });
        return;
    }
    const UnicodeString name = FileExportName(*this);
    if (name.IsEmpty())
        return;
    // A file that cannot be written is skipped without a message.
    WriteResultFile(name, SavingResultWriter([&](const UnicodeString& path) {
                        if (png)
                            SaveBitmapToPng(*bitmap, path);
                        else
                            bitmap->SaveToFile(path);
                    }));
}

void TForm_Oskel::ExportMetafile() {
    TChart* chart = PictureSource(*this);
    if (chart == nullptr)
        return;
    int band = 0;
    GetCaptionHeight(band);
    TMetafile picture;
    if (!ChartMetafileWithBand(
            *chart, TRect{0, 0, chart->Width(), chart->Height()}, band,
            [&](TCanvas& canvas, int chartHeight) {
                if (displayMode == 1)
                    DrawOrbitImageCaption(&canvas, chartHeight);
                else
                    DrawImageCaption(&canvas, chartHeight);
            },
            picture))
        return;
    if (!ToFile(*this)) {
        PutOnClipboard(*this, [&](TClipboard& clipboard) { clipboard.Assign(picture); });
        return;
    }
    const UnicodeString name = FileExportName(*this);
    if (name.IsEmpty())
        return;
    WriteResultFile(
        name, SavingResultWriter([&](const UnicodeString& path) { picture.SaveToFile(path); }));
}

// ---------------------------------------------------------------------- text

void TForm_Oskel::WriteTextRows(int firstRow, int rowCount, std::string& out) {
    const std::vector<OskelChannel*> shown = Shown(*this);
    if (shown.empty() || rowCount <= 0 || firstRow < 0)
        return;
    const std::string decimal =
        UnicodeString(std::u16string(1, UserFormatSettings().DecimalSeparator)).ToUtf8();
    // The time accumulates from the first shown sample, as the rows before
    // firstRow would have added it.
    double t = shown[0]->displayStartTime;
    for (int j = 0; j < firstRow; ++j)
        t += sampleIntervalMs;
    std::vector<float> scale;
    for (const OskelChannel* c : shown)
        scale.push_back(static_cast<float>(c->DisplayScale()));
    out.reserve(out.size() +
                static_cast<std::size_t>(rowCount) * (kTimeChars + kValueChars * shown.size()));
    for (int j = firstRow; j < firstRow + rowCount; ++j) {
        AppendFormatted(out, "%.3f", t, decimal);
        for (std::size_t c = 0; c < shown.size(); ++c) {
            out += '\t';
            const std::vector<float>& buffer = shown[c]->displayBuffer;
            const float raw = static_cast<std::size_t>(j) < buffer.size() ? buffer[j] : 0.0f;
            AppendFormatted(out, "%+.4e", static_cast<float>(scale[c] * raw), decimal);
        }
        out += '\n';
        t += sampleIntervalMs;
    }
}

void TForm_Oskel::ExportText() {
    const std::vector<OskelChannel*> shown = Shown(*this);
    if (shown.empty())
        return;
    // Rows: channel 1's shown count, never beyond any shown channel's buffer.
    int rows = std::max(0, shown[0]->displayCount);
    for (const OskelChannel* c : shown)
        rows = std::min<int>(rows, static_cast<int>(c->displayBuffer.size()));

    std::ostringstream header;
    WriteUtf8(header, DateTimeToStr(Now()));
    header << '\n';
    const std::function<UnicodeString(const OskelChannel&)> columns[] = {
        [](const OskelChannel& c) { return PanelText(c, 0); },
        [](const OskelChannel& c) { return PanelText(c, 1); },
        [](const OskelChannel& c) { return MeasurandText(c); },
        [](const OskelChannel& c) { return UnitText(c); },
    };
    const char* const first[] = {"", "", "t", "ms"};
    for (std::size_t line = 0; line < 4; ++line) {
        header << first[line];
        for (const OskelChannel* c : shown)
            WriteUtf8(header << '\t', columns[line](*c));
        header << '\n';
    }

    if (!ToFile(*this)) {
        std::string text = header.str();
        WriteTextRows(0, rows, text);
        PutOnClipboard(*this, [&](TClipboard& clipboard) {
            clipboard.SetAsText(UnicodeString::FromUtf8(text));
        });
        return;
    }
    const UnicodeString name = FileExportName(*this);
    if (name.IsEmpty())
        return;
    ExportFileT file;
    if (file.Create(name) != 0)
        return;
    const std::string head = "\xEF\xBB\xBF" + header.str();
    bool ok = file.Write(head.data(), head.size());
    std::string block;
    for (int row = 0; row < rows && ok; row += kRowBlock) {
        block.clear();
        WriteTextRows(row, std::min(kRowBlock, rows - row), block);
        ok = file.Write(block.data(), block.size());
    }
    // A file that cannot be written is skipped without a message.
    file.Commit();
}

// ---------------------------------------------------------------------- wave

void TForm_Oskel::ExportWave() {
    const std::vector<OskelChannel*> shown = Shown(*this);
    if (shown.empty() || memSizeFrame == nullptr)
        return;
    int n = std::max(0, shown[0]->displayCount);
    for (const OskelChannel* c : shown)
        n = std::min<int>(n, static_cast<int>(c->displayBuffer.size()));
    std::vector<float*> signals;
    for (OskelChannel* c : shown)
        signals.push_back(c->displayBuffer.data());
    const double rate = memSizeFrame->GetSampleRate();
    const int wholeRate = rate >= 1.0 && rate < 2.0e9 ? static_cast<int>(rate) : 0;

    UnicodeString name;
    if (ToFile(*this)) {
        name = FileExportName(*this);
        if (name.IsEmpty())
            return;
    } else {
        // Without a data directory the file stays in the current one, never
        // at the file system's root.
        const UnicodeString folder = GetDefaultDataDir();
        name = (folder.IsEmpty() ? folder : IncludeTrailingPathDelimiter(folder)) + "signal.wav";
    }
    CreatePCMWaveFile(signals.data(), n, static_cast<int>(signals.size()), wholeRate, name);
    if (!ToFile(*this)) {
        // The path goes on the clipboard as text; the clipboard is not
        // gathered for it.
        Clipboard()->SetAsText(name);
    }
}

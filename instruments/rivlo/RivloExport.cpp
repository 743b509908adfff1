// The recorder's exports: the shown part of the recording as a tab-separated
// text table, and the chart as a picture (bitmap, PNG or vector picture)
// with a small legend under it, each to the clipboard or to the file the
// storage panel names. A written file is handed on (the panel's last file
// name) only when it is complete; a failed export leaves nothing behind and
// never raises into the acquisition cycle.
#include "RivloForm.h"

#include "ChartCursor.h"
#include "Clipboard.h"
#include "DateUtils.h"
#include "ExportFile.h"
#include "ExportLegend.h"
#include "Logger.h"
#include "PictureExport.h"
#include "RivloAlarmFrame.h"
#include "RivloChannel.h"
#include "RivloExportFrame.h"
#include "RivloSignalFrame.h"
#include "SysUtils.h"
#include "UTFStreams.h"
#include "WriteUtf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <functional>
#include <sstream>

using rivlo::T;

namespace {

// Legend under an exported picture.
using ExportLegend::kLineHeight;
constexpr const char* kLegendFont = "Microsoft Sans Serif";
constexpr int kMetafileFontHeight = 12;

// The window start moves back by this share of the span while scrolling.
constexpr double kScrollMargin = 0.02;
// Rows of a file are formatted and written this many at a time.
constexpr std::size_t kRowBlock = 1000;

// Logger source "Instrument", level "ERR".
constexpr int kLogInstrument = 2;
constexpr int kLogError = 2;

using HistoryT = std::deque<YtValueT<double>>;

UnicodeString PanelText(const RivloChannelT& channel, int panel) {
    if (channel.StatusBar == nullptr)
        return UnicodeString();
    const TStatusPanel* item = channel.StatusBar->Panels()->Items(panel);
    return item != nullptr ? item->Text() : UnicodeString();
}

// The shown channels, channel 1 first.
std::vector<RivloChannelT*> ShownChannels(const TForm_Rivlo& form) {
    std::vector<RivloChannelT*> shown;
    for (int n = 1; n <= form.NumChannels; ++n) {
        RivloChannelT* channel = form.GetChannel(n);
        if (channel != nullptr && channel->IsShown())
            shown.push_back(channel);
    }
    return shown;
}

bool Ticked(const TCheckBox* box) {
    return box != nullptr && box->Checked();
}

// One column of the table: where its values come from, how they are shown
// and, for a limit, its heading.
struct ColumnSourceT {
    const HistoryT* History;
    DisplayScaleT Scale;
    UnicodeString Heading;
};

// The columns of one channel after the time column: values, then its alarm
// and warning limits when the limits are exported and the level is drawn or
// reported.
std::vector<ColumnSourceT> ChannelColumns(const RivloChannelT& channel, bool limits) {
    const TSignalFrame_Rvl* signal = channel.SignalFrame;
    DisplayScaleT scale;
    if (signal != nullptr)
        scale = {signal->GetDisplayFactor(), signal->IsUnitDB()};
    std::vector<ColumnSourceT> columns{{&channel.History->Samples(), scale, UnicodeString()}};
    const TFrame_Alarm* alarm = channel.AlarmFrame;
    if (!limits || alarm == nullptr)
        return columns;
    // Limits are kept in the display unit: never converted to dB again.
    if (Ticked(alarm->CheckBox_AlarmVisible) || Ticked(alarm->CheckBox_AlarmMessages))
        columns.push_back({&alarm->Alarm.History, DisplayScaleT{}, T("Alarm")});
    if (Ticked(alarm->CheckBox_WarningVisible) || Ticked(alarm->CheckBox_WarningMessages))
        columns.push_back({&alarm->Warning.History, DisplayScaleT{}, T("Warnung")});
    return columns;
}

// At most this many values can come out of a history on the grid: one per
// step up to its last sample, and that sample's own.
std::size_t RoomFor(const HistoryT& history, double start, double step, std::size_t n) {
    if (history.empty() || history.back().Time < start)
        return 0;
    const double reach = std::floor((history.back().Time - start) / step) + 3.0;
    return reach < static_cast<double>(n) ? static_cast<std::size_t>(reach) : n;
}

// Appends the number as "%+.4e" (fixed false) or "%.4f" would print it, with
// the given decimal separator.
void AppendNumber(std::string& out, double v, bool fixed, const std::string& decimal) {
    char buffer[64];
    char* p = buffer;
    if (!fixed && !std::signbit(v))
        *p++ = '+';
    const auto r = fixed ? std::to_chars(p, std::end(buffer), v, std::chars_format::fixed, 4)
                         : std::to_chars(p, std::end(buffer), v, std::chars_format::scientific, 4);
    if (r.ec != std::errc()) {
        out += fixed ? "0.0000" : "+0.0000e+00";
        return;
    }
    char* point = std::find(buffer, r.ptr, '.');
    if (point == r.ptr || decimal == ".") {
        out.append(buffer, r.ptr);
    } else if (decimal.size() == 1) {
        *point = decimal[0];
        out.append(buffer, r.ptr);
    } else {
        out.append(buffer, point).append(decimal).append(point + 1, r.ptr);
    }
}

// One header line: the first cell, then per channel its cells, channels
// separated by a tab, the line ending in LF.
void AppendHeaderLine(std::string& out, const UnicodeString& first,
                      const std::vector<std::vector<UnicodeString>>& channels) {
    std::ostringstream line;
    WriteUtf8(line, first);
    for (const auto& cells : channels) {
        for (const UnicodeString& cell : cells)
            WriteUtf8(line << '\t', cell);
    }
    line << '\n';
    out += line.str();
}

void LogExportError(const UnicodeString& what, const UnicodeString& reason) {
    MsgToLogger(kLogInstrument, kLogError, what + (reason.IsEmpty() ? "" : ": ") + reason);
}

// Runs a step that may raise; the reason when it did, empty when it did not.
bool Attempt(const std::function<void()>& step, UnicodeString& reason) {
    try {
        step();
        return true;
    } catch (const Exception& e) {
        reason = e.Message;
    } catch (const std::exception& e) {
        reason = UnicodeString::FromUtf8(e.what());
    } catch (...) {
        reason = "?";
    }
    if (reason.IsEmpty())
        reason = "?";
    return false;
}

// Takes the clipboard through the window, lets put fill it and closes it;
// false (logged) when it cannot be taken or filled.
bool ToClipboard(TForm_Rivlo& form, const std::function<void(TClipboard&)>& put) {
    UnicodeString reason;
    const bool done = Attempt(
        [&] {
            if (form.GatherClipboard() != 0)
                throw EClipboardException(T("Zwischenablage belegt"));
            put(*Clipboard());
        },
        reason);
    Clipboard()->Close();
    if (!done)
        LogExportError(T("Bild nicht in die Zwischenablage kopiert"), reason);
    return done;
}

// Saves a picture under the storage panel's name; the name becomes the last
// file only when saving succeeded. A failed save is logged and leaves no
// file.
void SavePicture(TFrame_ExportRvl* frame, const std::function<void(const UnicodeString&)>& save) {
    if (frame == nullptr)
        return;
    const UnicodeString name = frame->GetFileName();
    frame->LastFileName = UnicodeString();
    if (name.IsEmpty())
        return;
    UnicodeString reason;
    const int result = WriteResultFile(name, [&](const UnicodeString& temporary) {
        return Attempt([&] { save(temporary); }, reason);
    });
    if (result != 0) {
        LogExportError(T("Bild nicht gespeichert") + " " + name, reason);
        return;
    }
    frame->LastFileName = name;
}

// The course of a picture export: make the picture (false when the chart
// gives none), then put it on the clipboard (destination 1) or save it under
// the storage panel's name. Whatever fails is logged and ends the export.
void ExportChartPicture(TForm_Rivlo& form, int destination, const std::function<bool()>& make,
                        const std::function<void(TClipboard&)>& put,
                        const std::function<void(const UnicodeString&)>& save) {
    if (form.ExportFrame != nullptr)
        form.ExportFrame->LastFileName = UnicodeString();
    if (form.Chart1 == nullptr)
        return;
    bool made = false;
    UnicodeString reason;
    if (!Attempt([&] { made = make(); }, reason) || !made) {
        LogExportError(T("Bild nicht erstellt"), reason);
        return;
    }
    if (destination == 1)
        ToClipboard(form, put);
    else
        SavePicture(form.ExportFrame, save);
}

} // namespace

// ---------------------------------------------------------------- text table

void TForm_Rivlo::WriteExportRows(const std::vector<std::vector<double>>& columns,
                                  std::size_t first, std::size_t count, char16_t decimal,
                                  std::string& out) {
    if (columns.empty())
        return;
    const std::string separator = UnicodeString(std::u16string(1, decimal)).ToUtf8();
    out.reserve(out.size() + count * (10 + 12 * columns.size()));
    for (std::size_t j = first; j < first + count; ++j) {
        AppendNumber(out, columns[0][j], true, separator);
        for (std::size_t c = 1; c < columns.size(); ++c) {
            out += '\t';
            AppendNumber(out, columns[c][j], false, separator);
        }
        out += '\n';
    }
}

bool TForm_Rivlo::BuildExportTable(ExportTableT& table) {
    table = ExportTableT{};
    const std::vector<RivloChannelT*> shown = ShownChannels(*this);
    if (shown.empty() || TimeAxis == nullptr)
        return false;
    for (const RivloChannelT* channel : shown)
        if (!channel->HasHistory())
            return false;

    const double step = FramePeriodDays;
    double start = TimeAxis->Minimum();
    double end = TimeAxis->Maximum();
    const double span = end - start;
    if (SpeedButton_AutoScroll != nullptr && SpeedButton_AutoScroll->Down() &&
        start - kScrollMargin * span >= 0.0) {
        start -= kScrollMargin * span;
        end -= kScrollMargin * span;
    }
    const double grid = step > 0.0 ? std::ceil(span / step) : 0.0;
    const std::size_t n = std::isfinite(grid) && grid > 0.0 ? static_cast<std::size_t>(grid) : 0;

    const bool limits = ExportFrame != nullptr && ExportFrame->ExportsLimits();

    // Header: five lines, each a cell of the time column, then the channels'
    // texts. The time column's cells are the date and time of recording
    // time 0, its name and its unit, so the date shares the first line with
    // the sensors: readers count on five header lines above the rows.
    const TDateTime origin = WallClock ? WallClock->axis_to_wall_clock(0.0) : StartTime;
    std::vector<std::vector<UnicodeString>> sensor, input, measurand, parameter, unit;
    std::vector<ColumnSourceT> sources;
    for (const RivloChannelT* channel : shown) {
        const std::vector<ColumnSourceT> own = ChannelColumns(*channel, limits);
        const TSignalFrame_Rvl* signal = channel->SignalFrame;
        const UnicodeString unitText = signal != nullptr ? signal->GetUnitText() : UnicodeString();
        sensor.push_back({PanelText(*channel, RivloChannelT::kPanelSensor)});
        input.push_back({PanelText(*channel, RivloChannelT::kPanelInput)});
        measurand.push_back({signal != nullptr ? signal->GetMeasurandText() : UnicodeString()});
        parameter.push_back({signal != nullptr ? signal->GetParameterText() : UnicodeString()});
        unit.push_back({unitText});
        for (std::size_t c = 1; c < own.size(); ++c) {
            sensor.back().emplace_back();
            input.back().emplace_back();
            measurand.back().emplace_back();
            parameter.back().push_back(own[c].Heading);
            unit.back().push_back(unitText);
        }
        sources.insert(sources.end(), own.begin(), own.end());
    }
    AppendHeaderLine(table.Header, DateToStr(origin), sensor);
    AppendHeaderLine(table.Header, TimeToStr(origin), input);
    AppendHeaderLine(table.Header, T("Zeit"), measurand);
    AppendHeaderLine(table.Header, UnicodeString(), parameter);
    AppendHeaderLine(table.Header, "s", unit);

    // Columns: every history held on the frame grid; the rows end with the
    // shortest of them.
    std::size_t rows = n;
    table.Columns.resize(1 + sources.size());
    for (std::size_t c = 0; c < sources.size(); ++c) {
        std::vector<double>& column = table.Columns[1 + c];
        column.resize(RoomFor(*sources[c].History, start, step, n));
        const std::size_t got = FillExportColumn(*sources[c].History, start, end, step,
                                                 column.data(), column.size(), sources[c].Scale);
        column.resize(got);
        rows = std::min(rows, got);
    }
    std::vector<double>& time = table.Columns[0];
    time.resize(rows);
    for (std::size_t j = 0; j < rows; ++j)
        time[j] = (start + static_cast<double>(j) * step) * 86400.0;
    table.Rows = rows;
    return true;
}

void TForm_Rivlo::ExportText(int destination) {
    if (ExportFrame != nullptr)
        ExportFrame->LastFileName = UnicodeString();
    ExportTableT table;
    bool built = false;
    UnicodeString reason;
    // A table too large for the memory ends the export like any failure.
    if (!Attempt([&] { built = BuildExportTable(table); }, reason)) {
        LogExportError(T("Datei nicht geschrieben"), reason);
        return;
    }
    if (!built)
        return;
    const char16_t decimal = UserFormatSettings().DecimalSeparator;

    if (destination == 1) {
        Attempt(
            [&] {
                std::string text = table.Header;
                WriteExportRows(table.Columns, 0, table.Rows, decimal, text);
                if (GatherClipboard() != 0)
                    return;
                Clipboard()->SetAsText(UnicodeString::FromUtf8(text));
            },
            reason);
        Clipboard()->Close();
        return;
    }

    if (ExportFrame == nullptr)
        return;
    const UnicodeString name = ExportFrame->GetFileName();
    ExportFrame->LastFileName = UnicodeString();
    if (name.IsEmpty())
        return;
    // A name whose folder takes no file is left without a message.
    ExportFileT target;
    if (target.Create(name) != 0)
        return;
    bool written = false;
    Attempt(
        [&] {
            // Text mode: every LF becomes CR LF in the file.
            UTF::ofstream file(target.TemporaryName(), std::ios_base::out | std::ios_base::trunc);
            if (!file.is_open())
                return;
            file.write("\xEF\xBB\xBF", 3);
            file.write(table.Header.data(), static_cast<std::streamsize>(table.Header.size()));
            std::string block;
            for (std::size_t first = 0; first < table.Rows && file; first += kRowBlock) {
                block.clear();
                WriteExportRows(table.Columns, first, std::min(kRowBlock, table.Rows - first),
                                decimal, block);
                file.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
            file.close();
            written = !file.fail();
        },
        reason);
    if (!written || target.Commit() != 0) {
        target.Discard();
        LogExportError(T("Datei nicht geschrieben") + " " + name, reason);
        return;
    }
    ExportFrame->LastFileName = name;
}

// ---------------------------------------------------------------- pictures

void TForm_Rivlo::DrawExportLegend(TCanvas& canvas, int y0) {
    ExportLegend::DrawDateLine(canvas, y0);

    // Each cursor's heading, and where its values start on the channel lines.
    std::array<ExportLegend::CursorHeadT, 2> heads;
    for (std::size_t k = 0; k < heads.size(); ++k) {
        const ChartCursorT* cursor = Cursors[k].get();
        heads[k].on = cursor != nullptr && cursor->IsOn();
        if (!heads[k].on)
            continue;
        if (cursor->GroupBox != nullptr)
            heads[k].caption = cursor->GroupBox->Caption();
        if (cursor->TimeLabel != nullptr)
            heads[k].time = cursor->TimeLabel->Caption();
        if (cursor->Tool != nullptr)
            heads[k].colour = cursor->Tool->Pen.Color;
    }
    const std::array<int, 2> valueX = ExportLegend::DrawCursorHeads(canvas, y0, heads);
    const std::array<bool, 2> on{heads[0].on, heads[1].on};
    const bool anyCursor = on[0] || on[1];

    int y = y0;
    for (const RivloChannelT* channel : ShownChannels(*this)) {
        y += kLineHeight;
        canvas.Font.Color = channel->Color;
        const UnicodeString source = PanelText(*channel, RivloChannelT::kPanelSensor) + " -> " +
                                     PanelText(*channel, RivloChannelT::kPanelInput);
        if (!anyCursor) {
            const TSignalFrame_Rvl* signal = channel->SignalFrame;
            canvas.TextOut(0, y,
                           source + "   " +
                               (signal != nullptr ? signal->GetMeasurandText() : UnicodeString()) +
                               "   " +
                               (signal != nullptr ? signal->GetUnitText() : UnicodeString()));
            continue;
        }
        canvas.TextOut(0, y, source);
        for (int k = 0; k < 2; ++k) {
            const TLabel* readout = channel->CursorLabels[k];
            if (on[k] && readout != nullptr)
                canvas.TextOut(valueX[k], y, readout->Caption());
        }
    }
}

void TForm_Rivlo::ExportPicture(int destination, int kind) {
    const bool png = kind == 1;
    std::unique_ptr<TBitmap> bitmap;
    ExportChartPicture(
        *this, destination,
        [&] {
            bitmap = Chart1->TeeCreateBitmap(
                clWhite, TRect{0, 0, Chart1->Width() - 1, Chart1->Height() - 1});
            if (!bitmap)
                return false;
            const int chartHeight = bitmap->Height();
            const int lines = static_cast<int>(ShownChannels(*this).size());
            // The added rows are white: new pixels of a bitmap are.
            bitmap->SetHeight(chartHeight + ExportLegend::kBand + kLineHeight * lines);
            TCanvas& canvas = bitmap->Canvas();
            canvas.Font.Size = 8;
            canvas.Font.Name = kLegendFont;
            DrawExportLegend(canvas, chartHeight + ExportLegend::kGap);
            return true;
        },
        [&](TClipboard& clipboard) { AssignPicture(clipboard, *bitmap, png); },
        [&](const UnicodeString& name) {
            if (!png)
                bitmap->SaveToFile(name);
            else if (!SaveBitmapToPng(*bitmap, name))
                throw EFOpenError(name);
        });
}

void TForm_Rivlo::ExportMetafile(int destination) {
    TMetafile picture;
    ExportChartPicture(
        *this, destination,
        [&] {
            const int lines = static_cast<int>(ShownChannels(*this).size());
            return ChartMetafileWithBand(
                *Chart1, TRect{0, 0, Chart1->Width(), Chart1->Height()},
                ExportLegend::kBand + kLineHeight * lines,
                [&](TCanvas& canvas, int chartHeight) {
                    canvas.Font.SetHeight(kMetafileFontHeight);
                    DrawExportLegend(canvas, chartHeight + ExportLegend::kGap);
                },
                picture);
        },
        [&](TClipboard& clipboard) { clipboard.Assign(picture); },
        [&](const UnicodeString& name) { picture.SaveToFile(name); });
}

// Results out of the window: the charts as a picture (bitmap, PNG or an SVG
// vector picture) with the channels' status texts under them, or the binned
// values as a tab-separated UTF-8 table; to the clipboard or into a file, by
// hand, periodically while measuring, or on the manager's command.
//
// Numbers get the user's decimal separator by replacing the point in our
// own formatted text: the process locale is shared with other plug-ins and
// is never switched.
#include "FennicSpeedChannel.h"
#include "FennicSpeedForm.h"
#include "FennicSpeedFrameSignal.h"

#include "Clipboard.h"
#include "DataSets.h"
#include "DateUtils.h"
#include "Dirchooser.h"
#include "Dirhelper.h"
#include "ExportFile.h"
#include "Filehelper.h"
#include "Logger.h"
#include "PictureExport.h"
#include "StorageExportPanel.h"
#include "SysUtils.h"
#include "TransferGlyphs.h"
#include "WriteUtf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <unordered_map>

using fennicspeed::T;

namespace {

// Caption rows under an exported picture.
constexpr int kDateBand = 20;
// Row pitch in pixels below the date. Both picture exports reserve one such row per channel in
// use, so two channels add 30 pixels beneath the date band.
constexpr int kLineHeight = 15;
constexpr int kCursorColumnLeft = 200;
constexpr int kCursorColumnGap = 150;
constexpr const char* kCaptionFont = "Microsoft Sans Serif";
// Rows beyond this many speed steps are not collected (a nonsensical axis).
constexpr double kMaxRows = 1.0e7;
// Shortest storage period.
constexpr int kMinStorageSeconds = 60;

// Every failure of an export ends here as a logger message instead of a dialog, so a periodic
// export doesn't stop on one.
void LogExportFailure(const UnicodeString& what) {
    MsgToLogger(2, 1, "FennicSpeed: " + what);
}

UnicodeString BoxText(const TComboBox* box) {
    return box != nullptr ? box->Text() : UnicodeString();
}

UnicodeString MeasurandText(const FennicSpeedChannel& channel) {
    // A channel without a settings frame gives an empty text, so captions and table cells stay
    // blank instead of failing.
    return channel.Frame != nullptr ? BoxText(channel.Frame->ComboBox_Measurand) : UnicodeString();
}

UnicodeString UnitText(const FennicSpeedChannel& channel) {
    return channel.Frame != nullptr ? BoxText(channel.Frame->ComboBox_Unit) : UnicodeString();
}

// The decimal separator of data numbers: a comma only when the user's is one.
char DecimalSeparator() {
    // Any separator other than a comma falls back to the point, so a table holds one of these two
    // characters.
    return UserFormatSettings().DecimalSeparator == u',' ? ',' : '.';
}

// One value as "%+.4e" with the given separator, independent of the locale.
std::string FormatValue(float value, char separator) {
    // Four decimals in scientific form need about a dozen characters, so the conversion fits and
    // its error code isn't read.
    char buffer[48];
    const double v = value;
    // Non-finite values are written as fixed words with a sign. A NaN gets a plus whatever its
    // sign bit, because a comparison with 0 says nothing about it.
    if (!std::isfinite(v))
        return std::isnan(v) ? "+nan" : (v < 0 ? "-inf" : "+inf");
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 4);
    // to_chars writes no terminating zero, so the string is cut at result.ptr.
    std::string text(buffer, result.ptr);
    // The converter writes a sign only for negative numbers. With a comma, 1234.5 becomes
    // "1.2345e+03", then "+1.2345e+03" and at last "+1,2345e+03".
    if (text.front() != '-')
        text.insert(text.begin(), '+');
    if (separator != '.')
        std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

// The data lines of a channel block follow its six header lines.
std::string WithSeparatorInData(const std::string& block, char separator) {
    if (separator == '.')
        return block;
    std::string out = block;
    // Counts the line feeds passed so far. At 6 the seventh line has begun, the first with data,
    // while points in the header's texts stay as they are. A change in the number of header lines
    // must be followed here.
    std::size_t line = 0;
    for (char& c : out) {
        if (c == '\n')
            ++line;
        else if (c == '.' && line >= 6)
            c = separator;
    }
    return out;
}

// The clipboard is left alone when another program keeps it past the
// base's retries.
template <class Put> void ToClipboard(TForm_FennicSpeed& window, Put put) {
    if (window.GatherClipboard() != 0) {
        LogExportFailure("clipboard not available, nothing exported");
        return;
    }
    put(*Clipboard());
    Clipboard()->Close();
}

// Writes through save, which raises when the file cannot be written; a
// partly written file is removed.
template <class Save> void SaveFile(const UnicodeString& name, Save save) {
    if (WriteResultFile(name, SavingResultWriter(save)) != 0)
        LogExportFailure("file not written: " + name);
}

} // namespace

// ---------------------------------------------------------------- controls

// The copy button's images: a clipboard and a written page.
void TForm_FennicSpeed::DrawTransferPictures() {
    // The index is the one RadioButton_DestinationClick stores in TransferGlyph: 0 for the
    // clipboard, 1 for a file.
    DrawTransferGlyph(TransferPictures[0], tgClipboard);
    DrawTransferGlyph(TransferPictures[1], tgFile);
}

int TForm_FennicSpeed::DataFormat() const {
    // The buttons are asked in a fixed order and the bitmap is the fallback, so the result is a
    // defined format even with no button checked.
    if (RadioButton_PNG->Checked())
        return storage_panel::PNG;
    if (RadioButton_Metafile->Checked())
        return storage_panel::Metafile;
    if (RadioButton_Text->Checked())
        return storage_panel::Text;
    return storage_panel::Bitmap;
}

// Setting the timer restarts its period: it is touched only on a change, so
// an export forced by the manager does not put the next storage off.
void TForm_FennicSpeed::UpdateStorageTimer() {
    // While the hold is set, the timer keeps its state whatever the controls say. The state is
    // worked out afresh at the next call after the hold is released.
    if (HoldStorageTimer)
        return;
    // All three must hold: the analyzer switched on, a file as the destination, and the periodic
    // method. Each handler that changes one of them has to call this method.
    const bool on = SwitchedOn && RadioButton_ToFile->Checked() && StorageMethod == 1;
    if (Timer_Storage->Enabled() != on)
        Timer_Storage->SetEnabled(on);
}

void TForm_FennicSpeed::RadioButton_DestinationClick(TObject* /*Sender*/) {
    const bool toFile = RadioButton_ToFile->Checked();
    TransferGlyph = toFile ? 1 : 0;
    BitBtn_Copy->Glyph.Assign(TransferPictures[static_cast<std::size_t>(TransferGlyph)]);
    BitBtn_Copy->Invalidate();
    Panel_SaveToFile->SetVisible(toFile);
    // The method's handler sets the clock controls and ends in UpdateStorageTimer itself, so a
    // direct call is needed just for the clipboard.
    if (toFile)
        ComboBox_StorageMethodChange(nullptr);
    else
        UpdateStorageTimer();
}

void TForm_FennicSpeed::RadioButton_FormatClick(TObject* /*Sender*/) {
    // Replaces the extension alone; folder and base name typed by the user stay. With the PNG
    // format chosen, a name gets the extension that FormatExtension gives for it.
    VrStrEdit_File->SetText(
        ChangeFileExt(VrStrEdit_File->Text(), storage_panel::FormatExtension(DataFormat())));
}

void TForm_FennicSpeed::Button_DirClick(TObject* /*Sender*/) {
    const UnicodeString text = VrStrEdit_File->Text();
    UnicodeString start;
    // The dialog opens at a folder derived from the present text, while the edit field itself
    // isn't touched until a folder has been chosen.
    GetStartDirectory(text, start, true);
    UnicodeString chosen;
    // A result of 0 means a folder was chosen. It replaces the path, and the file name from the
    // old text is appended again; any other result leaves the field as it was.
    if (SelectDirectory_HVK(this, start, chosen, false, T("Verzeichnis wählen")) == 0)
        VrStrEdit_File->SetText(IncludeTrailingPathDelimiter(chosen) + ExtractFileName(text));
    BringToFront();
}

void TForm_FennicSpeed::ComboBox_StorageMethodChange(TObject* /*Sender*/) {
    // Anything but the second entry, also an empty selection (-1), counts as storage by hand.
    StorageMethod = ComboBox_StorageMethod->ItemIndex() == 1 ? 1 : 0;
    const bool periodic = StorageMethod == 1;
    for (TControl* control :
         {static_cast<TControl*>(Label_StorageClock), static_cast<TControl*>(MaskEdit_StorageClock),
          static_cast<TControl*>(Label_StorageClockUnit)})
        control->SetVisible(periodic);
    // The period is set before UpdateStorageTimer may start the timer, so the first storage
    // already runs with the period shown. The other branch stops the timer directly, which works
    // even while HoldStorageTimer makes UpdateStorageTimer return at once.
    if (periodic)
        MaskEdit_StorageClockChange(nullptr);
    else
        Timer_Storage->SetEnabled(false);
    UpdateStorageTimer();
}

void TForm_FennicSpeed::MaskEdit_StorageClockChange(TObject* /*Sender*/) {
    // The clock field is normalised with a lower limit of 60 s. The timer counts milliseconds, so
    // the shortest period becomes 60000.
    const int seconds = storage_panel::NormaliseClock(MaskEdit_StorageClock, kMinStorageSeconds);
    const unsigned interval = static_cast<unsigned>(seconds) * 1000u;
    // As with switching the timer, a new interval starts the period again, so an equal value isn't
    // set.
    if (Timer_Storage->Interval() != interval)
        Timer_Storage->SetInterval(interval);
}

void TForm_FennicSpeed::Timer_StorageTimer(TObject* /*Sender*/) {
    // A periodic storage takes the same way as a press of the copy button, with the timer passed
    // as the sender.
    BitBtn_CopyClick(Timer_Storage);
}

// Turns the text of the file field into a path for one export: parse it, place it with
// ExportPathBelowData, then make it unique. An empty result means failure and has been logged, so
// the callers just return.
UnicodeString TForm_FennicSpeed::ExportFileName() {
    UnicodeString name = VrStrEdit_File->Text();
    const bool parsed = ParseFilename(name) == 0;
    if (parsed)
        name = ExportPathBelowData(name);
    // The tests run from left to right, so a unique name is asked for only when parsing succeeded
    // and left a non-empty path.
    if (!parsed || name.IsEmpty() || GetUniqueFilename(name, true) != 0) {
        // Logs the text as the user typed it, because name may have been changed by the steps
        // above.
        LogExportFailure("no file name for the export: " + VrStrEdit_File->Text());
        return UnicodeString();
    }
    return name;
}

// ---------------------------------------------------------------- pictures

namespace {

// What the captions need of one cursor. Head, speed and colour are filled in for an active cursor
// and keep their defaults otherwise, so active has to be checked first.
struct CaptionCursor {
    bool active = false;
    UnicodeString head; // group box caption, trimmed, and three blanks
    UnicodeString speed;
    TColor color = clBlack;
};

std::array<CaptionCursor, 2> CaptionCursors(TForm_FennicSpeed& window) {
    std::array<CaptionCursor, 2> cursors;
    for (int k = 0; k < 2; ++k) {
        // The controls are looked up by component names built from the number, such as
        // "CheckBox_Cursor1_Active". Renaming them in the form breaks no compilation, it just
        // makes the fallbacks below take effect.
        const std::string n = std::to_string(k + 1);
        TCursorTool* tool = k == 0 ? window.ChartTool_Cursor1 : window.ChartTool_Cursor2;
        const auto* box = dynamic_cast<TCheckBox*>(
            window.FindComponent(("CheckBox_Cursor" + n + "_Active").c_str()));
        CaptionCursor& c = cursors[static_cast<std::size_t>(k)];
        // The check box decides when it exists, even against the chart tool's own state; the tool
        // is asked only when there is no box.
        c.active = box != nullptr ? box->Checked() : tool != nullptr && tool->Active();
        if (!c.active)
            continue;
        const auto* group =
            dynamic_cast<TGroupBox*>(window.FindComponent(("GroupBox_Cursor" + n).c_str()));
        const auto* label = dynamic_cast<TLabel*>(window.FindComponent(("Label_f" + n).c_str()));
        c.head =
            (group != nullptr ? group->Caption().Trim() : "Cursor " + UnicodeString(n.c_str())) +
            "   ";
        c.speed = label != nullptr ? label->Caption() : UnicodeString();
        c.color = tool != nullptr ? tool->Pen.Color : clBlack;
    }
    return cursors;
}

// Date, cursor heads and one row per channel in use, from y on. The bitmap
// rows carry the value kind and the speed text; the vector picture's rows
// end after the source.
void DrawCaptions(TForm_FennicSpeed& window, TCanvas& canvas, int y, bool bitmapRows) {
    // Without a filled background the texts don't paint boxes over one another or over the
    // picture.
    canvas.Brush.Style = bsClear;
    canvas.Font.Name = kCaptionFont;
    canvas.Font.Color = clBlack;
    if (bitmapRows)
        canvas.Font.Size = 8;
    else
        canvas.Font.SetHeight(12);
    canvas.TextOut(0, y, DateTimeToStr(Now()));

    const auto cursors = CaptionCursors(window);
    bool anyHead = false;
    for (int k = 0; k < 2; ++k) {
        const CaptionCursor& c = cursors[static_cast<std::size_t>(k)];
        if (!c.active)
            continue;
        anyHead = true;
        canvas.Font.Color = c.color;
        // Cursor 1 starts at x = 200 and cursor 2 at 200 + 150 = 350, on the date's row and in the
        // colour of its line.
        canvas.TextOut(kCursorColumnLeft + kCursorColumnGap * k, y, c.head + c.speed);
    }

    for (int i = 0; i < std::clamp(window.NumChannels, 1, 4); ++i) {
        FennicSpeedChannel& channel = *window.Channels[static_cast<std::size_t>(i)];
        // Moved on before drawing, since the row at y already holds the date; channel 1 stands at
        // y + 15.
        y += kLineHeight;
        canvas.Font.Color = channel.Color;
        UnicodeString text = channel.GetStatusText(0) + " -> " + channel.GetStatusText(1);
        // Measurand and unit are added only when no cursor is active, because the columns from x =
        // 200 on are then free.
        if (!anyHead)
            text += "   " + MeasurandText(channel) + "   " + UnitText(channel);
        if (bitmapRows)
            text += ", " + channel.GetStatusText(3) + ", " + channel.GetStatusText(7);
        canvas.TextOut(0, y, text);
        if (!anyHead)
            continue;
        for (int k = 0; k < 2; ++k) {
            const CaptionCursor& c = cursors[static_cast<std::size_t>(k)];
            const TLabel* value = channel.CursorLabels[static_cast<std::size_t>(k)];
            if (!c.active || value == nullptr)
                continue;
            // The value starts right under the cursor's speed, past the width of its head. With a
            // head of 60 pixels, cursor 2 gives 60 + 200 + 150 = 410.
            const int x = canvas.TextWidth(c.head) + kCursorColumnLeft + kCursorColumnGap * k;
            canvas.TextOut(x, y, value->Caption());
        }
    }
}

} // namespace

void TForm_FennicSpeed::ExportPicture() {
    const bool png = DataFormat() == storage_panel::PNG;
    std::unique_ptr<TBitmap> picture =
        Chart1->TeeCreateBitmap(clWhite, TRect{0, 0, Chart1->Width(), Chart1->Height()});
    // Without the main chart nothing is exported; a missing picture of the time chart, further
    // down, is just left out.
    if (!picture) {
        LogExportFailure("chart picture not made");
        return;
    }
    // The time chart is drawn directly (not through the clipboard, which a
    // file export must leave alone).
    if (Chart_Time->Visible()) {
        std::unique_ptr<TBitmap> time = Chart_Time->TeeCreateBitmap(
            clWhite, TRect{0, 0, Chart_Time->Width(), Chart_Time->Height()});
        if (time) {
            // The old height is kept as the drawing position before the bitmap grows. Growing must
            // leave the pixels already drawn in place, which the caption rows rely on as well.
            const int top = picture->Height();
            picture->SetHeight(top + time->Height());
            picture->Canvas().Draw(0, top, *time);
        }
    }
    picture->SetHeight(picture->Height() + kDateBand);
    // Taken after the date band is added but before the channel rows are, so the date stands 5
    // pixels below the charts. Charts of 300 pixels give 320 - 15 = 305, and two channels bring
    // the bitmap to 350.
    const int y = picture->Height() - 15;
    picture->SetHeight(picture->Height() + std::clamp(NumChannels, 1, 4) * kLineHeight);
    DrawCaptions(*this, picture->Canvas(), y, true);

    // The clipboard way ends before ExportFileName is reached, so it neither needs nor reserves a
    // file name.
    if (!RadioButton_ToFile->Checked()) {
        ToClipboard(*this, [&](TClipboard& clipboard) { AssignPicture(clipboard, *picture, png); });
        return;
    }
    const UnicodeString name = ExportFileName();
    if (name.IsEmpty())
        return;
    SaveFile(name, [&](const UnicodeString& path) { SavePicture(*picture, path, png); });
}

void TForm_FennicSpeed::ExportMetafile() {
    std::unique_ptr<TMetafile> chart =
        Chart1->TeeCreateMetafile(TRect{0, 0, Chart1->Width(), Chart1->Height()});
    if (!chart) {
        LogExportFailure("chart picture not made");
        return;
    }
    std::unique_ptr<TMetafile> time;
    if (Chart_Time->Visible())
        time =
            Chart_Time->TeeCreateMetafile(TRect{0, 0, Chart_Time->Width(), Chart_Time->Height()});
    // A hidden time chart, or one whose picture wasn't made, counts as height 0, and the captions
    // move up directly below the main chart.
    const int chartHeight = chart->Height();
    const int timeHeight = time ? time->Height() : 0;
    TMetafile picture;
    picture.SetWidth(chart->Width());
    picture.SetMMWidth(chart->MMWidth());
    // The whole height is set before a canvas is opened on the picture. Charts of 300 and 100
    // pixels with two channels give 300 + 100 + 30 + 20 = 450, and the captions start at 405.
    picture.SetHeight(chartHeight + timeHeight + std::clamp(NumChannels, 1, 4) * kLineHeight +
                      kDateBand);
    {
        TMetafileCanvas canvas(picture);
        canvas.Draw(0, 0, *chart);
        if (time)
            canvas.Draw(0, chartHeight, *time);
        DrawCaptions(*this, canvas, chartHeight + timeHeight + 5, false);
    } // the picture is complete once its canvas is gone

    if (!RadioButton_ToFile->Checked()) {
        ToClipboard(*this, [&](TClipboard& clipboard) { clipboard.Assign(picture); });
        return;
    }
    const UnicodeString name = ExportFileName();
    if (!name.IsEmpty())
        SaveFile(name, [&](const UnicodeString& path) { picture.SaveToFile(path); });
}

// ---------------------------------------------------------------- text table

void TForm_FennicSpeed::CollectBins(std::vector<double>& speeds, std::vector<double>& counts) {
    speeds.clear();
    counts.clear();
    speedsets::DataSetT* data = Channels[0]->DataSet.get();
    const double step = SpeedResolution;
    // Written as a negation so that a NaN step is refused together with zero and negative ones;
    // the loop below would not advance with them.
    if (data == nullptr || !(step > 0.0))
        return;
    // The axis is in the unit shown, the data set in Hz. At 60 shown units per Hz, an axis from
    // 600 to 1200 is searched from 10 to 20.
    const double a = FreqAxis->Minimum() * UnitScale;
    const double b = FreqAxis->Maximum() * UnitScale;
    if (!std::isfinite(a) || !std::isfinite(b) || b < a || (b - a) / step > kMaxRows)
        return;
    // Room for both ends of the range and one step of rounding, so the vector needn't grow in the
    // loop.
    speeds.reserve(static_cast<std::size_t>((b - a) / step) + 2);
    // The same steps as the channels' own export of their values.
    for (double x = std::ceil(a / step) * step; x <= b; x += step) {
        if (!data->SelectRange(x, step, Method))
            continue;
        const double count = data->GetCount();
        if (count == 0.0)
            continue;
        speeds.push_back(x * UnitFactor);
        counts.push_back(count);
    }
}

// Writes six header lines and then one row per bin. Each line starts with the columns for speed
// and count, followed by one column per channel, or two with phases; every header line must fill
// the same number of columns or the table shifts.
void TForm_FennicSpeed::WriteCommonTable(std::ostream& out) {
    const int shown = std::clamp(NumChannels, 1, 4);
    // Entry 0 of the list shows amplitudes alone, so any other entry adds a phase column to each
    // channel.
    const bool phase = ComboBox_PhaseSize->ItemIndex() != 0;
    const auto channel = [this](int i) -> FennicSpeedChannel& {
        return *Channels[static_cast<std::size_t>(i)];
    };
    // Ends a channel's header cell when its phase column stays blank. With phases and two channels
    // it writes two tabs after the first and a tab with a line feed after the second.
    const auto end = [&](int i) { out << (phase ? "\t" : "") << (i + 1 < shown ? "\t" : "\n"); };
    // For the two header lines that fill the phase column themselves; using end there would add
    // one column too many.
    const auto closeHeader = [&](int i) { out << (i + 1 < shown ? "\t" : "\n"); };
    const std::size_t unit = UnitIndex == 0 ? 0 : 1;

    out << "\t\t";
    for (int i = 0; i < shown; ++i) {
        WriteUtf8(out, channel(i).GetStatusText(0));
        end(i);
    }
    // The trigger's text stands in the speed column of the second header line, so only the tabs of
    // the two leading columns follow it.
    WriteUtf8(out, ComboBox_Trigger->Text());
    out << "\t\t";
    for (int i = 0; i < shown; ++i) {
        WriteUtf8(out, channel(i).GetStatusText(1));
        end(i);
    }
    out << "\t\t";
    for (int i = 0; i < shown; ++i) {
        const FennicSpeedChannel& c = channel(i);
        if (c.OpMode == FennicSpeedChannel::ModeOrder ||
            c.OpMode == FennicSpeedChannel::ModeOrderPrefilter) {
            WriteUtf8(out, T("Ordnung") + " ");
            out << c.Order;
        } else if (c.OpMode == FennicSpeedChannel::ModeSum) {
            out << "BP " << (c.Frame ? c.Frame->VrNumEdit_fmin->Value() : 0.0) << ".."
                << (c.Frame ? c.Frame->VrNumEdit_fmax->Value() : 0.0) << " Hz";
        } else {
            WriteUtf8(out, T("Gewichtung ") +
                               (c.Frame ? c.Frame->ComboBox_Weighing->Text() : UnicodeString()));
        }
        end(i);
    }
    // An empty letter or name is replaced by a fixed one, so the speed column keeps its heading.
    WriteUtf8(out, UnitLetters[unit].IsEmpty() ? UnicodeString(unit == 0 ? "f" : "n")
                                               : UnitLetters[unit]);
    out << "\tU\t";
    for (int i = 0; i < shown; ++i) {
        WriteUtf8(out, MeasurandText(channel(i)));
        if (phase)
            WriteUtf8(out << "\t", T("Phase"));
        closeHeader(i);
    }
    WriteUtf8(out, UnitNames[unit].IsEmpty() ? UnicodeString(unit == 0 ? "Hz" : "1/min")
                                             : UnitNames[unit]);
    out << "\t\t";
    for (int i = 0; i < shown; ++i) {
        WriteUtf8(out, UnitText(channel(i)));
        if (phase)
            out << "\t\xC2\xB0";
        closeHeader(i);
    }
    out << "\t\t";
    for (int i = 0; i < shown; ++i) {
        const FennicSpeedChannel& c = channel(i);
        WriteUtf8(out, c.Frame ? BoxText(c.Frame->ComboBox_Parameter) : UnicodeString());
        end(i);
    }

    // Rows are channel 1's non-empty bins; every channel fills the cells of
    // its own bins at the same steps and leaves the others empty.
    std::vector<double> speeds, counts;
    CollectBins(speeds, counts);
    const std::size_t rows = speeds.size();
    // With no bins the header stands alone. The return also keeps front() below from being called
    // on an empty vector.
    if (rows == 0)
        return;
    const double first = speeds.front() / UnitFactor;
    // Turns a speed in the unit shown into the number of steps from the first row, rounded so that
    // float values and summed steps meet. With a factor of 60, a first bin at 10 Hz and a step of
    // 0.5 Hz, 690 is 11.5 Hz and gives 3.
    const auto rowOf = [&](double shownSpeed) {
        return std::llround((shownSpeed / UnitFactor - first) / SpeedResolution);
    };
    // Step numbers aren't row numbers, since empty bins have no row: bins at 10, 10.5 and 11.5 Hz
    // with a step of 0.5 have step numbers 0, 1 and 3 but rows 0, 1 and 2.
    std::unordered_map<long long, std::size_t> rowIndex;
    for (std::size_t r = 0; r < rows; ++r)
        rowIndex.emplace(rowOf(speeds[r]), r);

    const std::size_t columns = phase ? 2 : 1;
    // The cells start as empty strings, so a channel without a value at some speed still leaves
    // its column in place.
    std::vector<std::vector<std::string>> cells(
        rows, std::vector<std::string>(static_cast<std::size_t>(shown) * columns));
    const char separator = DecimalSeparator();
    // A channel's bins within the visible range, at most one per step.
    const std::size_t capacity =
        static_cast<std::size_t>((FreqAxis->Maximum() - FreqAxis->Minimum()) * UnitScale /
                                 SpeedResolution) +
        2;
    std::vector<float> speed(capacity), amplitude(capacity), phases(capacity);
    for (int i = 0; i < shown; ++i) {
        int number = 0;
        // ExportValues isn't told the size of the buffers, so they must be large enough
        // beforehand. Phases are asked for only when they have a column.
        channel(i).ExportValues(speed.data(), nullptr, amplitude.data(),
                                phase ? phases.data() : nullptr, number);
        // Limits what is read back to the buffers' size and treats a negative number as no values.
        number = std::clamp(number, 0, static_cast<int>(capacity));
        for (int k = 0; k < number; ++k) {
            const auto found = rowIndex.find(rowOf(speed[static_cast<std::size_t>(k)]));
            // A bin at which channel 1 has no row is dropped, as there is no line to put it in.
            if (found == rowIndex.end())
                continue;
            std::vector<std::string>& row = cells[found->second];
            // With phases, channel 3 (i = 2) has its amplitude in cell 4 and its phase in cell 5.
            const std::size_t column = static_cast<std::size_t>(i) * columns;
            row[column] = FormatValue(amplitude[static_cast<std::size_t>(k)], separator);
            if (phase)
                row[column + 1] = FormatValue(phases[static_cast<std::size_t>(k)], separator);
        }
    }
    for (std::size_t r = 0; r < rows; ++r) {
        // Counts use the same format as measured values, so they are rounded to five digits:
        // 123456 appears as +1.2346e+05.
        out << FormatValue(static_cast<float>(speeds[r]), separator) << '\t'
            << FormatValue(static_cast<float>(counts[r]), separator);
        for (const std::string& cell : cells[r])
            out << '\t' << cell;
        out << '\n';
    }
}

void TForm_FennicSpeed::WriteChannelTables(std::ostream& out) {
    const char separator = DecimalSeparator();
    for (int i = 0; i < std::clamp(NumChannels, 1, 4); ++i) {
        // Each channel gets a stream of its own, because WithSeparatorInData counts the header
        // lines from the start of the text it is given.
        std::ostringstream block;
        Channels[static_cast<std::size_t>(i)]->WriteTextBlock(block);
        out << WithSeparatorInData(block.str(), separator);
    }
}

// Builds the whole table in memory for both destinations. It returns false with an empty text when
// a channel in use has no data, so an incomplete table isn't exported.
bool TForm_FennicSpeed::BuildExportText(std::string& text) {
    text.clear();
    const int shown = std::clamp(NumChannels, 1, 4);
    for (int i = 0; i < shown; ++i)
        if (!Channels[static_cast<std::size_t>(i)]->HasData())
            return false;
    const FennicSpeedChannel& first = *Channels[0];
    // One common table needs the speed axis and the same mode and order in all channels in use, as
    // its rows are shared. Otherwise each channel gets its own block. With one channel the axis
    // alone decides.
    bool common = FAxisTransformation == 1;
    for (int i = 1; i < shown && common; ++i) {
        const FennicSpeedChannel& c = *Channels[static_cast<std::size_t>(i)];
        common = c.OpMode == first.OpMode && std::fabs(c.Order - first.Order) < 1e-6;
    }
    std::ostringstream out;
    WriteUtf8(out, DateTimeToStr(Now())) << "\n";
    if (common)
        WriteCommonTable(out);
    else
        WriteChannelTables(out);
    text = out.str();
    return true;
}

void TForm_FennicSpeed::ExportText() {
    std::string text;
    // The text is built before a file name is asked for, so a failed build creates no file.
    if (!BuildExportText(text)) {
        LogExportFailure("text export: a channel in use has no data");
        return;
    }
    if (!RadioButton_ToFile->Checked()) {
        ToClipboard(*this, [&](TClipboard& clipboard) {
            clipboard.SetAsText(UnicodeString::FromUtf8(text));
        });
        return;
    }
    const UnicodeString name = ExportFileName();
    if (name.IsEmpty())
        return;
    // Text mode: every LF becomes CR LF in the file.
    if (WriteResultFile(name, TextResultWriter(text)) != 0)
        LogExportFailure("file not written: " + name);
}

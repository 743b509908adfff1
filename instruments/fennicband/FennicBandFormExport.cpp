// The result writers the export frame calls: the chart as a picture
// (bitmap, PNG or the SVG vector picture) with a caption block under it, and
// the band table as UTF-8 text; to the clipboard or a file. Files are
// written through the export frame's WriteResultFile, so a file appears
// under its name only when it is complete. A picture that cannot be written
// leaves no file and one error line in the log; nothing escapes into the
// timer or limit handler that asked for it.
#include "FennicBandForm.h"

#include "FennicBandChannel.h"
#include "FennicBandFrameCursor.h"
#include "FennicBandFrameExport.h"
#include "FennicBandFrameSignal.h"

#include "Clipboard.h"
#include "DateUtils.h"
#include "Filehelper.h"
#include "Logger.h"
#include "PictureExport.h"
#include "SysUtils.h"
#include "UTFStreams.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

namespace {

// Caption block under an exported chart picture.
constexpr int kDateBand = 20;
constexpr int kLineHeight = 15;
constexpr int kCaptionTop = 5;
constexpr int kColumnLeft = 160;
constexpr int kCursorColumnGap = 150;
constexpr const char* kCaptionFont = "Microsoft Sans Serif";

// Status panels the captions show.
constexpr int kPanelSensor = 0;
constexpr int kPanelSource = 1;
constexpr int kPanelRMS = 3;
constexpr int kPanelPeak = 4;

void LogPictureFailure(const UnicodeString& name) {
    MsgToLogger(2, 2, "FennicBand: picture not written: " + name);
}

// The channels in use, with whether each shows a second (peak) value.
struct ExportColumnT {
    const FennicBandChannelT* channel;
    bool peak;
};

std::vector<ExportColumnT> ExportChannels(const TForm_FennicBand& window) {
    std::vector<ExportColumnT> columns;
    for (int i = 0; i < std::clamp(window.NumChannels, 0, 4); ++i)
        if (const FennicBandChannelT* channel = window.GetChannel(i))
            columns.push_back({channel, channel->HasPeakData()});
    return columns;
}

UnicodeString ComboText(const TComboBox* box) {
    return box ? box->Text() : UnicodeString();
}

} // namespace

std::string TForm_FennicBand::BandTableText() {
    const std::vector<ExportColumnT> channels = ExportChannels(*this);
    std::string text = DateTimeToStr(Now()).ToUtf8() + "\n";

    // One header line: the first field, then per channel its text, given
    // twice for a channel with peak values (the second may differ).
    using FieldT = UnicodeString (*)(const FennicBandChannelT&, bool second);
    const auto headerLine = [&](const char* first, FieldT field) {
        std::string line = first;
        for (const ExportColumnT& c : channels) {
            line += '\t';
            line += field(*c.channel, false).ToUtf8();
            if (c.peak) {
                line += '\t';
                line += field(*c.channel, true).ToUtf8();
            }
        }
        text += line + "\n";
    };
    headerLine("", [](const FennicBandChannelT& ch, bool) { return ch.GetStatusText(0); });
    headerLine("", [](const FennicBandChannelT& ch, bool) { return ch.GetStatusText(1); });
    headerLine("f", [](const FennicBandChannelT& ch, bool) {
        return ch.SignalFrame ? ch.SignalFrame->GetQuantityName() : UnicodeString();
    });
    headerLine("Hz", [](const FennicBandChannelT& ch, bool) {
        return ch.SignalFrame ? ch.SignalFrame->GetUnitText() : UnicodeString();
    });
    headerLine("", [](const FennicBandChannelT& ch, bool second) {
        if (ch.SignalFrame == nullptr)
            return UnicodeString();
        return ComboText(second ? ch.SignalFrame->ComboBox_Peak : ch.SignalFrame->ComboBox_RMS);
    });

    // Rows: from the band just left of the shown range up to the last band
    // whose mid frequency lies below the axis maximum.
    const double* mids = nullptr;
    unsigned count = 0;
    GetMidFrequencyArray(mids, count);
    if (mids == nullptr || count == 0 || FrequencyAxis == nullptr)
        return text;
    const double low = FrequencyAxis->Minimum();
    const double high = FrequencyAxis->Maximum();
    unsigned k = 0;
    while (k < count && mids[k] < low)
        ++k;
    const unsigned first = k > 0 ? k - 1 : 0;
    unsigned end = first;
    while (end < count && mids[end] < high)
        ++end;
    const int rows = static_cast<int>(end - first);
    if (rows <= 0)
        return text;

    std::vector<std::vector<double>> table(1, std::vector<double>(mids + first, mids + end));
    for (const ExportColumnT& c : channels) {
        std::vector<double> rms(static_cast<std::size_t>(rows));
        std::vector<double> peak(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r)
            c.channel->GetBandValues(static_cast<int>(first) + r, rms[static_cast<std::size_t>(r)],
                                     peak[static_cast<std::size_t>(r)]);
        table.push_back(std::move(rms));
        if (c.peak)
            table.push_back(std::move(peak));
    }
    std::vector<const double*> vectors;
    for (const auto& column : table)
        vectors.push_back(column.data());
    std::ostringstream numbers;
    VectorsToFile(vectors.data(), static_cast<int>(vectors.size()), rows, numbers);
    std::string body = numbers.str();
    ApplyUserDecimalSeparator(body);
    return text + body;
}

void TForm_FennicBand::ExportText(int destination) {
    const std::string text = BandTableText();
    if (destination == 1) {
        WithClipboard(*this, [&text](TClipboard& clipboard) {
            clipboard.SetAsText(UnicodeString::FromUtf8(text));
        });
        return;
    }
    if (ExportFrame == nullptr)
        return;
    // The name of a store by hand, also for the e-mail reporters.
    const UnicodeString name = ExportFrame->GetManualFileName();
    if (name.IsEmpty())
        return;
    ExportFrame->WriteResultFile(name, TextResultWriter(text));
}

// ---------------------------------------------------------------- pictures

namespace {

// Whether cursor 0 or 1 is switched on in its frame.
bool CursorTicked(const CursorDataT& cursor) {
    return cursor.Frame != nullptr && cursor.Frame->CheckBox_Active != nullptr &&
           cursor.Frame->CheckBox_Active->Checked();
}

// Writes a picture file under name through the export frame; a save that
// raises leaves no file, and the frame then names none.
void StorePicture(TFrame_ExportFyxB& frame, const UnicodeString& name,
                  const std::function<void(const UnicodeString&)>& save) {
    if (name.IsEmpty())
        return;
    if (frame.WriteResultFile(name, SavingResultWriter(save)) != 0)
        LogPictureFailure(name);
}

} // namespace

UnicodeString TForm_FennicBand::GetCursorCaption(const TFrame_CursorFyxB* frame) const {
    return frame != nullptr && frame->GroupBox != nullptr ? frame->GroupBox->Caption()
                                                          : UnicodeString();
}

UnicodeString TForm_FennicBand::GetCursorFrequencyText(const TFrame_CursorFyxB* frame) const {
    if (frame == nullptr)
        return {};
    const UnicodeString f = frame->Label_f != nullptr ? frame->Label_f->Caption() : UnicodeString();
    const UnicodeString value =
        frame->Label_fval != nullptr ? frame->Label_fval->Caption() : UnicodeString();
    return f + " " + value;
}

void TForm_FennicBand::DrawExportCaptions(TCanvas& canvas, int y0) {
    const std::vector<ExportColumnT> channels = ExportChannels(*this);
    canvas.Brush.Style = bsClear;
    canvas.Font.Name = kCaptionFont;
    canvas.Font.Size = 8;
    canvas.Font.Color = clBlack;
    canvas.TextOut(0, y0, DateTimeToStr(Now()));

    const auto rowY = [y0](std::size_t i) { return y0 + kLineHeight * static_cast<int>(i + 1); };
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const FennicBandChannelT& channel = *channels[i].channel;
        canvas.Font.Color = channel.Color;
        canvas.TextOut(0, rowY(i),
                       channel.GetStatusText(kPanelSensor) + " -> " +
                           channel.GetStatusText(kPanelSource));
    }

    if (CursorTicked(Cursors[0]) || CursorTicked(Cursors[1])) {
        // A column per ticked cursor; each column's values begin after its
        // head, and the next column starts from there.
        int x = kColumnLeft;
        for (int k = 0; k < 2; ++k) {
            const CursorDataT& cursor = Cursors[static_cast<std::size_t>(k)];
            if (!CursorTicked(cursor))
                continue;
            x += kCursorColumnGap * k;
            canvas.Font.Color = cursor.Tool != nullptr ? cursor.Tool->Pen.Color : clBlack;
            const UnicodeString head = GetCursorCaption(cursor.Frame).Trim() + "   ";
            const int values = x + canvas.TextWidth(head);
            canvas.TextOut(x, y0, head + GetCursorFrequencyText(cursor.Frame));
            for (std::size_t i = 0; i < channels.size(); ++i) {
                const FennicBandChannelT& channel = *channels[i].channel;
                canvas.Font.Color = channel.Color;
                canvas.TextOut(x, rowY(i),
                               channel.GetStatusText(channels[i].peak ? kPanelPeak : kPanelRMS));
                canvas.TextOut(values, rowY(i),
                               cursor.Frame->GetRowText(static_cast<int>(channel.Number)));
            }
            x = values;
        }
        return;
    }

    // Without cursors: detector choices, quantity and unit, each column
    // right of the widest text of the one before.
    using ColumnTextT = UnicodeString (*)(const ExportColumnT&);
    const ColumnTextT columns[] = {
        [](const ExportColumnT& c) {
            const TFrame_SignalFyxB* frame = c.channel->SignalFrame;
            return (frame ? ComboText(frame->ComboBox_RMS) : UnicodeString()) + "   ";
        },
        [](const ExportColumnT& c) {
            const TFrame_SignalFyxB* frame = c.channel->SignalFrame;
            if (!c.peak || frame == nullptr)
                return UnicodeString("   ");
            return ComboText(frame->ComboBox_Peak) + "   ";
        },
        [](const ExportColumnT& c) {
            const TFrame_SignalFyxB* frame = c.channel->SignalFrame;
            return (frame ? frame->GetQuantityName() : UnicodeString()) + "   ";
        },
        [](const ExportColumnT& c) {
            const TFrame_SignalFyxB* frame = c.channel->SignalFrame;
            return frame ? frame->GetUnitText() : UnicodeString();
        },
    };
    int x = kColumnLeft;
    for (const ColumnTextT text : columns) {
        int widest = 0;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            const UnicodeString t = text(channels[i]);
            canvas.Font.Color = channels[i].channel->Color;
            canvas.TextOut(x, rowY(i), t);
            widest = std::max(widest, canvas.TextWidth(t));
        }
        x += widest;
    }
}

void TForm_FennicBand::ExportBitmap(int destination, bool png) {
    if (Chart1 == nullptr)
        return;
    std::unique_ptr<TBitmap> bitmap =
        Chart1->TeeCreateBitmap(clWhite, TRect{0, 0, Chart1->Width() - 1, Chart1->Height() - 1});
    if (!bitmap)
        return;
    const int chartHeight = bitmap->Height();
    const int shown = static_cast<int>(ExportChannels(*this).size());
    // The added rows are white: the platform's resize fills new pixels so.
    bitmap->SetHeight(chartHeight + kDateBand + kLineHeight * shown);
    DrawExportCaptions(bitmap->Canvas(), chartHeight + kCaptionTop);

    if (destination == 1) {
        WithClipboard(*this,
                      [&](TClipboard& clipboard) { AssignPicture(clipboard, *bitmap, png); });
        return;
    }
    if (ExportFrame == nullptr)
        return;
    // A store for the e-mail reporters takes the automatic name.
    const UnicodeString name =
        destination == 3 ? ExportFrame->GetAutoFileName() : ExportFrame->GetManualFileName();
    StorePicture(*ExportFrame, name,
                 [&](const UnicodeString& path) { SavePicture(*bitmap, path, png); });
}

void TForm_FennicBand::ExportMetafile(int destination) {
    if (Chart1 == nullptr)
        return;
    const int shown = static_cast<int>(ExportChannels(*this).size());
    TMetafile picture;
    if (!ChartMetafileWithBand(
            *Chart1, TRect{0, 0, Chart1->Width(), Chart1->Height()},
            kDateBand + kLineHeight * shown,
            [&](TCanvas& canvas, int chartHeight) {
                DrawExportCaptions(canvas, chartHeight + kCaptionTop);
            },
            picture))
        return;

    if (destination == 1) {
        WithClipboard(*this, [&](TClipboard& clipboard) { clipboard.Assign(picture); });
        return;
    }
    if (ExportFrame == nullptr)
        return;
    StorePicture(*ExportFrame, ExportFrame->GetManualFileName(),
                 [&](const UnicodeString& path) { picture.SaveToFile(path); });
}

// The result writers the export frame calls: the band table as UTF-8 text
// (to the clipboard or a file). Files are written through the export
// frame's WriteResultFile, so a file appears under its name only when it is
// complete.
#include "FennicBandForm.h"

#include "FennicBandChannel.h"
#include "FennicBandFrameExport.h"
#include "FennicBandFrameSignal.h"

#include "Clipboard.h"
#include "DateUtils.h"
#include "Filehelper.h"
#include "SysUtils.h"
#include "UTFStreams.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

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
            line += "\t" + field(*c.channel, false).ToUtf8();
            if (c.peak)
                line += "\t" + field(*c.channel, true).ToUtf8();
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
        // Another program keeping the clipboard past the base's retries
        // leaves it as it is.
        if (GatherClipboard() != 0)
            return;
        Clipboard()->SetAsText(UnicodeString::FromUtf8(text));
        Clipboard()->Close();
        return;
    }
    if (ExportFrame == nullptr)
        return;
    // The name of a store by hand, also for the e-mail reporters.
    const UnicodeString name = ExportFrame->GetManualFileName();
    if (name.IsEmpty())
        return;
    ExportFrame->WriteResultFile(name, [&text](const UnicodeString& path) {
        UTF::ofstream file(path, std::ios_base::out | std::ios_base::trunc);
        if (!file.is_open())
            return false;
        file.write("\xEF\xBB\xBF", 3);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        return !file.fail();
    });
}

// The chart pictures come with the band analyzer's report and picture
// export; until then a store in a picture format writes nothing (and hands
// nothing to the e-mail reporters).
void TForm_FennicBand::ExportBitmap(int /*destination*/, bool /*png*/) {}

void TForm_FennicBand::ExportMetafile(int /*destination*/) {}

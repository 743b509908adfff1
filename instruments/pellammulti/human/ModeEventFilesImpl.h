// Event spectrum files of the human and ship windows and the Analyse page
// that shows a stored measurement's spectra; included by the mode window
// template.
#pragma once

#include "EventSpectrumFile.h"
#include "StorageExport.h"
#include "VAZEndpoint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mode_event_files {

// Every data line of a file is written, also past the end of a shorter
// spectrum: there it holds the floor.
constexpr float Floor = 1e-35f;

// Spectrum types 152 and 154 share the ship behaviour: a unit in mm that depends on the mode's
// quantity, and no ShowAxisTabs call from UpdateAnalysePage.
inline bool IsShipType(int spectrumType) {
    return spectrumType == 154 || spectrumType == 152;
}

// The two texts differ only in the earliest storage time they name, 1 second for hand-arm
// (spectrum type 141) and 9 seconds for the other types.
inline UnicodeString NoDataText(bool handArm) {
    return handArm ? MultiTr("Zu diesem Ereignis sind keine Daten vorhanden. \nDie Abspeicherung "
                             "von Daten erfolgt fruehestens \n1 Sekunde nach dem Start der "
                             "betreffenden Messung.")
                   : MultiTr("Zu diesem Ereignis sind keine Daten vorhanden. \nDie Abspeicherung "
                             "von Daten erfolgt fruehestens \n9 Sekunden nach dem Start der "
                             "betreffenden Messung.");
}

// A null control is skipped, so callers can pass controls that a channel may not have without
// testing each one.
inline void SetVisible(TControl* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

} // namespace mode_event_files

// ------------------------------------------------------------------ handlers

template <class ChannelT> void TForm_PellamModeT<ChannelT>::BindEventFileHandlers() {
    PageControl1->OnChange = [this](TObject* s) { PageControl_Change(s); };
    Button_EraseMeasurement->OnClick = [this](TObject* s) {
        // The files go first because their names are looked up through the selected grid row and
        // measurementStorage, which must still be unchanged at this point.
        if (IsSpectrumType())
            EraseMeasurementSpectrumFiles(s);
        Button_EraseMeasurementClick(s);
    };
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::PageControl_AnalyzeChange(TObject*) {
    // Only the Info page hides the strip here. The change then takes the same route as one of the
    // outer page control, with the inner control as sender, so the page is refreshed through
    // PageControl_Change.
    if (PageControl_Analyze->ActivePage() == TabSheet_Info)
        HideAnalyseStrip(*this);
    PageControl_Change(PageControl_Analyze);
}

// The base handler runs first. The refresh depends on the outer control's active page and not on
// Sender, so it also follows a change of the inner tabs.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::PageControl_Change(TObject* Sender) {
    TForm_PellamMulti::PageControl_Change(Sender);
    if (PageControl1->ActivePage() == TabSheet_Analyze)
        UpdateAnalysePage();
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::PageControl_AnalyzeDrawTab(TPageControl* Control, int TabIndex,
                                                             const TRect& Rect, bool Active) {
    if (!Control || Control->PageCount() == 0)
        return;
    // The drawn tab counts shown tabs only: step through the pages with a
    // visible tab until one stands at that index.
    TTabSheet* page = nullptr;
    // With page 0 hidden, for example, tab 0 belongs to page 1; taking TabIndex as a page number
    // would paint the wrong caption and colour.
    for (int i = 0; i < Control->PageCount(); ++i) {
        TTabSheet* candidate = Control->Pages(i);
        if (candidate && candidate->TabVisible() && candidate->TabIndex() == TabIndex) {
            page = candidate;
            break;
        }
    }
    if (!page)
        return;
    // The page's own index does not shift when tabs are hidden, so an axis keeps its colour. Pages
    // from index 3 on are no axis pages and are painted without an axis colour.
    const int index = page->PageIndex();
    PaintAnalyseTab(Control, page, Rect, Active,
                    index >= 0 && index < 3 ? std::optional<TColor>(ModeAxisColour(index))
                                            : std::nullopt,
                    Color());
}

// ------------------------------------------------------------ file writing

template <class ChannelT> void TForm_PellamModeT<ChannelT>::MakeEventSpectrumPath() {
    // Remembers how many results existed at the start, so that WriteEventSpectrumFile can tell
    // this measurement's results from older ones when it has to change the file name.
    EventSpectrumResultsBefore = measurementStorage.size();
    // From the start on the channels hold the live spectra, also when the
    // run ends before its file is written: the event shown before has to be
    // read again.
    ShownSpectrumPath = UnicodeString();
    // Without a data folder there is no place for the file: a bare name
    // would land in the working folder or, with a delimiter put in front,
    // in the root.
    if (storageFolder.IsEmpty()) {
        // The empty path is the signal for WriteEventSpectrumFile to write nothing.
        EventSpectrumPath = UnicodeString();
        return;
    }
    storageFolder = IncludeTrailingPathDelimiter(storageFolder);
    // The number follows the stored results; one whose file a kept result
    // still names (after an erase in the middle) is passed over, so that no
    // file is ever emptied by a new measurement.
    int first = static_cast<int>(measurementStorage.size()) + 1;
    std::vector<UnicodeString> taken;
    // The list size alone is not enough after an erase: with results 1, 2 and 5 left, size + 1
    // gives 4, but the highest stored number moves the start of the search to 6.
    for (const std::unique_ptr<ResultT>& result : measurementStorage) {
        first = std::max(first, result->number + 1);
        taken.push_back(result->fftDataFile);
        taken.push_back(result->timeDataFile);
    }
    EventSpectrumPath =
        EventSpectrumFileName(storageFolder, FreeEventNumber(storageFolder, first, taken));
}

// Writes the finished measurement in a fixed order: header, data lines, then closing at the
// recorded length. It does nothing if no axis has a first spectrum or no path was set at the
// start.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::WriteEventSpectrumFile() {
    bool anySpectrum = false;
    for (ChannelT* channel : AxisChannels)
        anySpectrum = anySpectrum || channel->Spectrum1 != nullptr;
    if (!anySpectrum || EventSpectrumPath.IsEmpty())
        return;
    // A file that appeared under the name since the start is kept: the
    // measurement takes the next free number, and its result names that.
    if (FileExists(EventSpectrumPath)) {
        // The folder is taken from the path chosen at the start, so a later change of
        // storageFolder does not move this measurement's file.
        const UnicodeString folder = ExtractFilePath(EventSpectrumPath);
        std::vector<UnicodeString> taken;
        for (const std::unique_ptr<ResultT>& result : measurementStorage)
            taken.push_back(result->fftDataFile);
        // The search resumes at the number already in the name, or at 1 if no positive number
        // comes back from it.
        const int first = std::max(EventFileNumber(EventSpectrumPath, "_fft.dat"), 1);
        const UnicodeString free =
            EventSpectrumFileName(folder, FreeEventNumber(folder, first, taken));
        // Only results added since the start are renamed; an older result with the same name means
        // the file that already exists. With 4 results at the start and 5 now, only index 4 is
        // looked at.
        for (std::size_t i = EventSpectrumResultsBefore; i < measurementStorage.size(); ++i)
            if (measurementStorage[i]->fftDataFile == EventSpectrumPath)
                measurementStorage[i]->fftDataFile = free;
        EventSpectrumPath = free;
    }
    OpenEventSpectrumFile();
    // The handle, not the return code, decides whether to go on. If the data lines fail, the file
    // is still closed and keeps its header.
    if (EventSpectrumFile) {
        WriteEventSpectrumLines();
        CloseEventSpectrumFile();
        // Writing has scaled the arrays in place, so they must not pass for an event already on
        // show; the Analyse page has to read the file again.
        ShownSpectrumPath = UnicodeString();
    }
}

// Opens the file and writes its header with unit and sample rate, then records where the header
// ends. WriteEventSpectrumLines needs the handle this sets.
template <class ChannelT> int TForm_PellamModeT<ChannelT>::OpenEventSpectrumFile() {
    UnicodeString unit = "m/s²";
    // A ship window without a current mode falls back to mm/s²; only quantity index 1 gives mm/s.
    if (mode_event_files::IsShipType(Traits.spectrumType))
        unit = currentMode && currentMode->quantityIndex == 1 ? "mm/s" : "mm/s²";
    const ChannelT& x = *AxisChannels[0];
    // The rate X's spectrum chain was built for; with X off that of the
    // first axis that built one, and only without any the endpoint's own.
    double rate = 0;
    // The first positive rate wins: 0, 8000, 4000 gives 8000. The negated test also treats a NaN
    // as no rate, which a plain "rate <= 0" would let through.
    for (const ChannelT* channel : AxisChannels)
        if (!(rate > 0))
            rate = channel->SpectrumRate1;
    const VAZModule* endpoint = x.Slot(19);
    // Without an endpoint the rate stays as it is, and the header is still written.
    if (!(rate > 0) && endpoint)
        rate = endpoint->GetSampleRate();
    const int r = WriteSignalTextFile(this, &EventSpectrumFile, EventSpectrumPath,
                                      EventSpectrumColumnHeads(unit), rate, 6);
    // A file that gets no data line is closed at the end of its header.
    if (EventSpectrumFile) {
        const long at = std::ftell(EventSpectrumFile);
        EventSpectrumLength = at < 0 ? 0 : static_cast<int>(at);
    }
    return r;
}

// Scales the channels' arrays in place and writes them as six columns on one common frequency
// grid. Returns -105 without an open file, -102 if no usable grid can be formed, otherwise the
// result of WriteSpectrumLines. A second call on the same arrays would apply the multipliers
// twice.
template <class ChannelT> int TForm_PellamModeT<ChannelT>::WriteEventSpectrumLines() {
    if (!EventSpectrumFile)
        return -105;
    const ChannelT* reference = nullptr;
    // The first axis that has lines and data supplies the spacing for the whole file; the other
    // axes are written on that grid without resampling.
    for (const ChannelT* channel : AxisChannels)
        if (!reference && channel->SpectrumLines1 > 0 && channel->Spectrum1)
            reference = channel;
    const double spacing = reference ? reference->LineSpacing1 : 0;
    // The spacing is the divisor of the row count, so zero, negative, infinite and NaN values have
    // to stop here.
    if (!reference || !std::isfinite(spacing) || !(spacing > 0))
        return -102;
    // A limit of 400 with a spacing of 0.5 gives 800 + 2 = 802 rows, so the last row, 801 steps
    // above the first, lies at 400.5, just past the limit.
    const double rows = std::trunc(Traits.frequencyLimit / spacing + 2);
    // Checked while still a double, because converting an out-of-range value to int is undefined.
    // The cap also bounds memory: six float columns of 1e7 rows take 240 MB.
    if (!(rows > 0) || rows > 1e7)
        return -102;
    const int lines = static_cast<int>(rows);

    // Stored values are in SI units and never below 0; the arrays keep them
    // so, which is why the spectra's multipliers become 1 after the file.
    auto scale = [lines](float* data, int count, double multiplier) {
        const int n = std::min(lines, count);
        // With a multiplier of 2, 0.5 becomes 1.0 and -0.3 becomes 0. A zero inside a spectrum is
        // written as 0; the floor stands only for lines that do not exist.
        for (int i = 0; i < n; ++i)
            data[i] = static_cast<float>((data[i] < 0 ? 0.0f : data[i]) * multiplier);
    };
    for (ChannelT* channel : AxisChannels) {
        // An axis without a first spectrum is skipped whole, its second spectrum included. The
        // column loop below applies the same line count test.
        if (channel->SpectrumLines1 <= 0 || !channel->Spectrum1)
            continue;
        scale(channel->Spectrum1.get(), channel->SpectrumLines1, channel->SpectrumScale1);
        if (channel->SpectrumLines2 > 0 && channel->Spectrum2)
            scale(channel->Spectrum2.get(), channel->SpectrumLines2, channel->SpectrumScale2);
    }

    // The columns of the file; an axis without spectra, and every line
    // beyond a spectrum's end, holds the floor.
    std::vector<float> data[6];
    float* columns[6];
    // Columns 0 to 2 are the first spectra of the three axes and columns 3 to 5 their second ones;
    // column 4, for instance, is axis 1's Spectrum2. ReadEventSpectrumFile relies on this order.
    for (int c = 0; c < 6; ++c) {
        const ChannelT* channel = AxisChannels[c % 3];
        const bool own = channel->SpectrumLines1 > 0;
        const float* values = c < 3 ? channel->Spectrum1.get() : channel->Spectrum2.get();
        const int count = !own ? 0 : (c < 3 ? channel->SpectrumLines1 : channel->SpectrumLines2);
        // Filling the full height first means a short spectrum needs no special case: with 802
        // rows and 500 values, rows 500 to 801 keep the floor.
        data[c].assign(static_cast<std::size_t>(lines), mode_event_files::Floor);
        if (values)
            std::copy_n(values, std::min(lines, std::max(count, 0)), data[c].begin());
        // The pointer stays valid because this vector is not resized after its assign.
        columns[c] = data[c].data();
    }
    const int r = WriteSpectrumLines(EventSpectrumFile, columns, 6, lines, 0.0, spacing);
    const long at = std::ftell(EventSpectrumFile);
    // Moves the cut-off point from the end of the header to the end of the data. If the position
    // cannot be read, the header length from OpenEventSpectrumFile stays in force.
    EventSpectrumLength = at < 0 ? EventSpectrumLength : static_cast<int>(at);
    return r;
}

// Uses the length that opening and line writing have recorded, so it must come after them.
template <class ChannelT> int TForm_PellamModeT<ChannelT>::CloseEventSpectrumFile() {
    return CloseTruncatedFile(&EventSpectrumFile, EventSpectrumLength);
}

// ------------------------------------------------------------ file reading

template <class ChannelT>
int TForm_PellamModeT<ChannelT>::ReadEventSpectrumFile(const UnicodeString& fileName) {
    // The file is read into a local first, so a failed read leaves the channels' arrays and counts
    // untouched. UpdateAnalysePage recognises the failure by the value 4.
    EventSpectrumDataT data;
    if (ReadEventSpectrumData(fileName, data) != 0)
        return 4;
    // At least one element is allocated even for empty data. make_unique zeroes the array, so
    // elements past the copied values read as 0.
    const std::size_t size = static_cast<std::size_t>(std::max(data.capacity, 1));
    for (int a = 0; a < 3; ++a) {
        ChannelT& channel = *AxisChannels[a];
        channel.Spectrum1 = std::make_unique<float[]>(size);
        channel.Spectrum2 = std::make_unique<float[]>(size);
        std::copy(data.columns[a].begin(), data.columns[a].end(), channel.Spectrum1.get());
        std::copy(data.columns[a + 3].begin(), data.columns[a + 3].end(), channel.Spectrum2.get());
        // Both spectra of an axis get the same rate, line count and spacing, since the file has a
        // single row grid for its six columns.
        channel.SpectrumRate1 = channel.SpectrumRate2 = data.sampleRate;
        channel.SpectrumLines1 = channel.SpectrumLines2 = data.lines;
        channel.LineSpacing1 = channel.LineSpacing2 = data.lineSpacing;
    }
    return 0;
}

// ------------------------------------------------------------ erasing

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::EraseMeasurementSpectrumFiles(TObject* Sender) {
    TStringGrid* grid = StringGrid_Storage;
    // UpdateAnalysePage likewise accepts a selected row only when Tag is above 1.
    if (grid->Tag <= 1)
        return;
    // Result rows start below the heading and, if shown, the summary row. With a summary row, grid
    // row 4 is position 4 - 1 - 1 = 2, the third result. A selected heading or summary row, or a
    // grid with a single result row, means erasing the files of all results.
    const int offset = storageSummaryRow ? 1 : 0;
    if (grid->RowCount() <= offset + 2 || grid->Row() <= offset) {
        EraseAllSpectrumFiles(Sender);
        return;
    }
    const int position = grid->Row() - offset - 1;
    // The grid may show a row that has no stored result behind it, so the position is checked
    // before it is used as an index.
    if (position < 0 || position >= static_cast<int>(measurementStorage.size()))
        return;
    const UnicodeString name = measurementStorage[static_cast<std::size_t>(position)]->fftDataFile;
    if (name.IsEmpty())
        return;
    // A storage file may list one spectrum file under two results; while
    // another result keeps naming it, the file stays.
    bool namedByAnother = false;
    for (std::size_t i = 0; i < measurementStorage.size(); ++i)
        if (static_cast<int>(i) != position &&
            SlashPath(measurementStorage[i]->fftDataFile) == SlashPath(name))
            namedByAnother = true;
    // Only a bare event name inside the storage folder is ours to delete.
    if (!namedByAnother && IsEventSpectrumFileIn(storageFolder, name))
        DeleteFile(name);
    // Also cleared when the file itself was kept; the cost is one more read. Left set, it would
    // make a later event with the same path look as if it were already on show.
    if (name == ShownSpectrumPath)
        ShownSpectrumPath = UnicodeString();
}

// Deletes files only; the results stay in measurementStorage for the handler that runs next.
// Unlike the single erase, it need not ask whether another result names the file, because the
// files of all results go.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::EraseAllSpectrumFiles(TObject*) {
    for (const std::unique_ptr<ResultT>& result : measurementStorage) {
        const UnicodeString& name = result->fftDataFile;
        if (name.IsEmpty())
            continue;
        if (IsEventSpectrumFileIn(storageFolder, name))
            DeleteFile(name);
        if (name == ShownSpectrumPath)
            ShownSpectrumPath = UnicodeString();
    }
}

// ------------------------------------------------------------ Analyse page

template <class ChannelT>
UnicodeString TForm_PellamModeT<ChannelT>::AnalyseInfoText(const ResultT& result) {
    UnicodeString text;
    if (!result.timeDataFile.IsEmpty())
        text = MultiTr("Zeitdaten befinden sich in Datei") + ":\n" + result.timeDataFile + "\n";
    if (!result.fftDataFile.IsEmpty()) {
        // The first block already ends with a line break, so this one makes a blank line between
        // the two blocks. With no file names the text stays empty.
        if (!text.IsEmpty())
            text += "\n";
        text += MultiTr("FFT-Daten befinden sich in Datei") + ":\n" + result.fftDataFile + "\n";
    }
    return text;
}

// Labels and tables may be missing on a channel and are tested one by one. Cells takes the column
// first, so [2][0] is the heading of the third column.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::ShowSpectrumUnits(bool velocity) {
    const UnicodeString unit = velocity ? "mm/s" : "mm/s²";
    for (ChannelT* channel : AxisChannels) {
        if (channel->Label_Y1Axis)
            channel->Label_Y1Axis->SetCaption(unit);
        if (channel->Label_Y2Axis)
            channel->Label_Y2Axis->SetCaption(unit);
        if (channel->PeakTable1)
            channel->PeakTable1->Cells[2][0] = " " + unit;
        if (channel->PeakTable2)
            channel->PeakTable2->Cells[2][0] = " " + unit;
    }
}

// Brings the page into one of these states: live spectra while measuring, a stored event freshly
// read, the same event left as it is, or a message. The message covers no selection, a result
// without a file and a failed read. Axis tabs and the peak controls are settled last, since they
// depend on that outcome.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::UpdateAnalysePage() {
    using mode_event_files::SetVisible;
    const bool ship = mode_event_files::IsShipType(Traits.spectrumType);
    const bool wholeBody = Traits.spectrumType == 161;
    const bool handArm = Traits.spectrumType == 141;

    auto sortPanels = [](ChannelT& channel) {
        std::vector<TControl*> panels;
        // The test lets channel types without sort panels compile; for them the list is empty. One
        // member stands for the whole group of eight.
        if constexpr (requires { channel.Panel1_fUp; })
            panels = {channel.Panel1_fUp,   channel.Panel2_fUp,  channel.Panel1_fDown,
                      channel.Panel2_fDown, channel.Panel1_AUp,  channel.Panel2_AUp,
                      channel.Panel1_ADown, channel.Panel2_ADown};
        return panels;
    };
    auto showData = [&](ChannelT& channel, bool shown) {
        SetVisible(channel.Chart1_Frequenz, shown);
        SetVisible(channel.Chart2_Frequenz, shown);
        SetVisible(channel.PeakTable1, shown);
        SetVisible(channel.PeakTable2, shown);
    };
    // Charts, tables and arrows hidden, the page's message shown.
    auto showMessage = [&](ChannelT& channel, const UnicodeString& text) {
        showData(channel, false);
        for (TControl* panel : sortPanels(channel))
            SetVisible(panel, false);
        if (channel.Label_NoData) {
            channel.Label_NoData->SetCaption(text);
            channel.Label_NoData->SetVisible(true);
        }
    };
    // Once per visit the first axis page with a tab is shown.
    auto firstPageOnArrival = [&]() {
        // Later refreshes return here, so a tab the user has picked is not taken away until
        // previousPage names another page again.
        if (previousPage == TabSheet_Analyze)
            return;
        const int count = PageControl_Analyze->PageCount();
        for (int i = 0; i < count; ++i) {
            TTabSheet* page = PageControl_Analyze->Pages(i);
            if (page && page->TabVisible()) {
                PageControl_Analyze->SetActivePage(page);
                break;
            }
        }
        previousPage = TabSheet_Analyze;
    };

    ArrangeAnalysePage();
    // Grid row 1 is result 0, or row 2 when the whole-body window shows its summary row: row 3
    // gives index 2 without it and 1 with it. The heading gives -1 and counts as no selection.
    int index = StringGrid_Storage->Row() - 1;
    if (wholeBody && storageSummaryRow)
        index = StringGrid_Storage->Row() - 2;
    const bool measuring = SwitchedOn;
    const bool selectionValid = StringGrid_Storage->Tag > 1 && index >= 0 &&
                                index < static_cast<int>(measurementStorage.size());
    // The result stays owned by measurementStorage; this pointer is only borrowed for the duration
    // of the call.
    const ResultT* stored =
        selectionValid ? measurementStorage[static_cast<std::size_t>(index)].get() : nullptr;
    // The mode that rules the axis tabs.
    const MeasurementModeT* tabMode = !measuring && stored && stored->mode
                                          ? stored->mode
                                          : (currentMode ? currentMode : selectedMode);
    // Set once a read has been tried, whether or not it succeeds. It lets ShowAxisTabs choose a
    // page for a new event but not on a plain refresh.
    bool dataRead = false;

    if (measuring) {
        // The live spectra: no message of a stored event stays over them.
        for (ChannelT* channel : AxisChannels) {
            showData(*channel, true);
            SetVisible(channel->Label_NoData, false);
            ShowSortArrows();
        }
        // Live spectra take their unit from the current mode, stored ones from the mode saved with
        // the result.
        if (ship)
            ShowSpectrumUnits(currentMode && currentMode->quantityIndex == 1);
        RefreshChart1Spectra();
        RefreshChart2Spectra();
    } else {
        // -1 means nothing was read in this call, 0 a successful read and 4 a failed one.
        int status = -1;
        if (stored) {
            if (ship)
                ShowSpectrumUnits(stored->mode && stored->mode->quantityIndex == 1);
            const UnicodeString path = stored->fftDataFile;
            if (path.IsEmpty()) {
                // The charts are emptied here, so going back to the event shown before must read
                // its file again instead of matching the old path.
                ShownSpectrumPath = UnicodeString();
                ResetAnalyseCharts();
                ClearPeakTables();
                for (ChannelT* channel : AxisChannels)
                    showMessage(*channel, mode_event_files::NoDataText(handArm));
                Label_Info_FileName->SetCaption(UnicodeString());
                if (!ship)
                    firstPageOnArrival();
            } else {
                // If the path matches, the channels still hold this event: status stays -1 and
                // ShowStoredSpectra is skipped, which leaves the charts and their scaling alone.
                if (path != ShownSpectrumPath) {
                    // The old spectra go before the new ones come, so that
                    // two events are never held at once.
                    for (ChannelT* channel : AxisChannels) {
                        channel->Spectrum1.reset();
                        channel->Spectrum2.reset();
                        // The counts go to 0 together with the arrays, so code that loops over the
                        // lines during the repaint does not touch released data.
                        channel->SpectrumLines1 = channel->SpectrumLines2 = 0;
                        showMessage(*channel,
                                    MultiTr("Bitte warten Sie. Daten werden eingelesen."));
                        SetVisible(channel->Label_WaitComment1, false);
                        SetVisible(channel->Label_WaitComment2, false);
                    }
                    // Paints at once; the read that follows blocks this thread, and the waiting
                    // message would otherwise not appear until it was over.
                    TabSheet_Analyze->Repaint();
                    status = ReadEventSpectrumFile(path);
                    dataRead = true;
                }
                if (status == 0)
                    ShowStoredSpectra(*stored, path);
                Label_Info_FileName->SetCaption(AnalyseInfoText(*stored));
            }
        }
        // A failed read ends here as well and replaces the file text set just above. With the path
        // cleared, the next refresh tries the file again.
        if (!stored || status == 4) {
            ShownSpectrumPath = UnicodeString();
            ResetAnalyseCharts();
            ClearPeakTables();
            const UnicodeString text = status == 4 ? mode_event_files::NoDataText(handArm)
                                                   : MultiTr("Bitte waehlen Sie ein Ereignis.");
            for (ChannelT* channel : AxisChannels) {
                // The tabs come back first so that there is a page to carry the message;
                // ShowAxisTabs below may hide some of them again if a mode is known.
                if (channel->TabSheet_Signal)
                    channel->TabSheet_Signal->SetTabVisible(true);
                showMessage(*channel, text);
            }
            Label_Info_FileName->SetCaption(UnicodeString());
            if (wholeBody)
                firstPageOnArrival();
        }
    }

    if (!ship && tabMode)
        ShowAxisTabs(*tabMode, dataRead);

    // Asked only now because ShowAxisTabs and the first-page step may have changed the active
    // page.
    const bool onInfo = PageControl_Analyze->ActivePage() == TabSheet_Info;
    // The X channel can speak for the three, since the branches above show or hide the charts of
    // all axes alike.
    const bool chartShown =
        AxisChannels[0]->Chart1_Frequenz && AxisChannels[0]->Chart1_Frequenz->Visible();
    // On the Info page the controls are hidden below, so their enabled state is left as it was.
    if (!onInfo) {
        TrackBar_PeakCutProz->SetEnabled(chartShown);
        TrackBar_PeakLowLimit->SetEnabled(chartShown);
        BitBtn_ChartOut->SetEnabled(chartShown);
    }
    for (TControl* control :
         {static_cast<TControl*>(Bevel_Analyze_1), static_cast<TControl*>(Image_PeakIdentLess),
          static_cast<TControl*>(Label_PeakCutProz), static_cast<TControl*>(Image_PeakIdentMany),
          static_cast<TControl*>(Bevel_Analyze_2), static_cast<TControl*>(Image_PeakCarpetLess),
          static_cast<TControl*>(Label_PeakLowLimit), static_cast<TControl*>(Image_PeakCarpetMany),
          static_cast<TControl*>(Bevel_Analyze_3), static_cast<TControl*>(Bevel_Analyze_4),
          static_cast<TControl*>(TrackBar_PeakCutProz),
          static_cast<TControl*>(TrackBar_PeakLowLimit), static_cast<TControl*>(BitBtn_ChartOut)})
        SetVisible(control, !onInfo);
    TabSheet_Analyze->Repaint();
}

// Expects the channels to have just been filled by ReadEventSpectrumFile. It resets charts and
// tables, then prepares each axis for drawing and scaling, and finally records the path as shown.
template <class ChannelT>
void TForm_PellamModeT<ChannelT>::ShowStoredSpectra(const ResultT& stored,
                                                    const UnicodeString& path) {
    const double upper = Traits.spectrumType == 161   ? 1000.0
                         : Traits.spectrumType == 141 ? 1262.5
                                                      : 404.0;
    // The channels' spectrum update draws once the wait is over.
    SpectrumWaitCount = static_cast<int>(std::trunc(SpectrumWaitSeconds + 1));
    SyncSpectrumSettings();
    ResetAnalyseCharts();
    ClearPeakTables();
    TCheckBox* boxes[3] = {CheckBox_Active_X, CheckBox_Active_Y, CheckBox_Active_Z};
    for (int a = 0; a < 3; ++a) {
        ChannelT& channel = *AxisChannels[a];
        channel.UpperDisplayFrequency = upper;
        bool signal = false;
        // An axis stored without spectra comes back as floor values of 1e-35, far below 1e-10, and
        // so counts as no signal. The first larger value ends the search; only the first spectrum
        // is examined.
        for (int i = 0; i < channel.SpectrumLines1 && channel.Spectrum1 && !signal; ++i)
            signal = channel.Spectrum1[static_cast<std::size_t>(i)] >= 1e-10f;
        // The arrays stay allocated; the zero counts alone mark the axis as empty.
        if (!signal)
            channel.SpectrumLines1 = channel.SpectrumLines2 = 0;
        if (boxes[a])
            boxes[a]->SetChecked(true);
        // Stored values are already in SI units.
        channel.SpectrumScale1 = channel.SpectrumScale2 = 1.0;
        mode_event_files::SetVisible(channel.Chart1_Frequenz, true);
        mode_event_files::SetVisible(channel.Chart2_Frequenz, true);
        mode_event_files::SetVisible(channel.PeakTable1, true);
        mode_event_files::SetVisible(channel.PeakTable2, true);
        mode_event_files::SetVisible(channel.Label_NoData, false);
        ShowSortArrows();
        channel.AutoScalePending1 = channel.AutoScalePending2 = true;
        channel.AutoScaleSpectrum(1);
        AutoScaleChart1Amplitude(a);
        channel.AutoScaleSpectrum(2);
        AutoScaleChart2Amplitude(a);
        const int weighting = stored.mode ? stored.mode->weightType[a] : -1;
        // Such an axis has no rating to show: columns 1 and 2 of the second peak table are emptied
        // and a notice is set. Row 0 keeps its headings, and the first peak table is left alone.
        if (weighting == fwUnweighted || weighting == fwAxisOff) {
            channel.SetupCharts(-1);
            if (channel.PeakTable2)
                for (int row = 1; row <= 20 && row < channel.PeakTable2->RowCount(); ++row) {
                    channel.PeakTable2->Cells[1][row] = UnicodeString();
                    channel.PeakTable2->Cells[2][row] = UnicodeString();
                }
            if (channel.Label_NoChannelData2) {
                channel.Label_NoChannelData2->SetCaption(
                    MultiTr("Diese Messung ermoeglicht keine Bewertung"));
                channel.Label_NoChannelData2->SetVisible(true);
            }
        }
    }
    // Set last, so the path counts as shown only after the three axes are prepared. From then on
    // UpdateAnalysePage skips reading this file again.
    ShownSpectrumPath = path;
}

// Sets which axis pages have a tab, then after a new read opens the first of them, and finally
// adapts the captions. Visibility has to come first because both later steps look at it.
template <class ChannelT>
void TForm_PellamModeT<ChannelT>::ShowAxisTabs(const MeasurementModeT& mode, bool dataRead) {
    TTabSheet* pages[3] = {TabSheet_Signal_1, TabSheet_Signal_2, TabSheet_Signal_3};
    if (Traits.spectrumType == 161) {
        // With standard 8, category 0 leaves only the third page and category 4 only the first
        // two. Other combinations show all three, so at least one page remains.
        const bool special = mode.standard == 8;
        pages[0]->SetTabVisible(!(special && mode.category == 0));
        pages[1]->SetTabVisible(!(special && mode.category == 0));
        pages[2]->SetTabVisible(!(special && mode.category == 4));
    } else if (Traits.spectrumType == 141) {
        // An axis whose factor is 0 or negative gets no tab.
        for (int a = 0; a < 3; ++a)
            pages[a]->SetTabVisible(mode.kFactor[a] > 0);
    }
    // With the first two pages hidden, for example, the third one opens. Without a new read the
    // active page is not set here.
    if (dataRead)
        for (TTabSheet* page : pages)
            if (page->TabVisible()) {
                PageControl_Analyze->SetActivePage(page);
                break;
            }
    if (Traits.spectrumType == 161) {
        // When the third page is hidden, the other two are headed Z1 and Z2. Captions persist
        // between calls, so X and Y have to be put back as soon as the third page returns.
        const bool threeAxes = pages[2]->TabVisible();
        pages[0]->SetCaption(threeAxes ? "X" : "Z1");
        pages[1]->SetCaption(threeAxes ? "Y" : "Z2");
    }
}

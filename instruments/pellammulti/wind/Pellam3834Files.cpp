// The wind-turbine window's band data files: names and numbers of a
// measurement's files, the time-data file of every measured band (opened at
// the start, appended every acquisition cycle, closed at its recorded length
// at the end), the spectrum file of every band whose averaging ran long
// enough, their deletion with the results they belong to, and reading a
// stored measurement's files back for the Analyse page.
#include "Pellam3834Form.h"

#include "Grids.h"
#include "StorageExport.h"
#include "VAZEndpoint.h"
#include "WindDataFiles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Keys 14 to 16 stand for bands 0 to 2, as AppendTimeData pairs them. A negative index means the
// key names no band, and it must be tested before it is used on an array.
int BandIndexOf(int bandKey) {
    return WindBandIndex(bandKey);
}

} // namespace

// ------------------------------------------------------------ names

int TForm_Pellam3834::FirstFreeEventNumber() const {
    // The count of results alone is not enough, since results can be erased while later files keep
    // higher numbers. With four results and a highest file number of 9, the search begins at 10.
    int first = static_cast<int>(measurementStorage.size()) + 1;
    for (const std::unique_ptr<ResultT>& result : measurementStorage) {
        first = std::max(first, EventFileNumber(result->timeDataFile, ".dat") + 1);
        first = std::max(first, EventFileNumber(result->fftDataFile, "_fft.dat") + 1);
    }
    const UnicodeString folder =
        storageFolder.IsEmpty() ? storageFolder : IncludeTrailingPathDelimiter(storageFolder);
    // A measurement may write three files with consecutive numbers, one for each band, so three
    // numbers are requested here and not just one.
    return FreeWindEventNumber(folder, first, 3);
}

// Gives the three bands the numbers n, n + 1 and n + 2, indexed like the bands. The delimiter is
// added to storageFolder itself and stays there. An empty folder stays empty, and opening a file
// is then refused.
int TForm_Pellam3834::PrepareSpectrumFileNames() {
    if (!storageFolder.IsEmpty())
        storageFolder = IncludeTrailingPathDelimiter(storageFolder);
    const int n = FirstFreeEventNumber();
    for (int k = 0; k < 3; ++k)
        SpectrumFileNames[k] = WindSpectrumFileName(storageFolder, n + k);
    return 0;
}

// Numbers are found as for the spectra. If folder and storage are unchanged between the two calls,
// a band's time file and spectrum file get the same number.
int TForm_Pellam3834::PrepareTimeFileNames() {
    if (!storageFolder.IsEmpty())
        storageFolder = IncludeTrailingPathDelimiter(storageFolder);
    const int n = FirstFreeEventNumber();
    for (int k = 0; k < 3; ++k)
        TimeFileNames[k] = WindTimeFileName(storageFolder, n + k);
    return 0;
}

// The condition for deleting a file. Its path must equal the measurement folder exactly, so a file
// in a subfolder fails, and its name must have the form of a stored event file. The delimiter is
// added because ExtractFilePath keeps it.
bool TForm_Pellam3834::IsInStorageFolder(const UnicodeString& path) const {
    if (storageFolder.IsEmpty() || path.IsEmpty())
        return false;
    const UnicodeString folder = IncludeTrailingPathDelimiter(storageFolder);
    return ExtractFilePath(path) == folder && IsStoredEventFileName(ExtractFileName(path));
}

// ------------------------------------------------------------ time data

int TForm_Pellam3834::OpenBandTimeFile(const UnicodeString& fileName, int bandKey) {
    const int b = BandIndexOf(bandKey);
    if (b < 0)
        return 0;
    // Tested before anything is reset. Clearing the recorded length of a file still being written
    // would make the later close cut it at zero.
    if (BandTimeFile[b])
        return -105;
    BandRecordedLength[b] = 0;
    BandRunningTime[b] = 0.0;
    BandTimeFileName[b] = UnicodeString();
    // Without a measurement folder there is no place for the file: a bare
    // name would land in the working folder.
    if (storageFolder.IsEmpty())
        return -102;
    const int r =
        OpenWindTimeFile(this, &BandTimeFile[b], fileName, WindState.bands[b].rawSampleRate,
                         TDateTime(startTime), BandVelocityFlags[b][0], BandVelocityFlags[b][1]);
    // Only a file this window created carries the name it deletes by: a
    // name that was refused may be another result's file.
    if (BandTimeFile[b])
        BandTimeFileName[b] = fileName;
    // The stream decides the result: if it is open the answer is 0, otherwise the opener's own
    // code, or -102 when that code was 0.
    return BandTimeFile[b] ? 0 : (r != 0 ? r : -102);
}

// Runs once in an acquisition cycle. A band mode writes the one band with its key, a combined mode
// the three.
int TForm_Pellam3834::AppendTimeData() {
    for (int b = 0; b < 3; ++b) {
        const int key = 14 + b;
        const bool measured =
            (IsBandMode(currentMode) && currentMode->place == key) || IsCombinedMode(currentMode);
        const int planned = WindState.bands[b].minimumDuration;
        // Writing stops once the planned duration is over, with a millisecond of tolerance for
        // rounding. With 60 planned, 60.0005 is still written and 60.002 no longer. A plan of 0 or
        // less writes nothing.
        if (!measured || planned <= 0 || measuredTime - 0.001 > planned)
            continue;
        // The first axis' count is used for the three, because a line of the file holds one value
        // of each axis.
        const int count = AxisChannels[0] ? AxisChannels[0]->Bands[b].rawNewCount : 0;
        AppendBandTimeBlock(static_cast<int>(WindState.bands[b].rawSampleRate), count, key);
    }
    return 0;
}

// Copies the newest values of the three axes into blocks of equal length and appends them as
// lines. At a rate of 1000 a cycle writes at most 2000 values, however many are reported as new.
int TForm_Pellam3834::AppendBandTimeBlock(int sampleRate, int newSamples, int bandKey) {
    const int b = BandIndexOf(bandKey);
    if (b < 0 || !BandTimeFile[b])
        return -105;
    // The newest values of each axis' band signal, at most two seconds.
    const int count = std::min(newSamples, std::max(0, 2 * sampleRate));
    if (count <= 0)
        return -102;
    std::vector<float> blocks[3];
    float multipliers[3] = {1, 1, 1};
    for (int a = 0; a < 3; ++a) {
        // Zeros come first so that an axis without a source still has a full block. The writer
        // takes one count for the three axes and would otherwise read past the end of a shorter
        // one.
        blocks[a].assign(static_cast<std::size_t>(count), 0.0f);
        const Pellam3834Channel* channel = AxisChannels[a];
        if (!channel || !channel->Bands[b].rawEndpoint)
            continue;
        const Pellam3834Channel::BandT& band = channel->Bands[b];
        multipliers[a] = static_cast<float>(band.rawMultiplier);
        const float* first = nullptr;
        const float* second = nullptr;
        unsigned firstCount = 0;
        // The newest values lie in a ring buffer and may come as two stretches, the second going
        // on where the first ends. If 800 of 1000 are available and 500 are in the first, places
        // 200 to 699 come from the first and 700 to 999 from the second; 0 to 199 stay zero.
        const unsigned taken = band.rawEndpoint->NewestRBValues_f(static_cast<unsigned>(count),
                                                                  first, firstCount, second);
        // Fewer values than asked for fill the end of the block.
        std::size_t at = static_cast<std::size_t>(count) - taken;
        for (unsigned i = 0; first && i < std::min(firstCount, taken); ++i)
            blocks[a][at++] = first[i];
        for (unsigned i = 0; second && i + firstCount < taken; ++i)
            blocks[a][at++] = second[i];
    }
    const float* axes[3] = {blocks[0].data(), blocks[1].data(), blocks[2].data()};
    // The time between two lines in seconds, 0.001 at a rate of 1000. BandRunningTime is passed by
    // address so that it lasts from one block to the next; OpenBandTimeFile sets it to zero.
    const double step =
        1.0 / static_cast<double>(static_cast<float>(WindState.bands[b].rawSampleRate));
    const int r =
        WriteWindTimeLines(BandTimeFile[b], axes, multipliers, count, &BandRunningTime[b], step);
    // The position behind the block is the length at which CloseBandTimeFile ends the file, so it
    // has to be noted after each append. An old value would cut off the newest lines.
    BandRecordedLength[b] = std::ftell(BandTimeFile[b]);
    return r;
}

// The stream is set to null so that the band counts as closed: OpenBandTimeFile accepts it again
// and AppendBandTimeBlock refuses to write. The file name is kept, because DeleteBandTimeFile
// still needs it.
int TForm_Pellam3834::CloseBandTimeFile(int bandKey) {
    const int b = BandIndexOf(bandKey);
    if (b < 0)
        return 0;
    const int r = CloseTruncatedFile(BandTimeFile[b], BandRecordedLength[b]);
    BandTimeFile[b] = nullptr;
    BandRecordedLength[b] = 0;
    return r;
}

// Deletes by the name kept when the file was created, and only inside the measurement folder. The
// name is dropped in either case, so a second call does nothing. The stream is not touched here;
// closing it is up to CloseBandTimeFile.
int TForm_Pellam3834::DeleteBandTimeFile(int bandKey) {
    const int b = BandIndexOf(bandKey);
    if (b < 0)
        return 0;
    if (IsInStorageFolder(BandTimeFileName[b]))
        DeleteFile(BandTimeFileName[b]);
    BandTimeFileName[b] = UnicodeString();
    return 0;
}

int TForm_Pellam3834::CloseTruncatedFile(std::FILE*& stream, long length) {
    // The leading colons are needed, because inside the class the member of the same name hides
    // the free function.
    return ::CloseTruncatedFile(&stream, length);
}

// ------------------------------------------------------------ spectra

int TForm_Pellam3834::WriteBandSpectrumFile(const UnicodeString& fileName, int bandKey) {
    const int b = BandIndexOf(bandKey);
    if (b < 0)
        return 0;
    // One axis with a spectrum is enough to write the file. With none, no file is created, so
    // there is never one with a header alone for that reason.
    bool any = false;
    for (const Pellam3834Channel* channel : AxisChannels)
        any = any || (channel && channel->Bands[b].spectrum);
    if (!any)
        return 0;
    OpenBandSpectrumFile(fileName, bandKey);
    if (SpectrumFile) {
        WriteBandSpectrumLines(bandKey);
        CloseSpectrumFile();
        // The page may still show an earlier file of this name. With the name cleared it reads the
        // file just written.
        ShownSpectrumFile = UnicodeString();
    }
    return 0;
}

int TForm_Pellam3834::OpenBandSpectrumFile(const UnicodeString& fileName, int bandKey) {
    const int b = BandIndexOf(bandKey);
    if (b < 0)
        return 0;
    if (storageFolder.IsEmpty())
        return -102;
    const double rate = AxisChannels[0] ? AxisChannels[0]->Bands[b].spectrumRate : 0.0;
    const int r = OpenWindSpectrumFile(this, &SpectrumFile, fileName, rate, BandVelocityFlags[b][0],
                                       BandVelocityFlags[b][1]);
    // A file to which no line can be written is closed with its header.
    if (SpectrumFile)
        SpectrumRecordedLength = std::ftell(SpectrumFile);
    return r;
}

int TForm_Pellam3834::WriteBandSpectrumLines(int bandKey) {
    const int b = BandIndexOf(bandKey);
    if (!SpectrumFile)
        return -105;
    if (b < 0)
        return -102;
    WindSpectrumSourceT source;
    // An axis without a spectrum is left as the source structure was created. Spacing and sample
    // rate are taken from the first axis and hold for the three.
    for (int a = 0; a < 3; ++a) {
        const Pellam3834Channel* channel = AxisChannels[a];
        if (!channel || !channel->Bands[b].spectrum)
            continue;
        const Pellam3834Channel::BandT& band = channel->Bands[b];
        source.amplitudes[a] = band.spectrum;
        // The buffer holds spectrumLength values.
        source.lineCounts[a] = std::min(band.lineCount, band.spectrumLength);
        source.multipliers[a] = static_cast<float>(band.spectrumMultiplier);
    }
    source.lineSpacing = AxisChannels[0] ? AxisChannels[0]->Bands[b].frequencyResolution : 0.0;
    source.upperFrequency = WindState.bands[b].upperFrequency;
    const int r = WriteWindSpectrumLines(SpectrumFile, source);
    SpectrumRecordedLength = std::ftell(SpectrumFile);
    return r;
}

int TForm_Pellam3834::CloseSpectrumFile() {
    return CloseTruncatedFile(SpectrumFile, SpectrumRecordedLength);
}

// ------------------------------------------------------------ erasing

namespace {

// The results an erase of the current grid row removes: the row's result
// and the ones before it of the same measurement.
std::vector<ResultT*> ErasedResults(const TStringGrid* grid,
                                    const std::deque<std::unique_ptr<ResultT>>& storage,
                                    const MeasurementModeT* mode, bool single) {
    // Row 6 is index 5, and a count of 3 collects 5, 4 and 3. Near the top fewer are found: row 2
    // gives only 1 and 0. The pointers belong to the storage and hold until it changes.
    std::vector<ResultT*> results;
    const int count = single ? 1 : (mode && mode->assessment == 31 ? 3 : 2);
    for (int i = grid->Row() - 1, k = 0; k < count && i >= 0; --i, ++k)
        if (i < static_cast<int>(storage.size()))
            results.push_back(storage[static_cast<std::size_t>(i)].get());
    return results;
}

} // namespace

int TForm_Pellam3834::EraseMeasurementSpectrumFiles(TObject* Sender) {
    if (!StringGrid_Storage || StringGrid_Storage->RowCount() <= 1)
        return 0;
    // Fewer than three rows means a heading and a single result, and row 0 means the heading is
    // selected. Both cases go to the method that covers the whole storage.
    if (StringGrid_Storage->RowCount() < 3 || StringGrid_Storage->Row() < 1)
        return EraseAllSpectrumFiles(Sender);
    for (ResultT* result : ErasedResults(StringGrid_Storage, measurementStorage, currentMode,
                                         IsBandMode(currentMode))) {
        const UnicodeString name = result->fftDataFile;
        if (IsInStorageFolder(name))
            DeleteFile(name);
        // The data on the page came from a file that is now erased. Clearing the name keeps the
        // page from treating it as still shown.
        if (!name.IsEmpty() && name == ShownSpectrumFile)
            ShownSpectrumFile = UnicodeString();
    }
    return 0;
}

int TForm_Pellam3834::EraseMeasurementTimeFiles(TObject* Sender) {
    if (!StringGrid_Storage || StringGrid_Storage->RowCount() <= 1)
        return 0;
    if (StringGrid_Storage->RowCount() < 3 || StringGrid_Storage->Row() < 1)
        return EraseAllTimeFiles(Sender);
    // The results are chosen exactly as for the spectra, so a measurement loses both kinds of file
    // together.
    for (ResultT* result : ErasedResults(StringGrid_Storage, measurementStorage, currentMode,
                                         IsBandMode(currentMode))) {
        const UnicodeString name = result->timeDataFile;
        if (IsInStorageFolder(name))
            DeleteFile(name);
        if (!name.IsEmpty() && name == ShownTimeDataFile)
            ShownTimeDataFile = UnicodeString();
    }
    return 0;
}

// Deletes the files only; the results and the names in them remain until the storage itself is
// cleared. Files outside the measurement folder are left in place.
int TForm_Pellam3834::EraseAllSpectrumFiles(TObject*) {
    for (const std::unique_ptr<ResultT>& result : measurementStorage) {
        if (IsInStorageFolder(result->fftDataFile))
            DeleteFile(result->fftDataFile);
        if (!result->fftDataFile.IsEmpty() && result->fftDataFile == ShownSpectrumFile)
            ShownSpectrumFile = UnicodeString();
    }
    return 0;
}

int TForm_Pellam3834::EraseAllTimeFiles(TObject*) {
    for (const std::unique_ptr<ResultT>& result : measurementStorage) {
        if (IsInStorageFolder(result->timeDataFile))
            DeleteFile(result->timeDataFile);
        if (!result->timeDataFile.IsEmpty() && result->timeDataFile == ShownTimeDataFile)
            ShownTimeDataFile = UnicodeString();
    }
    return 0;
}

// ------------------------------------------------------------ reading

namespace {

// The display points as the channels and the time charts take them.
void HandOnPoints(const WindTimeDataT& d, Pellam3834WindowStateT& state,
                  Pellam3834Channel* const channels[3]) {
    // The channels get their own copies, so the reader's arrays may be replaced afterwards. A
    // negative count is taken as zero.
    const int n = std::max(0, d.pointCount);
    if (d.times)
        state.storedTimes.assign(d.times.get(), d.times.get() + n);
    else
        state.storedTimes.clear();
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel* channel = channels[a];
        if (!channel)
            continue;
        delete[] channel->HistoryValues;
        // At least one place is allocated, so the pointer is valid even without points. If the
        // axis has no values the places are not filled, and HistoryCount is 0 to keep anyone from
        // reading them.
        channel->HistoryValues = new float[static_cast<std::size_t>(std::max(n, 1))];
        if (d.values[a])
            std::copy(d.values[a].get(), d.values[a].get() + n, channel->HistoryValues);
        channel->HistoryCount = d.values[a] ? n : 0;
    }
}

} // namespace

int TForm_Pellam3834::ReadTimeDataFile(const UnicodeString& fileName, float from, float to,
                                       bool firstLoad, int) {
    if (!TimeDataPoints)
        TimeDataPoints = std::make_shared<WindTimeDataT>();
    WindTimeDataT& d = *TimeDataPoints;
    if (firstLoad) {
        // Whatever was shown belongs to another file.
        d = WindTimeDataT();
        // Handing on the empty set before the read removes the old points from the charts' data,
        // so they can't remain if the new file fails to open.
        HandOnPoints(d, WindState, AxisChannels);
    }
    const int r = ReadWindTimeData(d, fileName, from, to, firstLoad);
    // The members are copied whatever the answer is, so they always match the contents of
    // TimeDataPoints. ShowLoadedAxes and ReadTimeDataRange rely on that.
    TimeDataSampleRate = d.sampleRate;
    TimeDataBlockLength = d.blockLength;
    TimeDataStartTime = d.startTime;
    TimeDataFirstTime = d.firstTime;
    TimeDataEndTime = d.endTime;
    TimeDataStart = d.dataStart;
    TimeDataLoadedFrom = d.loadedFrom;
    TimeDataLoadedTo = d.loadedTo;
    HandOnPoints(d, WindState, AxisChannels);
    return r;
}

// Loads another section of the file already shown, with the limits given in days. Without loaded
// points it returns 1 and reads nothing.
int TForm_Pellam3834::ReadTimeDataRange(double fromDays, double toDays, int) {
    if (!TimeDataPoints || TimeDataPoints->pointCount <= 0)
        return 1;
    WindTimeDataT& d = *TimeDataPoints;
    const int count = d.pointCount;
    const int r = ReadWindTimeRange(d, ShownTimeDataFile, fromDays, toDays);
    // The points are copied to the channels only if the count or the end of the section differs
    // from before, which saves the copying when the reader left the section as it was.
    if (d.pointCount != count || d.loadedTo != TimeDataLoadedTo) {
        TimeDataLoadedFrom = d.loadedFrom;
        TimeDataLoadedTo = d.loadedTo;
        HandOnPoints(d, WindState, AxisChannels);
    }
    return r;
}

int TForm_Pellam3834::ReadSpectrumFile(const UnicodeString& fileName, int bandKey) {
    const int b = BandIndexOf(bandKey);
    WindSpectrumT s;
    const int r = ReadWindSpectrumFile(s, fileName);
    // Nothing has been changed in the channels up to here, so after a failed read they keep their
    // former spectra. A key without a band returns the reader's 0 although nothing is stored.
    if (r != 0 || b < 0)
        return r;
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel* channel = AxisChannels[a];
        if (!channel)
            continue;
        Pellam3834Channel::BandT& band = channel->Bands[b];
        // The buffer holds at least the lines read and the one past them.
        const int size = std::max(s.capacity, s.lineCount + 1);
        float* buffer = new float[static_cast<std::size_t>(size)];
        // Places for which the file has no value hold this tiny positive number. With 800 values
        // and 800 lines the size is 801, and the last place keeps it.
        std::fill(buffer, buffer + size, 1e-35f);
        if (s.amplitudes[a])
            std::copy(s.amplitudes[a].get(), s.amplitudes[a].get() + std::min(size, s.capacity),
                      buffer);
        // The former buffer is released only after the new one is filled. The channel owns the
        // buffer, and pointer, length and line count must change together, since
        // WriteBandSpectrumLines limits the lines by spectrumLength.
        delete[] band.spectrum;
        band.spectrum = buffer;
        band.spectrumLength = s.lineCount + 1;
        band.lineCount = s.lineCount;
        band.spectrumRate = s.sampleRate;
        band.frequencyResolution = s.lineSpacing;
    }
    return 0;
}

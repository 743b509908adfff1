// The event folder of a building-vibration measurement and the event files
// in it: the time-data file "Event_<n>.dat" and the spectrum file
// "Event_<n>_fft.dat" of each recorded event. Time-data files are written
// frame by frame; lines written after the last confirmation are cut off
// when the file is closed, so that a file ends with whole frames.
#include "Pellam4150Form.h"

#include "Filehelper.h"
#include "Frame_Config_MeasurementStorage.h"
#include "MultiText.h"
#include "StorageExport.h"
#include "VAZEndpoint.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Numbers as the C library writes them (its locale stays "C"), with the
// user's decimal separator put in.
std::string NumberText(const char* format, double value) {
    // "%f" gives six decimals: a rate of 1024 becomes "1024.000000", or "1024,000000" with a comma
    // as the user's separator. A negative result from snprintf leaves the text empty.
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (UserFormatSettings().DecimalSeparator == u',')
        for (char& c : text)
            if (c == '.')
                c = ',';
    return text;
}

// The text of a translated format with each "%s" replaced in turn.
std::string Fill(const UnicodeString& format, std::initializer_list<std::string> parts) {
    // One pass over the format: inserted parts go straight to the output and are not scanned
    // again, so a "%s" inside a part stays as it is.
    const std::string f = format.ToUtf8();
    std::string out;
    auto part = parts.begin();
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 's') {
            // A placeholder with no part left is dropped from the output.
            if (part != parts.end())
                out += *part++;
            ++i;
        } else if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 'f') {
            // "%f" takes the next part just like "%s"; the number has to be formatted before it is
            // passed in.
            if (part != parts.end())
                out += *part++;
            ++i;
        } else {
            out += f[i];
        }
    }
    return out;
}

// The engine modules of an axis that the files are written from: the
// raw-data endpoint holds the time signal in its ring buffer, the spectrum
// endpoint the spectrum lines.
VAZModule* TimeModule(const Pellam4150Channel* channel) {
    return channel ? channel->Slot(18) : nullptr;
}
VAZModule* SpectrumModule(const Pellam4150Channel* channel) {
    return channel ? channel->Slot(17) : nullptr;
}

// The factor from a module's values to the file's values: the axis'
// k-factor and the module's SI multiplier.
double FileScale(const Pellam4150Channel* channel, const VAZModule* module) {
    // Without a channel or module the factor is 0, which turns a column into zeros instead of
    // stopping the file.
    return channel && module ? channel->k * module->GetSIMultiplier() : 0.0;
}

int FilePosition(std::FILE* file) {
    const long at = std::ftell(file);
    return at < 0 ? 0 : static_cast<int>(at);
}

} // namespace

// The first axis gives the rate for all three columns. 0 stands for "no usable rate" (no module,
// NaN, infinite or not positive), and AppendTimeData refuses to write with it.
double TForm_Pellam4150::TimeDataSampleRate() const {
    const VAZModule* module = TimeModule(axis_channels[0]);
    const double rate = module ? module->GetSampleRate() : 0;
    return std::isfinite(rate) && rate > 0 ? rate : 0;
}

double TForm_Pellam4150::TimeDataScale(int axis) const {
    return FileScale(axis_channels[axis], TimeModule(axis_channels[axis]));
}

// Guards the creating and deleting of event files: the path must begin with the event folder, and
// what follows must pass as a stored event file name. The folder is built with a closing "/", so
// "run 1/" does not match a path in "run 10/".
bool TForm_Pellam4150::IsInEventFolder(const UnicodeString& path) const {
    if (event_folder.IsEmpty() || path.Length() <= event_folder.Length() ||
        path.SubString(1, event_folder.Length()) != event_folder)
        return false;
    const UnicodeString rest = path.SubString(event_folder.Length() + 1, path.Length());
    return IsStoredEventFileName(rest);
}

// Only chooses the names of the folder and the event list; nothing is created on disk here. The
// folder is made when the first time-data or spectrum file is opened.
int TForm_Pellam4150::PrepareEventFolder() {
    // A number of this window alone, so that two windows started with the
    // same name pattern never share a folder.
    static int windows = 0;
    // 0 means no number yet. Once given, the number is kept for the later measurements of this
    // window.
    if (event_folder_number == 0)
        event_folder_number = ++windows;
    const int own = event_folder_number;

    UnicodeString name;
    if (Frame_Config_MeasurementStorage && Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File)
        name = Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->Text();
    name = name + " " + IntToStr(own);
    ParseFilename(name);
    const UnicodeString base = ChangeFileExt(ExtractFileName(name), "");
    UnicodeString folder = name + "/";
    GetAbsoluteDataPath(folder);
    // Counts up until a name is free. "run 1/" exists: no bracket, k stays 0, next is "run 1(1)/".
    // If that exists too, the brackets are at 6 and 8 of 9 characters, k is read as 1 and "run
    // 1(2)/" follows. Only a bracket directly before the closing "/" counts.
    for (int guard = 0; DirectoryExists(folder) && guard < 100000; ++guard) {
        int k = 0;
        const int open = folder.LastDelimiter("(");
        const int close = folder.LastDelimiter(")");
        if (open > 0 && close == folder.Length() - 1 && close > open + 1)
            TryStrToInt(folder.SubString(open + 1, close - open - 1), k);
        folder = name + "(" + IntToStr(k + 1) + ")/";
        GetAbsoluteDataPath(folder);
    }
    // A new folder name must reset event_folder_created, or the next open would skip
    // ForceDirectories.
    event_folder = folder;
    event_folder_created = false;
    asd_file = folder + base + ".asd";
    return 0;
}

// Takes a free slot, creates the file and writes its header; the rows come later from
// AppendTimeData. Returns -105 when a current file is still set or no slot is free, and -102 when
// a step fails.
int TForm_Pellam4150::OpenTimeDataFile(const UnicodeString& name) {
    if (current_time_file)
        return -105;
    RawDataFileStateT* slot = nullptr;
    // previous_time_file is excluded by address as well, because a slot can still be in use there
    // without having an open file.
    for (auto& candidate : raw_data_files)
        if (!candidate.file && &candidate != previous_time_file) {
            slot = &candidate;
            break;
        }
    if (!slot)
        return -105;
    // The slot is claimed before the checks. After a failed open current_time_file therefore stays
    // set, and further opens return -105 until the slot is closed, discarded or shifted.
    current_time_file = slot;
    slot->Clear();
    slot->name = name;
    // Until AppendTimeData confirms something the length is 0, so closing cuts the file down to
    // nothing, header included.
    slot->confirmed_length = 0;
    if (!IsInEventFolder(name))
        return -102;
    if (!event_folder_created) {
        if (!event_folder.IsEmpty() && !ForceDirectories(event_folder))
            return -102;
        event_folder_created = true;
    }
    // Binary mode keeps the line ends as WriteCrLfText writes them and lets file positions count
    // bytes. An existing file of that name is emptied.
    slot->file = std::fopen(NativePath(name).c_str(), "wb+");
    if (!slot->file)
        return -102;
    if (std::fwrite("\xEF\xBB\xBF", 1, 3, slot->file) != 3) {
        std::fclose(slot->file);
        slot->file = nullptr;
        return -102;
    }

    const double rate = TimeDataSampleRate();
    const Pellam4150Channel* first = axis_channels[0];
    const VAZModule* time = TimeModule(first);
    const double history = time ? time->GetRBProcessTime() : 0;
    const int lag = first ? first->halfSpectrumCycles : 0;
    const double framesPerSecond = FrameRate > 0 ? FrameRate : 1.0;
    // Seconds since the start of the measurement, for the first row. With measuredTime 100, a
    // history of 10 s, a lag of 5 cycles and 20 frames per second: 100 - 10 + 4 / 20 = 90.2 s.
    slot->start_time = measuredTime - history + (lag - 1) / framesPerSecond;
    // The event this file belongs to is the newest one in the store. The pointer does not own it,
    // so the stored result must live until the slot is closed or discarded.
    slot->result = measurementStorage.empty() ? nullptr : measurementStorage.back().get();

    // The current time is only a fallback; with a wall clock in the overall result the date is
    // worked out from start_time.
    TDateTime at = Now();
    if (overall_result && overall_result->wallClock)
        at = overall_result->wallClock->sec_to_date_time(SecondsT(slot->start_time));
    const TFormatSettings& fs = UserFormatSettings();
    const std::string when = (FormatDateTime(fs.ShortDateFormat, at, fs) + " " +
                              FormatDateTime(fs.LongTimeFormat, at, fs))
                                 .ToUtf8();
    std::string text =
        Fill(MultiTr("Abtastrate = %f Werte pro Sekunde\n\n"), {NumberText("%f", rate)});
    text += MultiTr("Start-Zeitpunkt der Daten: ").ToUtf8() + when + " (" +
            NumberText("%f", slot->start_time) + " s" + MultiTr(" nach dem Messbeginn").ToUtf8() +
            ")\n";
    // For these two type numbers the value columns carry no unit. Both variants need four parts:
    // the word for time and three times the word for value.
    const UnicodeString heads =
        (TypeNumber == 129 || TypeNumber == 130)
            ? UnicodeString("\n%s (s)\t%s X\t%s Y\t%s Z\n")
            : UnicodeString("\n%s (s)\t%s X (mm/s)\t%s Y (mm/s)\t%s Z (mm/s)\n");
    const std::string value = MultiTr("Messwert").ToUtf8();
    text += Fill(heads, {MultiTr("Zeit").ToUtf8(), value, value, value});
    if (!WriteCrLfText(slot->file, text))
        return -102;
    return 0;
}

// Writes rows to the current (0) or previous file. Mode 1 writes the history and confirms it, 2
// writes the frame unconfirmed, 3 confirms what was there before the frame and then writes it, 4
// writes the frame and confirms it as well.
int TForm_Pellam4150::AppendTimeData(int which, int mode) {
    RawDataFileStateT* slot = which == 0 ? current_time_file : previous_time_file;
    if (!slot || !slot->file)
        return -105;
    if (mode < 1 || mode > 4)
        return -102;
    const double rate = TimeDataSampleRate();
    if (rate <= 0)
        return -102;
    // The history is the time module's ring in time order less its newest
    // frame; a frame is the block the channel took in this cycle.
    std::vector<float> data[3];
    // Starts at the largest unsigned value, so that the minimum over the axes gives the shortest
    // column; the writer gets the same row count for all three.
    unsigned rows = ~0u;
    for (int a = 0; a < 3; ++a) {
        Pellam4150Channel* channel = axis_channels[a];
        VAZModule* time = TimeModule(channel);
        if (!channel || !time || !channel->rawBlock)
            return -102;
        const unsigned frame = channel->rawBlockCount;
        const float* begin = channel->rawBlock;
        unsigned n = frame;
        // A ring of 10000 values and a frame of 512 give the 9488 older values. The newest frame
        // is left to modes 2 to 4, which take it from rawBlock, so it need not appear twice. A
        // ring no longer than one frame gives 0 rows and -102.
        if (mode == 1) {
            unsigned size = 0;
            begin = time->BuildLinearMemory_f(&size);
            if (!begin)
                return -102;
            n = size > frame ? size - frame : 0;
        }
        const float scale = static_cast<float>(TimeDataScale(a));
        // Scaling works on a copy; the engine's own buffers stay unchanged.
        data[a].assign(begin, begin + n);
        for (float& v : data[a])
            v *= scale;
        rows = std::min(rows, n);
    }
    if (rows == 0 || rows == ~0u)
        return -102;
    // Must be taken before the write. If the file has 5000 bytes and the frame adds 800, 5000 is
    // confirmed, and closing cuts the 800 off unless a later call confirms them.
    if (mode == 3)
        slot->confirmed_length = FilePosition(slot->file);
    float* columns[3] = {data[0].data(), data[1].data(), data[2].data()};
    const int r = WriteSpectrumLinesContinued(slot->file, columns, 3, static_cast<int>(rows),
                                              &slot->start_time, 1.0 / rate);
    // After a failed write the confirmed length still lies before this call's rows, so closing
    // removes whatever part of them reached the file.
    if (r != 0)
        return r;
    if (mode == 1 || mode == 4)
        slot->confirmed_length = FilePosition(slot->file);
    return 0;
}

// Cuts the file to its confirmed length, enters its name in the event's result and frees the slot.
// The pointer is taken by reference so that the member itself is reset.
int TForm_Pellam4150::CloseTimeDataFile(int which) {
    RawDataFileStateT*& pointer = which == 0 ? current_time_file : previous_time_file;
    RawDataFileStateT* slot = pointer;
    if (!slot)
        return -105;
    const int r = CloseAtLength(&slot->file, slot->confirmed_length);
    // -105 means that no file was open, so there is no name to enter. After a failed cut (-1) the
    // file still exists and the name is entered.
    if (slot->result && r != -105) {
        slot->result->timeDataFile = slot->name;
        if (slot->result->gridRow >= 0)
            FillStorageRow(slot->result);
        // The event is already in the autosave file without this name; the flag makes
        // AutosaveEvents write it again.
        if (slot->result->eventNumber == written_event)
            rewrite_last_record = true;
    }
    slot->Clear();
    pointer = nullptr;
    return r;
}

// Drops the current file without entering it in a result, and puts the previous file back in its
// place.
int TForm_Pellam4150::DiscardTimeDataFile() {
    if (!current_time_file)
        return -105;
    if (current_time_file->file) {
        std::fclose(current_time_file->file);
        current_time_file->file = nullptr;
    }
    // The slot keeps its name even if opening was refused, so the folder is checked again before
    // anything is deleted.
    if (IsInEventFolder(current_time_file->name))
        DeleteFile(current_time_file->name);
    current_time_file->Clear();
    current_time_file = previous_time_file;
    previous_time_file = nullptr;
    return 0;
}

// Makes room for the next OpenTimeDataFile while the file before it can still receive rows. Two
// files at most are held, so an older previous one is closed first, which also enters its name in
// its result.
int TForm_Pellam4150::ShiftTimeDataFile() {
    if (previous_time_file)
        CloseTimeDataFile(1);
    previous_time_file = current_time_file;
    current_time_file = nullptr;
    return 0;
}

// The caller sets current_spectrum_name beforehand. The header is written here, the lines later by
// WriteSpectrumData.
int TForm_Pellam4150::OpenSpectrumFile() {
    if (current_spectrum_file)
        return -105;
    if (!IsInEventFolder(current_spectrum_name))
        return -102;
    if (!event_folder_created) {
        if (!event_folder.IsEmpty() && !ForceDirectories(event_folder))
            return -102;
        event_folder_created = true;
    }
    const UnicodeString heads =
        (TypeNumber == 129 || TypeNumber == 130)
            ? UnicodeString("\n%s f (Hz)\t%s X\t%s Y\t%s Z\n")
            : UnicodeString("\n%s f (Hz)\t%s X (mm/s)\t%s Y (mm/s)\t%s Z (mm/s)\n");
    const VAZModule* spectrum = SpectrumModule(axis_channels[0]);
    const int r = WriteSignalTextFile(nullptr, &current_spectrum_file, current_spectrum_name, heads,
                                      spectrum ? spectrum->GetSampleRate() : 0.0, 3);
    // A spectrum file that never gets its lines keeps its header.
    current_spectrum_length = current_spectrum_file ? FilePosition(current_spectrum_file) : 0;
    return r;
}

// Writes the spectrum that was kept for the event. The event is found through the time-data slot
// of the same age, so this has to run before CloseTimeDataFile clears that slot.
int TForm_Pellam4150::WriteSpectrumData(int which) {
    std::FILE* file = which == 0 ? current_spectrum_file : previous_spectrum_file;
    const RawDataFileStateT* slot = which == 0 ? current_time_file : previous_time_file;
    if (!file || !slot || !slot->result)
        return -105;
    const int index = slot->result->eventSlot;
    if (index < 0 || index > 2 || index >= static_cast<int>(spectrum_slots.size()))
        return -102;
    const auto& snapshot = spectrum_slots[static_cast<std::size_t>(index)];
    if (snapshot.size() < 3 || snapshot[0].empty())
        return -102;
    // Written as a negated comparison so that NaN is refused along with 0 and negative values.
    const double df = axis_channels[0] ? axis_channels[0]->frequencyResolution : 0;
    if (!(df > 0))
        return -102;
    std::size_t rows = snapshot[0].size();
    std::vector<float> data[3];
    for (int a = 0; a < 3; ++a) {
        rows = std::min(rows, snapshot[static_cast<std::size_t>(a)].size());
        const Pellam4150Channel* channel = axis_channels[a];
        // Spectrum lines get the factor sqrt(2), the ratio of a sine's peak to its RMS value, on
        // top of the axis' scale; the time data do not.
        const float scale =
            static_cast<float>(std::sqrt(2.0) * FileScale(channel, SpectrumModule(channel)));
        // Negative values and NaN fail the comparison and are written as 0.
        for (const float v : snapshot[static_cast<std::size_t>(a)])
            data[a].push_back(v > 0 ? v * scale : 0.0f);
    }
    float* columns[3] = {data[0].data(), data[1].data(), data[2].data()};
    // The first line lies at the largest multiple of df up to 1 Hz: df = 0.4 gives trunc(2.5) *
    // 0.4 = 0.8 Hz, df = 0.25 gives 1 Hz.
    const int r =
        WriteSpectrumLines(file, columns, 3, static_cast<int>(rows), std::trunc(1.0 / df) * df, df);
    // The noted length stays at its old value here, so closing cuts half-written lines off again.
    if (r != 0)
        return r;
    (which == 0 ? current_spectrum_length : previous_spectrum_length) = FilePosition(file);
    return 0;
}

// Like WriteSpectrumData this needs the time-data slot of the same age: close the spectrum file
// first, or its name does not reach the result.
int TForm_Pellam4150::CloseSpectrumFile(int which) {
    std::FILE** file = which == 0 ? &current_spectrum_file : &previous_spectrum_file;
    // Noted beforehand, because CloseAtLength sets the pointer to null.
    const bool open = *file != nullptr;
    const int r =
        CloseAtLength(file, which == 0 ? current_spectrum_length : previous_spectrum_length);
    const RawDataFileStateT* slot = which == 0 ? current_time_file : previous_time_file;
    if (open && slot && slot->result) {
        slot->result->fftDataFile = which == 0 ? current_spectrum_name : previous_spectrum_name;
        if (slot->result->eventNumber == written_event)
            rewrite_last_record = true;
    }
    return r;
}

int TForm_Pellam4150::DiscardSpectrumFile() {
    if (!current_spectrum_file)
        return -105;
    std::fclose(current_spectrum_file);
    current_spectrum_file = nullptr;
    if (IsInEventFolder(current_spectrum_name))
        DeleteFile(current_spectrum_name);
    // The previous file moves up with its handle, name and length together; its old pointer is
    // then cleared so that the handle is held in one place only.
    current_spectrum_file = previous_spectrum_file;
    current_spectrum_name = previous_spectrum_name;
    current_spectrum_length = previous_spectrum_length;
    previous_spectrum_file = nullptr;
    return 0;
}

int TForm_Pellam4150::CloseAtLength(std::FILE** file, int length) {
    if (!file || !*file)
        return -105;
    // Flushing comes before the cut. Otherwise fclose would write buffered bytes after it and the
    // file would grow past the length again.
    std::fflush(*file);
    const int r = ftruncate(fileno(*file), length < 0 ? 0 : length) == 0 ? 0 : -1;
    std::fclose(*file);
    *file = nullptr;
    return r;
}

// Deletes the time-data file and its spectrum file unless the flags, the chosen analysis setting
// and the standard say to keep them. Without the settings frame the choice counts as 0, and
// neither keep rule applies.
int TForm_Pellam4150::DeleteUnkeptEventFiles(const UnicodeString& name, unsigned flags) {
    const int ad =
        Frame_Config_MeasurementStorage && Frame_Config_MeasurementStorage->ComboBox_AnalyseData
            ? Frame_Config_MeasurementStorage->ComboBox_AnalyseData->ItemIndex()
            : 0;
    // The mode of the measurement itself goes before the mode currently selected.
    const int standard = overall_result && overall_result->mode ? overall_result->mode->standard
                         : currentMode                          ? currentMode->standard
                                                                : 0;
    if ((flags & 0x20) && ad > 0)
        return 0;
    if ((flags & 0x10) && ad == 2 && (standard == 11 || standard == 15))
        return 0;
    const int at = name.Pos(".dat");
    if (at == 0)
        return -105;
    // Pos counts from 1: in "Event_3.dat" it is 8, so the first 7 characters are kept and the
    // result is "Event_3_fft.dat".
    const UnicodeString spectrum = name.SubString(1, at - 1) + "_fft.dat";
    if (IsInEventFolder(name))
        DeleteFile(name);
    if (IsInEventFolder(spectrum))
        DeleteFile(spectrum);
    return 0;
}

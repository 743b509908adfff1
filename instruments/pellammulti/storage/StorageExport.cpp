// Writers behind the storage folder: the signal text files of the mode
// windows and the copies of the stored results' event files into the
// storage folder.
#include "StorageExport.h"

#include "CsvFormat.h"
#include "Logger.h"
#include "MultiText.h"
#include "PellamMultiForm.h"
#include "TextFile.h"

#include <cstdio>
#include <sstream>
#include <climits>
#include <string>
#include <unistd.h>

namespace {

// Numbers as the C library writes them (its locale is never switched, so
// "."), with the decimal separator of fs put in.
std::string NumberText(const char* format, double value, const TFormatSettings& fs) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    // The separator is one UTF-16 unit in the settings but can take several bytes in UTF-8, so it
    // is put in as a string. With "," the text "+1.5000e+00" becomes "+1,5000e+00".
    const std::string separator = UnicodeString(fs.DecimalSeparator, 1).ToUtf8();
    if (separator != ".")
        for (std::size_t pos = text.find('.'); pos != std::string::npos;
             pos = text.find('.', pos + separator.size()))
            text.replace(pos, 1, separator);
    return text;
}

// Nine digits at most keep the value at or below 999999999, which fits an int, so EventFileNumber
// can convert what passes here without overflow. An empty text does not count as a number.
bool AllDigits(const UnicodeString& text) {
    if (text.IsEmpty() || text.Length() > 9)
        return false;
    for (int i = 1; i <= text.Length(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    return true;
}

// Shared loop of both spectrum writers. The caller's first is advanced by repeated addition: with
// first 0, step 0.5 and three rows the lines start with 0, 0.5 and 1, and first is left at 1.5,
// ready for the next block. columns is indexed by column, then by row, so each column must hold at
// least rowCount values.
int WriteLines(std::FILE* file, float** columns, int columnCount, int rowCount, double& first,
               double step, const TFormatSettings& fs) {
    for (int i = 0; i < rowCount; ++i) {
        std::string line = NumberText("%+.7e", first, fs);
        // Advanced before the row is written, so a row whose write fails counts as passed too.
        first += step;
        for (int j = 0; j < columnCount; ++j) {
            const std::string value =
                std::string("\t").append(NumberText("%+.4e", static_cast<double>(columns[j][i]), fs));
            if (!WriteCrLfText(file, line + value))
                return -102;
            // The first-column text goes out together with the first value; emptying it here keeps
            // it from being repeated before the later ones. With no value columns it is still
            // written, along with the line end below.
            line.clear();
        }
        if (!WriteCrLfText(file, line + "\n"))
            return -102;
    }
    return 0;
}

// A copy that replaces the target only once it is whole.
bool CopyWholeFile(const UnicodeString& source, const UnicodeString& target) {
    // The source is read completely before the target is touched, so an unreadable source leaves
    // an existing target alone. Exceptions end here as false, which the copy methods turn into
    // -102.
    try {
        SaveFileBytes(target, LoadFileBytes(source));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

bool IsStoredEventFileName(const UnicodeString& name, bool fft) {
    const UnicodeString prefix = "Event_";
    const UnicodeString suffix = fft ? "_fft.dat" : ".dat";
    // The length must exceed prefix and suffix together, so at least one character is left for the
    // number. "Event_.dat" fails here.
    if (name.Length() <= prefix.Length() + suffix.Length() || name.SubString(1, 6) != prefix ||
        name.SubString(name.Length() - suffix.Length() + 1, suffix.Length()) != suffix)
        return false;
    // For "Event_12.dat" this takes 12 - 6 - 4 = 2 characters from position 7, "12".
    // "Event_3_fft.dat" tested with fft false leaves "3_fft", which is no number, so the two kinds
    // of file are not mixed up.
    return AllDigits(name.SubString(7, name.Length() - 6 - suffix.Length()));
}

bool IsStoredEventFileName(const UnicodeString& name) {
    return IsStoredEventFileName(name, false) || IsStoredEventFileName(name, true);
}

// Unlike IsStoredEventFileName this accepts a folder before the name, so it suits full paths but
// is no check for names from outside. "Event_0.dat" also gives 0 and cannot be told from a name
// without a number.
int EventFileNumber(const UnicodeString& name, const UnicodeString& suffix) {
    const UnicodeString file = ExtractFileName(name);
    if (file.Length() <= 6 + suffix.Length() || file.SubString(1, 6) != "Event_" ||
        file.SubString(file.Length() - suffix.Length() + 1, suffix.Length()) != suffix)
        return 0;
    const UnicodeString digits = file.SubString(7, file.Length() - 6 - suffix.Length());
    int n = 0;
    // The digit test comes first, so signs, blanks and other notations do not reach the
    // conversion.
    return AllDigits(digits) && TryStrToInt(digits, n) ? n : 0;
}

int WriteSignalTextFile(TForm_PellamMulti* window, std::FILE** file, const UnicodeString& path,
                        const UnicodeString& columnHeads, double sampleRate, int columns,
                        const TFormatSettings& fs) {
    // A slot that is already set keeps its stream: the -105 is remembered, opening is skipped and
    // the heads still go into that stream.
    int result = *file ? -105 : 0;
    // storageHadResults stands for "the folder is there", so the folder is created at the first
    // file and not asked for again. Without a window no folder is created, and the one in path
    // must exist already.
    if (window && !window->storageHadResults) {
        if (!window->storageFolder.IsEmpty() && !ForceDirectories(window->storageFolder))
            return -102;
        window->storageHadResults = true;
    }
    if (result == 0) {
        *file = std::fopen(NativePath(path).c_str(), "wb+");
        // A file that cannot even take its byte-order mark is closed and the slot emptied, so the
        // caller gets -102 and no half-started stream to close.
        if (*file && std::fwrite("\xEF\xBB\xBF", 1, 3, *file) != 3) {
            std::fclose(*file);
            *file = nullptr;
        }
        if (!*file)
            result = -102;
    }
    if (!*file)
        return result;

    // The translated text is not used as a printf format. Its "%f" is replaced by hand, so that
    // the rate gets the separator of fs and a translation without "%f" is written as it stands.
    std::string rate = MultiTr("Abtastrate = %f Werte pro Sekunde\n\n").ToUtf8();
    if (const std::size_t at = rate.find("%f"); at != std::string::npos)
        rate.replace(at, 2, NumberText("%f", sampleRate, fs));
    // Three value columns unless six are asked for; the format names them.
    const int valueColumns = columns == 6 ? 6 : 3;
    const std::string frequency = MultiTr("bei Frequenz").ToUtf8();
    const std::string value = MultiTr("Messwert").ToUtf8();
    const std::string format = columnHeads.ToUtf8();
    std::string heads;
    int used = 0;
    // Going byte by byte is sound in UTF-8, because "%" and "s" do not occur inside a multi-byte
    // character. A "%" followed by anything but "s" or "%" is copied unchanged.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            // The counter picks the text: 0 is the frequency, 1 to valueColumns are values, and
            // any further "%s" becomes empty while the tabs around it stay. With columns 3 and
            // five "%s" this gives the frequency, three values and one empty head.
            heads += used == 0 ? frequency : (used <= valueColumns ? value : std::string());
            ++used;
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            heads += '%';
            ++i;
        } else {
            heads += format[i];
        }
    }
    WriteCrLfText(*file, rate + heads);
    return result;
}

int WriteSpectrumLines(std::FILE* file, float** columns, int columnCount, int rowCount,
                       double first, double step, const TFormatSettings& fs) {
    // first is this function's own copy, so the caller's start value does not move;
    // WriteSpectrumLinesContinued is the one for writing in blocks.
    return WriteLines(file, columns, columnCount, rowCount, first, step, fs);
}

int WriteSpectrumLinesContinued(std::FILE* file, float** columns, int columnCount, int rowCount,
                                double* first, double step, const TFormatSettings& fs) {
    return WriteLines(file, columns, columnCount, rowCount, *first, step, fs);
}

// ------------------------------------------------------------ event files

bool TForm_PellamMulti::EnsureStorageFolder() {
    // Once the flag is set the folder is taken as present and the disk is not asked again. Code
    // that changes storageFolder has to reset the flag, as PrepareStorageFolder does, or the new
    // folder would not be created.
    if (storageHadResults)
        return true;
    if (!storageFolder.IsEmpty() && !ForceDirectories(storageFolder))
        return false;
    storageHadResults = true;
    return true;
}

int TForm_PellamMulti::CopyEventFiles() {
    if (storageFolder.IsEmpty())
        return 0;
    storageFolder = IncludeTrailingPathDelimiter(storageFolder);
    for (const std::unique_ptr<ResultT>& entry : measurementStorage) {
        ResultT& result = *entry;
        if (result.fftDataFile.IsEmpty())
            continue;
        if (!EnsureStorageFolder())
            return -102;
        UnicodeString name = ExtractFileName(result.fftDataFile);
        // For a result numbered 3 whose file is Event_4_fft.dat, n is 4 and the copy is to be
        // named Event_3_fft.dat. A name without an event number gives 0 and is kept.
        const int n = EventFileNumber(name, "_fft.dat");
        // The numbers move up after an erase; the file follows its result,
        // unless a kept file has that number: it is never written over.
        if (n != 0 && n != result.number) {
            const UnicodeString renamed = "Event_" + IntToStr(result.number) + "_fft.dat";
            const UnicodeString renamedPath = storageFolder + renamed;
            if (!FileExists(renamedPath) || SlashPath(renamedPath) == SlashPath(result.fftDataFile))
                name = renamed;
        }
        // With such a name the target would be a folder and not a file in it.
        if (name.IsEmpty() || name == "." || name == "..")
            continue;
        const UnicodeString target = storageFolder + name;
        // A file already in place is not copied onto itself; SlashPath on both sides keeps
        // differing delimiters from making one path look like two.
        if (SlashPath(target) != SlashPath(result.fftDataFile) &&
            !CopyWholeFile(result.fftDataFile, target))
            return -102;
        // Set after the copy has succeeded. When a later copy fails, the results before it already
        // point into the storage folder and the rest still name their old files.
        result.fftDataFile = target;
    }
    return 0;
}

UnicodeString TForm_PellamMulti::TimeDataFileFromRemark(const ResultT& result) const {
    // The remark may name the file in quotes: "...\Event_3.dat".
    const UnicodeString& remark = result.remarks;
    // Pos counts from 1 and gives 0 when nothing is found. In a remark that is just "Event_3.dat"
    // in quotes, end is 9; start runs back to 2, behind the opening quote, and 9 + 4 - 2 = 11
    // characters are taken.
    const int end = remark.Pos(".dat\"");
    if (end == 0)
        return UnicodeString();
    int start = end;
    while (start > 1 && remark[start - 1] != u'"')
        --start;
    // No opening quote was found before the name.
    if (start <= 1)
        return UnicodeString();
    const UnicodeString path = remark.SubString(start, end + 4 - start);
    const UnicodeString name = ExtractFileName(path);
    // Outside input: only a bare event name counts, inside the storage
    // folder.
    if (path != name || !IsStoredEventFileName(name, false)) {
        MsgToLogger(2, 1, "Multi storage: refused event file name in a remark: " + path);
        return UnicodeString();
    }
    return storageFolder + name;
}

int TForm_PellamMulti::CopyEventFilesTo() {
    if (storageFolder.IsEmpty())
        return 0;
    storageFolder = IncludeTrailingPathDelimiter(storageFolder);
    const bool building = IsDin4150();
    // In the building mode entry 0 is the overall result and has no event file of its own, so the
    // loop starts at 1 and the files are numbered by eventNumber instead of number.
    for (std::size_t i = building ? 1 : 0; i < measurementStorage.size(); ++i) {
        ResultT& result = *measurementStorage[i];
        const int t = building ? result.eventNumber : result.number;
        UnicodeString source = result.timeDataFile;
        if (source.IsEmpty()) {
            // The remark is a fallback for results without a recorded time file. Its name is
            // resolved in the storage folder, so it is dropped while that folder does not exist.
            source = TimeDataFileFromRemark(result);
            if (!source.IsEmpty() && !DirectoryExists(ExtractFilePath(source)))
                source = UnicodeString();
        }
        if (source.IsEmpty())
            continue;
        if (!EnsureStorageFolder())
            return -102;
        UnicodeString name = ExtractFileName(source);
        const int n = EventFileNumber(name, ".dat");
        if (n != 0 && n != t)
            name = "Event_" + IntToStr(t) + ".dat";
        if (name.IsEmpty() || name == "." || name == "..")
            continue;
        const UnicodeString target = storageFolder + name;
        if (SlashPath(target) != SlashPath(source) && !CopyWholeFile(source, target))
            return -102;
        result.timeDataFile = target;

        int u = n;
        if (!building) {
            if (result.fftDataFile.IsEmpty())
                continue;
            u = EventFileNumber(result.fftDataFile, "_fft.dat");
        }
        const UnicodeString sourceName = "Event_" + IntToStr(u) + "_fft.dat";
        // The spectrum is looked for beside the time file, whatever folder fftDataFile names. If
        // it carries number 5 and the result 2, Event_5_fft.dat is copied to Event_2_fft.dat,
        // keeping both files of an event under one number.
        const UnicodeString fftSource = ExtractFilePath(source) + sourceName;
        const UnicodeString fftTarget =
            storageFolder + (u != 0 && u != t ? "Event_" + IntToStr(t) + "_fft.dat" : sourceName);
        if (SlashPath(fftSource) != SlashPath(fftTarget) && !CopyWholeFile(fftSource, fftTarget))
            return -102;
        if (!building)
            result.fftDataFile = fftTarget;
    }
    return 0;
}

// ------------------------------------------------------------ storage file

int TForm_PellamMulti::ExportStorageCsv(UnicodeString& path, int /*kind*/) {
    // An empty path means the current storage file, and path is filled in for the caller's
    // message. If there is no current file either, nothing is written and 0 is returned;
    // SavedMessage then stays empty as well.
    if (path.IsEmpty()) {
        storageFilePath = currentStorageFile;
        path = storageFilePath;
        if (path.IsEmpty())
            return 0;
    } else {
        if (ExtractFileExt(path).IsEmpty())
            path += ".csv";
        storageFilePath = path;
    }
    if (!EnsureStorageFolder())
        return -102;

    const CSVFormatT none;
    const CSVFormatT& layout = storageCsvFormat ? *storageCsvFormat : none;
    std::ostringstream out;
    // ParseStorageAttempt recognises UTF-8 by this mark when the file is read back.
    out << "\xEF\xBB\xBF";
    layout.WriteHeaderNames(out);
    // Numbers with "." and no thousands separator, dates as the user writes
    // them.
    const TransientNumFormatT numbers;
    const UnicodeString folder = ExtractFilePath(storageFilePath);
    for (const std::unique_ptr<ResultT>& entry : measurementStorage) {
        ResultT& result = *entry;
        // The file names its data files bare; the results keep them in the
        // folder of the file.
        if (!result.timeDataFile.IsEmpty())
            result.timeDataFile = ExtractFileName(result.timeDataFile);
        if (!result.fftDataFile.IsEmpty())
            result.fftDataFile = ExtractFileName(result.fftDataFile);
        layout.WriteFullRecord(out, result, numbers.Settings());
        if (!result.timeDataFile.IsEmpty())
            result.timeDataFile = folder + result.timeDataFile;
        if (!result.fftDataFile.IsEmpty())
            result.fftDataFile = folder + result.fftDataFile;
    }
    // The whole table is built in memory and checked first, so a failure while formatting does not
    // touch a storage file already on disk.
    if (!out)
        return -102;
    try {
        SaveFileBytes(storageFilePath, out.str());
    } catch (const Exception&) {
        return -102;
    }
    return 0;
}

// Expects bare "\n" in text: a "\r\n" passed in would come out as "\r\r\n". The stream has to be
// binary, as WriteSignalTextFile opens it.
bool WriteCrLfText(std::FILE* file, const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return std::fwrite(out.data(), 1, out.size(), file) == out.size();
}

int FreeEventNumber(const UnicodeString& folder, int first,
                    const std::vector<UnicodeString>& taken) {
    int n = first > 0 ? first : 1;
    // With Event_1.dat and Event_2_fft.dat on disk and Event_3.dat in taken, a search from 0
    // begins at 1 and ends at 4. Either kind of file blocks a number, so that an event's pair
    // stays together. The bound keeps ++n from overflowing.
    for (; n < INT_MAX; ++n) {
        const UnicodeString spectrum = folder + "Event_" + IntToStr(n) + "_fft.dat";
        const UnicodeString time = folder + "Event_" + IntToStr(n) + ".dat";
        bool used = FileExists(spectrum) || FileExists(time);
        for (const UnicodeString& name : taken)
            if (!used && !name.IsEmpty() &&
                (EventFileNumber(name, "_fft.dat") == n || EventFileNumber(name, ".dat") == n))
                used = true;
        if (!used)
            break;
    }
    return n;
}

int CloseTruncatedFile(std::FILE** file, long length) {
    if (!file || !*file)
        return -105;
    // Flushed before the cut: text still in the stream's buffer would otherwise be written by
    // fclose afterwards and lengthen the file again. A negative length cuts to 0.
    std::fflush(*file);
    const int r = ftruncate(fileno(*file), length < 0 ? 0 : length) == 0 ? 0 : -1;
    // Closed and emptied even when the cut failed, so the caller must not use or close the stream
    // after any result but -105.
    std::fclose(*file);
    *file = nullptr;
    return r;
}

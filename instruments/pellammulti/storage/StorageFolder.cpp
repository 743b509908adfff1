// The storage folder of the common window: naming it, the storage actions of
// the storage page (automatic save, "Speichern", "Speichern unter ...",
// "Einlesen", the history list) and the parser that reads a storage file
// back into the store.
#include "CsvFormat.h"
#include "Dialogs.h"
#include "Dirchooser.h"
#include "Dirhelper.h"
#include "Filehelper.h"
#include "Logger.h"
#include "MultiText.h"
#include "PathRules.h"
#include "PellamMultiForm.h"
#include "StorageExport.h"
#include "StorageFolderName.h"
#include "TextFile.h"
#include "UTFStreams.h"

#include <dirent.h>

#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Whether the folder holds at least one file (sub-folders do not count).
bool FolderHasFile(const UnicodeString& folder) {
    // A folder that cannot be opened counts as empty, so "Speichern unter ..." asks no question
    // about it.
    DIR* dir = ::opendir(NativePath(folder).c_str());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!DirectoryExists(IncludeTrailingPathDelimiter(folder) +
                             UnicodeString::FromUtf8(name))) {
            found = true;
            // Leaves the loop instead of returning, so that the directory handle is closed on this
            // path too.
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

// ------------------------------------------------------------- naming

int TForm_PellamMulti::NextStorageFileName(int unique) {
    // The empty name makes PrepareStorageFolder build one from the autosave pattern. The outcome
    // is found in storageFolder and currentStorageFile, not in this local.
    UnicodeString folder;
    return PrepareStorageFolder(folder, unique != 0);
}

// The mode decides which files travel: VDI 3834 takes the time data with their spectra, DIN 4150
// nothing, the other modes the spectra alone.
void TForm_PellamMulti::CopyStoredEventFiles() {
    if (IsVdi3834())
        CopyEventFilesTo();
    else if (!IsDin4150())
        CopyEventFiles();
}

// Names the storage folder and the CSV file in it. folder is a name to use, or empty for the
// autosave pattern; a given name comes back as the full CSV path, an empty one stays empty. The
// folder is created here when previousStorageFolder is set, otherwise EnsureStorageFolder does it
// once something is to be written.
int TForm_PellamMulti::PrepareStorageFolder(UnicodeString& folder, bool /*unique*/) {
    // The folder is already in use, so the naming is skipped and the event files are brought up to
    // date in it. Callers reset the flag to get a new folder and set it to keep the present one.
    if (storageHadResults) {
        CopyStoredEventFiles();
        return 0;
    }
    UnicodeString base = folder;
    if (base.IsEmpty()) {
        // The window's handle number tells two windows of one pattern apart
        // (a pointer never goes into a file name).
        base = AutosavePattern() + " " + UnicodeString(std::to_string(Handle()).c_str());
    }
    UnicodeString parsed = base;
    // A placeholder's text must not lead the folder out of where the
    // pattern puts it.
    UnicodeString refused;
    if (const int result = ParseStorageFolderName(*this, parsed, &refused); result != 0) {
        if (!refused.IsEmpty()) {
            MsgToLogger(2, 1, "Multi storage: the folder name leaves its folder: " + base);
            // The start of a measurement is refused with this; the user
            // sees why.
            ShowStorageCommand(refused);
        }
        return -102;
    }
    parsed = ExcludeTrailingPathDelimiter(parsed);
    // The last part names both folder and file: "Messung/Halle 4" gives the folder "Messung/Halle
    // 4/" with "Halle 4.csv" in it. Cutting the extension keeps a last part that ends in ".csv"
    // from giving ".csv.csv".
    const UnicodeString last = ExtractFileName(parsed);
    const UnicodeString name = ChangeFileExt(last, "");
    UnicodeString target = parsed + "/";
    if (GetDefaultDataDir().IsEmpty() && !PathRules::IsRootedPath(target)) {
        // No data directory was set up (a window outside the program): the
        // folder the window was given stands for it, and with none no
        // folder is named (never one at the file system's root).
        if (storageFolder.IsEmpty())
            return -102;
        target = IncludeTrailingPathDelimiter(storageFolder) + SlashPath(target);
    } else {
        GetAbsoluteDataPath(target);
    }
    storageFolder = target;
    // The new folder may not exist yet; without this reset EnsureStorageFolder would take it as
    // present.
    storageHadResults = false;
    // Set by "Speichern unter ...": the results already have event files in another folder, which
    // have to follow into the new one at once, before the CSV naming them is written.
    if (!previousStorageFolder.IsEmpty()) {
        if (!ForceDirectories(storageFolder))
            return -102;
        storageHadResults = true;
        CopyStoredEventFiles();
        // Cleared so that the next new folder does not count as a move of the present results.
        previousStorageFolder = UnicodeString();
        StringGrid_StorageClick(nullptr);
    }
    currentStorageFile = storageFolder + name + ".csv";
    if (!folder.IsEmpty())
        folder = currentStorageFile;
    return 0;
}

UnicodeString TForm_PellamMulti::AutosavePattern() const {
    const TEdit* edit = PatternEdit();
    return edit ? edit->Text() : UnicodeString();
}

// ------------------------------------------------------- storage actions

namespace {

// No file, no message: an export that had no file name returns 0 too, and nothing must then be
// reported as saved.
UnicodeString SavedMessage(const UnicodeString& file) {
    if (file.IsEmpty())
        return UnicodeString();
    return MultiTr("Messwertspeicher in Ordner \"") +
           ExcludeTrailingPathDelimiter(ExtractFilePath(file)) + MultiTr("\" gespeichert.");
}

UnicodeString WritingFailedMessage(const UnicodeString& file) {
    return MultiTr("Fehler beim Schreiben der Datei \"") + file + "\".";
}

} // namespace

void TForm_PellamMulti::ShowStorageCommand(const UnicodeString& text) {
    if (!Label_StorageCommand)
        return;
    Label_StorageCommand->SetCaption(text);
    Label_StorageCommand->SetVisible(true);
}

// One handler for the storage buttons, told apart by Sender. A null Sender exports to the current
// storage file without any dialog. A Sender that is none of the three buttons does nothing.
void TForm_PellamMulti::Button_ProtocolClick(TObject* Sender) {
    if (Sender == nullptr) {
        UnicodeString path;
        // The empty path lets ExportStorageCsv choose currentStorageFile and copy it to
        // storageFilePath, which both messages then name.
        if (ExportStorageCsv(path, 2) != 0)
            ShowStorageCommand(WritingFailedMessage(storageFilePath));
        else
            ShowStorageCommand(SavedMessage(storageFilePath));
        return;
    }
    if (Sender == Button_ProtocolRead) {
        // Noted before reading, because ReadStorageFileChosen replaces storageFilePath. It decides
        // later whether "Speichern" is enabled again.
        const bool hadFile = !storageFilePath.IsEmpty();
        if (!hadFile)
            BitBtn_Save->SetEnabled(false);
        if (!OpenDialog_Protocol)
            return;
        OpenDialog_Protocol->FileName = UnicodeString();
        if (!OpenDialog_Protocol->Execute())
            return;
        // Placed behind the dialog, so that cancelling it keeps the store. In this mode the first
        // stored result is the overall one of the measurement, so a file is read into a cleared
        // store; in the other modes its results are added to those present.
        if (IsDin4150())
            ClearStorage();
        ReadStorageFileChosen(OpenDialog_Protocol->FileName, hadFile);
        return;
    }
    if (Sender == BitBtn_Save) {
        UnicodeString target;
        currentStorageFile = storageFilePath;
        storageFolder = ExtractFilePath(currentStorageFile);
        target = currentStorageFile;
        // Set on purpose before NextStorageFileName: PrepareStorageFolder then just copies the
        // event files into the folder of this file. With the flag unset it would name a new folder
        // from the autosave pattern.
        storageHadResults = true;
        previousStorageFolder = UnicodeString();
        NextStorageFileName(0);
        // Comes after the event files were copied, because the copying sets the file names that
        // the CSV rows record.
        if (ExportStorageCsv(target, 2) != 0) {
            Edit_CurrentFile->SetText(UnicodeString());
            ShowStorageCommand(WritingFailedMessage(target));
        } else {
            Edit_CurrentFile->SetText(target);
            ShowStorageCommand(SavedMessage(target));
        }
        BitBtn_Save->SetEnabled(false);
        return;
    }
    if (Sender == Button_SaveUnder) {
        storageFolder = ExtractFilePath(storageFilePath);
        UnicodeString start = storageFolder;
        if (start.IsEmpty() || !DirectoryExists(start))
            start = IncludeTrailingPathDelimiter(GetDefaultDataDir());
        UnicodeString chosen;
        if (SelectDirectory_HVK(this, start, chosen, true,
                                MultiTr("Ordner zum Speichern der Messdaten waehlen:")) != 0)
            return;
        // Asked before the flags and the previous folder are changed, so a refusal does not start
        // a move. Sub-folders alone do not raise the question.
        if (FolderHasFile(chosen) &&
            MessageBox(Handle(),
                       MultiTr("Das ausgewaehlte Verzeichnis ist nicht leer! Dateien werden evtl. "
                               "ueberschrieben. Soll das Verzeichnis benutzt werden?"),
                       MultiTr("Frage"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
            ShowStorageCommand(MultiTr("\"Speichern unter ...\" wurde abgebrochen."));
            return;
        }
        // The reset makes PrepareStorageFolder name a folder instead of taking its short way, and
        // the previous folder below makes it copy the event files along. With no file so far the
        // previous folder is empty, and ExportStorageCsv creates the new one.
        storageHadResults = false;
        previousStorageFolder = storageFolder;
        // Without the trailing delimiter the last part is the chosen folder's own name, which
        // becomes the name of the file: "/data/Halle" leads to "/data/Halle/Halle.csv".
        UnicodeString folder = ExcludeTrailingPathDelimiter(chosen);
        if (PrepareStorageFolder(folder, false) != 0) {
            Edit_CurrentFile->SetText(UnicodeString());
            ShowStorageCommand(WritingFailedMessage(currentStorageFile));
            BitBtn_Save->SetEnabled(false);
            return;
        }
        UnicodeString file = currentStorageFile;
        if (ExportStorageCsv(file, 2) != 0) {
            Edit_CurrentFile->SetText(UnicodeString());
            ShowStorageCommand(WritingFailedMessage(file));
        } else {
            AddToHistory(storageFilePath, true);
            ShowStorageCommand(SavedMessage(storageFilePath));
            if (!SwitchedOn)
                Edit_CurrentFile->SetText(file);
        }
        BitBtn_Save->SetEnabled(false);
    }
}

void TForm_PellamMulti::ComboBox_HistoryChange(TObject* /*Sender*/) {
    // The index is -1 while no entry is selected, and it is checked against historyList because
    // the file names come from that list and not from the box.
    const int index = ComboBox_History->ItemIndex();
    if (!historyList || index < 0 || index >= historyList->Count())
        return;
    // A copy, not a reference into the list, since the read below enters the file in the history
    // again.
    const UnicodeString file = (*historyList)[index];
    if (IsDin4150())
        ClearStorage();
    const bool hadFile = !storageFilePath.IsEmpty();
    if (!hadFile)
        BitBtn_Save->SetEnabled(false);
    ReadStorageFileChosen(file, hadFile);
}

void TForm_PellamMulti::ReadStorageFileChosen(const UnicodeString& file, bool hadFile) {
    // Kept for the way back: when the read fails, the window returns to this file and to its
    // folder.
    const UnicodeString previous = storageFilePath.IsEmpty() ? currentStorageFile : storageFilePath;
    storageFilePath = file;
    // Must be set before LoadStorageFile, because StoredEventFile resolves the event names of the
    // rows against storageFolder while they are parsed.
    storageFolder = ExtractFilePath(file);
    currentStorageFile = storageFilePath;
    const int r = LoadStorageFile(storageFilePath);
    if (r == 0) {
        ShowStorageCommand(MultiTr("Messwertspeicher aus Ordner \"") +
                           ExcludeTrailingPathDelimiter(ExtractFilePath(file)) +
                           MultiTr("\" eingelesen.") + storageDateNote);
        AddToHistory(storageFilePath, true);
        Edit_CurrentFile->SetText(storageFilePath);
        storageLoaded = true;
        currentStorageFileSet = false;
        if (!IsDin4150() && hadFile)
            BitBtn_Save->SetEnabled(true);
        SelectLastStorageRow();
    } else {
        // Code 2 means the results do not fit into the store; the other codes share the message
        // that names the file.
        ShowStorageCommand(r == 2 ? MultiTr("Messwertspeicher ist voll!")
                                  : MultiTr("Fehler beim Lesen der Datei \"") + file + "\".");
        storageLoaded = false;
        storageFilePath = previous;
        storageFolder = ExtractFilePath(storageFilePath);
        currentStorageFile = storageFilePath;
        Edit_CurrentFile->SetText(IsDin4150() ? UnicodeString() : storageFilePath);
    }
    if (Label_StorageCommand)
        Label_StorageCommand->SetVisible(true);
    StorageChanged(0);
}

void TForm_PellamMulti::Button_Autosave_ChoosePath_Click() {
    TEdit* edit = PatternEdit();
    if (!edit)
        return;
    const UnicodeString pattern = edit->Text();
    // Just the folder part of the pattern is exchanged: "Alt/Messung" with "/data/Neu" chosen
    // becomes "/data/Neu/Messung".
    const UnicodeString name = ExtractFileName(pattern);
    UnicodeString start = ExtractFilePath(pattern);
    if (start.IsEmpty())
        start = GetDefaultDataDir();
    UnicodeString chosen;
    if (SelectDirectory_HVK(this, start, chosen, true,
                            MultiTr("Messdatenordner speichern unter:")) == 0) {
        edit->SetText(IncludeTrailingPathDelimiter(chosen) + name);
        // The next PrepareStorageFolder call shall name a folder from the new pattern instead of
        // going on in the old one.
        storageHadResults = false;
    }
    BringToFront();
}

// ------------------------------------------------------------- reading

bool TForm_PellamMulti::DetectDateTimeFormat(TransientDateTimeFormatT& guard) {
    // The count stays with the guard, so that a reader asking again and
    // again gets false after the third trial.
    return DetectDateTimeFormat(guard, guard.trialsInstalled);
}

// Installs the next date format to try and returns true, or false when none is left. The trials go
// round in the order dd.MM.yyyy, dd/MM/yyyy, M/d/yyyy and back to the first. A user format among
// the three is the starting point, as it has been tried already: from dd/MM/yyyy the next trials
// are M/d/yyyy and dd.MM.yyyy.
bool TForm_PellamMulti::DetectDateTimeFormat(TransientDateTimeFormatT& guard, int& installed) {
    const UnicodeString a = "dd.MM.yyyy", b = "dd/MM/yyyy", c = "M/d/yyyy";
    const UnicodeString& saved = guard.savedShortDateFormat;
    const bool savedKnown = saved == a || saved == b || saved == c;
    if (guard.trialShortDateFormat.IsEmpty() && savedKnown) {
        guard.trialShortDateFormat = saved;
        guard.trialLongTimeFormat = guard.savedLongTimeFormat;
    }
    const UnicodeString trial = guard.trialShortDateFormat;
    if (trial.IsEmpty() || trial == a) {
        // With a user format outside the three the round began at dd/MM/yyyy, so dd.MM.yyyy was
        // its last trial.
        if (trial == a && !savedKnown)
            return false;
        guard.trialShortDateFormat = b;
        guard.trialLongTimeFormat = "hh:mm:ss";
        guard.trialDateSeparator = u'/';
    } else if (trial == b) {
        guard.trialShortDateFormat = c;
        guard.trialLongTimeFormat = "h:mm:ss AMPM";
        guard.trialDateSeparator = u'/';
    } else if (trial == c) {
        guard.trialShortDateFormat = a;
        guard.trialLongTimeFormat = "hh:mm:ss";
        guard.trialDateSeparator = u'.';
    } else {
        guard.trialShortDateFormat = saved;
        guard.trialLongTimeFormat = guard.savedLongTimeFormat;
    }
    guard.trialTimeSeparator = u':';
    // Back at the user's own formats, which the first reading used: the round is complete.
    if (guard.trialShortDateFormat == saved &&
        guard.trialLongTimeFormat == guard.savedLongTimeFormat)
        return false;
    // Ends the round where the test above does not. If the user's time format differs from the one
    // tried with the same date format, the two do not compare equal and the trials would go on in
    // a circle.
    if (installed >= 3)
        return false;
    ++installed;
    guard.Install(guard.trialShortDateFormat, guard.trialLongTimeFormat, guard.trialDateSeparator,
                  guard.trialTimeSeparator);
    return true;
}

// Returns 0 when the results are in the store, 2 when they do not fit, 4 when the file cannot be
// opened and 5 when no layout matches it.
int TForm_PellamMulti::LoadStorageFile(const UnicodeString& path) {
    UTF::ifstream in(path, std::ios::in | std::ios::binary);
    // A folder may open as a stream on some systems, so it is ruled out separately.
    if (!in.is_open() || DirectoryExists(path))
        return 4;
    const CSVFormatT none;
    int r = ParseStorageFile(in, storageCsvFormat ? *storageCsvFormat : none);
    // Code 5 says that the rows do not fit the layout, so the older ones are tried from version 1
    // upwards until BuildCsvLayout knows no more. A full store is not retried, since another
    // layout would not make room.
    for (int version = 1; r == 5; ++version) {
        CSVFormatT older;
        if (!BuildCsvLayout(older, version))
            break;
        r = ParseStorageFile(in, older);
    }
    if (r == 0)
        AfterStorageLoaded();
    return r;
}

UnicodeString TForm_PellamMulti::StoredEventFile(const UnicodeString& name, bool fft) const {
    if (name.IsEmpty())
        return name;
    // A refused name costs the result its file but not its row: the empty text is stored and
    // reading goes on. An empty name is no error and is not logged.
    if (!IsStoredEventFileName(name, fft)) {
        MsgToLogger(2, 1, "Multi storage: refused event file name: " + name);
        return UnicodeString();
    }
    return IncludeTrailingPathDelimiter(storageFolder) + name;
}

// One pass over the whole file with one layout and one date format, collecting into parsed and
// leaving the store alone. Returns 0, 5 when the file does not fit, or 6 when ReadRecord asks for
// another date format; ParseStorageFile then starts over.
int TForm_PellamMulti::ParseStorageAttempt(std::istream& in, const CSVFormatT& layout,
                                           const TFormatSettings& fs,
                                           std::vector<std::unique_ptr<ResultT>>& parsed) {
    // The pass before may have left the stream at its end with error bits set, and seekg does
    // nothing on a failed stream. The same holds after the three bytes below if the file is
    // shorter than that.
    in.clear();
    in.seekg(0);
    char bom[3] = {0, 0, 0};
    in.read(bom, 3);
    const int encoding =
        in.gcount() == 3 && bom[0] == '\xEF' && bom[1] == '\xBB' && bom[2] == '\xBF' ? 1 : 0;
    in.clear();
    in.seekg(0);
    std::string header;
    // The header line is skipped without comparing its names; whether the layout fits shows in the
    // rows.
    if (!std::getline(in, header))
        return 5;
    const std::size_t existing = measurementStorage.size();
    // An update line names a store position; only the results of this file
    // can be updated, so a failed read leaves the store as it was.
    auto atPosition = [&](int i) -> ResultT* {
        // With 10 results in the store and 3 read so far, positions 10 to 12 lead to parsed[0] to
        // parsed[2]; any other position gives null and fails the read.
        if (i < static_cast<int>(existing) || i >= static_cast<int>(existing + parsed.size()))
            return nullptr;
        return parsed[static_cast<std::size_t>(i) - existing].get();
    };
    for (;;) {
        MeasurementModeT scratchMode{0};
        ResultT scratch;
        // ReadRecord needs a mode to put the mode text into. The pointer is taken back right after
        // the call, because scratchMode ends with this pass of the loop while scratch may be moved
        // into parsed.
        scratch.mode = &scratchMode;
        const int r = layout.ReadRecord(in, scratch, encoding, fs);
        scratch.mode = nullptr;
        if (r == 1)
            break;
        if (r == 6)
            return 6;
        if (r != 0)
            return 5;
        // A row has to end exactly where the layout ends. Anything left over means more columns
        // than the layout has, and the 5 sends LoadStorageFile to the next one.
        const int next = in.peek();
        if (next == '\n')
            in.get();
        else if (next != std::char_traits<char>::eof())
            return 5;
        scratch.timeDataFile = StoredEventFile(scratch.timeDataFile, false);
        scratch.fftDataFile = StoredEventFile(scratch.fftDataFile, true);
        const UnicodeString modeText = scratchMode.placeText;
        if (modeText == "update") {
            // In an update row the event number is the store position of the result to change. The
            // row adds no result of its own.
            ResultT* target = atPosition(scratch.eventNumber);
            if (!target)
                return 5;
            target->CopyValues(scratch);
            if (IsDin4150()) {
                target->EvaluateDin4150();
                // In DIN 4150 the first result sums up the events, so a changed event has to be
                // merged into it and the sum rated again. That holds just when the store was empty
                // before; otherwise the first parsed result is not the first of the store.
                if (target->eventNumber > 0 && target != parsed.front().get() && existing == 0) {
                    ResultT& overall = *parsed.front();
                    overall.MergeInterval(*target);
                    overall.part2Passed = target->part2Passed;
                    overall.EvaluateDin4150();
                }
            }
            continue;
        }
        // A row with a mode starts a new measurement. An unknown mode fails the whole file instead
        // of dropping the row, since the event rows behind it would attach to the wrong result.
        if (!modeText.IsEmpty()) {
            MeasurementModeT* mode = FindModeNode(modeText);
            if (!mode)
                return 5;
            scratch.mode = mode;
            scratch.eventNumber = 0;
        } else {
            // An event of the result before it; AddToStorage gives it its
            // mode and numbers.
            scratch.eventNumber = 1;
            // An event row cannot come first while the store is empty, as there is no result it
            // could belong to.
            if (parsed.empty() && existing == 0)
                return 5;
        }
        if (!IsDin4150())
            scratch.RecheckPlausibility();
        parsed.push_back(std::make_unique<ResultT>(std::move(scratch)));
    }
    // A file with nothing but its header line counts as not readable.
    return parsed.empty() ? 5 : 0;
}

int TForm_PellamMulti::ParseStorageFile(std::istream& in, const CSVFormatT& layout) {
    const TransientNumFormatT numbers;
    TransientDateTimeFormatT dates(numbers.Settings());
    storageDateNote = UnicodeString();
    std::vector<std::unique_ptr<ResultT>> parsed;
    for (;;) {
        // Rows read before the date format turned out wrong are dropped, as the next trial reads
        // the file from its beginning.
        parsed.clear();
        int r = ParseStorageAttempt(in, layout, dates.Settings(), parsed);
        if (r == 6) {
            if (DetectDateTimeFormat(dates))
                continue;
            r = 5;
        }
        if (r != 0)
            return r;
        break;
    }
    // Day and month both up to 12 read in either order: say which was used
    // when the user's own order does not decide.
    const UnicodeString& used = dates.Settings().ShortDateFormat;
    const UnicodeString& own = dates.savedShortDateFormat;
    // "25/04/2024" cannot be read with the month first, but "03/04/2024" can be read both ways. So
    // the file is parsed a second time as M/d/yyyy, and if that works as well, the note names the
    // order used. The second set of results is thrown away.
    if (used == "dd/MM/yyyy" && own != "dd/MM/yyyy" && own != "M/d/yyyy") {
        TransientDateTimeFormatT other(numbers.Settings());
        other.Install("M/d/yyyy", "h:mm:ss AMPM", u'/', u':');
        std::vector<std::unique_ptr<ResultT>> again;
        if (ParseStorageAttempt(in, layout, other.Settings(), again) == 0)
            storageDateNote =
                MultiTr(" Das Datumsformat der Datei war nicht eindeutig; gelesen wurde \"") +
                used + "\".";
    }
    return CommitParsedResults(parsed);
}

int TForm_PellamMulti::CommitParsedResults(std::vector<std::unique_ptr<ResultT>>& parsed) {
    if (!IsDin4150()) {
        // Room is checked for all results before the first one is added, so a file too large for
        // the store adds nothing. A summary row takes one place of the capacity.
        const std::size_t capacity = MultiStorageCapacity - (storageSummaryRow ? 1 : 0);
        if (measurementStorage.size() + parsed.size() > capacity)
            return 2;
    }
    for (std::unique_ptr<ResultT>& result : parsed) {
        if (IsDin4150()) {
            // An event's row names no mode: it is its measurement's, which
            // the store gives it too; rated without it, it would stay unrated.
            if (result->eventNumber != 0 && result->mode == nullptr && !measurementStorage.empty())
                result->mode = measurementStorage.back()->mode;
            result->EvaluateDin4150();
        }
        if (AddToStorage(std::move(result)) != 0)
            return 2;
    }
    if (!measurementStorage.empty() && StringGrid_Memo_Storage3) {
        const MeasurementModeT* last = measurementStorage.back()->mode;
        StringGrid_Memo_Storage3->SetVisible(last && last->standard == 10);
    }
    return 0;
}

// ------------------------------------------------------------- history

bool TForm_PellamMulti::HistoryFilePath(UnicodeString& path) {
    // path is handed to GetHistoryFileName with the configuration folder in it and comes back as
    // the file. The caller may use it only when this returns true.
    const UnicodeString config = GetDefaultConfigDir();
    path = config.IsEmpty() ? UnicodeString() : IncludeTrailingPathDelimiter(config);
    // Without a configuration folder there is no history file (never one
    // at the file system's root or in the current directory).
    return GetHistoryFileName(path) == 0 && PathRules::IsRootedPath(path);
}

void TForm_PellamMulti::LoadHistory() {
    UnicodeString path;
    if (!HistoryFilePath(path) || !FileExists(path))
        return;
    // The file is UTF-8 whether or not it begins with a byte-order mark.
    UnicodeString text;
    try {
        std::u16string decoded;
        TextEncoding found = TextEncoding::Utf8;
        DecodeText(LoadFileBytes(path), decoded, found, TextEncoding::Utf8);
        text = UnicodeString(decoded);
    } catch (const Exception&) {
        return;
    }
    UnicodeString line;
    // Runs one step past the end, where a line end is assumed, so a last line without one is not
    // lost: in "a\r\nb", length 4, step 5 adds "b". Carriage returns are dropped and blank lines
    // skipped.
    for (int i = 1; i <= text.Length() + 1; ++i) {
        const char16_t c = i <= text.Length() ? text[i] : u'\n';
        if (c == u'\n') {
            if (!line.IsEmpty())
                AddToHistory(line, false);
            line = UnicodeString();
        } else if (c != u'\r') {
            line += UnicodeString(c, 1);
        }
    }
}

void TForm_PellamMulti::SaveHistory() {
    // With an empty list the file is left alone, so a window without history does not wipe the
    // entries of others.
    if (ComboBox_History->Items()->Count() == 0)
        return;
    UnicodeString path;
    if (!HistoryFilePath(path) || !ForceDirectories(ExtractFilePath(path)))
        return;
    // Entries another window wrote meanwhile go behind this window's own.
    LoadHistory();
    UnicodeString text;
    // One file name per line, the form in which LoadHistory takes the text apart again.
    for (int i = 0; historyList && i < historyList->Count(); ++i)
        text += (*historyList)[i] + "\r\n";
    // A history that cannot be written is given up without a message; the measured data do not
    // depend on it.
    try {
        SaveTextFile(path, text, TextEncoding::Utf8, true);
    } catch (const Exception&) {
    }
}

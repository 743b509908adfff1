// The event list of a running building-vibration measurement: a storage
// file (".asd") that grows about once a minute, so that the events found so
// far survive a crash; at the end the whole store replaces it as ".csv".
#include "Pellam4150Form.h"

#include "StorageLayouts.h"

#include <sstream>
#include <unistd.h>

namespace {

// A hundredth of a second below 86400, so that an event of one full day passes the ">" tests even
// if rounding leaves it slightly short.
constexpr double kDaySeconds = 86399.99;

// Rewrites may be shorter than what they replace: the file is cut first,
// so that it always ends with complete lines, whenever the run is killed.
void CutFile(std::ofstream& stream, const UnicodeString& path, long long length) {
    // Bytes still in the stream's buffer must reach the file before the cut, or they would be
    // written behind it later.
    stream.flush();
    // The bad bit makes the following write fail as well, so that WriteAt notices and tries again
    // with a reopened stream.
    if (::truncate(path.ToUtf8().c_str(), static_cast<off_t>(length)) != 0)
        stream.setstate(std::ios::badbit);
}

} // namespace

// Starts the file with the header and the overall record and resets the bookkeeping for
// AutosaveEvents. Without a file name there is no autosave, which is not an error.
int TForm_Pellam4150::OpenAutosave() {
    if (asd_file.IsEmpty()) {
        if (Edit_CurrentFile)
            Edit_CurrentFile->SetText(UnicodeString());
        return 0;
    }
    if (autosave_stream.is_open())
        autosave_stream.close();
    autosave_stream.clear();
    autosave_stream.open(asd_file.ToUtf8(),
                         std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    if (!autosave_stream.is_open())
        return -102;
    autosave_layout = std::make_unique<CSVFormatT>();
    BuildDin4150CsvLayout(*this, *autosave_layout, 0);
    // The record writers make the same choice, so storageCsvFormat must stay the same during a
    // measurement for the records to match the header's columns.
    const CSVFormatT& layout = storageCsvFormat ? *storageCsvFormat : *autosave_layout;
    std::ostringstream text;
    text << "\xEF\xBB\xBF";
    layout.WriteHeaderNames(text);
    autosave_overall = ResultT();
    const TransientNumFormatT numbers;
    if (overall_result)
        layout.WriteFullRecord(text, *overall_result, numbers.Settings());
    const std::string bytes = text.str();
    autosave_stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    autosave_stream.flush();
    if (!autosave_stream)
        return -102;
    // written_event is the last event in the file, 0 for none. written_state describes the end of
    // the file: -1 a change line, 0 an event record that may be overwritten, above 0 the number of
    // history values already written for that event.
    written_event = 0;
    written_state = -1;
    rewrite_last_record = false;
    last_autosave_time = measuredTime;
    last_record_pos = autosave_end_pos = static_cast<long long>(bytes.size());
    if (Edit_CurrentFile)
        Edit_CurrentFile->SetText(asd_file);
    return 0;
}

namespace {

// One record into the stream at pos, reopened once when the stream failed.
int WriteAt(std::ofstream& stream, const UnicodeString& path, long long pos,
            const std::string& bytes, long long& end) {
    // Both attempts write the same bytes at the same pos, so the second overwrites what the first
    // left. end moves only on success: with pos 500, end 800 and 200 bytes the file is cut to 500
    // and end becomes 700.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1 || !stream.is_open()) {
            if (stream.is_open())
                stream.close();
            stream.clear();
            // Opened without trunc, so the records already written are kept.
            stream.open(path.ToUtf8(), std::ios::in | std::ios::out | std::ios::binary);
            if (!stream.is_open())
                return -102;
        }
        stream.clear();
        if (pos < end)
            CutFile(stream, path, pos);
        stream.seekp(pos);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        stream.flush();
        if (stream) {
            end = pos + static_cast<long long>(bytes.size());
            return 0;
        }
    }
    return -102;
}

} // namespace

int TForm_Pellam4150::WriteAutosaveRecord(int position, ResultT* result) {
    if (!result || !autosave_layout)
        return -102;
    const CSVFormatT& layout = storageCsvFormat ? *storageCsvFormat : *autosave_layout;
    const UnicodeString timeName = result->timeDataFile;
    const UnicodeString fftName = result->fftDataFile;
    // The file holds bare names, without the folder. The result is changed only while the text is
    // built; the folder is put back before anything is written, so a failed write does not leave
    // it shortened.
    if (!timeName.IsEmpty())
        result->timeDataFile = ExtractFileName(timeName);
    if (!fftName.IsEmpty())
        result->fftDataFile = ExtractFileName(fftName);
    std::ostringstream text;
    {
        const TransientNumFormatT numbers;
        layout.WriteFullRecord(text, *result, numbers.Settings());
    }
    if (!timeName.IsEmpty())
        result->timeDataFile = event_folder + ExtractFileName(timeName);
    if (!fftName.IsEmpty())
        result->fftDataFile = event_folder + ExtractFileName(fftName);
    return WriteAt(autosave_stream, asd_file, position, text.str(), autosave_end_pos);
}

// Writes with WriteRecord instead of WriteFullRecord and leaves the file names alone. Callers pass
// a temporary result with just the fields that matter.
int TForm_Pellam4150::WriteAutosaveChangeLine(int position, ResultT* result) {
    if (!result || !autosave_layout)
        return -102;
    const CSVFormatT& layout = storageCsvFormat ? *storageCsvFormat : *autosave_layout;
    std::ostringstream text;
    {
        const TransientNumFormatT numbers;
        layout.WriteRecord(text, *result, numbers.Settings());
    }
    return WriteAt(autosave_stream, asd_file, position, text.str(), autosave_end_pos);
}

void TForm_Pellam4150::AutosaveEvents() {
    if (asd_file.IsEmpty() || !autosave_layout || !overall_result)
        return;
    // Once the running flag is cleared the one-minute wait no longer applies, which the last call
    // from FinishAutosave relies on.
    const bool running = (overall_result->flags & resultRunning) != 0;
    if (running && measuredTime - last_autosave_time < 59.99)
        return;
    // Set before writing, so after a failure the next try comes a minute later and not in the next
    // cycle.
    last_autosave_time = measuredTime;

    // The last event is held back while it may still change.
    const ResultT& lastStored = *measurementStorage.back();
    // An event's number is its index in the store; entry 0 is no event and has to exist. n is the
    // last event to write in this call.
    int n = lastStored.eventNumber;
    // With a time_constant of 30 s the hold is 60 s: an event that began at 100 s is held back at
    // 159 s and written from 160 s on.
    const double hold = IsClockControlled() ? interval_constant : 2 * time_constant;
    if (n != 0 && lastStored.timeSinceStart > measuredTime - hold)
        n -= 1;
    // A removed event can leave the written count beyond the store.
    const int stored = static_cast<int>(measurementStorage.size()) - 1;
    if (written_event > stored) {
        written_event = stored;
        rewrite_last_record = true;
    }
    // With no new event to follow, the last event's record is written again behind the change
    // lines.
    if (!event_changed_flags.empty() && written_event > 0 && n <= written_event)
        rewrite_last_record = true;

    // first is the first event to write, pos the byte where writing starts; a pos before the end
    // of the file replaces what stands there.
    int first;
    long long pos;
    if (written_event >= 1 && rewrite_last_record && written_state == -1) {
        // The last line is a delta line: E's new state goes into an update
        // line behind it, never over it.
        ResultT* e = measurementStorage[static_cast<std::size_t>(written_event)].get();
        ResultT line;
        line.eventNumber = written_event;
        line.duration = e->duration;
        for (int a = 0; a < 3; ++a) {
            line.value[a] = e->value[a];
            line.crestFactor[a] = e->crestFactor[a];
            line.mtvv[a] = e->mtvv[a];
            line.vdv[a] = e->vdv[a];
        }
        line.kbfMax = e->kbfMax;
        line.remarks = e->remarks;
        line.hidden = e->hidden;
        if (WriteAutosaveChangeLine(static_cast<int>(autosave_end_pos), &line) != 0)
            return;
        last_record_pos = autosave_end_pos;
        rewrite_last_record = false;
        first = written_event + 1;
        pos = autosave_end_pos;
    } else if (written_event >= 1 && rewrite_last_record) {
        // last_record_pos is the start of the event's last record, which is then overwritten, or
        // the end of the file if that record is finished and the next one continues it.
        first = written_event;
        pos = last_record_pos;
    } else {
        first = written_event + 1;
        pos = autosave_end_pos;
    }
    // The last event may be held back by now although it was written earlier; its rewrite must
    // still take place.
    if (rewrite_last_record && n < first)
        n = first;

    // Remarks are repeated only if bit 0 is set, the hidden mark for any change. An event no
    // longer in the store gets a line with its number alone.
    for (const auto& [number, flags] : event_changed_flags) {
        ResultT line;
        line.eventNumber = static_cast<int>(number);
        if (ResultT* e = StoredAt(number)) {
            if (flags & 1u)
                line.remarks = e->remarks;
            line.hidden = e->hidden;
        }
        if (WriteAutosaveChangeLine(static_cast<int>(pos), &line) != 0)
            return;
        pos = autosave_end_pos;
    }
    // Cleared only after all lines are written; after a failure the flags remain for the next
    // call.
    event_changed_flags.clear();

    const bool anyEvent = first <= n;
    if (anyEvent) {
        int i = first;
        if (first == written_event) {
            ResultT* e = measurementStorage[static_cast<std::size_t>(first)].get();
            int r;
            double covered = 0;
            if (written_state > 0 && e->valueList) {
                // A continuation record: the history from where the earlier
                // records ended, the mode column reading "update".
                const double step = e->valueList->interval;
                // With a step of 30 s and 2900 values written, 87000 s are covered; the
                // continuation starts at that time with value 2900.
                covered = written_state * step;
                auto rest = std::make_unique<ValueListT>(e->timeSinceStart + covered, step);
                for (int k = written_state; k < e->valueList->GetCount(); ++k) {
                    rest->first.push_back(e->valueList->FirstValueAt(k));
                    rest->second.push_back(e->valueList->SecondValueAt(k));
                }
                // The full history is set aside while the event carries only the rest. It and the
                // mode are put back before r is checked, so a failed write does not lose them.
                std::unique_ptr<ValueListT> whole = std::move(e->valueList);
                const MeasurementModeT* mode = e->mode;
                e->valueList = std::move(rest);
                e->mode = nullptr;
                r = WriteAutosaveRecord(static_cast<int>(pos), e);
                e->valueList = std::move(whole);
                e->mode = mode;
            } else {
                r = WriteAutosaveRecord(static_cast<int>(pos), e);
            }
            if (r != 0)
                return;
            rewrite_last_record = false;
            last_record_pos = pos;
            pos = autosave_end_pos;
            // A continuation of up to a day stays open: written_state is unchanged and the next
            // rewrite replaces it from the same value. A longer one is finished, and the next
            // begins behind it.
            if (e->valueList && e->duration - covered > kDaySeconds) {
                written_state = e->valueList->GetCount();
                last_record_pos = autosave_end_pos;
            }
            ++i;
        }
        for (; i <= n; ++i) {
            ResultT* e = StoredAt(static_cast<std::size_t>(i));
            if (!e || WriteAutosaveRecord(static_cast<int>(pos), e) != 0)
                return;
            // Counted up after each record, so that after a failure the next call goes on with the
            // event that failed.
            written_event = i;
            rewrite_last_record = false;
            last_record_pos = pos;
            pos = autosave_end_pos;
            written_state = 0;
            if (e->valueList && e->duration > kDaySeconds) {
                written_state = e->valueList->GetCount();
                last_record_pos = autosave_end_pos;
            }
        }
    }

    // The overall result is brought up to date when no event was written, and once more at the
    // end. It is told apart by event number 0.
    if (!anyEvent || !running) {
        ResultT delta;
        ResultT::CompareFields(autosave_overall, delta, *overall_result);
        delta.eventNumber = 0;
        delta.mode = nullptr;
        if (WriteAutosaveChangeLine(static_cast<int>(pos), &delta) != 0)
            return;
        last_record_pos = pos;
        written_state = -1;
    }
    autosave_stream.flush();
    CutFile(autosave_stream, asd_file, autosave_end_pos);
}

// The running flag has to be cleared before this call, or the last AutosaveEvents may return
// within its one-minute wait.
void TForm_Pellam4150::FinishAutosave() {
    AutosaveEvents();
    if (autosave_stream.is_open())
        autosave_stream.close();
    UnicodeString csv = ChangeFileExt(asd_file, ".csv");
    storageFilePath = csv;
    if (ExportStorageCsv(csv, 2) == 0) {
        // The event list is deleted only after the export has succeeded, so one of the two files
        // remains in either case.
        DeleteFile(asd_file);
        AddToHistory(csv, true);
        if (Edit_CurrentFile)
            Edit_CurrentFile->SetText(csv);
    } else {
        // The event list stays the measurement's storage file.
        storageFilePath = asd_file;
        AddToHistory(asd_file, true);
    }
}

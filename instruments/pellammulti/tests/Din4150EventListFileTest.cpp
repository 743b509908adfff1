// The event list ".asd" of a running measurement, read back after every
// rewrite by Python's csv module: one full record per written event, in
// store order, every line complete; at the end it becomes the ".csv".
#include "Din4150EventsRig.h"
#include "StorageLayouts.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using din4150_events::EventRun;

namespace {

// "columns rows" on the first line, then per row: its field count, the
// first field and the mode field.
std::string ReadWithPython(const std::string& path) {
    const std::string script = "import csv,sys\n"
                               "f=open(sys.argv[1],newline='',encoding='utf-8-sig')\n"
                               "rows=list(csv.reader(f))\n"
                               "h=rows[0]\n"
                               "m=[i for i,t in enumerate(h) if t.startswith('Messverfahren')][0]\n"
                               "print(len(h),len(rows)-1)\n"
                               "for r in rows[1:]:\n"
                               "  print(len(r),r[0],r[m] if len(r)>m else '?')\n";
    const std::string dir = std::filesystem::path(path).parent_path().string();
    const std::string py = dir + "/read.py";
    WriteFileBytes(py, script);
    std::string out;
    FILE* p = popen(("/usr/bin/python3 " + py + " " + path + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out;
}

struct RowT {
    int fields;
    std::string number;
    std::string mode;
};

bool ParseRows(const std::string& text, int& columns, std::vector<RowT>& rows) {
    std::istringstream in(text);
    int count = 0;
    if (!(in >> columns >> count))
        return false;
    rows.clear();
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream l(line);
        RowT r;
        l >> r.fields >> r.number;
        std::getline(l, r.mode);
        if (!r.mode.empty() && r.mode[0] == ' ')
            r.mode.erase(0, 1);
        rows.push_back(r);
    }
    return static_cast<int>(rows.size()) == count;
}

// Every line complete, the overall record first, then one full record per
// written event in order (update lines in between).
void ExpectMatchesStore(const std::string& path, const TForm_Pellam4150& f) {
    int columns = 0;
    std::vector<RowT> rows;
    ASSERT_TRUE(ParseRows(ReadWithPython(path), columns, rows)) << path;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].number, "0");
    EXPECT_NE(rows[0].mode, "update");
    int next = 1;
    for (const RowT& r : rows) {
        EXPECT_EQ(r.fields, columns);
        if (r.mode == "update" || r.number == "0")
            continue;
        EXPECT_EQ(r.number, std::to_string(next));
        ++next;
    }
    EXPECT_EQ(next - 1, f.written_event);
    EXPECT_LE(f.written_event, static_cast<int>(f.measurementStorage.size()) - 1);
}

double Guide(const EventRun& run) {
    return static_cast<double>(run.mode.GetGuideValue(0, 9.0));
}

} // namespace

TEST(Din4150EventListFile, RewritesMatchTheStoreAndEndAsCsv) {
    TempDirT dir("d4150asd");
    EventRun run(131, 71);
    run.SetArchiving(0);
    run.SetWarnPercent(50);
    TForm_Pellam4150* f = run.form();
    f->event_folder = dir.upath() + "/";
    f->asd_file = dir.ufile("run.asd");
    CSVFormatT layout;
    ASSERT_TRUE(BuildDin4150CsvLayout(*f, layout, 0));
    f->storageCsvFormat = &layout;
    const double g = Guide(run);
    ASSERT_EQ(run.Start(0.1 * g), 0);
    ASSERT_TRUE(std::filesystem::exists(dir.file("run.asd")));
    // Ten minutes: an exceedance every 45 s, quiet otherwise.
    int rewrites = 0;
    for (int i = 1; i <= 8 * 600; ++i) {
        const bool loud = i % 360 < 4;
        const double before = f->last_autosave_time;
        run.Step((loud ? 1.5 : 0.1) * g);
        if (f->last_autosave_time != before) {
            ++rewrites;
            ExpectMatchesStore(dir.file("run.asd"), *f);
            if (i == 8 * 300) {
                // A changed remark of a written event becomes an update line.
                f->measurementStorage[1]->remarks = "neu";
                f->MarkEventChanged(1, 1);
            }
        }
    }
    EXPECT_GE(rewrites, 9);
    EXPECT_GT(f->written_event, 3);
    f->FinishMonitoring();
    EXPECT_FALSE(std::filesystem::exists(dir.file("run.asd")));
    ASSERT_TRUE(std::filesystem::exists(dir.file("run.csv")));
    int columns = 0;
    std::vector<RowT> rows;
    ASSERT_TRUE(ParseRows(ReadWithPython(dir.file("run.csv")), columns, rows));
    EXPECT_EQ(rows.size(), f->measurementStorage.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].number, std::to_string(i));
    f->storageCsvFormat = nullptr;
}

TEST(Din4150EventListFile, FailedConversionKeepsTheList) {
    TempDirT dir("d4150asd");
    EventRun run(131, 71);
    TForm_Pellam4150* f = run.form();
    f->event_folder = dir.upath() + "/";
    f->asd_file = dir.ufile("run.asd");
    CSVFormatT layout;
    ASSERT_TRUE(BuildDin4150CsvLayout(*f, layout, 0));
    f->storageCsvFormat = &layout;
    ASSERT_EQ(run.Start(0.1 * Guide(run)), 0);
    run.Step(1.5 * Guide(run));
    // A folder in place of the ".csv" makes the write fail.
    std::filesystem::create_directory(dir.file("run.csv"));
    f->FinishMonitoring();
    EXPECT_TRUE(std::filesystem::exists(dir.file("run.asd")));
    EXPECT_EQ(f->storageFilePath, dir.ufile("run.asd"));
    EXPECT_EQ(f->historyList->Strings(0), dir.ufile("run.asd"));
    f->storageCsvFormat = nullptr;
}

TEST(Din4150EventListFile, KilledMidWriteLeavesAReadableList) {
    TempDirT dir("d4150kill");
    for (int delayMs : {5, 20, 60}) {
        const std::string asd = dir.file("kill" + std::to_string(delayMs) + ".asd");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            EventRun run(131, 71);
            TForm_Pellam4150* f = run.form();
            f->event_folder = dir.upath() + "/";
            f->asd_file = UnicodeString(asd);
            const double g = Guide(run);
            if (run.Start(0.1 * g) != 0)
                _exit(2);
            // Every interval forces a rewrite of the last event.
            for (int i = 1;; ++i) {
                run.Step((i % 24 < 3 ? 1.5 : 0.1) * g);
                f->last_autosave_time = -100;
                f->rewrite_last_record = true;
            }
        }
        // The kill falls into the rewrites: once the list has its first
        // record, however long the child took to build its window.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            std::error_code ec;
            if ((std::filesystem::file_size(asd, ec) > 0 && !ec) ||
                std::chrono::steady_clock::now() >= until)
                break;
            usleep(10000);
        }
        // The delay waits for nothing: it only lets each kill land at
        // another moment of the rewrites, which the file must survive at
        // any of them.
        usleep(static_cast<useconds_t>(delayMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << delayMs;
        const std::string bytes = ReadFileBytes(asd);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.back(), '\n') << delayMs;
        int columns = 0;
        std::vector<RowT> rows;
        ASSERT_TRUE(ParseRows(ReadWithPython(asd), columns, rows)) << delayMs;
        for (const RowT& r : rows)
            EXPECT_EQ(r.fields, columns) << delayMs;
    }
}

namespace {

// Per row of the file: the event number, the mode field, and the value
// history's first bin and number of bins ("- -" without one).
std::string HistoriesWithPython(const std::string& path) {
    const std::string script = "import csv,sys\n"
                               "f=open(sys.argv[1],newline='',encoding='utf-8-sig')\n"
                               "rows=list(csv.reader(f))\n"
                               "h=rows[0]\n"
                               "m=[i for i,t in enumerate(h) if t.startswith('Messverfahren')][0]\n"
                               "v=h.index('Werteverlauf')\n"
                               "for r in rows[1:]:\n"
                               "  p=[x for x in r[v].split(';') if x!='']\n"
                               "  print(r[0],r[m].replace(' ','_') or '-',p[1] if p else "
                               "'-',(len(p)-3)//2 if p else '-')\n";
    const std::string py = std::filesystem::path(path).parent_path().string() + "/hist.py";
    WriteFileBytes(py, script);
    std::string out;
    FILE* p = popen(("/usr/bin/python3 " + py + " " + path + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out;
}

} // namespace

// A warning that lasts 30 hours: one event record, then, a day after it,
// continuation records ("update" in the mode column) whose value history
// begins where the one before ended; the storage reader puts them together
// into the whole history of the event.
TEST(Din4150EventListFile, EventOfThirtyHoursIsContinued) {
    TempDirT dir("d4150long");
    EventRun run(131, 71);
    run.SetArchiving(0);
    run.SetWarnPercent(50);
    TForm_Pellam4150* f = run.form();
    f->FrameRate = 0.25f;   // intervals of 4 s keep the day short to run
    f->time_constant = 300; // a history bin per 5 minutes
    f->event_folder = dir.upath() + "/";
    f->asd_file = dir.ufile("long.asd");
    CSVFormatT layout;
    ASSERT_TRUE(BuildDin4150CsvLayout(*f, layout, 0));
    f->storageCsvFormat = &layout;
    const double g = Guide(run);
    const double warning = 0.75 * g;
    ASSERT_EQ(run.Start(0.1 * g), 0);
    f->ShowMeasurementInOverview(-1); // no bars to draw
    const int seconds = 30 * 3600;
    for (int i = 4; i <= seconds; i += 4) {
        run.Push(warning);
        f->measuredTime = i;
        f->ProcessInterval();
    }
    ASSERT_EQ(f->measurementStorage.size(), 2u);
    const ResultT& e = *f->measurementStorage[1];
    ASSERT_NEAR(e.duration, seconds, 1e-6);
    ASSERT_TRUE(e.valueList);
    const int bins = e.valueList->GetCount();
    ASSERT_GE(bins, seconds / 300);

    // The file as a crash would leave it.
    const std::string copy = dir.file("crash.asd");
    WriteFileBytes(copy, ReadFileBytes(dir.file("long.asd")));
    std::istringstream rows(HistoriesWithPython(copy));
    std::string number, mode, start, count;
    std::vector<std::pair<long, long>> histories; // first bin, bins
    int full = 0;
    while (rows >> number >> mode >> start >> count) {
        if (number != "1")
            continue;
        if (mode != "update")
            ++full;
        ASSERT_NE(start, "-");
        histories.emplace_back(std::stol(start), std::stol(count));
    }
    EXPECT_EQ(full, 1);
    // The full record spans the first day, one continuation the rest.
    ASSERT_EQ(histories.size(), 2u);
    EXPECT_EQ(histories[0].first, 0);
    EXPECT_GE(histories[0].second * 300, 86400);
    EXPECT_LE(histories[0].second * 300, 86400 + 2 * 300);
    EXPECT_EQ(histories[1].first, histories[0].first + histories[0].second);
    EXPECT_GE(histories[0].second + histories[1].second, bins - 2);

    // Read back, the event has its whole history and duration.
    EventRun reader(131, 71);
    TForm_Pellam4150* r = reader.form();
    CSVFormatT readLayout;
    ASSERT_TRUE(BuildDin4150CsvLayout(*r, readLayout, 0));
    r->storageCsvFormat = &readLayout;
    ASSERT_EQ(r->LoadStorageFile(UnicodeString(copy)), 0);
    ASSERT_EQ(r->measurementStorage.size(), 2u);
    const ResultT& back = *r->measurementStorage[1];
    EXPECT_GT(back.duration, seconds - 3 * 300);
    ASSERT_TRUE(back.valueList);
    EXPECT_EQ(back.valueList->start, 0);
    EXPECT_GE(back.valueList->GetCount(), bins - 2);
    for (int k = 0; k < back.valueList->GetCount(); ++k)
        ASSERT_FLOAT_EQ(back.valueList->FirstValueAt(k), static_cast<float>(warning)) << k;
    r->storageCsvFormat = nullptr;
    f->FinishMonitoring();
    f->storageCsvFormat = nullptr;
}

// A written event that changes after a delta line (a short quiet run merged
// into it) gets an "update" line behind the delta line, never over it; read
// back, the event has the duration and the maxima of the store.
TEST(Din4150EventListFile, ChangeAfterDeltaLineIsAnUpdateOfTheEvent) {
    TempDirT dir("d4150upd");
    EventRun run(131, 71);
    run.SetArchiving(0);
    run.SetWarnPercent(50);
    TForm_Pellam4150* f = run.form();
    f->event_folder = dir.upath() + "/";
    f->asd_file = dir.ufile("upd.asd");
    CSVFormatT layout;
    ASSERT_TRUE(BuildDin4150CsvLayout(*f, layout, 0));
    f->storageCsvFormat = &layout;
    const double g = Guide(run);
    auto stepWritten = [&](double x) {
        f->last_autosave_time = -100;
        run.Step(x);
    };
    f->time_constant = 4; // history bins of 4 s; durations are stored in seconds
    ASSERT_EQ(run.Start(0.1 * g), 0);
    for (int i = 0; i < 80; ++i)
        run.Step(0.75 * g); // a warning of 10 s
    stepWritten(0.1 * g);   // the warning is written, the quiet run held back
    ASSERT_EQ(f->written_event, 1);
    stepWritten(0.1 * g); // nothing new: a delta line
    ASSERT_EQ(f->written_state, -1);
    for (int i = 0; i < 18; ++i)
        run.Step(0.1 * g);
    const std::string beforeUpdate = ReadFileBytes(dir.file("upd.asd"));
    stepWritten(1.5 * g); // the short quiet run of 2.5 s joins the warning
    ASSERT_EQ(f->measurementStorage.size(), 3u);
    const ResultT& warning = *f->measurementStorage[1];
    ASSERT_NEAR(warning.duration, 12.5, 1e-9);
    ASSERT_TRUE(warning.valueList);
    const std::string after = ReadFileBytes(dir.file("upd.asd"));
    // Nothing written before is overwritten.
    ASSERT_GT(after.size(), beforeUpdate.size());
    EXPECT_EQ(after.substr(0, beforeUpdate.size()), beforeUpdate);

    EventRun reader(131, 71);
    TForm_Pellam4150* r = reader.form();
    CSVFormatT readLayout;
    ASSERT_TRUE(BuildDin4150CsvLayout(*r, readLayout, 0));
    r->storageCsvFormat = &readLayout;
    const std::string copy = dir.file("copy.asd");
    WriteFileBytes(copy, after);
    ASSERT_EQ(r->LoadStorageFile(UnicodeString(copy)), 0);
    ASSERT_EQ(r->measurementStorage.size(), 2u);
    const ResultT& back = *r->measurementStorage[1];
    EXPECT_NEAR(back.duration, warning.duration, 0.5);
    EXPECT_DOUBLE_EQ(back.value[0], warning.value[0]);
    EXPECT_NEAR(back.total, warning.total, 1e-3);
    r->storageCsvFormat = nullptr;
    f->FinishMonitoring();
    f->storageCsvFormat = nullptr;
}

// A remark typed into the storage grid for an event already written
// reaches the event list with the next periodic write.
TEST(Din4150EventListFile, RemarkEditedInTheGridReachesTheList) {
    TempDirT dir("d4150rem");
    EventRun run(131, 71);
    run.SetArchiving(0);
    TForm_Pellam4150* f = run.form();
    f->event_folder = dir.upath() + "/";
    f->asd_file = dir.ufile("rem.asd");
    CSVFormatT layout;
    ASSERT_TRUE(BuildDin4150CsvLayout(*f, layout, 0));
    f->storageCsvFormat = &layout;
    const double g = Guide(run);
    ASSERT_EQ(run.Start(0.1 * g), 0);
    for (int i = 0; i < 4; ++i)
        run.Step(1.5 * g);
    for (int i = 0; i < 8 * 70; ++i)
        run.Step(0.1 * g);
    for (int i = 0; i < 4; ++i)
        run.Step(1.5 * g);
    for (int i = 0; i < 8 * 70; ++i)
        run.Step(0.1 * g);
    ASSERT_GE(f->written_event, 2);
    const ResultT& first = *f->measurementStorage[1];
    f->StringGrid_Storage->SetRow(first.gridRow);
    f->Memo_Comment_Storage->SetText("Nachbar klopft");
    f->Memo_Comment_StorageExit(f->Memo_Comment_Storage);
    ASSERT_EQ(first.remarks.ToUtf8(), "Nachbar klopft");
    f->last_autosave_time = -100;
    run.Step(0.1 * g);

    EventRun reader(131, 71);
    TForm_Pellam4150* r = reader.form();
    CSVFormatT readLayout;
    ASSERT_TRUE(BuildDin4150CsvLayout(*r, readLayout, 0));
    r->storageCsvFormat = &readLayout;
    const std::string copy = dir.file("copy.asd");
    WriteFileBytes(copy, ReadFileBytes(dir.file("rem.asd")));
    ASSERT_EQ(r->LoadStorageFile(UnicodeString(copy)), 0);
    ASSERT_GE(r->measurementStorage.size(), 3u);
    EXPECT_EQ(r->measurementStorage[1]->remarks.ToUtf8(), "Nachbar klopft");
    r->storageCsvFormat = nullptr;
    f->FinishMonitoring();
    f->storageCsvFormat = nullptr;
}

// The storage layouts of every standard and version: the bytes of a fixture
// store written through each (golden files, also the storage fuzz seeds), the
// same files as Python's csv module reads them, what reading them back gives,
// and the layouts the mode windows build.
#include "CsvFormat.h"
#include "DateUtils.h"
#include "Gettext.h"
#include "ModeWindowRig.h"
#include "PellamMultiRig.h"
#include "RecordingManager.h"
#include "StorageLayouts.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDataDir = std::string(PX_TEST_DATA_DIR) + "/storage_layouts";
const char kBom[] = "\xEF\xBB\xBF";

using BuilderT = std::function<bool(CSVFormatT&, int)>;

// One standard family: its builder, the column count of each version and
// the catalogue modes its fixture results measure in.
struct FamilyT {
    const char* name;
    BuilderT build;
    std::vector<int> columns; // per version
    std::vector<unsigned> modes;
    bool din4150;
};

const std::vector<FamilyT>& Families() {
    static const std::vector<FamilyT> families = {
        {"wholebody", CSVFormatT::BuildLayout2631, {38, 37, 35, 32, 30}, {13, 14}, false},
        {"handarm", CSVFormatT::BuildLayout5349, {20, 19, 17}, {50, 51}, false},
        {"ship6954", CSVFormatT::BuildLayoutShip, {20, 19}, {83, 84}, false},
        {"ship20283", CSVFormatT::BuildLayoutShipVariant, {20, 19}, {271, 272}, false},
        {"wind2009",
         [](CSVFormatT& l, int v) { return CSVFormatT::BuildLayout3834(l, v, 2009); },
         {31, 30},
         {103, 105},
         false},
        {"wind2015",
         [](CSVFormatT& l, int v) { return CSVFormatT::BuildLayout3834(l, v, 2015); },
         {31, 30},
         {236, 237},
         false},
        {"din4150_2", CSVFormatT::BuildLayout4150, {50}, {180}, true},
        {"din4150_3", CSVFormatT::BuildLayout4150Part3, {47}, {59}, true},
    };
    return families;
}

const MeasurementModeT& CatalogueMode(unsigned id) {
    static std::vector<std::unique_ptr<MeasurementModeT>> modes;
    for (const auto& m : modes)
        if (m->id == static_cast<int>(id))
            return *m;
    modes.push_back(std::make_unique<MeasurementModeT>(id));
    return *modes.back();
}

// A result with every member the layouts bind set to a value of its own, so
// that a column bound to the wrong member shows in the files.
std::unique_ptr<ResultT> FullResult(const MeasurementModeT* mode, int number) {
    auto r = std::make_unique<ResultT>();
    r->mode = mode;
    r->number = number;
    r->place = 3;
    r->time = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    const double value[3] = {0.0123, 0.456, 7.891};
    const double crest[3] = {3.21, 4.56, 9.87};
    const double mtvv[3] = {0.101, 0.202, 0.303};
    const double vdv[3] = {1.11, 2.22, 3.33};
    const double guide[3] = {5.5, 10.5, 15.5};
    const double peak[3] = {10.25, 20.5, 30.75};
    const char* sign[3] = {"+", "-", "+"};
    for (int a = 0; a < 3; ++a) {
        r->value[a] = value[a];
        r->crestFactor[a] = crest[a];
        r->mtvv[a] = mtvv[a];
        r->vdv[a] = vdv[a];
        r->guideValue[a] = guide[a];
        r->timeOfMax[a] = peak[a];
        r->signOfMax[a] = sign[a];
        r->sensor[a] = UnicodeString("S-100 #") + UnicodeString(a + 1);
        r->channel[a] = UnicodeString("Kanal ") + UnicodeString(a + 5);
    }
    r->total = 12.345;
    r->flags = static_cast<std::uint32_t>(ratingGood) | resultUnderload | resultOverload;
    r->remarks =
        UnicodeString::FromUtf8("Halle 3, \"Nord\"\nzweite Zeile \xC3\xA4\xC3\xB6\xC3\xBC");
    r->timeSinceStart = 3600.5;
    r->duration = 3725.9;
    r->eventSeparation = 1;
    r->mtvvTime = 1.0;
    r->timeConstant = 0.125;
    r->clockConstant = 30.0;
    r->exposureTime = 28800.0;
    r->warningThreshold = 0.45;
    r->limitValue = 0.8;
    r->highPass = 1.0;
    r->lowPass = 80.0;
    r->zoneLimit1 = 2.0;
    r->zoneLimit2 = 4.5;
    r->unitText = UnicodeString::FromUtf8("m/s\xC2\xB2");
    r->kbfMax = 0.234;
    r->clockSumOutside = 0.111;
    r->clockSumRest = 0.099;
    r->allowedExposure = 7200.0;
    r->clocksOutside = 12;
    r->clocksRest = 3;
    r->exposureHours = 16.0;
    r->constructionDays = 4;
    r->constructionStage = 2;
    r->timeDataFile = "Event_1.dat";
    r->fftDataFile = "Event_1_fft.dat";
    return r;
}

// Numbers of every magnitude class, a negative one, a date at midnight and
// empty texts.
std::unique_ptr<ResultT> SparseResult(const MeasurementModeT* mode, int number) {
    auto r = std::make_unique<ResultT>();
    r->mode = mode;
    r->number = number;
    r->time = EncodeDate(2024, 12, 31);
    r->value[0] = 123.456;
    r->value[1] = 1234.56;
    r->value[2] = 99999.4;
    r->total = 123456.0;
    r->crestFactor[1] = -0.5;
    r->mtvv[2] = 10000.0;
    r->flags = ratingBad;
    r->duration = 59.0;
    r->timeSinceStart = 0.0004;
    return r;
}

// The fixture store of a family: two measurements; for DIN 4150 the overall
// result, an event with its value history and an event without a mode.
std::vector<std::unique_ptr<ResultT>> FixtureStore(const FamilyT& family) {
    std::vector<std::unique_ptr<ResultT>> store;
    const MeasurementModeT* first = &CatalogueMode(family.modes.front());
    const MeasurementModeT* second = &CatalogueMode(family.modes.back());
    store.push_back(FullResult(first, 1));
    if (!family.din4150) {
        store.push_back(SparseResult(second, 2));
        return store;
    }
    auto event = SparseResult(first, 1);
    event->eventNumber = 1;
    event->hidden = true;
    event->valueList = std::make_unique<ValueListT>(0.0, 0.125);
    event->valueList->start = 8;
    event->valueList->first = {0.5f, 1.25f, 130.5f};
    event->valueList->second = {0.25f, 0.625f, 65.25f};
    store.push_back(std::move(event));
    auto update = FullResult(nullptr, 1);
    update->eventNumber = 2;
    update->flags = ratingAcceptable;
    store.push_back(std::move(update));
    return store;
}

const TFormatSettings& WriteSettings() {
    static const TransientNumFormatT settings(TFormatSettings::German());
    return settings;
}

std::string Header(const CSVFormatT& layout) {
    std::ostringstream out;
    layout.WriteHeaderNames(out);
    return out.str();
}

// A storage file: byte-order mark, titles, one full record per result.
std::string StorageBytes(const CSVFormatT& layout,
                         const std::vector<std::unique_ptr<ResultT>>& store) {
    std::ostringstream out;
    out << kBom;
    layout.WriteHeaderNames(out);
    for (const auto& r : store)
        layout.WriteFullRecord(out, *r, WriteSettings());
    return out.str();
}

std::string GoldenName(const FamilyT& family, int version) {
    return std::string(family.name) + "_v" + std::to_string(version) + ".csv";
}

// Every layout version of every family as its storage file.
template <class F> void ForEachVersion(F&& f) {
    for (const FamilyT& family : Families())
        for (int version = 0; version < static_cast<int>(family.columns.size()); ++version) {
            SCOPED_TRACE(GoldenName(family, version));
            CSVFormatT layout;
            ASSERT_TRUE(family.build(layout, version));
            f(family, version, layout);
        }
}

// PX_WRITE_GOLDEN=1 rewrites the golden files from the code (then review
// them with read_layouts.py before committing).
TEST(StorageLayouts, EveryVersionWritesItsGoldenFile) {
    const bool rewrite = std::getenv("PX_WRITE_GOLDEN") != nullptr;
    ForEachVersion([&](const FamilyT& family, int version, const CSVFormatT& layout) {
        EXPECT_EQ(layout.Count(), family.columns[static_cast<size_t>(version)]);
        const std::string bytes = StorageBytes(layout, FixtureStore(family));
        const std::string path = kDataDir + "/" + GoldenName(family, version);
        if (rewrite)
            WriteFileBytes(path, bytes);
        EXPECT_EQ(bytes, ReadFileBytes(path));
    });
}

TEST(StorageLayouts, VersionsOutsideTheRangeAddNoColumn) {
    for (const FamilyT& family : Families())
        for (int version : {-1, static_cast<int>(family.columns.size()), 99}) {
            SCOPED_TRACE(std::string(family.name) + " " + std::to_string(version));
            CSVFormatT layout;
            EXPECT_FALSE(family.build(layout, version));
            EXPECT_TRUE(layout.IsEmpty());
        }
}

// The files as an independent reader sees them: Python's csv module with
// the byte-order mark and ",", numbers with "." in quotes, dates, durations,
// the value history and the mode names (read_layouts.txt, reviewed against
// the fixture by hand).
TEST(StorageLayouts, PythonCsvReadsEveryVersion) {
    if (std::system("test -x /usr/bin/python3") != 0)
        GTEST_SKIP() << "no /usr/bin/python3";
    TempDirT dir("layouts");
    ForEachVersion([&](const FamilyT& family, int version, const CSVFormatT& layout) {
        WriteFileBytes(dir.file(GoldenName(family, version)),
                       StorageBytes(layout, FixtureStore(family)));
    });
    const std::string command =
        "/usr/bin/python3 '" + kDataDir + "/read_layouts.py' '" + dir.path() + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output, ReadFileBytes(kDataDir + "/read_layouts.txt"));
}

// Reading a golden file back through its layout and writing what was read
// gives the same bytes. The mode comes back by its short name as the
// storage loader finds it, an event row without a name has its overall
// result's mode, and the rating is not read (the loader rates anew), so it
// is taken from the fixture.
TEST(StorageLayouts, ReadingBackWritesTheSameBytes) {
    ForEachVersion([&](const FamilyT& family, int version, const CSVFormatT& layout) {
        const std::string golden = ReadFileBytes(kDataDir + "/" + GoldenName(family, version));
        ASSERT_EQ(golden.compare(0, 3, kBom), 0);
        std::istringstream in(golden.substr(3));
        std::string header;
        std::getline(in, header);
        const auto fixture = FixtureStore(family);
        std::vector<std::unique_ptr<MeasurementModeT>> modes;
        std::vector<std::unique_ptr<ResultT>> read;
        const MeasurementModeT* lastMode = nullptr;
        for (;;) {
            auto scratchMode = std::make_unique<MeasurementModeT>(0);
            auto r = std::make_unique<ResultT>();
            r->mode = scratchMode.get();
            const int answer = layout.ReadRecord(in, *r, 1, WriteSettings());
            if (answer == storageEndOfInput)
                break;
            ASSERT_EQ(answer, storageOk) << read.size();
            const int next = in.get();
            ASSERT_TRUE(next == '\n' || next == EOF);
            ASSERT_LT(read.size(), fixture.size());
            const UnicodeString name = scratchMode->placeText;
            if (name == "update") {
                r->mode = nullptr;
            } else if (name.IsEmpty()) {
                ASSERT_NE(r->eventNumber, 0);
                r->mode = lastMode;
            } else {
                const MeasurementModeT* found = nullptr;
                for (unsigned id : family.modes)
                    if (CatalogueMode(id).GetShortName() == name)
                        found = &CatalogueMode(id);
                ASSERT_NE(found, nullptr) << name.ToUtf8();
                // The weightings and k-factors as read, on the found mode.
                auto mode = std::make_unique<MeasurementModeT>(*found);
                for (int a = 0; a < 3; ++a) {
                    mode->weightType[a] = scratchMode->weightType[a];
                    mode->kFactor[a] = scratchMode->kFactor[a];
                }
                r->mode = mode.get();
                modes.push_back(std::move(mode));
                lastMode = r->mode;
            }
            r->flags |= fixture[read.size()]->flags & resultRatingMask;
            read.push_back(std::move(r));
        }
        EXPECT_EQ(read.size(), fixture.size());
        EXPECT_EQ(StorageBytes(layout, read), golden);
    });
}

TEST(StorageLayouts, TitlesFollowTheLanguageAndTheColumnsDoNot) {
    std::vector<std::vector<std::string>> german;
    std::vector<std::vector<CSVFieldKindT>> kinds;
    ForEachVersion([&](const FamilyT&, int, const CSVFormatT& layout) {
        german.emplace_back();
        kinds.emplace_back();
        for (int i = 0; i < layout.Count(); ++i) {
            german.back().push_back(layout.Field(i).Title());
            kinds.back().push_back(layout.Field(i).Kind());
        }
    });
    UseLanguage("en");
    size_t k = 0;
    ForEachVersion([&](const FamilyT& family, int, const CSVFormatT& layout) {
        ASSERT_EQ(layout.Count(), static_cast<int>(german[k].size()));
        EXPECT_EQ(layout.Field(0).Title(), family.din4150 ? "Event No." : "Measurement No.");
        EXPECT_NE(layout.Field(0).Title(), german[k][0]);
        for (int i = 0; i < layout.Count(); ++i)
            EXPECT_EQ(layout.Field(i).Kind(), kinds[k][static_cast<size_t>(i)]) << i;
        ++k;
    });
    UseLanguage("de");
}

TEST(StorageLayouts, WindTurbineEditionsDifferOnlyInTheZoneTitles) {
    for (int version : {0, 1}) {
        CSVFormatT y2014, y2015;
        ASSERT_TRUE(CSVFormatT::BuildLayout3834(y2014, version, 2014));
        ASSERT_TRUE(CSVFormatT::BuildLayout3834(y2015, version, 2015));
        ASSERT_EQ(y2014.Count(), y2015.Count());
        const int zone = version == 0 ? 8 : 7; // 0-based index of zone limit 1
        std::vector<int> differing;
        for (int i = 0; i < y2014.Count(); ++i)
            if (y2014.Field(i).Title() != y2015.Field(i).Title())
                differing.push_back(i);
        EXPECT_EQ(differing, (std::vector<int>{zone, zone + 1})) << version;
        EXPECT_EQ(y2014.Field(zone).Title(), "Richtwert Zone I/II");
        EXPECT_EQ(y2015.Field(zone + 1).Title(), "Richtwert Zone C/D");
    }
}

// Both "Gesamtwert" columns of a wind-turbine line hold the total; when a
// file has them differ, the later one is what the result keeps.
TEST(StorageLayouts, WindTurbineTotalIsTakenFromItsLaterColumn) {
    CSVFormatT layout;
    ASSERT_TRUE(CSVFormatT::BuildLayout3834(layout, 0, 2015));
    ASSERT_EQ(layout.Field(5).Title(), layout.Field(13).Title());
    std::string line = "1,\"x\",3,05.03.2024 14:07:09,\"m/s\"";
    for (int column = 6; column <= layout.Count(); ++column)
        line += column == 6 ? ",\"5.000\"" : column == 14 ? ",\"7.000\"" : ",";
    MeasurementModeT scratch(0);
    ResultT result;
    result.mode = &scratch;
    std::istringstream in(line + "\n");
    ASSERT_EQ(layout.ReadRecord(in, result, 1, WriteSettings()), storageOk);
    EXPECT_DOUBLE_EQ(result.total, 7.0);
    EXPECT_EQ(result.place, 3);
}

// An update line of the event list: the event number, "update", the hidden
// flag and only the values set; rating, overload, product data and value
// history stay empty.
TEST(StorageLayouts, Din4150UpdateLinesCarryOnlyTheSetValues) {
    ResultT event;
    event.eventNumber = 7;
    event.value[1] = 2.5;
    event.flags = static_cast<std::uint32_t>(ratingBad) | resultOverload;
    event.valueList = std::make_unique<ValueListT>(0.0, 0.125);
    event.valueList->first = {1.0f};
    event.valueList->second = {0.5f};
    const struct {
        BuilderT build;
        int valueColumn;  // 1-based column of value[1]
        int hiddenColumn; // 1-based column of "Ausgeblendet"
        int columns;
    } cases[] = {{CSVFormatT::BuildLayout4150, 16, 38, 50},
                 {CSVFormatT::BuildLayout4150Part3, 19, 34, 47}};
    for (const auto& c : cases) {
        CSVFormatT layout;
        ASSERT_TRUE(c.build(layout, 0));
        std::vector<std::string> expected(static_cast<size_t>(c.columns));
        expected[0] = "7";
        expected[1] = "update";
        expected[static_cast<size_t>(c.valueColumn - 1)] = "\"2.500\"";
        expected[static_cast<size_t>(c.hiddenColumn - 1)] = "0";
        std::string line;
        for (size_t i = 0; i < expected.size(); ++i)
            line += (i ? "," : "") + expected[i];
        std::ostringstream out;
        layout.WriteRecord(out, event, WriteSettings());
        EXPECT_EQ(out.str(), line + "\n");
    }
}

template <class Window> void ExpectWindowLayouts(unsigned type, const BuilderT& build) {
    SCOPED_TRACE(type);
    mode_rig::ModeRig<Window> rig(mode_rig::ModeRigOptions(type));
    auto& window = *rig.form;
    ASSERT_NE(window.storageCsvFormat, nullptr);
    CSVFormatT own;
    ASSERT_TRUE(build(own, 0));
    EXPECT_EQ(Header(*window.storageCsvFormat), Header(own));
    for (int version = -1; version <= 5; ++version) {
        CSVFormatT expected, built;
        EXPECT_EQ(window.BuildCsvLayout(built, version), build(expected, version)) << version;
        EXPECT_EQ(Header(built), Header(expected)) << version;
    }
}

TEST(StorageLayouts, ModeWindowsBuildTheLayoutsOfTheirStandard) {
    ExpectWindowLayouts<TForm_Pellam2631>(160, CSVFormatT::BuildLayout2631);
    ExpectWindowLayouts<TForm_Pellam5349>(141, CSVFormatT::BuildLayout5349);
    ExpectWindowLayouts<TForm_Pellam6954>(151, CSVFormatT::BuildLayoutShip);
    ExpectWindowLayouts<TForm_Pellam20283>(154, CSVFormatT::BuildLayoutShipVariant);
}

// The building-vibration and wind-turbine windows' layouts by instrument
// type, on the common window of that type.
TEST(StorageLayouts, BuildingAndWindTurbineLayoutsFollowTheType) {
    const auto header = [](const BuilderT& build) {
        CSVFormatT layout;
        return build(layout, 0) ? Header(layout) : std::string();
    };
    const struct {
        int type;
        std::string din4150;
        std::string vdi3834;
    } cases[] = {
        {129, header(CSVFormatT::BuildLayout4150), ""},
        {130, header(CSVFormatT::BuildLayout4150), ""},
        {131, header(CSVFormatT::BuildLayout4150Part3), ""},
        {134, header(CSVFormatT::BuildLayout4150Part3), ""},
        {160, "", ""},
        {170, "",
         header([](CSVFormatT& l, int v) { return CSVFormatT::BuildLayout3834(l, v, 2009); })},
        {171, "",
         header([](CSVFormatT& l, int v) { return CSVFormatT::BuildLayout3834(l, v, 2009); })},
        {172, "",
         header([](CSVFormatT& l, int v) { return CSVFormatT::BuildLayout3834(l, v, 2015); })},
        {173, "",
         header([](CSVFormatT& l, int v) { return CSVFormatT::BuildLayout3834(l, v, 2015); })},
    };
    RecordingManager manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        pellam_multi_rig::ShellTestWindow window(&manager, c.type);
        CSVFormatT din4150;
        EXPECT_EQ(BuildDin4150CsvLayout(window, din4150, 0), !c.din4150.empty());
        if (c.din4150.empty())
            EXPECT_TRUE(din4150.IsEmpty());
        else
            EXPECT_EQ(Header(din4150), c.din4150);
        CSVFormatT older;
        EXPECT_FALSE(BuildDin4150CsvLayout(window, older, 1));
        EXPECT_TRUE(older.IsEmpty());
        if (!c.vdi3834.empty()) {
            CSVFormatT vdi;
            EXPECT_TRUE(BuildVdi3834CsvLayout(window, vdi, 0));
            EXPECT_EQ(Header(vdi), c.vdi3834);
            CSVFormatT v1;
            EXPECT_TRUE(BuildVdi3834CsvLayout(window, v1, 1));
            EXPECT_EQ(v1.Count(), 30);
            EXPECT_FALSE(BuildVdi3834CsvLayout(window, v1, 2));
        }
    }
}

} // namespace

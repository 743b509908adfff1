// Stored measures: sections of a plane's measures written and read back
// through an ini object, unknown kinds and damaged counts, and the mass
// lists inside a mass-list measure.
#include "CorrectionSettings.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <typeinfo>
#include <vector>

namespace corrsettings_test {

// Rows arrive in stored units: row 4 is an angle in radians shown in degrees, and other rows are
// scaled by 1000, so 0.009 is shown as 9.
class MillimetreUnits : public CorrectionUnitsT {
public:
    double ToDisplayUnit(int row, double value) const override {
        return row == 4 ? value * 57.29577951308232 : value * 1000.0;
    }
    UnicodeString GetUnitName(int row) const override {
        return row == 0 ? "g" : row == 4 ? "°" : "mm";
    }
};

// Swaps the process-wide user format for the length of a scope. Tests that change the separator
// rely on the destructor to restore it, also when a failed ASSERT leaves the test early.
class UserFormat {
public:
    // saved_ is filled in the initialiser list, before the body installs fs; read any later, it
    // would hold the new format and the old one would be lost.
    explicit UserFormat(const TFormatSettings& fs) : saved_(UserFormatSettings()) {
        SetUserFormatSettings(fs);
    }
    ~UserFormat() { SetUserFormatSettings(saved_); }
    // A copy would restore the saved format a second time when it is destroyed, possibly in the
    // middle of another scope.
    UserFormat(const UserFormat&) = delete;
    UserFormat& operator=(const UserFormat&) = delete;

private:
    TFormatSettings saved_;
};

std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i].ToUtf8());
    return out;
}

// Writes the measure into a fresh list, so comparing two results covers each key that
// WriteSettings puts out, and their order. Numbers follow the user format in force at the call, so
// both sides of a comparison need the same one.
std::vector<std::string> Settings(CorrectionT& m) {
    TStringList lines;
    m.WriteSettings(&lines);
    return Lines(lines);
}

MassDataT Piece(const char* name, double mass, double length) {
    MassDataT m;
    m.Name = name;
    m.Mass = mass;
    m.Length = length;
    return m;
}

// One measure of every kind, proposed and partly adjusted by the user.
CorrectionListT AllKinds(const CorrectionUnitsT* units) {
    CorrectionListT list;
    // Calculate works from the unbalance, so each measure is prepared before it; limits and radius
    // are set first.
    auto prepare = [&](CorrectionT& m, double unbalance, double angle) {
        m.Units = units;
        m.Unbalance = unbalance;
        m.SetRefAngle(angle);
        m.SetAngle(angle);
    };
    auto mass = std::make_unique<CorrectionByMassT>();
    mass->Radius = 0.15;
    mass->SetLimits(1, true, 0.02);
    prepare(*mass, 0.0012345, 2.5);
    mass->Calculate();
    // The proposal is 0.0012345 / 0.15, about 0.00823, below the limit of 0.02. Setting 0.009
    // after Calculate makes the user's value differ from it, so a reader that restored just one of
    // the two would be noticed.
    mass->SetUserValue(0.009);
    mass->Finished = true;
    list.push_back(std::move(mass));

    auto drill = std::make_unique<CorrectionByRadialDrillingT>();
    drill->Radius = 0.1;
    drill->SetParameters(4, 0.02, 0.01, 2.0, 7850.0);
    prepare(*drill, 0.0021, 0.3);
    drill->SnapToFixedPosition(0.1, 8, 1);
    drill->Calculate();
    // The angle is set by hand after the snap, so this measure carries a fixed position as well as
    // a user angle through the file.
    drill->SetUserAngle(1.0);
    list.push_back(std::move(drill));

    auto mill = std::make_unique<CorrectionByMillingT>();
    mill->Radius = 0.08;
    mill->SetParameters(0.01, 0.02, 2700.0);
    prepare(*mill, 0.0004, 4.0);
    mill->Calculate();
    list.push_back(std::move(mill));

    auto conc = std::make_unique<CorrectionByConcentricFixedMassT>();
    conc->Radius = 0.1;
    // The pair reaches at most 2 * 0.01 * 0.1 = 0.002, so an unbalance of 0.0013 is within what it
    // can cancel.
    conc->SetParameters(0.01, false);
    prepare(*conc, 0.0013, 5.9);
    conc->Calculate();
    list.push_back(std::move(conc));

    auto radial = std::make_unique<CorrectionByRadialFixedMassT>();
    radial->Radius = 0.1;
    // An unbalance of 0.001 needs the 0.05 mass moved by 0.02, inside the travel limit of 0.03;
    // the user's 0.025 stays inside it too.
    radial->SetParameters(1, 0.05, true, 0.03);
    prepare(*radial, 0.001, 1.1);
    radial->Calculate();
    radial->SetUserValue(0.025);
    list.push_back(std::move(radial));

    auto pieces = std::make_unique<CorrectionByMasslistT>();
    pieces->Radius = 0.1;
    // Needed are 0.0023 / 0.1 = 0.023, less 0.002 for mounting, so 0.021. Bolzen has more mass per
    // length and goes first: two give 0.020. A Scheibe of 0.004 would overshoot by 0.003 where
    // 0.001 is missing, so none is added and the chosen list has one entry.
    pieces->SetParameters(0.002, 0.02,
                          {Piece("Scheibe", 0.004, 0.005), Piece("Bolzen", 0.01, 0.005)});
    prepare(*pieces, 0.0023, 0.9);
    pieces->Calculate();
    // The mass list has to stay last: the round-trip test looks for it at position 5 and expects
    // six sections.
    list.push_back(std::move(pieces));
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->Index = static_cast<int>(i) + 1;
    return list;
}

// A run section with the count, then the measure sections, as one ini.
void Load(TMemIniFile& ini, const TStringList& measureLines, const UnicodeString& countLine) {
    // The count line must directly follow the run header; after a measure header it would belong
    // to that measure's section. An empty countLine leaves the key out altogether, which is a case
    // of its own.
    TStringList all;
    all.Add("[Run_2_0]");
    if (!countLine.IsEmpty())
        all.Add(countLine);
    for (int i = 0; i < measureLines.Count(); ++i)
        all.Add(measureLines[i]);
    ini.SetStrings(&all);
}

} // namespace corrsettings_test

TEST(CorrectionSettings, MeasuresRoundTripUnderEitherDecimalSeparator) {
    for (const TFormatSettings& fs : {TFormatSettings::German(), TFormatSettings::English()}) {
        corrsettings_test::UserFormat format(fs);
        corrsettings_test::MillimetreUnits units;
        CorrectionListT written = corrsettings_test::AllKinds(&units);
        TStringList lines;
        WriteCorrectionMeasures(&lines, "Run_2_0_", "_Pl1", written);
        EXPECT_EQ(lines[0].ToUtf8(), "[Run_2_0_Measure_0_Pl1]");
        // Section numbers start at 0 while Index starts at 1, so the sixth measure is in section
        // 5. IndexOf gives -1 for a missing line.
        EXPECT_GE(lines.IndexOf("[Run_2_0_Measure_5_Pl1]"), 0);
        EXPECT_GE(lines.IndexOf(fs.DecimalSeparator == u',' ? "Radius=0,15" : "Radius=0.15"), 0);

        // The written measures' reverse texts follow the user's values only
        // when rebuilt; stored ones are rebuilt on reading.
        for (auto& m : written)
            m->BuildReverseActions();

        // Read in the writer's and in the other decimal form: the readers
        // take both.
        const TFormatSettings readers[] = {fs, fs.DecimalSeparator == u','
                                                   ? TFormatSettings::English()
                                                   : TFormatSettings::German()};
        for (const TFormatSettings& readerFs : readers) {
            SetUserFormatSettings(readerFs);
            TMemIniFile ini("");
            corrsettings_test::Load(ini, lines, "MeasureCount_Pl1=6");
            ConfigIOT run(&ini, "Run_2_0");
            CorrectionListT read;
            // The units object is not part of the file. The reader hands the caller's pointer to
            // each measure, so it has to outlive the list.
            ReadCorrectionMeasures(&run, &ini, "Run_2_0_", "_Pl1", read, &units);
            ASSERT_EQ(read.size(), written.size());
            // The writer's format is put back before the comparison, so that both sides are again
            // written out under the format the file was made with.
            SetUserFormatSettings(fs);
            for (std::size_t i = 0; i < read.size(); ++i) {
                SCOPED_TRACE(i);
                // typeid of the dereferenced pointer gives the dynamic type, so this checks that
                // the stored mode led to the right class.
                EXPECT_EQ(typeid(*read[i]), typeid(*written[i]));
                EXPECT_EQ(read[i]->Units, &units);
                // Every key and value came back.
                EXPECT_EQ(corrsettings_test::Settings(*read[i]),
                          corrsettings_test::Settings(*written[i]));
                // Action texts hold numbers already formatted when they were built, so those read
                // under the other separator differ in the decimal sign alone. The settings above
                // are compared in either case.
                if (readerFs.DecimalSeparator != fs.DecimalSeparator)
                    continue;
                EXPECT_EQ(corrsettings_test::Lines(read[i]->Actions()),
                          corrsettings_test::Lines(written[i]->Actions()));
                EXPECT_EQ(corrsettings_test::Lines(read[i]->ReverseActions()),
                          corrsettings_test::Lines(written[i]->ReverseActions()));
            }
            const auto& pieces = dynamic_cast<CorrectionByMasslistT&>(*read[5]);
            EXPECT_EQ(pieces.ChosenList().size(), 1u);
            EXPECT_EQ(pieces.AvailableList().front().Name.ToUtf8(), "Bolzen");
        }
    }
}

TEST(CorrectionSettings, UnknownKindsAndCounts) {
    corrsettings_test::MillimetreUnits units;
    CorrectionListT three;
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_unique<CorrectionByMassT>();
        m->Radius = 0.1;
        m->Unbalance = 0.001 * (i + 1);
        m->Calculate();
        m->Index = i + 1;
        three.push_back(std::move(m));
    }
    TStringList lines;
    WriteCorrectionMeasures(&lines, "Run_2_0_", "_Pl0", three);
    // Replaces the sixth key after the header of the middle measure with a mode that no class has.
    // The offset depends on the order in which WriteSettings puts out its keys: a key added ahead
    // of CorrectionMode moves the target.
    lines[lines.IndexOf("[Run_2_0_Measure_1_Pl0]") + 6] = "CorrectionMode=7";

    struct Case {
        const char* count;
        // The Index values expected after reading. The count covers sections, not accepted
        // measures: 3 visits all three, drops the one of unknown kind and leaves 1 and 3, without
        // renumbering.
        std::vector<int> indexes;
    } cases[] = {{"MeasureCount_Pl0=3", {1, 3}},
                 {"MeasureCount_Pl0=0", {}},
                 {"", {}},
                 {"MeasureCount_Pl0=-4", {}},
                 {"MeasureCount_Pl0=1", {1}},
                 // A damaged count visits only the sections the file holds.
                 {"MeasureCount_Pl0=2147483647", {1, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TMemIniFile ini("");
        corrsettings_test::Load(ini, lines, c.count);
        ConfigIOT run(&ini, "Run_2_0");
        CorrectionListT read;
        // The list starts with a leftover measure. It must be gone after each read, also with a
        // count of zero, negative or missing, or its Index would show up among the results.
        read.push_back(std::make_unique<CorrectionByMillingT>());
        const auto start = std::chrono::steady_clock::now();
        ReadCorrectionMeasures(&run, &ini, "Run_2_0_", "_Pl0", read, &units);
        // Trying two thousand million section names would take far longer than this bound, so the
        // time shows that the count alone does not drive the loop.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        std::vector<int> indexes;
        for (const auto& m : read)
            indexes.push_back(m->Index);
        EXPECT_EQ(indexes, c.indexes);
    }
}

TEST(CorrectionSettings, SectionNamesInAnotherCase) {
    // An edited file may change the case of a section name; the section is
    // still the measure's, as every other section of the file.
    CorrectionListT two;
    for (int i = 0; i < 2; ++i) {
        auto m = std::make_unique<CorrectionByMassT>();
        m->Radius = 0.1;
        m->Unbalance = 0.001;
        m->Calculate();
        m->Index = i + 1;
        two.push_back(std::move(m));
    }
    TStringList lines;
    WriteCorrectionMeasures(&lines, "Run_2_0_", "_Pl0", two);
    // Changes the case in each part of the name, prefix, number part and plane suffix, and leaves
    // the second section as written, so one read meets both spellings.
    lines[lines.IndexOf("[Run_2_0_Measure_0_Pl0]")] = "[run_2_0_MEASURE_0_pl0]";
    TMemIniFile ini("");
    corrsettings_test::Load(ini, lines, "MeasureCount_Pl0=2");
    ConfigIOT run(&ini, "Run_2_0");
    CorrectionListT read;
    ReadCorrectionMeasures(&run, &ini, "Run_2_0_", "_Pl0", read, nullptr);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->Index, 1);
    EXPECT_EQ(read[1]->Index, 2);
}

TEST(CorrectionSettings, MissingKeysKeepValues) {
    // A stored measure without keys keeps its constructor values.
    TStringList empty;
    ConfigIOT none(&empty);
    CorrectionByRadialDrillingT drill;
    drill.ReadSettings(&none);
    EXPECT_EQ(drill.Density, 7800.0);
    EXPECT_EQ(drill.MaxNumDrillings, 1);
    EXPECT_EQ(drill.CorrectionMode, 1);
    // Calculate was not called here, yet the action text exists after reading.
    EXPECT_EQ(drill.Actions().Count(), 4);

    // The older key numbers the fixed positions; the newer one wins.
    struct Case {
        // With both keys present the result is 0 although FPOneBased alone gives 1, so the newer
        // key decides by being there, even when its value is 0.
        std::vector<const char*> keys;
        int first;
    } cases[] = {{{"FPOneBased=1"}, 1}, {{"FPOneBased=1", "FPFirstIndex=0"}, 0}, {{}, 0}};
    for (const Case& c : cases) {
        TStringList lines;
        for (const char* k : c.keys)
            lines.Add(k);
        ConfigIOT config(&lines);
        // A fresh measure for each case, so that a first number read earlier cannot stand in for a
        // missing key.
        CorrectionByMassT m;
        m.ReadSettings(&config);
        EXPECT_EQ(m.FPFirstIndex, c.first);
    }
}

TEST(CorrectionSettings, MassListKeys) {
    // The expected lines contain a decimal comma, so the format is fixed instead of taken from the
    // surroundings.
    corrsettings_test::UserFormat format(TFormatSettings::German());
    MassListT list = {corrsettings_test::Piece("Scheibe 5", 0.0025, 0.004)};
    list[0].Count = 3;
    TStringList lines;
    WriteMassList(&lines, "Masslist_", list);
    EXPECT_EQ(corrsettings_test::Lines(lines),
              (std::vector<std::string>{"Masslist_Count=1", "Masslist_Name_0=Scheibe 5",
                                        "Masslist_Mass_0=0,0025", "Masslist_Length_0=0,004",
                                        "Masslist_Count_0=3"}));

    // Missing keys read as a new entry; reading appends.
    lines.Add("Other_Count=2");
    // Entries count from 0, so entry 0 has no key at all and entry 1 only its mass. The decimal
    // point is read correctly although the German format is set.
    lines.Add("Other_Mass_1=0.5");
    ConfigIOT config(&lines);
    MassListT read = {corrsettings_test::Piece("kept", 1, 1)};
    ReadMassList(&config, "Masslist_", read);
    ReadMassList(&config, "Other_", read);
    // One entry kept from before, one from Masslist_ and two from Other_. Unlike
    // ReadCorrectionMeasures, ReadMassList does not clear its target.
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[1].Name.ToUtf8(), "Scheibe 5");
    EXPECT_DOUBLE_EQ(read[1].Mass, 0.0025);
    EXPECT_DOUBLE_EQ(read[1].Length, 0.004);
    EXPECT_EQ(read[1].Count, 3u);
    EXPECT_EQ(read[2].Name.ToUtf8(), "Neue Masse");
    EXPECT_EQ(read[2].Mass, 1.0);
    EXPECT_EQ(read[2].Length, 1.0);
    EXPECT_EQ(read[2].Count, 0u);
    EXPECT_EQ(read[3].Mass, 0.5);

    // A damaged count reads at most 100 entries, a negative one none.
    TStringList damaged;
    damaged.Add("M_Count=2000000000");
    damaged.Add("N_Count=-3");
    ConfigIOT d(&damaged);
    MassListT many;
    ReadMassList(&d, "M_", many);
    EXPECT_EQ(many.size(), static_cast<std::size_t>(MaxMassListEntries));
    // Reads into the list that is already filled: an unchanged size shows that a negative count
    // neither adds entries nor removes those present.
    ReadMassList(&d, "N_", many);
    EXPECT_EQ(many.size(), static_cast<std::size_t>(MaxMassListEntries));
}

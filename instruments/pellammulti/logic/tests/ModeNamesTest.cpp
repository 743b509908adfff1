// Short names (the key by which stored results find their mode), tree
// captions, axis-set texts and hints of the catalogue entries.
#include "PellamMultiTypes.h"

#include "MoCatalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Every selectable mode against the golden table: a changed short name would
// orphan the results in every stored file.
TEST(ModeNames, ShortNamesAndCaptionsOfEverySelectableModeMatchTheGoldenTable) {
    std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/mode_names.txt");
    ASSERT_TRUE(in);
    int checked = 0;
    bool seen[MeasurementModeLastId + 1] = {};
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("name ", 0) != 0)
            continue;
        const auto space = line.find(' ', 5);
        const auto bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        const int id = std::stoi(line.substr(5, space - 5));
        const MeasurementModeT m(static_cast<unsigned>(id));
        EXPECT_EQ(m.GetShortName().ToUtf8(), line.substr(space + 1, bar - space - 1))
            << "id " << id;
        EXPECT_EQ(m.GetPlaceText().ToUtf8(), line.substr(bar + 1)) << "id " << id;
        seen[id] = true;
        ++checked;
    }
    // The table holds every level-2 id and nothing else.
    for (unsigned id = 0; id <= MeasurementModeLastId; ++id)
        EXPECT_EQ(seen[id], MeasurementModeT(id).level == 2) << "id " << id;
    EXPECT_GT(checked, 0);
}

struct NamesGroupCaseT {
    unsigned id;
    const char* shortName;
    const char* caption;
    const char* hint;
};

TEST(ModeNames, GroupSettingsAndEmptyEntries) {
    const char* chooseHint = "Waehlen Sie eine Einstellungsoption oder ein Messverfahren.";
    const NamesGroupCaseT cases[] = {
        {0, "", "ERROR!", ""},
        {2, "", "ERROR!", ""},
        {4, "", "Sensor", chooseHint},
        {5, "", "Bewertung", chooseHint},
        {9, "", "Messverfahren", chooseHint},
        {175, "", "Berichte vom Messwertspeicher", chooseHint},
        {47, "ISO 2631-5", "ISO 2631-5 (Schockbewertung", chooseHint},
        {100, "", "VDI 3834:2009", chooseHint},
        {101, "", "Kombimessung", chooseHint},
        {179, "Kurzzeitige Erschuetterungen", "kurzzeitige Erschuetterungen", chooseHint},
        {12, "ISO 2631-1 Gesundheit Sitzend", "Sitzende Haltung", chooseHint},
        {13, "ISO 2631-1 Gesundheit Sitzend Sitz", "Sitzflaeche", "Messung kann gestartet werden."},
    };
    for (const auto& c : cases) {
        const MeasurementModeT m(c.id);
        EXPECT_EQ(m.GetShortName(), c.shortName) << "id " << c.id;
        EXPECT_EQ(m.GetPlaceText(), c.caption) << "id " << c.id;
        EXPECT_EQ(m.GetHintText(), c.hint) << "id " << c.id;
    }
}

// The 2015 wind-turbine window switches its entries' standard to 16 and asks
// for the caption again.
TEST(ModeNames, SwitchedToEdition2015) {
    MeasurementModeT group(100);
    group.standard = 16;
    EXPECT_EQ(group.GetPlaceText(), "VDI 3834:2015");
    MeasurementModeT band(137);
    band.standard = 16;
    EXPECT_EQ(band.GetPlaceText(), "Beschleunigung Frequenzbereich 1");
    EXPECT_EQ(band.GetShortName(),
              "Getriebe Beschleunigung Frequenzbereich 1 (Messung nach VDI 3834:2015)");
}

TEST(ModeNames, AxisSetTextAndCaptionFollowTheActiveAxes) {
    const char* texts[] = {"",        "X-Achse",    "Y-Achse",    "X-Y-Achsen",
                           "Z-Achse", "X-Z-Achsen", "Y-Z-Achsen", "Triaxial"};
    MeasurementModeT m(50);
    for (std::uint8_t mask = 0; mask < 8; ++mask) {
        m.axisMask = mask;
        EXPECT_EQ(m.GetAxisSetText(), texts[mask]) << int(mask);
        EXPECT_EQ(m.GetShortName(), texts[mask]) << int(mask);
    }
    // Two active axes have no hand-arm caption.
    m.axisMask = 3;
    EXPECT_EQ(m.GetPlaceText(), "ERROR!");
    m.axisMask = 4;
    EXPECT_EQ(m.GetPlaceText(), "Messung in Z-Richtung");
}

// Caption rules for codes the catalogue itself does not combine (entries a
// window changed, or read from a damaged file): the most specific code
// decides, and a code without a caption gives "ERROR!" instead of falling
// through to a less specific one.
struct NamesCaptionRuleCaseT {
    int standard, assessment, category, place, variant;
    fWeightType weighting;
    const char* caption;
};

TEST(ModeNames, CaptionRulesForChangedCodes) {
    const NamesCaptionRuleCaseT cases[] = {
        {3, 11, 0, 0, 0, fwUnweighted, "Wahrnehmungsbewertung (ungewichtet)"},
        {3, 11, 0, 0, 0, fwWk, "Wahrnehmungsbewertung"},
        {3, 12, 4, 3, 2, fwWd, "ERROR!"},  // a seat variant needs the seat place
        {3, 12, 4, 1, 4, fwWd, "ERROR!"},  // no fourth seat variant
        {3, 12, 4, 5, 0, fwWd, "ERROR!"},  // place 5 has no caption
        {3, 12, 4, 23, 0, fwWd, "ERROR!"}, // nor a place above 22
        {3, 12, 34, 0, 0, fwWd, "ERROR!"}, // nor a category above 33
        {3, 33, 0, 0, 0, fwWd, "ERROR!"},  // nor an assessment above 32
        {18, 0, 0, 0, 0, fwWd, "ERROR!"},  // nor a standard above 17
        {14, 0, 27, 0, 0, fwWd, "Kombimessung"},
        {14, 30, 0, 0, 0, fwWd, "Kombimessung"},
        {11, 25, 9, 8, 0, fwDin4150Part3, "Wohngebaeude"},
        {11, 24, 9, 8, 0, fwDin4150Part3, "Decke"},
        {2, 4, 0, 0, 0, fwUnweighted, ""},
    };
    for (const auto& c : cases) {
        MeasurementModeT m(0);
        m.level = 2;
        m.standard = c.standard;
        m.assessment = c.assessment;
        m.category = c.category;
        m.place = c.place;
        m.variant = c.variant;
        for (auto& w : m.weightType)
            w = c.weighting;
        EXPECT_EQ(m.GetPlaceText(), c.caption) << c.standard << "/" << c.assessment << "/"
                                               << c.category << "/" << c.place << "/" << c.variant;
    }
}

// Each fixed word is translated on its own; separators stay.
TEST(ModeNames, WordsAreTranslatedOneByOne) {
    ScopedCatalogue english("Multi", {{"Gesundheit", "Health"},
                                      {"Sitzend", "Seated"},
                                      {"Sitz", "Seat"},
                                      {"Achse", "axis"},
                                      {"Sitzflaeche", "Seat surface"}});
    EXPECT_EQ(MeasurementModeT(13).GetShortName(), "ISO 2631-1 Health Seated Seat");
    EXPECT_EQ(MeasurementModeT(13).GetPlaceText(), "Seat surface");
    EXPECT_EQ(MeasurementModeT(52).GetShortName(), "Y-axis");
}

} // namespace

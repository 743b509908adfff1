// The English message catalogue (po/en.po) covers the catalogue's texts: with
// it in force no German text is left in names, captions, hints, code texts
// and descriptions of any id.
#include "PellamMultiTypes.h"

#include "MoCatalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Returns the text between the first quote from start on and the next quote that is not escaped. A
// backslash takes the following character with it: n and t become newline and tab, others stand
// for themselves, so an escaped quote does not end the text.
std::string EnglishPoUnquote(const std::string& line, std::size_t start) {
    std::string out;
    const auto open = line.find('"', start);
    for (std::size_t i = open + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            const char c = line[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += line[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> EnglishPoEntries() {
    std::vector<std::pair<std::string, std::string>> entries;
    // The path starts from the test data directory set at build time, not from the working
    // directory.
    std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/../../../po/en.po");
    EXPECT_TRUE(in);
    std::string id;
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 matches at the line's beginning alone, so commented entries are
        // passed over, and the trailing blank keeps msgid_plural out. The header entry has an
        // empty msgid and adds nothing.
        if (line.rfind("msgid ", 0) == 0)
            id = EnglishPoUnquote(line, 5);
        else if (line.rfind("msgstr ", 0) == 0 && !id.empty())
            entries.emplace_back(id, EnglishPoUnquote(line, 6));
    }
    return entries;
}

TEST(EnglishCatalogue, NoGermanTextIsLeftUnderEnglish) {
    const auto entries = EnglishPoEntries();
    ASSERT_FALSE(entries.empty());
    // German keys that would show a missing translation: translated to
    // something else and not part of any English text.
    std::vector<std::string> german;
    for (const auto& [de, en] : entries) {
        // A text that is the same in both languages proves nothing, and one under 8 bytes could
        // turn up by chance inside other words.
        if (de == en || de.size() < 8)
            continue;
        // A German key that is also part of some translation would be found in correct English
        // output and raise a false alarm.
        bool inEnglish = false;
        for (const auto& other : entries)
            inEnglish = inEnglish || other.second.find(de) != std::string::npos;
        if (!inEnglish)
            german.push_back(de);
    }
    // With an empty list the searches below would pass without checking anything.
    ASSERT_FALSE(german.empty());

    ScopedCatalogue english("Multi", entries);
    const TFormatSettings en = TFormatSettings::English();
    for (unsigned id = 0; id <= MeasurementModeLastId; ++id) {
        MeasurementModeT m(id);
        const MeasurementModeT band(137);
        // The mode keeps a bare pointer to the band entry; band lives in the same round of the
        // loop, so it is still there for the text calls below.
        if (m.standard == 14)
            m.bandEntry[0] = &band;
        // The bars keep a key from matching across the seam of two texts. UTF-8 is needed because
        // the keys come as raw bytes from the file.
        std::string all =
            (m.GetShortName() + "|" + m.GetPlaceText() + "|" + m.GetHintText() + "|" +
             m.GetStandardText() + "|" + m.GetAssessmentText() + "|" + m.GetCategoryText() + "|" +
             m.GetSensorPlaceText() + "|" + m.GetDescription(en))
                .ToUtf8();
        for (int position = 1; position <= 17; ++position)
            all += "|" + m.GetTurbinePositionText(position).ToUtf8();
        for (const std::string& de : german)
            EXPECT_EQ(all.find(de), std::string::npos) << "id " << id << ": \"" << de << "\" in\n"
                                                       << all;
    }
    // The loop takes each entry with its own standard, so the texts of this other edition need a
    // pass of their own.
    MeasurementModeT edition2015(236);
    edition2015.standard = 16;
    std::string rest =
        (DurationWords(0, true, en) + DurationWords(45, true, en) + DurationWords(1, true, en) +
         WeightTypeText(fwUnweighted) + edition2015.GetShortName() + edition2015.GetDescription(en))
            .ToUtf8();
    for (int position = 1; position <= 17; ++position)
        rest += "|" + edition2015.GetTurbinePositionText(position).ToUtf8();
    for (const std::string& de : german)
        EXPECT_EQ(rest.find(de), std::string::npos) << "\"" << de << "\" in\n" << rest;
}

// Texts made of one message each: under English each differs from the
// German text unless the catalogue keeps it on purpose (names of standards,
// "Generator").
TEST(EnglishCatalogue, EverySingleMessageTextHasAnEntry) {
    const auto entries = EnglishPoEntries();
    // True just for an entry whose translation equals its key. A text without an entry gives
    // false, so leaving it untranslated counts as an error.
    auto kept = [&entries](const std::string& de) {
        for (const auto& [id, en] : entries)
            if (id == de)
                return en == de;
        return false;
    };
    std::vector<std::pair<unsigned, std::string>> german;
    // The order is fixed, six texts and then 17 positions, so that index t means the same text
    // before and after the switch.
    auto texts = [](const MeasurementModeT& m) {
        std::vector<std::string> out{m.GetPlaceText().ToUtf8(),    m.GetHintText().ToUtf8(),
                                     m.GetStandardText().ToUtf8(), m.GetAssessmentText().ToUtf8(),
                                     m.GetCategoryText().ToUtf8(), m.GetSensorPlaceText().ToUtf8()};
        for (int position = 1; position <= 17; ++position)
            out.push_back(m.GetTurbinePositionText(position).ToUtf8());
        return out;
    };
    std::vector<MeasurementModeT> modes;
    for (unsigned id = 0; id <= MeasurementModeLastId; ++id)
        modes.emplace_back(id);
    // emplace_back returns the new element, whose standard is changed in place; it adds the other
    // edition behind the plain ids.
    modes.emplace_back(236).standard = 16;
    // Has to be filled before the catalogue below comes into force, or both sides would be
    // English.
    std::vector<std::vector<std::string>> before;
    for (const auto& m : modes)
        before.push_back(texts(m));
    ScopedCatalogue english("Multi", entries);
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const auto after = texts(modes[i]);
        for (std::size_t t = 0; t < after.size(); ++t) {
            const std::string& de = before[i][t];
            if (de.empty() || de == "ERROR!")
                continue;
            // Passes when the text changed or when the catalogue maps it to itself, as with
            // "Generator".
            EXPECT_TRUE(after[t] != de || kept(de)) << "id " << modes[i].id << ": \"" << de << "\"";
        }
    }
}

} // namespace

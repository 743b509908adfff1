// The built-in curves of the ISO, VC and Nano modes: their lists, their
// sections against the scripted table, the levels the bands of those modes
// meet, the frame's switches and its settings lines.
#include "DataTable.h"
#include "FennicBandChannel.h"
#include "FennicBandForm.h"
#include "FennicBandFrameVCNano.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using SectionT = TFrame_LimitBase::LimitSectionT;
using Frame = TFrame_VCNanoLimit;

struct OracleT {
    std::map<int, int> entries;
    std::map<std::pair<int, int>, std::vector<SectionT>> sections;
    std::vector<double> bands;
    // (type, index, band) -> level, -1 when no section judges the band.
    std::map<std::tuple<int, int, int>, double> levels;
    double exampleFrequency = 0.0;
    double exampleLevel = 0.0;
};

const OracleT& Oracle() {
    static const OracleT oracle = [] {
        OracleT o;
        const bool read = testdata::ForEachRow(
            PX_TEST_DATA_DIR "/predefined_limits.txt",
            [&o](const std::string& tag, std::istream& in) {
                int type = 0, index = 0;
                if (tag == "entries") {
                    int count = 0;
                    in >> type >> count;
                    o.entries[type] = count;
                } else if (tag == "section") {
                    int k = 0;
                    SectionT s;
                    in >> type >> index >> k >> s.x1 >> s.y1 >> s.x2 >> s.y2 >> s.On;
                    o.sections[{type, index}].push_back(s);
                } else if (tag == "band") {
                    int n = 0;
                    double f = 0.0;
                    in >> n >> f;
                    o.bands.push_back(f);
                } else if (tag == "level") {
                    int n = 0;
                    double level = 0.0;
                    in >> type >> index >> n >> level;
                    o.levels[{type, index, n}] = level;
                } else if (tag == "example") {
                    in >> type >> index >> o.exampleFrequency >> o.exampleLevel;
                }
            });
        EXPECT_TRUE(read);
        return o;
    }();
    return oracle;
}

std::string Utf8(const UnicodeString& text) {
    return text.ToUtf8();
}

std::unique_ptr<Frame> MakeFrame(int type) {
    auto frame = std::make_unique<Frame>(nullptr, nullptr);
    frame->SetType(type);
    return frame;
}

std::vector<SectionT> Sections(Frame& frame) {
    std::vector<SectionT> sections;
    frame.GetSections(sections);
    return sections;
}

const std::map<int, std::vector<std::string>> Names{
    {Frame::TypeISO,
     {"aus", "ISO Arbeitsräume", "ISO Büro", "ISO Patientenzimmer", "ISO Operationssaal"}},
    {Frame::TypeVC,
     {"aus", "Fühlschwelle", "VC A", "VC B", "VC C", "VC D", "VC E", "VC F", "VC G"}},
    {Frame::TypeNano, {"aus", "Nano D", "Nano E", "Nano EF"}},
};

TEST(PredefinedLimits, EveryFamilyListsItsClassesWithOffFirst) {
    for (const auto& [type, names] : Names) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Frame::EntryCount(type), Oracle().entries.at(type));
        auto frame = MakeFrame(type);
        ASSERT_EQ(frame->ComboBox->Items()->Count(), static_cast<int>(names.size()));
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            EXPECT_EQ(Utf8(frame->ComboBox->Items()->Strings(i)), names[i]);
            frame->ComboBox->UserSelect(i);
            EXPECT_EQ(Utf8(frame->GetStatusText()), names[i]);
            EXPECT_EQ(frame->IsShown(), i > 0);
            EXPECT_EQ(frame->CheckBox_CheckLimits->Enabled(), i > 0);
            if (i > 0) {
                EXPECT_NE(Utf8(frame->Label->Caption()), "Grenzwertkurven ausgeschaltet");
            }
        }
    }
}

TEST(PredefinedLimits, SectionsMatchTheTable) {
    for (int type = 0; type <= 4; ++type) {
        for (int index = -1; index <= 9; ++index) {
            SCOPED_TRACE(testing::Message() << "type " << type << " index " << index);
            const auto expected = Oracle().sections.find({type, index});
            const std::vector<SectionT> got = Frame::PredefinedSections(type, index);
            if (expected == Oracle().sections.end()) {
                EXPECT_TRUE(got.empty());
                continue;
            }
            ASSERT_EQ(got.size(), expected->second.size());
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].x1, expected->second[k].x1);
                EXPECT_EQ(got[k].y1, expected->second[k].y1);
                EXPECT_EQ(got[k].x2, expected->second[k].x2);
                EXPECT_EQ(got[k].y2, expected->second[k].y2);
                EXPECT_EQ(got[k].On, 1);
            }
        }
    }
}

// One band above its level alone is an exceedance, at its level it is not;
// a band no section judges is never exceeded.
TEST(PredefinedLimits, ThirdOctaveBandsMeetTheScriptedLevels) {
    const std::vector<double>& bands = Oracle().bands;
    ASSERT_EQ(bands.size(), 21u);
    for (const auto& [key, level] : Oracle().levels) {
        const auto [type, index, n] = key;
        SCOPED_TRACE(testing::Message() << "type " << type << " index " << index << " band " << n);
        const std::vector<SectionT> curve = Frame::PredefinedSections(type, index);
        std::vector<double> values(bands.size(), 0.0);
        if (level < 0) {
            values[n] = 1e12;
            EXPECT_FALSE(TFrame_LimitBase::CheckSections(bands, values, curve));
            continue;
        }
        values[n] = level * (1.0 - 1e-12);
        EXPECT_FALSE(TFrame_LimitBase::CheckSections(bands, values, curve));
        values[n] = level * (1.0 + 1e-12);
        EXPECT_TRUE(TFrame_LimitBase::CheckSections(bands, values, curve));
    }
}

TEST(PredefinedLimits, OfficeCurveAtTheFiveHertzBand) {
    EXPECT_NEAR(Oracle().exampleFrequency, 5.0119, 1e-4);
    EXPECT_NEAR(Oracle().exampleLevel, 695.9, 0.05);
    const std::vector<double> bands{1.0, Oracle().exampleFrequency, 100.0};
    const std::vector<SectionT> office = Frame::PredefinedSections(Frame::TypeISO, 2);
    const std::vector<double> below{0, 695.9, 0};
    const std::vector<double> above{0, 696.0, 0};
    EXPECT_FALSE(TFrame_LimitBase::CheckSections(bands, below, office));
    EXPECT_TRUE(TFrame_LimitBase::CheckSections(bands, above, office));
}

TEST(PredefinedLimits, AfterSetTypeTheCurvesAreOff) {
    for (int type : {Frame::TypeISO, Frame::TypeVC, Frame::TypeNano}) {
        SCOPED_TRACE(type);
        auto frame = MakeFrame(type);
        EXPECT_EQ(frame->GetType(), type);
        EXPECT_EQ(frame->ComboBox->ItemIndex(), 0);
        EXPECT_EQ(Utf8(frame->Label->Caption()), "Grenzwertkurven ausgeschaltet");
        EXPECT_FALSE(frame->CheckBox_CheckLimits->Enabled());
        EXPECT_FALSE(frame->CheckBox_CheckLimits->Checked());
        EXPECT_FALSE(frame->IsShown());
        EXPECT_FALSE(frame->IsCheckEnabled());
        EXPECT_EQ(Utf8(frame->GetStatusText()), "aus");
        EXPECT_TRUE(Sections(*frame).empty());
    }
}

TEST(PredefinedLimits, ChoosingAClassGivesItsCurveAndDescription) {
    auto vc = MakeFrame(Frame::TypeVC);
    vc->ComboBox->UserSelect(4);
    std::vector<SectionT> sections = Sections(*vc);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].x1, 1.0);
    EXPECT_EQ(sections[0].x2, 79.433);
    EXPECT_EQ(sections[0].y1, 12.5);
    EXPECT_EQ(sections[0].y2, 12.5);
    EXPECT_EQ(Utf8(vc->Label->Caption()).rfind("Ein geeigneter Standard für Mikroskope", 0), 0u);
    ASSERT_EQ(vc->GetCurrentSections().size(), 1u);

    auto nano = MakeFrame(Frame::TypeNano);
    nano->ComboBox->UserSelect(1);
    sections = Sections(*nano);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].x1, 5.012);
    EXPECT_EQ(sections[1].y1, 1.6);
    EXPECT_EQ(sections[1].x2, 19.953);
    EXPECT_EQ(sections[1].y2, 6.4);

    // "VC G" shares the description of "VC F".
    vc->ComboBox->UserSelect(7);
    const std::string f = Utf8(vc->Label->Caption());
    vc->ComboBox->UserSelect(8);
    EXPECT_EQ(Utf8(vc->Label->Caption()), f);
}

TEST(PredefinedLimits, SectionsFollowTheStoredChoiceNotTheLiveList) {
    auto iso = MakeFrame(Frame::TypeISO);
    iso->ComboBox->UserSelect(2);
    iso->ComboBox->SetItemIndex(3); // no handler runs
    const std::vector<SectionT> sections = Sections(*iso);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].y1, 800.0);
}

TEST(PredefinedLimits, BackToOffClearsAndDisablesMelden) {
    auto iso = MakeFrame(Frame::TypeISO);
    iso->ComboBox->UserSelect(1);
    iso->CheckBox_CheckLimits->Click();
    EXPECT_TRUE(iso->IsCheckEnabled());
    iso->ComboBox->UserSelect(0);
    EXPECT_FALSE(iso->CheckBox_CheckLimits->Checked());
    EXPECT_FALSE(iso->CheckBox_CheckLimits->Enabled());
    EXPECT_TRUE(Sections(*iso).empty());
}

TEST(PredefinedLimits, OtherTypesHaveNoListKeysOrSections) {
    for (int type : {0, 4, -1}) {
        SCOPED_TRACE(type);
        auto frame = MakeFrame(type);
        EXPECT_EQ(frame->ComboBox->Items()->Count(), 0);
        EXPECT_FALSE(frame->IsShown());
        EXPECT_TRUE(Sections(*frame).empty());
        TStringList lines;
        frame->GetConfiguration(&lines, " 0=");
        EXPECT_EQ(lines.Count(), 0);
        TStringList stored;
        stored.Add("ISOLimit 0=2");
        ConfigIOT reader(&stored);
        frame->SetConfiguration(reader, " 0");
        EXPECT_EQ(frame->ComboBox->ItemIndex(), -1);
    }
}

TEST(PredefinedLimits, SettingsLinesRoundTrip) {
    auto vc = MakeFrame(Frame::TypeVC);
    vc->ComboBox->UserSelect(3);
    vc->CheckBox_CheckLimits->Click();
    TStringList lines;
    vc->GetConfiguration(&lines, " 2=");
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(Utf8(lines.Strings(0)), "VCLimit 2=3");
    EXPECT_EQ(Utf8(lines.Strings(1)), "CheckLimitsVC 2=1");

    auto back = MakeFrame(Frame::TypeVC);
    ConfigIOT reader(&lines);
    back->SetConfiguration(reader, " 2");
    EXPECT_EQ(back->ComboBox->ItemIndex(), 3);
    EXPECT_EQ(back->GetSelectedIndex(), 3);
    EXPECT_TRUE(back->CheckBox_CheckLimits->Checked());
    EXPECT_TRUE(back->CheckBox_CheckLimits->Enabled());
    EXPECT_EQ(Sections(*back).size(), 2u);

    // Each family writes its own keys.
    for (const auto& [type, keys] : std::map<int, std::pair<std::string, std::string>>{
             {Frame::TypeISO, {"ISOLimit 0=0", "CheckLimitsISO 0=0"}},
             {Frame::TypeNano, {"NanoLimit 0=0", "CheckLimitsNano 0=0"}}}) {
        auto frame = MakeFrame(type);
        TStringList written;
        frame->GetConfiguration(&written, " 0=");
        ASSERT_EQ(written.Count(), 2);
        EXPECT_EQ(Utf8(written.Strings(0)), keys.first);
        EXPECT_EQ(Utf8(written.Strings(1)), keys.second);
    }
}

TEST(PredefinedLimits, ReadingKeepsWhatIsMissing) {
    auto iso = MakeFrame(Frame::TypeISO);
    iso->ComboBox->UserSelect(1);
    iso->CheckBox_CheckLimits->Click();

    TStringList stored;
    stored.Add("ISOLimit 0=4");
    stored.Add("VCLimit 0=1"); // another family's key
    ConfigIOT reader(&stored);
    iso->SetConfiguration(reader, " 0");
    EXPECT_EQ(Utf8(iso->GetStatusText()), "ISO Operationssaal");
    EXPECT_EQ(Utf8(iso->Label->Caption()).rfind("Vibration nicht wahrnehmbar.", 0), 0u);
    EXPECT_TRUE(iso->CheckBox_CheckLimits->Enabled());
    EXPECT_TRUE(iso->CheckBox_CheckLimits->Checked()) << "no CheckLimitsISO key: unchanged";

    TStringList empty;
    ConfigIOT none(&empty);
    iso->SetConfiguration(none, " 0");
    EXPECT_EQ(iso->GetSelectedIndex(), 4);
    EXPECT_TRUE(iso->CheckBox_CheckLimits->Checked());

    TStringList off;
    off.Add("CheckLimitsISO 0=0");
    ConfigIOT offReader(&off);
    iso->SetConfiguration(offReader, " 0");
    EXPECT_FALSE(iso->CheckBox_CheckLimits->Checked());
}

// A stored class that the list does not have selects nothing: no curve, no
// report, and the description of the switched-off state.
TEST(PredefinedLimits, StoredIndexOutsideTheList) {
    auto iso = MakeFrame(Frame::TypeISO);
    iso->ComboBox->UserSelect(2);
    TStringList stored;
    stored.Add("ISOLimit 1=7");
    stored.Add("CheckLimitsISO 1=1");
    ConfigIOT reader(&stored);
    iso->SetConfiguration(reader, " 1");
    EXPECT_EQ(iso->ComboBox->ItemIndex(), -1);
    EXPECT_FALSE(iso->IsShown());
    EXPECT_TRUE(Sections(*iso).empty());
    EXPECT_EQ(Utf8(iso->Label->Caption()), "Grenzwertkurven ausgeschaltet");
    EXPECT_FALSE(iso->CheckBox_CheckLimits->Enabled());
    EXPECT_FALSE(iso->CheckBox_CheckLimits->Checked()) << "no report without a curve";
    EXPECT_EQ(Utf8(iso->GetStatusText()), "");
}

} // namespace

namespace {

// The frames as a channel of the window holds them: the window's band set,
// the channel's limit line, the window's reporter latch.
class PredefinedLimitWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm_FennicBand>(nullptr);
        form->Mode = ModeVC;
        form->ComboBox_BW->SetItemIndexOf(3);
        ASSERT_EQ(form->ComboBox_BW->GetValue(), 3);
        form->SetupBands();
        channel = form->GetChannel(0);
        ASSERT_NE(channel, nullptr);
        channel->SelectLimitFrame(ModeVC);
        ASSERT_EQ(channel->CurrentLimitFrame, channel->VCFrame);
    }

    std::unique_ptr<TForm_FennicBand> form;
    FennicBandChannelT* channel = nullptr;
};

// The thirds from 1 Hz to 100 Hz of the window; the band at 10^0.7 Hz meets
// the office curve's interpolated 695.9.
TEST_F(PredefinedLimitWindowTest, CheckUsesTheWindowsBands) {
    TFrame_VCNanoLimit* iso = channel->ISOFrame;
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->GetWindow(), form.get());
    EXPECT_EQ(iso->GetChannel(), channel);
    ASSERT_EQ(form->MidFrequencies.size(), 21u);
    ASSERT_NEAR(form->MidFrequencies[7], 5.01187, 1e-5);

    iso->ComboBox->UserSelect(2);
    std::vector<SectionT> sections;
    iso->GetSections(sections);
    std::vector<double> values(21, 0.0);
    values[7] = 695.9;
    EXPECT_FALSE(iso->CheckSections(values, sections));
    values[7] = 696.0;
    EXPECT_TRUE(iso->CheckSections(values, sections));
    // A band the curve does not reach (below 4 Hz).
    values.assign(21, 0.0);
    values[5] = 1e9;
    EXPECT_FALSE(iso->CheckSections(values, sections));
}

TEST_F(PredefinedLimitWindowTest, ChoosingRedrawsOnlyTheCurrentFramesLine) {
    ASSERT_NE(channel->LimitLine, nullptr);
    channel->VCFrame->ComboBox->UserSelect(2);
    EXPECT_EQ(channel->LimitLine->Count(), 4) << "two sections, two points each";
    EXPECT_EQ(channel->LimitLine->XValue(0), 3.981);
    EXPECT_EQ(channel->LimitLine->YValue(3), 50.0);

    // The ISO frame is hidden in the VC mode: its choice leaves the line.
    channel->ISOFrame->ComboBox->UserSelect(1);
    EXPECT_EQ(channel->LimitLine->Count(), 4);
    EXPECT_EQ(channel->LimitLine->YValue(3), 50.0);

    channel->VCFrame->ComboBox->UserSelect(0);
    EXPECT_EQ(channel->LimitLine->Count(), 0);
}

// "Melden" clears the reporters' latch while measuring, and only then.
TEST_F(PredefinedLimitWindowTest, MeldenResetsTheLatchOnlyWhileRunning) {
    TFrame_VCNanoLimit* vc = channel->VCFrame;
    vc->ComboBox->UserSelect(3);
    form->OutputStateSent = true;
    vc->CheckBox_CheckLimits->Click();
    EXPECT_TRUE(vc->IsCheckEnabled());
    EXPECT_TRUE(form->OutputStateSent) << "stopped: only the box changes";

    form->SwitchedOn = true;
    vc->CheckBox_CheckLimits->Click();
    EXPECT_FALSE(vc->IsCheckEnabled());
    EXPECT_FALSE(form->OutputStateSent);
    form->SwitchedOn = false;
}

} // namespace

// The bearing frame's settings keys: written order and values, a full round
// trip into a fresh frame, the older layout with the cage row under the
// ring-contact suffix, what is not read, and damaged values.
#include "FennicFrameBearing.h"

#include "Chart.h"
#include "Classes.h"
#include "Controls.h"
#include "FakeAnalyzerWindow.h"
#include "FennicBearingRows.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "Numinputhelper.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TreeList.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The window's chart and measured speed; every frame of a test shares them.
class ChartBearingWindow : public FakeAnalyzerWindow {
public:
    TChart* GetSpectrumChart() override { return &chart; }
    double GetMeasuredSpeed() const override { return measuredSpeed; }

    double measuredSpeed = 30.0;
    TChart chart{nullptr};
};

using Lines = std::vector<std::string>;

class BearingSettings : public ::testing::Test {
protected:
    void SetUp() override {
        savedFormat = UserFormatSettings();
        SetUserFormatSettings(TFormatSettings::English());
    }
    void TearDown() override {
        forms.clear();
        SetUserFormatSettings(savedFormat);
    }

    // Each frame on a window of its own (the frame's name is unique there).
    TFrame_Bearing* MakeFrame() {
        TForm* form = forms.emplace_back(std::make_unique<TForm>(nullptr)).get();
        auto* frame = new TFrame_Bearing(form, &window);
        frame->SetParent(form);
        frame->InitTree();
        return frame;
    }

    static Lines Write(TFrame_Bearing* frame) {
        TStringList list;
        frame->WriteConfig(&list);
        Lines out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list[i].ToUtf8());
        return out;
    }

    static void Read(TFrame_Bearing* frame, const Lines& lines, unsigned kind = 1) {
        TStringList list;
        for (const std::string& line : lines)
            list.Add(UnicodeString(line));
        ConfigIOT reader(&list);
        frame->ReadConfig(reader, kind);
    }

    static TcxTreeListNode* Node(TFrame_Bearing* frame, int kind) {
        return frame->GetRow(kind)->GetNode();
    }

    ChartBearingWindow window;
    std::vector<std::unique_ptr<TForm>> forms;
    TFormatSettings savedFormat;
};

TEST_F(BearingSettings, DefaultsAreWrittenInKeyOrder) {
    TFrame_Bearing* frame = MakeFrame();
    Lines want = {"MethodRectify=0",
                  "MethodBearing=0",
                  "fminEnvelope=" + frame->VrNumEdit_fEnvelopeMin->Text().ToUtf8(),
                  "fmaxEnvelope=" + frame->VrNumEdit_fEnvelopeMax->Text().ToUtf8(),
                  "SpeedSource=0",
                  "RotSpeed=" + frame->VrNumEdit_Speed->Text().ToUtf8(),
                  "SelectedBearing=",
                  "FrequencyModified=0"};
    const char* shortNames[] = {"BPFI", "BPFO", "BSF", "RPFB", "FTF"};
    const char* backgrounds[] = {"15128749", "14204888", "9498256", "7059389", "14020607"};
    for (int i = 0; i < 5; ++i) {
        const std::string s = "_" + std::to_string(i) + "=";
        want.insert(want.end(), {"BP_short" + s + shortNames[i], "BP_xfn" + s + "1", "BP_on" + s + "0",
                                 "BP_Hrm" + s + "0", "BP_SB" + s + "0", "BP_FG" + s + "0",
                                 "BP_BG" + s + backgrounds[i]});
    }
    want.push_back("BearingOperation=0");
    EXPECT_EQ(Write(frame), want);
}

TEST_F(BearingSettings, RoundTripIntoAFreshFrame) {
    TFrame_Bearing* source = MakeFrame();
    source->RadioButton_Rectify->SetChecked(true);
    ASSERT_EQ(source->GetEnvelopeRange()->ChangeLoHi(2000.0, 30000.0), 1);
    source->ApplyEnvelopeBand();
    source->VrNumEdit_Speed->SetValue(24.5);
    source->BearingName = "6205-2RS";
    source->FrequenciesModified = true;
    source->ComboBox_BearingMode->SetItemIndex(1);
    for (int k = 0; k < 5; ++k) {
        TcxTreeListNode* node = Node(source, k);
        node->SetValues(bearing::CellShort, UnicodeString("S") + IntToStr(k));
        node->SetValues(bearing::CellOn, k % 2);
        node->SetValues(bearing::CellHarmonics, k + 1);
        node->SetValues(bearing::CellSidebands, k);
        node->SetValues(bearing::CellForeground, 0x102030 + k);
        node->SetValues(bearing::CellBackground, 0x405060 + k);
    }
    ASSERT_TRUE(ComputeBearingFactor(source->GetRow(bearing::BPFI), 10, 14.29, 77.5, 0, 0));
    source->GetRow(bearing::FTF)->SetFactorCell(0.40780645161290324, {});
    const Lines written = Write(source);

    TFrame_Bearing* target = MakeFrame();
    Lines settings = {"Version=1.9", "Build=7788"};
    settings.insert(settings.end(), written.begin(), written.end());
    Read(target, settings);

    EXPECT_EQ(Write(target), written);
    EXPECT_TRUE(target->IsRectifying());
    EXPECT_DOUBLE_EQ(target->GetEnvelopeMin(), 2000.0);
    EXPECT_DOUBLE_EQ(target->GetEnvelopeMax(), 30000.0);
    EXPECT_EQ(target->BearingName, "6205-2RS");
    EXPECT_TRUE(target->FrequenciesModified);
    EXPECT_EQ(target->ComboBox_BearingMode->ItemIndex(), 1);
    // The factors keep more than the three decimals shown; the cage factor
    // spaces the rolling-element sidebands again.
    EXPECT_NEAR(target->GetRow(bearing::BPFI)->GetFactor(), 5.921935483870968, 1e-12);
    EXPECT_NEAR(target->GetRow(bearing::BSF)->GetSidebandFactor(), 0.40780645161290324, 1e-12);
    EXPECT_NEAR(target->GetRow(bearing::RPFB)->GetSidebandFactor(), 0.40780645161290324, 1e-12);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(target->GetRow(k)->LabelFontColor(), 0x102030 + k);
        EXPECT_EQ(target->GetRow(k)->LabelBackColor(), 0x405060 + k);
        // The speed source handler handed the field's value to the rows.
        EXPECT_DOUBLE_EQ(target->GetRow(k)->GetRotationFrequency(), 24.5);
    }

    // The measured source takes fn from the window.
    Read(target, {"Version=1.9", "Build=7788", "SpeedSource=1"});
    EXPECT_TRUE(target->IsSpeedMeasured());
    EXPECT_DOUBLE_EQ(target->GetRow(bearing::FTF)->GetRotationFrequency(), 30.0);
}

// Settings before the ring-contact row stored the cage row under suffix 3.
TEST_F(BearingSettings, OlderSettingsMapSuffixThreeToTheCageRow) {
    struct Case {
        const char* version;
        const char* build; // nullptr: no "Build" key
        bool older;
    } cases[] = {{"1.8", "7788", true},
                 {"1.9", "6558", true},
                 {"1.9", nullptr, true},
                 {"1.9", "6559", false},
                 {"2.0", "7788", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " build " + (c.build ? c.build : "none"));
        TFrame_Bearing* frame = MakeFrame();
        frame->GetRow(bearing::RPFB)->SetFactorCell(5.2, {});
        Lines settings = {std::string("Version=") + c.version, "BP_xfn_3=0.4", "BP_short_3=CAGE"};
        if (c.build)
            settings.push_back(std::string("Build=") + c.build);
        Read(frame, settings);

        const int cage = bearing::FTF, contact = bearing::RPFB;
        if (c.older) {
            EXPECT_DOUBLE_EQ(frame->GetRow(cage)->GetFactor(), 0.4);
            EXPECT_EQ(Node(frame, cage)->Values(bearing::CellShort).AsString(), "CAGE");
            EXPECT_DOUBLE_EQ(frame->GetRow(contact)->GetFactor(), 5.2);
            EXPECT_EQ(Node(frame, contact)->Values(bearing::CellShort).AsString(), "RPFB");
            EXPECT_DOUBLE_EQ(frame->GetRow(bearing::BSF)->GetSidebandFactor(), 0.4);
            EXPECT_DOUBLE_EQ(frame->GetRow(contact)->GetSidebandFactor(), 0.4);
        } else {
            EXPECT_DOUBLE_EQ(frame->GetRow(contact)->GetFactor(), 0.4);
            EXPECT_EQ(Node(frame, contact)->Values(bearing::CellShort).AsString(), "CAGE");
            EXPECT_DOUBLE_EQ(frame->GetRow(cage)->GetFactor(), 1.0);
            EXPECT_DOUBLE_EQ(frame->GetRow(bearing::BSF)->GetSidebandFactor(), 1.0);
        }
    }

    // Keys of suffix 4 in older settings still win over suffix 3.
    TFrame_Bearing* frame = MakeFrame();
    Read(frame, {"Version=1.8", "Build=6000", "BP_xfn_3=0.4", "BP_xfn_4=0.45"});
    EXPECT_DOUBLE_EQ(frame->GetRow(bearing::FTF)->GetFactor(), 0.45);
    EXPECT_DOUBLE_EQ(frame->GetRow(bearing::RPFB)->GetFactor(), 1.0);
}

TEST_F(BearingSettings, OnlyFullSettingsOfTheBearingVariantAreRead) {
    const Lines settings = {"Version=1.9", "Build=7788", "MethodRectify=1", "BP_xfn_0=3",
                            "SelectedBearing=X"};
    struct Case {
        unsigned kind;
        int featureLevel;
        bool read;
    } cases[] = {{1, 2, true}, {0, 2, false}, {3, 2, false}, {1, 1, false}, {1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.featureLevel);
        window.featureLevel = c.featureLevel;
        TFrame_Bearing* frame = MakeFrame();
        Read(frame, settings, c.kind);
        EXPECT_EQ(frame->IsRectifying(), c.read);
        EXPECT_EQ(frame->GetRow(bearing::BPFI)->GetFactor(), c.read ? 3.0 : 1.0);
        EXPECT_EQ(frame->BearingName, c.read ? "X" : "");
    }
}

TEST_F(BearingSettings, MethodKeys) {
    struct Case {
        const char* rectify;
        const char* condition;
        int expected; // 0 rectify, 1 Hilbert, 2 bearing condition
    } cases[] = {{"0", "0", 1}, {"1", "0", 0}, {"0", "1", 2}, {"1", "1", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rectify) + c.condition);
        TFrame_Bearing* frame = MakeFrame();
        frame->RadioButton_Rectify->SetChecked(true);
        Read(frame, {std::string("MethodRectify=") + c.rectify,
                     std::string("MethodBearing=") + c.condition});
        EXPECT_EQ(frame->IsRectifying(), c.expected == 0);
        EXPECT_EQ(frame->RadioButton_Hilbert->Checked(), c.expected == 1);
        EXPECT_EQ(frame->IsBearingCondition(), c.expected == 2);
    }
    // Missing keys keep the choice.
    TFrame_Bearing* frame = MakeFrame();
    frame->RadioButton_Bearing->SetChecked(true);
    Read(frame, {"Version=1.9"});
    EXPECT_TRUE(frame->IsBearingCondition());
}

TEST_F(BearingSettings, OnKeyShowsOrHidesTheLabels) {
    TFrame_Bearing* frame = MakeFrame();
    frame->ShowMarkers();
    BearingDiagnosisIOT* bsf = frame->GetRow(bearing::BSF);
    Read(frame, {"BP_on_2=1", "BP_xfn_2=2"});
    EXPECT_TRUE(bsf->IsOn());
    ASSERT_GT(bsf->LabelCount(), 0);
    EXPECT_TRUE(bsf->LabelVisible(0));
    EXPECT_DOUBLE_EQ(bsf->LabelX(0), 100.0);

    Read(frame, {"BP_on_2=0"});
    EXPECT_FALSE(bsf->IsOn());
    EXPECT_FALSE(bsf->LabelVisible(0));

    // Outside the bearing mode the labels stay hidden until the mode shows them.
    frame->HideMarkers();
    Read(frame, {"BP_on_2=1"});
    EXPECT_FALSE(bsf->LabelVisible(0));
    frame->ShowMarkers();
    EXPECT_TRUE(bsf->LabelVisible(0));
}

// Damaged values are kept within what the editors allow or ignored.
TEST_F(BearingSettings, DamagedValues) {
    TFrame_Bearing* frame = MakeFrame();
    frame->GetRow(bearing::BPFI)->SetFactorCell(2.0, {});
    const double fmin = frame->GetEnvelopeMin(), fmax = frame->GetEnvelopeMax();
    Read(frame, {"Version=1.9", "Build=7788", "BP_xfn_0=nan", "BP_xfn_1=-5", "BP_xfn_2=1e9", "BP_xfn_3=abc",
                 "BP_Hrm_0=99", "BP_SB_0=-2", "BP_SB_1=1000", "BP_on_3=7",
                 "fminEnvelope=abc", "fmaxEnvelope=5", "BearingOperation=7", "RotSpeed=1e12"});
    EXPECT_EQ(frame->GetRow(bearing::BPFI)->GetFactor(), 2.0);
    EXPECT_EQ(frame->GetRow(bearing::BPFO)->GetFactor(), bearing::MinFactor);
    EXPECT_EQ(frame->GetRow(bearing::BSF)->GetFactor(), bearing::MaxFactor);
    EXPECT_EQ(frame->GetRow(bearing::RPFB)->GetFactor(), 1.0);
    EXPECT_EQ(Node(frame, 0)->Values(bearing::CellHarmonics).AsInteger(), bearing::MaxHarmonics);
    EXPECT_EQ(Node(frame, 0)->Values(bearing::CellSidebands).AsInteger(), 0);
    EXPECT_EQ(Node(frame, 1)->Values(bearing::CellSidebands).AsInteger(), bearing::MaxSidebands);
    EXPECT_EQ(Node(frame, 3)->Values(bearing::CellOn).AsInteger(), 1);
    // A band the limits refuse leaves the band.
    EXPECT_EQ(frame->GetEnvelopeMin(), fmin);
    EXPECT_EQ(frame->GetEnvelopeMax(), fmax);
    // No mounting chosen: the cage factor becomes 1 at the next calculation.
    EXPECT_EQ(frame->ComboBox_BearingMode->ItemIndex(), -1);
    EXPECT_LE(frame->VrNumEdit_Speed->Value(), frame->VrNumEdit_Speed->MaxValue());
}

} // namespace

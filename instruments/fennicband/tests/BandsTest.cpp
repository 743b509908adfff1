// The band analyzer's bands: the band set of each mode and band width against
// the base-10 band system (data/iec_bands.txt, written by data/iec_bands.py),
// band numbers, a refused band range, the band accessors, the frequency axis
// and the cursors standing on bands.
#include "FennicBandChannel.h"
#include "FennicBandForm.h"

#include "DataTable.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One band set of the reference script.
struct ReferenceT {
    int divider = 0;
    double low = 0, high = 0;
    std::vector<int> index;
    std::vector<double> mid, edge, nominal;
};

std::vector<ReferenceT> ReadReference() {
    std::vector<ReferenceT> cases;
    const bool read = testdata::ForEachRow(PX_TEST_DATA_DIR "/iec_bands.txt",
                                           [&cases](const std::string& tag, std::istream& fields) {
                                               if (tag == "case") {
                                                   ReferenceT c;
                                                   fields >> c.divider >> c.low >> c.high;
                                                   cases.push_back(c);
                                               } else if (!cases.empty()) {
                                                   ReferenceT& c = cases.back();
                                                   if (tag == "index")
                                                       testdata::AppendFields(fields, c.index);
                                                   else if (tag == "mid")
                                                       testdata::AppendFields(fields, c.mid);
                                                   else if (tag == "edge")
                                                       testdata::AppendFields(fields, c.edge);
                                                   else if (tag == "nominal")
                                                       testdata::AppendFields(fields, c.nominal);
                                               }
                                           });
    EXPECT_TRUE(read);
    return cases;
}

// The standard's table of nominal third-octave and octave frequencies.
std::vector<double> ReadNominalTable(const std::string& which) {
    std::vector<double> values;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/iec_nominal_table.txt",
                         [&](const std::string& tag, std::istream& fields) {
                             if (tag == which)
                                 testdata::AppendFields(fields, values);
                         });
    return values;
}

void ExpectListNear(const std::vector<double>& got, const std::vector<double>& want,
                    double relative, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], relative * want[i]) << "entry " << i;
}

class BandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm_FennicBand>(nullptr);
        ASSERT_NE(form->ComboBox_BW, nullptr);
        ASSERT_NE(form->FrequencyAxis, nullptr);
    }

    // Mode and band width as the window keeps them, then the band set (and
    // with `axis` the frequency axis).
    void Setup(int mode, int bandsPerOctave, bool axis = false) {
        form->Mode = mode;
        form->ComboBox_BW->SetItemIndexOf(bandsPerOctave);
        ASSERT_EQ(form->ComboBox_BW->GetValue(), bandsPerOctave);
        if (axis)
            form->SetupFrequencyAxis();
        else
            form->SetupBands();
    }
    void SetFreeRange(double low, double high) { form->BandRange[ModeFree] = {low, high}; }

    std::vector<int> Numbers() const { return form->BandNumbers; }
    // Index of the band with this nominal frequency; -1 when none.
    int BandOf(double nominal) const {
        for (std::size_t i = 0; i < form->NominalFrequencies.size(); ++i)
            if (std::abs(form->NominalFrequencies[i] - nominal) < 1e-9 * nominal)
                return static_cast<int>(i);
        return -1;
    }

    std::unique_ptr<TForm_FennicBand> form;
};

// Every reference band set (octaves, thirds, sixths over the modes' ranges
// and others) through the mode-0 band range: exact and nominal mid
// frequencies, edges, and the accessors over the same lists.
TEST_F(BandsTest, BandSetsMatchTheBaseTenBandSystem) {
    const std::vector<ReferenceT> cases = ReadReference();
    ASSERT_GE(cases.size(), 8u);
    for (const ReferenceT& c : cases) {
        SCOPED_TRACE(std::to_string(c.divider) + " bands per octave, " + std::to_string(c.low) +
                     " to " + std::to_string(c.high) + " Hz");
        SetFreeRange(c.low, c.high);
        Setup(ModeFree, c.divider);
        // Products accumulate a few units in the last place over the list.
        ExpectListNear(form->MidFrequencies, c.mid, 1e-12, "exact mid frequencies");
        ExpectListNear(form->BandEdges, c.edge, 1e-12, "band edges");
        ExpectListNear(form->NominalFrequencies, c.nominal, 1e-12, "nominal mid frequencies");
        EXPECT_EQ(form->FilterOrder, c.divider == 1 ? 6 : c.divider == 3 ? 16 : 30);
        EXPECT_EQ(form->PxDataGrid_AllBands->DataRowCount(), c.mid.size());

        const double* mids = nullptr;
        unsigned count = 99;
        form->GetMidFrequencyArray(mids, count);
        ASSERT_EQ(count, c.mid.size());
        EXPECT_EQ(mids, form->MidFrequencies.data());
        const double* nominal = nullptr;
        form->GetNominalFrequencyArray(nominal, count);
        ASSERT_EQ(count, c.nominal.size());
        EXPECT_EQ(nominal, form->NominalFrequencies.data());
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_EQ(form->GetMidFrequency(i), mids[i]);
            EXPECT_EQ(form->GetNominalFrequency(i), nominal[i]);
        }
        // Past the last band: sentinels, never an element.
        EXPECT_EQ(form->GetMidFrequency(count), -1.0);
        EXPECT_EQ(form->GetNominalFrequency(count), -1.0);
        EXPECT_EQ(form->GetBandNumber(count), -1000);
        EXPECT_EQ(form->GetBandNumber(std::numeric_limits<unsigned>::max()), -1000);
    }
}

// Octave and third-octave nominal frequencies are the standard's table, in
// every decade the analyzer covers.
TEST_F(BandsTest, NominalFrequenciesFollowTheStandardTable) {
    const std::vector<double> thirds = ReadNominalTable("third");
    const std::vector<double> octaves = ReadNominalTable("octave");
    ASSERT_EQ(thirds.size(), 30u);
    ASSERT_EQ(octaves.size(), 10u);
    SetFreeRange(25, 20000);
    Setup(ModeFree, 3);
    ExpectListNear(form->NominalFrequencies, thirds, 1e-12, "thirds 25 Hz to 20 kHz");
    Setup(ModeAcoustic, 1);
    ExpectListNear(form->NominalFrequencies, octaves, 1e-12, "octaves of the acoustic mode");
    // A decade further down: the same digits.
    SetFreeRange(2.5, 2000);
    Setup(ModeFree, 3);
    ASSERT_EQ(form->NominalFrequencies.size(), 30u);
    for (std::size_t i = 0; i < thirds.size(); ++i)
        EXPECT_NEAR(form->NominalFrequencies[i], thirds[i] / 10, 1e-12 * thirds[i]);
}

// The band ranges of the modes and the band numbers, which count third
// octaves from the band nearest 63.096 Hz (number -12).
TEST_F(BandsTest, ModeRangesAndBandNumbers) {
    // Mode 0: 47 thirds from 1 Hz to 39810.7 Hz, the 1 kHz band number 0.
    Setup(ModeFree, 3);
    EXPECT_EQ(form->GetLowerFrequency(), 1.0);
    EXPECT_EQ(form->GetUpperFrequency(), 40000.0);
    ASSERT_EQ(form->MidFrequencies.size(), 47u);
    EXPECT_NEAR(form->MidFrequencies.front(), 1.0, 1e-12);
    EXPECT_NEAR(form->MidFrequencies.back(), 39810.7, 0.05);
    EXPECT_EQ(form->GetBandNumber(static_cast<unsigned>(BandOf(63))), -12);
    EXPECT_EQ(form->GetBandNumber(static_cast<unsigned>(BandOf(1000))), 0);
    for (unsigned i = 0; i < 47; ++i)
        EXPECT_EQ(form->GetBandNumber(i), static_cast<int>(i) - 30);

    // Modes 1 to 3: 21 thirds from 1 Hz to 100 Hz, numbered -30 to -10.
    for (int mode : {ModeISO, ModeVC, ModeNano}) {
        SCOPED_TRACE(mode);
        Setup(mode, 3);
        EXPECT_EQ(form->GetLowerFrequency(), 1.0);
        EXPECT_EQ(form->GetUpperFrequency(), 100.0);
        ASSERT_EQ(form->MidFrequencies.size(), 21u);
        EXPECT_NEAR(form->MidFrequencies.back(), 100.0, 1e-10);
        EXPECT_EQ(form->BandNumbers.front(), -30);
        EXPECT_EQ(form->BandNumbers.back(), -10);
    }

    // Mode 4 in octaves: 31.6 Hz to 15.8 kHz; 63.1 Hz is -12, the next -9.
    Setup(ModeAcoustic, 1);
    EXPECT_EQ(form->GetLowerFrequency(), 25.0);
    EXPECT_EQ(form->GetUpperFrequency(), 20000.0);
    ASSERT_EQ(form->MidFrequencies.size(), 10u);
    EXPECT_NEAR(form->MidFrequencies.front(), 31.6228, 1e-4);
    EXPECT_NEAR(form->MidFrequencies.back(), 15848.9, 0.05);
    EXPECT_EQ(Numbers(), (std::vector<int>{-15, -12, -9, -6, -3, 0, 3, 6, 9, 12}));

    // Sixth octaves: three bands around the reference carry -12.
    Setup(ModeFree, 6);
    int reference = 0;
    for (std::size_t i = 1; i < form->MidFrequencies.size(); ++i)
        if (std::abs(form->MidFrequencies[i] - 63.096) <
            std::abs(form->MidFrequencies[static_cast<std::size_t>(reference)] - 63.096))
            reference = static_cast<int>(i);
    const std::vector<int> around = {-14, -13, -13, -12, -12, -12, -11, -11, -10, -10};
    for (std::size_t j = 0; j < around.size(); ++j)
        EXPECT_EQ(form->GetBandNumber(static_cast<unsigned>(reference - 3 + static_cast<int>(j))),
                  around[j])
            << "band " << reference - 3 + static_cast<int>(j);

    // A range above 63 Hz: the first band is the reference band.
    SetFreeRange(100, 10000);
    Setup(ModeFree, 3);
    ASSERT_EQ(form->MidFrequencies.size(), 21u);
    EXPECT_NEAR(form->MidFrequencies.front(), 100.0, 1e-10);
    EXPECT_EQ(form->BandNumbers.front(), -12);
    EXPECT_EQ(form->BandNumbers.back(), 8);
}

// A band range the calculator refuses gives no bands: the lists and the band
// grid are empty, the accessors answer with sentinels, and the frequency
// axis keeps its rule and its range.
TEST_F(BandsTest, RefusedBandRangeLeavesNoBandsAndTheAxisAsItWas) {
    Setup(ModeFree, 3, true);
    ASSERT_EQ(form->MidFrequencies.size(), 47u);
    const double axisMin = form->FrequencyAxis->Minimum();
    const double axisMax = form->FrequencyAxis->Maximum();
    const AxisConstraintsT rule = *form->FrequencyAxisConstraints;
    CursorDataT* cursor1 = form->GetCursorData(0);
    ASSERT_NE(cursor1, nullptr);
    TCheckBox active(nullptr);
    active.SetChecked(true);
    cursor1->Active = &active;
    cursor1->BandIndex = 20;

    const struct {
        const char* what;
        double low, high;
    } refused[] = {
        {"below 0.1 Hz", 0.05, 100},
        {"above 40000 Hz", 1, 50000},
        {"upper not above lower", 100, 100},
        {"reversed", 1000, 10},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        SetFreeRange(r.low, r.high);
        Setup(ModeFree, 3, true);
        EXPECT_TRUE(form->MidFrequencies.empty());
        EXPECT_TRUE(form->BandEdges.empty());
        EXPECT_TRUE(form->NominalFrequencies.empty());
        EXPECT_TRUE(form->BandNumbers.empty());
        EXPECT_EQ(form->PxDataGrid_AllBands->DataRowCount(), 0u);
        const double* first = &axisMin;
        unsigned count = 7;
        form->GetMidFrequencyArray(first, count);
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(count, 0u);
        first = &axisMin;
        count = 7;
        form->GetNominalFrequencyArray(first, count);
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(form->GetMidFrequency(0), -1.0);
        EXPECT_EQ(form->GetNominalFrequency(0), -1.0);
        EXPECT_EQ(form->GetBandNumber(0), -1000);

        EXPECT_EQ(form->FrequencyAxis->Minimum(), axisMin);
        EXPECT_EQ(form->FrequencyAxis->Maximum(), axisMax);
        EXPECT_EQ(form->FrequencyAxisConstraints->min, rule.min);
        EXPECT_EQ(form->FrequencyAxisConstraints->max, rule.max);
        EXPECT_EQ(form->FrequencyAxisConstraints->max_range, rule.max_range);

        // A cursor on a band that no longer exists reads nothing.
        form->UpdateCursorTexts(0);
        EXPECT_EQ(cursor1->NominalText, "--");
        EXPECT_EQ(cursor1->ExactText, "--");
    }
    cursor1->Active = nullptr;

    // Back to a valid range: bands again.
    SetFreeRange(1, 40000);
    Setup(ModeFree, 3, true);
    EXPECT_EQ(form->MidFrequencies.size(), 47u);
}

// The frequency axis follows the band edges; in modes 1 to 3 it shows every
// band and can be neither zoomed nor scrolled, in modes 0 and 4 it can.
TEST_F(BandsTest, FrequencyAxisRuleAndNavigationByMode) {
    const struct {
        int mode;
        bool free;
    } cases[] = {{ModeFree, true},
                 {ModeISO, false},
                 {ModeVC, false},
                 {ModeNano, false},
                 {ModeAcoustic, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Setup(c.mode, 3, true);
        const AxisConstraintsT& rule = *form->FrequencyAxisConstraints;
        const double first = form->BandEdges.front();
        const double last = form->BandEdges.back();
        EXPECT_EQ(rule.grid_type, grid_log);
        EXPECT_EQ(rule.num_grid_fields, 1);
        EXPECT_FALSE(rule.fixed_grid);
        EXPECT_DOUBLE_EQ(rule.min, first);
        EXPECT_DOUBLE_EQ(rule.max, last);
        EXPECT_DOUBLE_EQ(rule.max_range, last / first);
        EXPECT_DOUBLE_EQ(rule.min_range, c.free ? 10.0 : last / first);
        const AxisNavigatorT& nav = *form->FrequencyNavigator;
        EXPECT_EQ(nav.zoom_enabled, c.free);
        EXPECT_EQ(nav.scroll_enabled, c.free);
        EXPECT_EQ(nav.mouse_scroll_zoom, c.free);
        EXPECT_TRUE(form->FrequencyAxis->Logarithmic());
        const double lowMid = form->MidFrequencies.front();
        const double highMid = form->MidFrequencies.back();
        if (!c.free) {
            // Every band stays in view, and nothing offers zoom or scroll:
            // no zoom buttons, no arrows, no mouse zoom.
            EXPECT_LE(form->FrequencyAxis->Minimum(), lowMid);
            EXPECT_GE(form->FrequencyAxis->Maximum(), highMid);
            EXPECT_NEAR(form->FrequencyAxis->Minimum(), first, 1e-4 * first);
            EXPECT_NEAR(form->FrequencyAxis->Maximum(), last, 1e-9 * last);
            EXPECT_FALSE(form->VrBButton_fZoomIn->Visible());
            EXPECT_FALSE(form->VrBButton_fZoomOut->Visible());
            EXPECT_FALSE(form->BitBtn_fZoomIn->Enabled());
            EXPECT_FALSE(form->BitBtn_fZoomOut->Enabled());
            EXPECT_FALSE(form->ChartTool_Arrows_f->Active());
            EXPECT_FALSE(nav.mouse_zoom_allowed);
        } else {
            // The shown range of the mode (1 to 40000 Hz), within the band
            // edges.
            EXPECT_NEAR(form->FrequencyAxis->Minimum(), std::max(1.0, first), 1e-4 * first);
            EXPECT_NEAR(form->FrequencyAxis->Maximum(), std::min(40000.0, last), 1e-9 * last);
            EXPECT_TRUE(form->VrBButton_fZoomIn->Visible());
            EXPECT_TRUE(form->BitBtn_fZoomIn->Enabled());
            const double span = form->FrequencyAxis->Maximum() / form->FrequencyAxis->Minimum();
            form->FrequencyNavigator->zoom_in();
            EXPECT_LT(form->FrequencyAxis->Maximum() / form->FrequencyAxis->Minimum(), span);
            // The buttons on the settings page follow the chart's.
            EXPECT_EQ(form->BitBtn_fZoomIn->Enabled(), form->VrBButton_fZoomIn->Visible());
            EXPECT_EQ(form->BitBtn_fZoomOut->Enabled(), form->VrBButton_fZoomOut->Visible());
        }
    }

    // Decadic grid: value labels and minor grid; else the band labels.
    form->CheckBox_fGridDecadic->SetChecked(true);
    Setup(ModeFree, 3, true);
    EXPECT_EQ(form->FrequencyAxis->LabelStyle(), talValue);
    EXPECT_TRUE(form->FrequencyAxis->MinorGrid.Visible);
    form->CheckBox_fGridDecadic->SetChecked(false);
    Setup(ModeFree, 3, true);
    EXPECT_EQ(form->FrequencyAxis->LabelStyle(), talText);
    EXPECT_FALSE(form->FrequencyAxis->MinorGrid.Visible);
}

// The cursors: colours, the band they snap to, their texts and the
// difference, and keeping them on the axis.
class BandCursorsTest : public BandsTest {
protected:
    void SetUp() override {
        BandsTest::SetUp();
        Setup(ModeFree, 3, true);
        // The cursors follow channel 1's bars; one point per band.
        ASSERT_NE(form->Cursors[0].Tool, nullptr);
        series = form->Cursors[0].Tool->Series;
        ASSERT_NE(series, nullptr);
        series->Clear();
        for (double f : form->MidFrequencies)
            series->AddXY(f, 1.0);
        for (TCheckBox* box : {&active1, &active2, &activeDiff})
            box->SetChecked(true);
        form->Cursors[0].Active = &active1;
        form->Cursors[1].Active = &active2;
        form->Cursors[2].Active = &activeDiff;
    }
    void TearDown() override {
        for (CursorDataT& c : form->Cursors)
            c.Active = nullptr;
    }

    TChartSeries* series = nullptr;
    TCheckBox active1{nullptr}, active2{nullptr}, activeDiff{nullptr};
};

TEST_F(BandCursorsTest, PreparedCursors) {
    const CursorDataT* c1 = form->GetCursorData(0);
    const CursorDataT* c2 = form->GetCursorData(1);
    const CursorDataT* diff = form->GetCursorData(2);
    ASSERT_TRUE(c1 && c2 && diff);
    EXPECT_EQ(form->GetCursorData(-1), nullptr);
    EXPECT_EQ(form->GetCursorData(3), nullptr);
    EXPECT_EQ(c1->Tool, form->ChartTool_Cursor1);
    EXPECT_EQ(c2->Tool, form->ChartTool_Cursor2);
    EXPECT_EQ(diff->Tool, nullptr);
    EXPECT_EQ(c1->Tool->Pen.Color, static_cast<TColor>(0x808000));
    EXPECT_EQ(c2->Tool->Pen.Color, static_cast<TColor>(0xFF00FE));
    for (const CursorDataT* c : {c1, c2}) {
        EXPECT_EQ(c->Tag, 100);
        EXPECT_EQ(c->Tool->Pen.Width, 2);
        EXPECT_TRUE(c->Tool->Snap);
        ASSERT_NE(form->GetChannel(0), nullptr);
        EXPECT_EQ(c->Tool->Series, form->GetChannel(0)->RMSSeries);
    }
}

TEST_F(BandCursorsTest, CursorsSnapToTheNearestBandAndShowItsFrequencies) {
    // Nearest on the logarithmic axis: 70 Hz lies nearer to the 63 Hz band,
    // 72 Hz nearer to the 80 Hz band; values beyond the ends take the end
    // bands.
    const struct {
        double x;
        double nominal;
        const char* nominalText;
        const char* exactText;
    } cases[] = {
        {70.0, 63, "63", "63.096"},
        {72.0, 80, "80", "79.433"},
        {0.5, 1, "1", "1.000"},
        {1e6, 40000, "40000", "39810.717"},
        {1000.0, 1000, "1000", "1000.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        form->Cursors[0].Tool->SetXValue(c.x);
        const int k = form->SnapCursor(0);
        EXPECT_EQ(k, BandOf(c.nominal));
        EXPECT_EQ(form->Cursors[0].BandIndex, k);
        EXPECT_EQ(form->Cursors[0].Tool->XValue(),
                  form->MidFrequencies[static_cast<std::size_t>(k)]);
        form->UpdateCursorTexts(0);
        EXPECT_EQ(form->Cursors[0].NominalText, c.nominalText);
        EXPECT_EQ(form->Cursors[0].ExactText, c.exactText);
        EXPECT_EQ(form->Cursors[0].Frequency, form->MidFrequencies[static_cast<std::size_t>(k)]);
    }

    // The difference cursor 2 minus cursor 1, in both texts.
    form->Cursors[0].Tool->SetXValue(100);
    form->Cursors[1].Tool->SetXValue(1000);
    form->SnapCursor(0);
    form->SnapCursor(1);
    form->UpdateCursorTexts(1);
    EXPECT_EQ(form->Cursors[2].NominalText, "900");
    EXPECT_EQ(form->Cursors[2].ExactText, "900.000");
    // Other cursor numbers do nothing.
    form->Cursors[2].NominalText = "x";
    form->UpdateCursorTexts(2);
    form->UpdateCursorTexts(-1);
    EXPECT_EQ(form->Cursors[2].NominalText, "x");

    // A series without points: no band.
    series->Clear();
    EXPECT_EQ(form->SnapCursor(0), -1);
    form->UpdateCursorTexts(0);
    EXPECT_EQ(form->Cursors[0].ExactText, "--");
    EXPECT_EQ(form->Cursors[2].ExactText, "--");
}

TEST_F(BandCursorsTest, SetupOfTheAxisSnapsTheCursors) {
    form->Cursors[0].Tool->SetXValue(1010);
    form->Cursors[1].Tool->SetXValue(2.1);
    Setup(ModeFree, 3, true);
    EXPECT_EQ(form->Cursors[0].BandIndex, BandOf(1000));
    EXPECT_EQ(form->Cursors[1].BandIndex, BandOf(2));
    EXPECT_EQ(form->Cursors[0].NominalText, "1000");
    EXPECT_EQ(form->Cursors[1].NominalText, "2");
}

// A cursor a little outside the axis stays; further out it moves to the
// middle of the axis (in Hz); a cursor not in use never moves.
TEST_F(BandCursorsTest, CursorsOutsideTheAxisMoveToItsMiddle) {
    form->FrequencyAxis->SetMinMax(10, 1000);
    const double middle = 10 + (1000 - 10) / 2.0;
    const struct {
        double x;
        double after;
    } cases[] = {
        {1000 * 1.0005, 1000 * 1.0005},
        {1000 * 1.002, middle},
        {10 * 0.9995, 10 * 0.9995},
        {10 * 0.998, middle},
        {500, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        form->Cursors[0].Tool->SetXValue(c.x);
        form->Cursors[1].Tool->SetXValue(c.x);
        active2.SetChecked(false);
        form->KeepCursorsVisible();
        EXPECT_DOUBLE_EQ(form->Cursors[0].Tool->XValue(), c.after);
        EXPECT_DOUBLE_EQ(form->Cursors[1].Tool->XValue(), c.x);
    }
}

// Every change of the frequency axis ends the restoring of the cursors and
// brings cursors in use back onto the axis.
TEST_F(BandCursorsTest, AxisChangesKeepCursorsOnTheAxis) {
    form->ApplyingCursorSettings = true;
    form->Cursors[0].Tool->SetXValue(30000);
    form->Cursors[1].Tool->SetXValue(30000);
    active2.SetChecked(false);
    form->FrequencyNavigator->auto_scale(10, 1000);
    EXPECT_FALSE(form->ApplyingCursorSettings);
    const double m = form->FrequencyAxis->Minimum();
    const double M = form->FrequencyAxis->Maximum();
    ASSERT_LT(M, 30000);
    EXPECT_DOUBLE_EQ(form->Cursors[0].Tool->XValue(), m + (M - m) / 2);
    EXPECT_EQ(form->Cursors[1].Tool->XValue(), 30000);
}

// With the Y axes locked to automatic scaling, a redraw runs the chosen Y
// scaling again (without a sender); otherwise it does not.
TEST_F(BandsTest, RedrawRepeatsTheChosenYScalingWhenLocked) {
    ASSERT_NE(form->CheckBox_YLockAutoscale, nullptr);
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        TSpeedButton* button = form->ZoomButtons[static_cast<std::size_t>(mode)];
        ASSERT_NE(button, nullptr);
        int clicks = 0;
        TObject* sender = button;
        button->OnClick = [&](TObject* s) {
            ++clicks;
            sender = s;
        };
        form->YZoomMode = mode;
        form->CheckBox_YLockAutoscale->SetChecked(false);
        form->RedrawAllChannels();
        EXPECT_EQ(clicks, 0);
        form->CheckBox_YLockAutoscale->SetChecked(true);
        form->RedrawAllChannels();
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(sender, nullptr);
        button->OnClick = nullptr;
    }
}

// Band marks: none where the mark would repeat the bar's label; others are
// restyled once in the channel's colour.
TEST_F(BandsTest, BandMarksAreEmptiedOrRestyledOnce) {
    // Channel 2's bars: the colour is the channel's own.
    FennicBandChannelT* channel = form->GetChannel(1);
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->PeakSeries, nullptr);
    TChartSeries* bars = channel->PeakSeries;
    const TColor colour = channel->Color;
    bars->Clear();
    bars->AddXY(63.1, 2.0, "63");
    bars->AddXY(80, 3.0, "80");

    UnicodeString text = "63";
    form->BandSeriesGetMarkText(bars, 0, text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(bars->Marks()->ItemOf(0).ShadowVisible);

    text = "3.0";
    form->BandSeriesGetMarkText(bars, 1, text);
    EXPECT_EQ(text, "3.0");
    TMarksItem& mark = bars->Marks()->Item(1);
    EXPECT_FALSE(mark.ShadowVisible);
    EXPECT_EQ(mark.Color, static_cast<TColor>(0xD0FFFF));
    EXPECT_EQ(mark.FrameColor, colour);
    EXPECT_EQ(mark.FontColor, colour);
    // Restyled once only.
    mark.FrameColor = clRed;
    form->BandSeriesGetMarkText(bars, 1, text);
    EXPECT_EQ(bars->Marks()->ItemOf(1).FrameColor, clRed);
}

TEST(FennicBandValueFormat, DecimalsBySizeAndLimit) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.000"},          {0.12345, "0.123"},
        {-999.9994, "-999.999"}, {1000.0, "1000.00"},
        {9999.994, "9999.99"},   {12345.67, "12345.7"},
        {-99999.94, "-99999.9"}, {123456.7, "123457"},
        {9999999.4, "9999999"},  {10000000.0, ">9999999"},
        {-1e9, ">9999999"},      {std::numeric_limits<double>::quiet_NaN(), ">9999999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TForm_FennicBand::FormatValue(c.value), c.text) << c.value;

    // The user's decimal separator.
    const TFormatSettings saved = UserFormatSettings();
    TFormatSettings comma = saved;
    comma.DecimalSeparator = u',';
    SetUserFormatSettings(comma);
    EXPECT_EQ(TForm_FennicBand::FormatValue(1.5), "1,500");
    SetUserFormatSettings(saved);
}

TEST_F(BandsTest, BandWidthChoice) {
    TComboBoxWithIndex* bw = form->ComboBox_BW;
    ASSERT_EQ(bw->ListCount(), 1);
    const TComboBoxWithIndex::ItemT* items[3] = {bw->GetItem(0, 0), bw->GetItem(0, 1),
                                                 bw->GetItem(0, 2)};
    ASSERT_TRUE(items[0] && items[1] && items[2]);
    EXPECT_EQ(bw->GetItem(0, 3), nullptr);
    EXPECT_EQ(items[0]->Value, 1);
    EXPECT_EQ(items[1]->Value, 3);
    EXPECT_EQ(items[2]->Value, 6);
}

} // namespace

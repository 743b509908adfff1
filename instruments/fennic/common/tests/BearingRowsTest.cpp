// The bearing fault-frequency rows on a chart and a marker tree: factors
// from the geometry against tests/data/make_bearing_reference.py, refused
// geometries, the labels of lines, harmonics and sidebands on the frequency
// and the order axis, and the cage factor as sideband spacing.
#include "FennicBearingRows.h"

#include "Chart.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Five rows on one chart, bound to the rows of a nine-column tree and to
// five columns of a second tree standing for the user table.
class BearingRows : public ::testing::Test {
protected:
    void SetUp() override {
        for (int c = 0; c <= bearing::CellNavigation; ++c)
            tree.CreateColumn();
        for (int k = 0; k < bearing::RowCount; ++k) {
            TcxTreeListNode* node = tree.Add();
            TcxTreeListColumn* column = table.CreateColumn();
            rows.push_back(std::make_unique<BearingDiagnosisIOT>(k, node, &chart, column));
            rows.back()->SetRotationFrequency(25.0);
        }
    }

    BearingDiagnosisIOT& Row(unsigned kind) { return *rows[kind]; }

    void Configure(unsigned kind, double factor, int harmonics, int sidebands) {
        TcxTreeListNode* node = Row(kind).GetNode();
        node->SetValues(bearing::CellFactor, factor);
        node->SetValues(bearing::CellOn, 1);
        node->SetValues(bearing::CellHarmonics, harmonics);
        node->SetValues(bearing::CellSidebands, sidebands);
        Row(kind).ShowLabels();
    }

    struct Label {
        std::string text;
        double x;
    };

    // The visible labels of a row in series order.
    std::vector<Label> Visible(unsigned kind) {
        std::vector<Label> out;
        const BearingDiagnosisIOT& row = Row(kind);
        for (int n = 0; n < row.LabelCount(); ++n)
            if (row.LabelVisible(n))
                out.push_back({row.LabelText(n).ToUtf8(), row.LabelX(n)});
        return out;
    }

    static void ExpectLabels(const std::vector<Label>& got, const std::vector<Label>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].text, want[i].text) << "label " << i;
            EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << want[i].text;
        }
    }

    TChart chart{nullptr};
    TcxTreeList tree{nullptr};
    TcxTreeList table{nullptr};
    BearingRowList rows;
};

TEST_F(BearingRows, NewRowsGetTheirKindsDefaults) {
    struct Expect {
        const char* shortName;
        const char* component;
        TColor background;
        double sidebandFactor;
    };
    // Background colours as the settings write them (0x00BBGGRR).
    const Expect want[] = {{"BPFI", "Innenring", 15128749, 1.0},
                           {"BPFO", "Außenring", 14204888, 0.0},
                           {"BSF", "Wälzkörper", 9498256, 0.0},
                           {"RPFB", "WK Ringkontakt", 7059389, 0.0},
                           {"FTF", "Käfig", 14020607, 0.0}};
    for (unsigned k = 0; k < 5; ++k) {
        SCOPED_TRACE(want[k].shortName);
        const TcxTreeListNode* node = Row(k).GetNode();
        EXPECT_EQ(node->Values(bearing::CellShort).AsString(), want[k].shortName);
        EXPECT_EQ(node->Values(bearing::CellComponent).AsString(), want[k].component);
        EXPECT_EQ(node->Values(bearing::CellFactor).AsFloat(), 1.0);
        EXPECT_FALSE(Row(k).IsOn());
        EXPECT_EQ(node->Values(bearing::CellHarmonics).AsInteger(), 0);
        EXPECT_EQ(node->Values(bearing::CellSidebands).AsInteger(), 0);
        EXPECT_EQ(node->Values(bearing::CellForeground).AsInteger(), clBlack);
        EXPECT_EQ(node->Values(bearing::CellBackground).AsInteger(), want[k].background);
        EXPECT_EQ(Row(k).LabelFontColor(), clBlack);
        EXPECT_EQ(Row(k).LabelBackColor(), want[k].background);
        EXPECT_EQ(Row(k).GetSidebandFactor(), want[k].sidebandFactor);
        EXPECT_EQ(table.Columns(k)->Caption, want[k].shortName);
        EXPECT_EQ(table.Columns(k)->ContentColor, want[k].background);
        EXPECT_EQ(Row(k).LabelCount(), 0);
    }
}

TEST_F(BearingRows, FactorsFromTheGeometryMatchTheReference) {
    std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/bearing_reference.txt");
    ASSERT_TRUE(in) << "bearing_reference.txt missing";
    int cases = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        double z, Dw, Dt, alpha, expected[5];
        int mounting;
        fields >> z >> Dw >> Dt >> alpha >> mounting;
        for (double& e : expected)
            fields >> e;
        ASSERT_TRUE(fields) << line;
        SCOPED_TRACE(line);
        for (unsigned k = 0; k < 5; ++k) {
            ASSERT_TRUE(ComputeBearingFactor(&Row(k), z, Dw, Dt, alpha, mounting));
            EXPECT_NEAR(Row(k).GetFactor(), expected[k], 1e-12 * expected[k]) << "kind " << k;
        }
        // The rolling-element rows space their sidebands by the cage factor.
        EXPECT_NEAR(Row(bearing::BSF).GetSidebandFactor(), expected[bearing::FTF], 1e-12);
        EXPECT_NEAR(Row(bearing::RPFB).GetSidebandFactor(), expected[bearing::FTF], 1e-12);
        EXPECT_EQ(Row(bearing::BPFI).GetSidebandFactor(), 1.0);
        EXPECT_EQ(Row(bearing::BPFO).GetSidebandFactor(), 0.0);
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

TEST_F(BearingRows, CageFactorWithoutMountingIsOne) {
    for (int mounting : {-1, 2}) {
        EXPECT_EQ(ComputeCageFactor(14.29, 77.5, 0.0, mounting), 1.0);
        ASSERT_TRUE(ComputeBearingFactor(&Row(bearing::FTF), 10, 14.29, 77.5, 0, mounting));
        EXPECT_EQ(Row(bearing::FTF).GetFactor(), 1.0);
        ASSERT_TRUE(ComputeBearingFactor(&Row(bearing::BPFI), 10, 14.29, 77.5, 0, mounting));
        EXPECT_NEAR(Row(bearing::BPFI).GetFactor(), 5.921935483870968, 1e-12);
    }
}

// Geometries without finite factors above 0 change nothing.
TEST_F(BearingRows, RefusedGeometriesKeepTheFactors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double z, Dw, Dt, alpha;
    } cases[] = {{"no rolling elements", 0, 14.29, 77.5, 0},
                 {"negative count", -10, 14.29, 77.5, 0},
                 {"element diameter 0", 10, 0, 77.5, 0},
                 {"negative element diameter", 10, -14.29, 77.5, 0},
                 {"pitch diameter 0", 10, 14.29, 0, 0},
                 {"element as large as the pitch circle", 10, 77.5, 77.5, 0},
                 {"element larger than the pitch circle", 10, 80, 77.5, 0},
                 {"count not a number", nan, 14.29, 77.5, 0},
                 {"pitch not a number", 10, 14.29, nan, 0},
                 {"infinite pitch", 10, 14.29, inf, 0},
                 {"angle not a number", 10, 14.29, 77.5, nan}};
    for (unsigned k = 0; k < 5; ++k)
        rows[k]->SetFactorCell(2.5 + k, rows);
    const double bsfSpacing = Row(bearing::BSF).GetSidebandFactor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (unsigned k = 0; k < 5; ++k) {
            EXPECT_FALSE(ComputeBearingFactor(&Row(k), c.z, c.Dw, c.Dt, c.alpha, 0));
            EXPECT_EQ(Row(k).GetFactor(), 2.5 + k);
        }
        EXPECT_EQ(Row(bearing::BSF).GetSidebandFactor(), bsfSpacing);
        EXPECT_EQ(Row(bearing::RPFB).GetSidebandFactor(), bsfSpacing);
    }
    EXPECT_FALSE(ComputeBearingFactor(nullptr, 10, 14.29, 77.5, 0, 0));
}

TEST_F(BearingRows, LinesHarmonicsAndSidebandsOnTheFrequencyAxis) {
    Configure(bearing::BPFI, 5.0, 0, 0);
    Row(bearing::BPFI).UpdateMarkers(false);
    ExpectLabels(Visible(bearing::BPFI), {{"BPFI", 125}});

    Configure(bearing::BPFI, 5.0, 2, 1);
    Row(bearing::BPFI).UpdateMarkers(true);
    ExpectLabels(Visible(bearing::BPFI), {{"BPFI", 125},
                                          {"BPFI SB+1", 150},
                                          {"BPFI SB-1", 100},
                                          {"BPFIx2", 250},
                                          {"BPFIx2 SB+1", 275},
                                          {"BPFIx2 SB-1", 225},
                                          {"BPFIx3", 375},
                                          {"BPFIx3 SB+1", 400},
                                          {"BPFIx3 SB-1", 350}});
    double lower = 0, upper = 0;
    EXPECT_EQ(Row(bearing::BPFI).GetMarkerSpan(lower, upper), 0);
    EXPECT_DOUBLE_EQ(lower, 100.0);
    EXPECT_DOUBLE_EQ(upper, 150.0);
    EXPECT_DOUBLE_EQ(Row(bearing::BPFI).GetFaultFrequency(), 125.0);

    // The short name is read when drawing.
    Row(bearing::BPFI).GetNode()->SetValues(bearing::CellShort, "IR");
    Configure(bearing::BPFI, 5.0, 1, 2);
    Row(bearing::BPFI).UpdateMarkers(false);
    ExpectLabels(Visible(bearing::BPFI), {{"IR", 125},
                                          {"IR SB+1", 150},
                                          {"IR SB-1", 100},
                                          {"IR SB+2", 175},
                                          {"IR SB-2", 75},
                                          {"IRx2", 250},
                                          {"IRx2 SB+1", 275},
                                          {"IRx2 SB-1", 225},
                                          {"IRx2 SB+2", 300},
                                          {"IRx2 SB-2", 200}});
}

TEST_F(BearingRows, OrderAxisPlacesLinesInOrders) {
    Configure(bearing::BPFI, 5.0, 1, 1);
    Row(bearing::BPFI).SetOrderAxis(true);
    Row(bearing::BPFI).UpdateMarkers(false);
    ExpectLabels(Visible(bearing::BPFI), {{"BPFI", 5},
                                          {"BPFI SB+1", 6},
                                          {"BPFI SB-1", 4},
                                          {"BPFIx2", 10},
                                          {"BPFIx2 SB+1", 11},
                                          {"BPFIx2 SB-1", 9}});
    EXPECT_DOUBLE_EQ(Row(bearing::BPFI).GetFaultFrequency(), 5.0);

    Row(bearing::BPFI).SetOrderAxis(false);
    Row(bearing::BPFI).SetRotationFrequency(10.0);
    Row(bearing::BPFI).UpdateMarkers(false);
    EXPECT_DOUBLE_EQ(Visible(bearing::BPFI)[3].x, 100.0);
}

TEST_F(BearingRows, FewerHarmonicsHideTheSurplusLabels) {
    Configure(bearing::BPFO, 4.0, 3, 0);
    Row(bearing::BPFO).UpdateMarkers(false);
    ASSERT_EQ(Visible(bearing::BPFO).size(), 4u);

    Configure(bearing::BPFO, 4.0, 1, 0);
    Row(bearing::BPFO).UpdateMarkers(false);
    ExpectLabels(Visible(bearing::BPFO), {{"BPFO", 100}, {"BPFOx2", 200}});
    // The points stay for later use, hidden.
    EXPECT_EQ(Row(bearing::BPFO).LabelCount(), 4);
    EXPECT_FALSE(Row(bearing::BPFO).LabelVisible(2));
    EXPECT_FALSE(Row(bearing::BPFO).LabelVisible(3));
}

TEST_F(BearingRows, RowThatIsOffKeepsItsLabels) {
    Configure(bearing::BSF, 2.0, 1, 0);
    Row(bearing::BSF).UpdateMarkers(false);
    const auto before = Visible(bearing::BSF);

    TcxTreeListNode* node = Row(bearing::BSF).GetNode();
    node->SetValues(bearing::CellOn, 0);
    node->SetValues(bearing::CellFactor, 3.0);
    node->SetValues(bearing::CellHarmonics, 0);
    Row(bearing::BSF).UpdateMarkers(true);
    ExpectLabels(Visible(bearing::BSF), before);
}

TEST_F(BearingRows, CageFactorSpacesTheRollingElementSidebands) {
    Configure(bearing::BSF, 2.0, 0, 1);
    Configure(bearing::RPFB, 4.0, 0, 1);
    rows[bearing::FTF]->SetFactorCell(0.4, rows);
    EXPECT_EQ(Row(bearing::FTF).GetFactor(), 0.4);
    EXPECT_EQ(Row(bearing::BSF).GetSidebandFactor(), 0.4);
    EXPECT_EQ(Row(bearing::RPFB).GetSidebandFactor(), 0.4);
    // Nothing is drawn until the rows update.
    EXPECT_EQ(Row(bearing::BSF).LabelCount(), 0);

    Row(bearing::BSF).UpdateMarkers(false);
    Row(bearing::RPFB).UpdateMarkers(false);
    ExpectLabels(Visible(bearing::BSF), {{"BSF", 50}, {"BSF SB+1", 60}, {"BSF SB-1", 40}});
    ExpectLabels(Visible(bearing::RPFB), {{"RPFB", 100}, {"RPFB SB+1", 110}, {"RPFB SB-1", 90}});

    // Other rows' factors leave the spacing alone.
    rows[bearing::BPFI]->SetFactorCell(7.0, rows);
    EXPECT_EQ(Row(bearing::BSF).GetSidebandFactor(), 0.4);
    EXPECT_EQ(Row(bearing::BPFI).GetSidebandFactor(), 1.0);
}

TEST_F(BearingRows, RowsWithoutSpacingStackTheirSidebandsOnTheLine) {
    TcxEditProperties properties;
    for (unsigned k : {unsigned(bearing::BPFO), unsigned(bearing::FTF)}) {
        SCOPED_TRACE(k);
        Configure(k, 2.0, 0, 2);
        Row(k).UpdateMarkers(false);
        const auto labels = Visible(k);
        ASSERT_EQ(labels.size(), 5u);
        for (const Label& l : labels)
            EXPECT_DOUBLE_EQ(l.x, 50.0) << l.text;
        Row(k).SetSidebandEditing(properties);
        EXPECT_TRUE(properties.ReadOnly);
    }
    for (unsigned k : {unsigned(bearing::BPFI), unsigned(bearing::BSF), unsigned(bearing::RPFB)}) {
        Row(k).SetSidebandEditing(properties);
        EXPECT_FALSE(properties.ReadOnly) << k;
    }
}

// Counts beyond the editors' limits (from a damaged settings text) draw at
// most the largest count the editors allow.
TEST_F(BearingRows, CountsBeyondTheLimitsAreCapped) {
    Configure(bearing::BPFI, 1.0, 1000000, 1000000);
    Row(bearing::BPFI).UpdateMarkers(false);
    EXPECT_EQ(Row(bearing::BPFI).LabelCount(), 121);

    Configure(bearing::BPFI, 1.0, -3, -1);
    Row(bearing::BPFI).UpdateMarkers(false);
    ExpectLabels(Visible(bearing::BPFI), {{"BPFI", 25}});
}

} // namespace

// The comparison of band values with a limit curve that every limit frame
// shares, and the verdict a frame reports.
#include "FennicBandFrameLimit.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using SectionT = TFrame_LimitBase::LimitSectionT;

struct CheckCaseT {
    const char* name;
    std::vector<double> frequencies;
    std::vector<double> values;
    std::vector<SectionT> sections;
    bool exceeded;
};

// Bands at 10, 20, 50, 100 and 200 Hz unless a case says otherwise.
const std::vector<double> Bands{10.0, 20.0, 50.0, 100.0, 200.0};

SectionT On(double x1, double y1, double x2, double y2) {
    return {x1, y1, x2, y2, 1};
}
SectionT Off(double x1, double y1, double x2, double y2) {
    return {x1, y1, x2, y2, 0};
}

const CheckCaseT CheckCases[] = {
    // Flat sections judge from the first band at or above x1 to the first
    // band at or above x2, that one included.
    {"flat_inside", Bands, {0, 0, 6, 0, 0}, {On(10, 5, 100, 5)}, true},
    {"flat_end_band_included", Bands, {0, 0, 0, 6, 0}, {On(10, 5, 100, 5)}, true},
    {"flat_beyond_end_band", Bands, {0, 0, 0, 0, 6}, {On(10, 5, 100, 5)}, false},
    {"flat_end_between_bands", Bands, {0, 0, 0, 6, 0}, {On(10, 5, 60, 5)}, true},
    {"flat_below_start", Bands, {6, 0, 0, 0, 0}, {On(15, 5, 100, 5)}, false},
    {"flat_band_on_start", Bands, {0, 6, 0, 0, 0}, {On(20, 5, 100, 5)}, true},
    {"flat_equal_is_no_violation", Bands, {5, 5, 5, 5, 0}, {On(10, 5, 100, 5)}, false},
    {"flat_ymax_of_nearly_equal",
     Bands,
     {0, 5.0000001, 0, 0, 0},
     {On(10, 5.000001, 100, 5)},
     false},
    {"flat_boundary_judged_by_lower_first",
     Bands,
     {0, 0, 3, 0, 0},
     {On(10, 1, 50, 1), On(50, 5, 100, 5)},
     true},
    {"flat_boundary_judged_by_lower_second",
     Bands,
     {0, 0, 3, 0, 0},
     {On(10, 5, 50, 5), On(50, 1, 100, 1)},
     true},
    {"flat_ends_above_last_band", Bands, {0, 0, 0, 0, 6}, {On(50, 5, 1000, 5)}, true},
    // Sloped sections are interpolated linearly in frequency and stop one
    // band before the end band.
    {"sloped_above_line", Bands, {0, 0, 50.001, 0, 0}, {On(10, 10, 110, 110)}, true},
    {"sloped_below_line", Bands, {0, 0, 49.999, 0, 0}, {On(10, 10, 110, 110)}, false},
    {"sloped_on_line", Bands, {10, 20, 50, 0, 0}, {On(10, 10, 110, 110)}, false},
    {"sloped_end_band_excluded", Bands, {0, 0, 0, 1000, 0}, {On(10, 10, 100, 20)}, false},
    {"sloped_band_on_start", Bands, {10.001, 0, 0, 0, 0}, {On(10, 10, 100, 20)}, true},
    {"sloped_falling", Bands, {0, 0, 50.5, 0, 0}, {On(10, 90, 90, 10)}, true},
    {"zero_level_is_sloped_not_flat_inside", Bands, {0, 0, 1e-9, 0, 0}, {On(10, 0, 100, 0)}, true},
    {"zero_level_is_sloped_not_flat_end", Bands, {0, 0, 0, 1, 0}, {On(10, 0, 100, 0)}, false},
    // A vertical section judges one band against its higher end.
    {"vertical_below_top", Bands, {0, 0, 4, 0, 0}, {On(50, 1, 50.00001, 5)}, false},
    {"vertical_above_top", Bands, {0, 0, 6, 0, 0}, {On(50, 1, 50.00001, 5)}, true},
    {"vertical_next_band_not_judged", Bands, {0, 0, 0, 100, 0}, {On(50, 1, 50.00001, 5)}, false},
    {"vertical_top_first", Bands, {0, 0, 6, 0, 0}, {On(50, 5, 50.00001, 1)}, true},
    // x1 = x2 = 0 is neither vertical (no tolerance) nor a line: skipped, and
    // the sections after it are still judged.
    {"zero_width_skipped", Bands, {9, 9, 9, 9, 9}, {On(0, 1, 0, 5)}, false},
    {"zero_width_then_next", Bands, {0, 9, 0, 0, 0}, {On(0, 1, 0, 5), On(20, 5, 50, 5)}, true},
    // The position only moves forward.
    {"out_of_order_not_judged",
     Bands,
     {6, 0, 0, 0, 0},
     {On(50, 100, 100, 100), On(10, 5, 20, 5)},
     false},
    {"position_carried_over",
     Bands,
     {0, 0, 6, 0, 0},
     {On(10, 100, 20, 100), On(10, 5, 100, 5)},
     true},
    {"past_last_band_stops",
     Bands,
     {9, 9, 9, 9, 9},
     {On(300, 1, 400, 1), On(10, 1, 100, 1)},
     false},
    // Switched-off sections are skipped.
    {"switched_off", Bands, {9, 9, 9, 9, 9}, {Off(10, 1, 200, 1)}, false},
    {"switched_off_then_on", Bands, {0, 0, 0, 9, 0}, {Off(10, 1, 50, 1), On(100, 5, 200, 5)}, true},
    {"no_sections", Bands, {9, 9, 9, 9, 9}, {}, false},
    // Only bands with a value are judged.
    {"values_shorter_than_bands", Bands, {0, 0}, {On(10, 5, 200, 5)}, false},
    {"no_bands", {}, {}, {On(10, 5, 200, 5)}, false},
    {"nan_level_compares_false",
     Bands,
     {9, 9, 9, 9, 9},
     {On(10, std::numeric_limits<double>::quiet_NaN(), 100,
         std::numeric_limits<double>::quiet_NaN())},
     false},
};

class CheckSectionsTest : public ::testing::TestWithParam<CheckCaseT> {};

TEST_P(CheckSectionsTest, Verdict) {
    const CheckCaseT& c = GetParam();
    EXPECT_EQ(TFrame_LimitBase::CheckSections(c.frequencies, c.values, c.sections), c.exceeded);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckSectionsTest, ::testing::ValuesIn(CheckCases),
                         [](const ::testing::TestParamInfo<CheckCaseT>& info) {
                             return std::string(info.param.name);
                         });

// A frame whose answers the test sets.
class FakeLimitFrame : public TFrame_LimitBase {
public:
    FakeLimitFrame() : TFrame_LimitBase(nullptr, nullptr) { EndLoading(); }
    void GetConfiguration(TStringList*, const UnicodeString&) override {}
    void SetConfiguration(ConfigIOT&, const UnicodeString&) override {}
    bool IsShown() const override { return true; }
    bool IsCheckEnabled() const override { return checkEnabled; }
    UnicodeString GetStatusText() const override { return UnicodeString(); }
    void GetSections(std::vector<LimitSectionT>& sections) override {
        sections.push_back(On(10, 5, 100, 5));
        StoreCurrentSections(sections);
    }
    bool checkEnabled = false;
};

TEST(LimitFrameBase, ViolatedOnlyWithCheckEnabledAndNonZeroState) {
    FakeLimitFrame frame;
    EXPECT_EQ(frame.CheckState, 0);
    EXPECT_FALSE(frame.IsViolated());
    frame.CheckState = 1;
    EXPECT_FALSE(frame.IsViolated()) << "a verdict without \"Melden\" is not reported";
    frame.checkEnabled = true;
    EXPECT_TRUE(frame.IsViolated());
    frame.CheckState = 0;
    EXPECT_FALSE(frame.IsViolated());
}

TEST(LimitFrameBase, WithoutWindowNothingIsExceeded) {
    FakeLimitFrame frame;
    EXPECT_EQ(frame.GetWindow(), nullptr);
    const std::vector<double> values{9, 9, 9};
    EXPECT_FALSE(frame.CheckSections(values, {On(0, 1, 1e6, 1)}));
}

TEST(LimitFrameBase, GetSectionsKeepsACopy) {
    FakeLimitFrame frame;
    std::vector<SectionT> sections;
    frame.GetSections(sections);
    sections.clear();
    ASSERT_EQ(frame.GetCurrentSections().size(), 1u);
    EXPECT_EQ(frame.GetCurrentSections()[0].x2, 100.0);
}

} // namespace

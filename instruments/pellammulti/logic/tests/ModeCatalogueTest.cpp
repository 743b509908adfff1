// The measurement mode catalogue against its table as data (every id 0 to
// 272 and beyond), the fields derived at construction and the invariants.
#include "PellamMultiTypes.h"

#include "DataTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// One catalogue entry as the table file gives it. The members stand in the order of the columns
// after the id, and kCatEmptyRow is filled by position, so a member moved or inserted here must be
// matched in both places.
struct CatRowT {
    int standard, level, assessment, category, place, variant;
    int weight[3];
    double k[3];
    int totalKind;
    double timeConstant;
    int duration, quantityIndex, unitIndex;
    double limit1, limit2;
};

std::map<int, CatRowT> CatReadTable() {
    std::map<int, CatRowT> rows;
    const bool ok = testdata::ForEachRow(std::string(PX_TEST_DATA_DIR) + "/mode_table.txt",
                                         [&rows](const std::string& tag, std::istream& in) {
                                             // Rows with another tag are passed over.
                                             if (tag != "mode")
                                                 return;
                                             int id = 0;
                                             CatRowT r{};
                                             in >> id >> r.standard >> r.level >> r.assessment >>
                                                 r.category >> r.place >> r.variant >>
                                                 r.weight[0] >> r.weight[1] >> r.weight[2] >>
                                                 r.k[0] >> r.k[1] >> r.k[2] >> r.totalKind >>
                                                 r.timeConstant >> r.duration >> r.quantityIndex >>
                                                 r.unitIndex >> r.limit1 >> r.limit2;
                                             // ASSERT leaves just this lambda, so an unreadable
                                             // row is reported and not stored, and the count check
                                             // in the test fails as well.
                                             ASSERT_FALSE(in.fail()) << "row of id " << id;
                                             // A repeated id replaces the earlier row, which again
                                             // shows up as a wrong count.
                                             rows[id] = r;
                                         });
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(ok);
    return rows;
}

// The content expected for an id without a row: all three axes on with factor 1, total kind 1 and
// duration 227. It is not all zero, so an unknown id still yields a mode with axis mask 7.
const CatRowT kCatEmptyRow{0, 0, 0, 0, 0, 0, {0, 0, 0}, {1, 1, 1}, 1, 0, 227, 0, 0, 0, 0};

TEST(ModeCatalogue, EveryIdMatchesTheTableAndItsDerivedFields) {
    const auto rows = CatReadTable();
    // Must hold before the loop, since a row lost from the table would otherwise be taken for an
    // unknown id and compared with the empty row.
    ASSERT_EQ(rows.size(), 231u);
    // Runs past the last table id so that the step from known to unknown ids is covered too.
    for (unsigned id = 0; id <= 300; ++id) {
        SCOPED_TRACE("id " + std::to_string(id));
        const auto found = rows.find(static_cast<int>(id));
        const CatRowT& r = found != rows.end() ? found->second : kCatEmptyRow;
        const MeasurementModeT m(id);
        EXPECT_EQ(m.id, static_cast<int>(id));
        EXPECT_EQ(m.standard, r.standard);
        EXPECT_EQ(m.level, r.level);
        EXPECT_EQ(m.assessment, r.assessment);
        EXPECT_EQ(m.category, r.category);
        EXPECT_EQ(m.place, r.place);
        EXPECT_EQ(m.variant, r.variant);
        // The mask is derived from the factors, bit 0 for X, 1 for Y and 2 for Z: factors above 0
        // for X and Y alone give 1 + 2 = 3.
        std::uint8_t mask = 0;
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(m.weightType[a], r.weight[a]) << "axis " << a;
            EXPECT_DOUBLE_EQ(m.kFactor[a], r.k[a]) << "axis " << a;
            // Invariant: weighting 15 exactly for a switched-off axis.
            EXPECT_EQ(m.weightType[a] == fwAxisOff, !(m.kFactor[a] > 0)) << "axis " << a;
            if (r.k[a] > 0)
                mask = static_cast<std::uint8_t>(mask | (1u << a));
        }
        EXPECT_EQ(m.axisMask, mask);
        EXPECT_EQ(m.totalKind, r.totalKind);
        EXPECT_DOUBLE_EQ(m.timeConstant, r.timeConstant);
        EXPECT_EQ(m.duration, r.duration);
        EXPECT_EQ(m.quantityIndex, r.quantityIndex);
        EXPECT_EQ(m.unitIndex, r.unitIndex);
        EXPECT_DOUBLE_EQ(m.limitValue1, r.limit1);
        EXPECT_DOUBLE_EQ(m.limitValue2, r.limit2);

        // Either condition is enough to swap the channels of X and Z; Y keeps channel 1 in both
        // cases.
        const bool turned = r.category == 6 || r.place == 2;
        EXPECT_EQ(m.axisChannel[0], turned ? 2 : 0);
        EXPECT_EQ(m.axisChannel[1], 1);
        EXPECT_EQ(m.axisChannel[2], turned ? 0 : 2);

        // Both conditions must hold for the default fields to be filled; for every other entry
        // they are 0.
        const bool band = r.level == 2 && r.standard == 13;
        EXPECT_DOUBLE_EQ(m.defaultLimitValue1, band ? r.limit1 : 0);
        EXPECT_DOUBLE_EQ(m.defaultLimitValue2, band ? r.limit2 : 0);
        EXPECT_DOUBLE_EQ(m.defaultTimeConstant, band ? r.timeConstant : 0);
        EXPECT_EQ(m.defaultDuration, band ? r.duration : 0);

        // State that is not catalogue data starts out neutral, with -1 for no image and null for
        // the links to other objects.
        EXPECT_EQ(m.storedCount, 0);
        EXPECT_EQ(m.imageIndex, -1);
        EXPECT_EQ(m.treeNode, nullptr);
        EXPECT_EQ(m.twinEntry, nullptr);
        for (const MeasurementModeT* b : m.bandEntry)
            EXPECT_EQ(b, nullptr);
        EXPECT_TRUE(m.captionSuffix.IsEmpty());
        // The stored text must equal what the getter forms from the freshly built mode.
        EXPECT_EQ(m.placeText, m.GetPlaceText());
    }
}

TEST(ModeCatalogue, UnknownIdsKeepTheirNumberWithTheEmptyContent) {
    // Gaps within the table's range, the first id after it, and very large ones. The id is kept as
    // an int, so 0xFFFFFFFF becomes -1 and only the cast back to unsigned gives the number again.
    for (unsigned id : {2u, 106u, 159u, 173u, 273u, 100000u, 0xFFFFFFFFu}) {
        const MeasurementModeT m(id);
        EXPECT_EQ(static_cast<unsigned>(m.id), id);
        EXPECT_EQ(m.level, 0);
        EXPECT_EQ(m.standard, 0);
        // 7 = 1 + 2 + 4, all three axes switched on.
        EXPECT_EQ(m.axisMask, 7);
        EXPECT_EQ(m.duration, 227);
        EXPECT_EQ(m.totalKind, 1);
    }
}

// The 2015 wind-turbine entries copy the 2009 band entries field by field.
TEST(ModeCatalogue, Edition2015EntriesCopyTheirBandEntries) {
    // Each pair is the 2015 id followed by the 2009 id it copies.
    const int pairs[][2] = {{236, 103}, {237, 104}, {238, 113}, {239, 114}, {240, 121},
                            {241, 122}, {242, 130}, {243, 131}, {244, 137}, {245, 138},
                            {246, 139}, {247, 147}, {248, 148}, {249, 156}, {250, 157}};
    for (const auto& p : pairs) {
        const MeasurementModeT copy(static_cast<unsigned>(p[0]));
        const MeasurementModeT source(static_cast<unsigned>(p[1]));
        SCOPED_TRACE(p[0]);
        // The copy keeps its own number. The standard is not among the fields compared here.
        EXPECT_EQ(copy.id, p[0]);
        EXPECT_EQ(copy.assessment, source.assessment);
        EXPECT_EQ(copy.category, source.category);
        EXPECT_EQ(copy.place, source.place);
        EXPECT_DOUBLE_EQ(copy.limitValue1, source.limitValue1);
        EXPECT_DOUBLE_EQ(copy.limitValue2, source.limitValue2);
        // Both entries carry the same short name and place text, so these texts cannot tell the
        // editions apart; the id can.
        EXPECT_EQ(copy.GetShortName(), source.GetShortName());
        EXPECT_EQ(copy.placeText, source.placeText);
    }
}

// Single entries written out by hand, apart from the table file.
TEST(ModeCatalogue, EntriesWithSomethingOfTheirOwn) {
    const MeasurementModeT user(1);
    EXPECT_DOUBLE_EQ(user.timeConstant, 0.5);
    EXPECT_EQ(user.duration, 2);
    EXPECT_DOUBLE_EQ(user.kFactor[1], 0.043);
    const MeasurementModeT handArmX(51);
    // X alone is measured: bit 0 is set, and Y carries the weighting for a switched-off axis.
    EXPECT_EQ(handArmX.axisMask, 1);
    EXPECT_EQ(handArmX.weightType[0], fwWh);
    EXPECT_EQ(handArmX.weightType[1], fwAxisOff);
    const MeasurementModeT seat(98);
    EXPECT_EQ(seat.totalKind, 2);
    // Bits 0 and 1, so X and Y count and Z is off.
    EXPECT_EQ(seat.axisMask, 3);
    EXPECT_EQ(MeasurementModeT(31).duration, 108);
    const MeasurementModeT shipVelocity(86);
    EXPECT_EQ(shipVelocity.quantityIndex, 1);
    EXPECT_EQ(shipVelocity.unitIndex, 1);
    EXPECT_EQ(shipVelocity.totalKind, 0);
    EXPECT_DOUBLE_EQ(shipVelocity.kFactor[2], 0.028);
    // Lying and backrest sensors feed the channels the other way round.
    for (unsigned id : {25u, 21u, 14u, 45u}) {
        const MeasurementModeT m(id);
        EXPECT_EQ(m.axisChannel[0], 2) << id;
        EXPECT_EQ(m.axisChannel[2], 0) << id;
    }
    // The counterexample to the loop above: an entry whose X stays on channel 0.
    EXPECT_EQ(MeasurementModeT(19).axisChannel[0], 0);
    // The first limit may be the larger one, 16 against 8 here, while entry 139 has 3.5 and 5.6.
    // Code that uses the pair cannot rely on an ascending order.
    EXPECT_DOUBLE_EQ(MeasurementModeT(180).limitValue1, 16);
    EXPECT_DOUBLE_EQ(MeasurementModeT(180).limitValue2, 8);
    EXPECT_DOUBLE_EQ(MeasurementModeT(211).limitValue2, 16);
    EXPECT_DOUBLE_EQ(MeasurementModeT(216).limitValue1, 8);
}

// A mode that a settings panel changed can be put back to the catalogue
// values kept in the default fields.
TEST(ModeCatalogue, BandEntryDefaultsSurviveChangedSettings) {
    // A level 2 entry of standard 13, the kind whose defaults are filled at construction.
    MeasurementModeT m(139);
    // The working fields are changed, the default fields must not follow: the duration is now 30
    // and its default still 60.
    m.limitValue1 = 9;
    m.duration = 30;
    EXPECT_DOUBLE_EQ(m.defaultLimitValue1, 3.5);
    EXPECT_DOUBLE_EQ(m.defaultLimitValue2, 5.6);
    EXPECT_EQ(m.defaultDuration, 60);
    EXPECT_DOUBLE_EQ(m.defaultTimeConstant, 1);
    // An entry outside that group keeps no defaults. Its zeros mean that nothing was stored, so
    // restoring from them would wipe the real settings.
    const MeasurementModeT combined(105);
    EXPECT_DOUBLE_EQ(combined.defaultLimitValue1, 0);
    EXPECT_EQ(combined.defaultDuration, 0);
}

} // namespace

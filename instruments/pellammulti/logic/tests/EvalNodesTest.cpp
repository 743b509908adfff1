// The evaluation tree: results dropped on its rows build the chain of nodes,
// and the recomputed values follow the daily-exposure formulas of ISO 5349-1
// and ISO 2631-1 (energy-equivalent means, A(8) = a·sqrt(T / 8 h), vector
// sums), worked out independently here.
#include "EvalNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Catalogue ids: 50 hand-arm on three axes, 51/52/53 hand-arm on X/Y/Z
// alone, 93 whole-body after the occupational ordinance on three axes.
struct EvnFixtureT {
    // Results outlive the tree, whose rows refer to them.
    std::vector<std::unique_ptr<MeasurementModeT>> modes;
    // Members are destroyed in reverse order, so this has to stay above tree. The unique_ptr keeps
    // each result at its address while the vector grows, since the rows hold raw pointers.
    std::vector<std::unique_ptr<ResultT>> results;
    EvalTreeT tree;
    int refreshes = 0;

    explicit EvnFixtureT(int instrumentType) {
        // The handler is set before the instrument type, so that refreshes during the first build
        // can already be counted. It captures this, so the fixture must stay where it was
        // constructed.
        tree.OnRefresh = [this] { ++refreshes; };
        tree.SetInstrumentType(instrumentType);
    }

    // Creates a result with a mode of its own, numbered from 1, and hangs it into valuesList as a
    // source for Drop. total is taken as given and not worked out from the axes, so each test has
    // to pass figures that fit. An axisMask of -1 keeps the catalogue's mask; otherwise the bits
    // 1, 2 and 4 stand for X, Y and Z.
    EvalRowT* Stored(unsigned modeId, double x, double y, double z, double total, double seconds,
                     const char* remarks = "", int axisMask = -1) {
        modes.push_back(std::make_unique<MeasurementModeT>(modeId));
        if (axisMask >= 0)
            modes.back()->axisMask = static_cast<std::uint8_t>(axisMask);
        auto result = std::make_unique<ResultT>();
        result->mode = modes.back().get();
        result->number = static_cast<int>(results.size()) + 1;
        result->value[0] = x;
        result->value[1] = y;
        result->value[2] = z;
        result->total = total;
        result->duration = seconds;
        result->remarks = remarks;
        results.push_back(std::move(result));
        EvalRowT* row = tree.valuesList.AddChild();
        row->result = results.back().get();
        return row;
    }

    // What the window does on a drop.
    void Drop(EvalRowT* target, EvalRowT* values) {
        // A failed ASSERT leaves Drop but not the calling test, which goes on with a tree that
        // lacks this measurement.
        ASSERT_TRUE(target->node->CanAccept(values));
        target->node->AddMeasurement(values);
        // A result in use is hidden among the stored values; the tree shows it again when it lets
        // the result go.
        values->visible = false;
        tree.Recompute();
    }

    EvalRowT* Day(int index = 0) const { return tree.evalList.Child(index); }
};

EvalNodeT* EvnNode(EvalRowT* row) {
    return row->node.get();
}

TEST(EvalNodesHandArm, ThreeAxisResultBuildsTheWholeChain) {
    EvnFixtureT f(140);
    // Setting the instrument type is enough to get one empty daily exposure, which is why Day()
    // works before any drop.
    ASSERT_EQ(f.tree.evalList.ChildCount(), 1);
    EvalRowT* day = f.Day();
    EXPECT_TRUE(EvnNode(day)->IsDailyExposure());
    EXPECT_EQ(day->texts[0], "Tagesbelastung");
    EXPECT_EQ(day->texts[2], "");
    EXPECT_EQ(day->texts[3], "");
    EXPECT_FALSE(f.tree.AllDailyExposuresValid());

    // ahv = sqrt(2² + 3² + 6²) = 7 over 30 minutes.
    EvalRowT* stored = f.Stored(50, 2, 3, 6, 7, 1800.7, "Schleifer");
    f.Drop(day, stored);
    ASSERT_EQ(day->ChildCount(), 1);
    EvalRowT* activity = day->Child(0);
    ASSERT_EQ(activity->ChildCount(), 1);
    EvalRowT* handle = activity->Child(0);
    ASSERT_EQ(handle->ChildCount(), 1);
    EvalRowT* measurement = handle->Child(0);
    ASSERT_EQ(measurement->ChildCount(), 3);

    // The result is found at the measurement row, since it covers all three axes. A single-axis
    // result is found at its axis row instead.
    EXPECT_EQ(f.tree.FindNodeOfSource(stored), measurement);
    EXPECT_EQ(activity->texts[0], "Taetigkeit");
    EXPECT_EQ(handle->texts[0], "Handgriff");
    EXPECT_EQ(measurement->texts[0], "Gesamtwert");
    EXPECT_EQ(measurement->texts[1], "1. " + f.results[0]->mode->GetShortName() + ": Schleifer");
    EXPECT_EQ(measurement->texts[2], "00:30:00");
    const char* axisNames[3] = {"X-Wert", "Y-Wert", "Z-Wert"};
    const double axisValues[3] = {2, 3, 6};
    for (int axis = 0; axis < 3; ++axis) {
        EvalNodeT* node = EvnNode(measurement->Child(axis));
        EXPECT_EQ(measurement->Child(axis)->texts[0], axisNames[axis]);
        EXPECT_TRUE(node->IsBound());
        // The axis rows merely show parts of the measurement's result, so none of them can be
        // taken away alone.
        EXPECT_FALSE(node->IsRemovable());
        EXPECT_DOUBLE_EQ(node->value, axisValues[axis]);
    }

    // The nodes count whole seconds, so 1800.7 becomes 1800. 1800 / 28800 is 1/16 with the root
    // 1/4, and 7 / 4 is 1.75. The scaling to 8 hours happens at the activity; handle and
    // measurement keep the plain 7.
    const double ai8 = 7 * std::sqrt(1800.0 / 28800.0); // 1.75
    EXPECT_DOUBLE_EQ(EvnNode(measurement)->value, 7);
    EXPECT_DOUBLE_EQ(EvnNode(handle)->value, 7);
    EXPECT_EQ(EvnNode(handle)->duration, 1800);
    EXPECT_NEAR(EvnNode(activity)->value, ai8, 1e-12);
    EXPECT_EQ(EvnNode(activity)->duration, 1800);
    EXPECT_NEAR(EvnNode(day)->value, ai8, 1e-12);
    EXPECT_EQ(day->texts[2], "00:30:00");
    EXPECT_EQ(day->texts[3], u"A(8) = 1.750 m/s\u00B2");
    EXPECT_EQ(activity->texts[3], u"Ai(8) = 1.750 m/s\u00B2");
    EXPECT_TRUE(f.tree.AllDailyExposuresValid());
    EXPECT_GT(f.refreshes, 0);
}

TEST(EvalNodesHandArm, HandleIsTheEnergyEquivalentMean) {
    struct CaseT {
        const char* what;
        double a1, t1, a2, t2;
        double value;
        int duration;
        bool shortDuration;
    };
    // The mean weights the squares with time: (4 · 30 + 16 · 90) / 120 = 13, whose root is 3.606.
    // One measurement without value or duration sets both the handle's value and its duration to
    // 0, rather than being left out of the mean, and the short flag then stays off.
    const std::vector<CaseT> cases = {
        {"two minutes", 2.0, 30, 4.0, 90, std::sqrt((4.0 * 30 + 16.0 * 90) / 120), 120, false},
        {"59 s is short", 2.0, 30, 4.0, 29, std::sqrt((4.0 * 30 + 16.0 * 29) / 59), 59, true},
        {"60 s is enough", 1.0, 30, 1.0, 30, 1.0, 60, false},
        {"a measurement without value voids it", 2.0, 30, 0.0, 90, 0, 0, false},
        {"a measurement without duration voids it", 2.0, 30, 4.0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EvnFixtureT f(141);
        f.Drop(f.Day(), f.Stored(50, c.a1, 0, 0, c.a1, c.t1));
        EvalRowT* handle = f.Day()->Child(0)->Child(0);
        // Dropped on the handle, so that both measurements share it. A drop on the day would open
        // a second activity, and one on the activity a second handle.
        f.Drop(handle, f.Stored(50, c.a2, 0, 0, c.a2, c.t2));
        ASSERT_EQ(handle->ChildCount(), 2);
        EXPECT_NEAR(EvnNode(handle)->value, c.value, 1e-12);
        EXPECT_EQ(EvnNode(handle)->duration, c.duration);
        EXPECT_EQ(EvnNode(handle)->shortDuration, c.shortDuration);
    }
    // The worked number.
    EvnFixtureT f(140);
    f.Drop(f.Day(), f.Stored(50, 2, 0, 0, 2, 30));
    f.Drop(f.Day()->Child(0)->Child(0), f.Stored(50, 4, 0, 0, 4, 90));
    EXPECT_EQ(f.Day()->Child(0)->Child(0)->texts[3], u"ahv = 3.606 m/s\u00B2");
}

TEST(EvalNodesHandArm, ActivityTakesTheLargestHandleAndKeepsItsDuration) {
    EvnFixtureT f(140);
    f.Drop(f.Day(), f.Stored(50, 3, 0, 0, 3, 600));
    EvalRowT* activity = f.Day()->Child(0);
    f.Drop(activity, f.Stored(50, 3, 0, 0, 3, 1200));
    ASSERT_EQ(activity->ChildCount(), 2);
    EXPECT_EQ(EvnNode(activity)->duration, 600);
    // Taken afresh from both handles, the tie keeps the first one's 10 minutes.
    EvnNode(activity)->duration = 0;
    f.tree.Recompute();
    EXPECT_EQ(EvnNode(activity)->duration, 600);
    // The root of 600 / 28800 is about 0.144, so the value is about 0.433. With the second
    // handle's 1200 seconds it would be about 0.612.
    EXPECT_NEAR(EvnNode(activity)->value, 3 * std::sqrt(600.0 / 28800), 1e-12);

    // A larger handle later does not change the duration taken before.
    f.Drop(activity, f.Stored(50, 5, 0, 0, 5, 60));
    // Value and duration now come from different handles: 5 from the new one, 600 seconds from the
    // first. A duration that is not 0 is left alone by the calculation.
    EXPECT_EQ(EvnNode(activity)->duration, 600);
    EXPECT_NEAR(EvnNode(activity)->value, 5 * std::sqrt(600.0 / 28800), 1e-12);

    // An entered duration replaces it; 0 lets the next calculation take it
    // from the largest handle again.
    EvnNode(activity)->duration = 7200;
    f.tree.Recompute();
    // Two of eight hours: the root of 1/4 is 1/2, and half of the largest handle value 5 is 2.5.
    EXPECT_NEAR(EvnNode(activity)->value, 2.5, 1e-12);
    EvnNode(activity)->duration = 0;
    f.tree.Recompute();
    // The handle with value 5 decides now, and it was measured for 60 seconds.
    EXPECT_EQ(EvnNode(activity)->duration, 60);
}

TEST(EvalNodesHandArm, DailyExposureIsTheVectorSumOfActivities) {
    EvnFixtureT f(140);
    // Ai(8) = 2.0 and 1.5 over 8 h each.
    f.Drop(f.Day(), f.Stored(50, 2, 0, 0, 2, 28800));
    f.Drop(f.Day(), f.Stored(50, 1.5, 0, 0, 1.5, 28800));
    ASSERT_EQ(f.Day()->ChildCount(), 2);
    // Over exactly 8 hours the time factor is 1, so the activities count with 2 and 1.5: the root
    // of 4 + 2.25 is 2.5. The durations are simply added and may exceed 8 hours.
    EXPECT_NEAR(EvnNode(f.Day())->value, 2.5, 1e-12);
    EXPECT_EQ(EvnNode(f.Day())->duration, 57600);
    EXPECT_EQ(f.Day()->texts[2], "16:00:00");

    // An empty activity voids the daily exposure.
    EvalRowT* empty = f.Day()->AddChild();
    // Hung in by hand, because a drop on the day fills the activity it creates.
    NewEvalNode<EvalMaxT>(f.tree, *empty)->Clear();
    f.tree.Recompute();
    EXPECT_EQ(EvnNode(f.Day())->value, 0);
    EXPECT_EQ(f.Day()->texts[2], "");
    EXPECT_EQ(f.Day()->texts[3], "");
    EXPECT_FALSE(f.tree.AllDailyExposuresValid());
}

TEST(EvalNodesHandArm, SingleAxisResultsAndRelativeWeights) {
    EvnFixtureT f(140);
    EvalRowT* x = f.Stored(51, 4, 0, 0, 4, 300, "", 1);
    f.Drop(f.Day(), x);
    EvalRowT* measurement = f.Day()->Child(0)->Child(0)->Child(0);
    // The three axis rows exist even when the result covers X alone; the free ones wait for a
    // result or a relative weight.
    EvalRowT* axes[3] = {measurement->Child(0), measurement->Child(1), measurement->Child(2)};
    EXPECT_EQ(f.tree.FindNodeOfSource(x), axes[0]);
    // Not bound, because this axis holds a result of its own instead of a part of a three-axis
    // one.
    EXPECT_FALSE(EvnNode(axes[0])->IsBound());
    // Y and Z are neither measured nor weighted.
    EXPECT_EQ(EvnNode(measurement)->value, 0);

    // Where a Y result may go: the measurement and its free Y axis only.
    EvalRowT* y = f.Stored(52, 0, 0, 0, 0, 300, "", 2);
    EXPECT_TRUE(EvnNode(measurement)->CanAccept(y));
    EXPECT_FALSE(EvnNode(axes[0])->CanAccept(y));
    EXPECT_TRUE(EvnNode(axes[1])->CanAccept(y));
    EXPECT_FALSE(EvnNode(axes[2])->CanAccept(y));
    EXPECT_TRUE(EvnNode(axes[1])->IsRelativeWeightEditable());
    // A measured axis takes no relative weight; it is what the weights of the others refer to.
    EXPECT_FALSE(EvnNode(axes[0])->IsRelativeWeightEditable());

    EvnNode(axes[1])->SetRelativeWeight(0.5);
    EvnNode(axes[2])->SetRelativeWeight(0.5);
    EXPECT_EQ(EvnNode(axes[1])->description, "50%");
    f.tree.Recompute();
    // Y and Z each count as half of the measured X: the root of 16 · (1 + 0.25 + 0.25) is 4.899.
    EXPECT_NEAR(EvnNode(measurement)->value, 4 * std::sqrt(1.5), 1e-12);
    EXPECT_EQ(measurement->texts[3], u"ahv = 4.899 m/s\u00B2");
    EXPECT_EQ(EvnNode(measurement)->duration, 300);

    // A measured Y of 3.0 (shorter) dropped on the measurement goes to the
    // Y axis and replaces its weight.
    EvalRowT* y3 = f.Stored(52, 0, 3, 0, 3, 200, "", 2);
    f.Drop(measurement, y3);
    EXPECT_EQ(f.tree.FindNodeOfSource(y3), axes[1]);
    // With two measured axes, the weight of Z refers to their vector sum: (16 + 9) · (1 + 0.25) =
    // 31.25, whose root is about 5.59.
    EXPECT_NEAR(EvnNode(measurement)->value, std::sqrt((16.0 + 9.0) * 1.25), 1e-12);
    // The shorter of the two measuring times, 300 and 200 seconds, counts for the measurement.
    EXPECT_EQ(EvnNode(measurement)->duration, 200);

    EvnNode(axes[2])->SetRelativeWeight(0.2);
    EXPECT_EQ(EvnNode(axes[2])->description, "20%");
}

TEST(EvalNodesHandArm, ThreeAxisResultReplacesTheSingleAxisOnes) {
    EvnFixtureT f(140);
    EvalRowT* x = f.Stored(51, 4, 0, 0, 4, 300, "", 1);
    f.Drop(f.Day(), x);
    EvalRowT* measurement = f.Day()->Child(0)->Child(0)->Child(0);
    EvalRowT* all = f.Stored(50, 1, 2, 2, 3, 600);
    f.Drop(measurement, all);
    // The X result is let go, the three axes now show the new result.
    EXPECT_TRUE(x->visible);
    EXPECT_EQ(f.tree.FindNodeOfSource(x), nullptr);
    EXPECT_EQ(f.tree.FindNodeOfSource(all), measurement);
    EXPECT_DOUBLE_EQ(EvnNode(measurement)->value, 3);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_TRUE(EvnNode(measurement->Child(axis))->IsBound());
    EvalRowT* y = f.Stored(52, 0, 1, 0, 1, 10, "", 2);
    // While the axes are bound, an axis row refuses even a result of its own direction; the way in
    // is the measurement row, as the next drop shows.
    EXPECT_FALSE(EvnNode(measurement->Child(1))->CanAccept(y));

    // A single Y result on the measurement lets the three-axis one go and
    // fills the Y axis alone; X and Z are then missing.
    f.Drop(measurement, y);
    EXPECT_TRUE(all->visible);
    EXPECT_EQ(f.tree.FindNodeOfSource(all), nullptr);
    EXPECT_EQ(f.tree.FindNodeOfSource(y), measurement->Child(1));
    EXPECT_FALSE(EvnNode(measurement->Child(0))->IsBound());
    // The missing axes have no relative weight either, so the vector sum is void and not just 1.
    EXPECT_EQ(EvnNode(measurement)->value, 0);
}

TEST(EvalNodesHandArm, ClearingAndDeletingGiveTheResultsBack) {
    EvnFixtureT f(140);
    EvalRowT* a = f.Stored(50, 1, 1, 1, std::sqrt(3.0), 600);
    EvalRowT* b = f.Stored(51, 2, 0, 0, 2, 600, "", 1);
    f.Drop(f.Day(), a);
    f.Drop(f.Day(), b);
    EXPECT_FALSE(a->visible);
    EXPECT_FALSE(b->visible);

    // Deleting the activity row of b deletes its nodes.
    f.Day()->DeleteChild(f.Day()->Child(1));
    EXPECT_TRUE(b->visible);
    EXPECT_FALSE(a->visible);

    // Clear empties the day but leaves its row in place, so Day() remains valid below.
    EvnNode(f.Day())->Clear();
    f.tree.Recompute();
    EXPECT_EQ(f.Day()->ChildCount(), 0);
    EXPECT_TRUE(a->visible);
    EXPECT_EQ(EvnNode(f.Day())->value, 0);
    EXPECT_EQ(f.tree.FindNodeOfSource(a), nullptr);
}

TEST(EvalNodesWholeBody, ActivityScalesTheMeanWithItsDuration) {
    EvnFixtureT f(160);
    EvalRowT* first = f.Stored(93, 0.5, 0.2, 0.3, 0.5, 600, "Stapler");
    f.Drop(f.Day(), first);
    EvalRowT* activity = f.Day()->Child(0);
    // The whole-body tree has no handle level: the measurement hangs directly below the activity,
    // which takes the mean itself.
    EvalRowT* measurement = activity->Child(0);
    EXPECT_EQ(activity->texts[0], "Taetigkeit");
    EXPECT_EQ(EvnNode(activity)->duration, 600);
    EXPECT_NEAR(EvnNode(activity)->value, 0.5 * std::sqrt(600.0 / 28800), 1e-12);
    EXPECT_EQ(activity->texts[2], "00:10:00");
    EXPECT_EQ(measurement->texts[3], u"aw = 0.500 m/s\u00B2");

    // A second 10-minute measurement keeps the duration taken before.
    f.Drop(activity, f.Stored(93, 0.7, 0.2, 0.3, 0.7, 600));
    // Two times are at work here. The mean runs over both measurements, the root of 0.37 or about
    // 0.608, while the scaling uses the activity's own 600 seconds, which gives about 0.088.
    EXPECT_EQ(EvnNode(activity)->duration, 600);
    EXPECT_NEAR(EvnNode(activity)->value,
                std::sqrt((0.25 * 600 + 0.49 * 600) / 1200) * std::sqrt(600.0 / 28800), 1e-12);

    // Entered 04:00:00 with the first measurement alone: 0.354 m/s², the
    // partial exposure of its X axis, which decides.
    activity->DeleteChild(activity->Child(1));
    // Four of eight hours give a factor of about 0.707, so 0.5 becomes 0.354. X decides as the
    // largest of 0.5, 0.2 and 0.3.
    EvnNode(activity)->duration = 4 * 3600;
    f.tree.Recompute();
    EXPECT_EQ(activity->texts[3], u"awe = 0.354 m/s\u00B2 (X-Achse)");
    // With one activity left, the day takes over its value and duration.
    EXPECT_NEAR(EvnNode(f.Day())->value, 0.5 * std::sqrt(0.5), 1e-12);
    EXPECT_EQ(EvnNode(f.Day())->duration, 4 * 3600);
}

TEST(EvalNodesWholeBody, MeasurementHasOneBoundRowPerActiveAxis) {
    struct CaseT {
        int axisMask;
        std::vector<const char*> names;
        std::vector<const char*> prefixes;
    };
    const std::vector<CaseT> cases = {
        {7, {"X-Wert", "Y-Wert", "Z-Wert"}, {"awx = ", "awy = ", "awz = "}},
        {5, {"X-Wert", "Z-Wert"}, {"awx = ", "awz = "}},
        {4, {"Z-Wert"}, {"awz = "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axisMask);
        EvnFixtureT f(161);
        f.Drop(f.Day(), f.Stored(93, 0.4, 0.6, 0.8, 1.0, 3600, "", c.axisMask));
        EvalRowT* measurement = f.Day()->Child(0)->Child(0);
        ASSERT_EQ(measurement->ChildCount(), static_cast<int>(c.names.size()));
        // The row's index is not the axis: with mask 5 the second row is Z.
        for (int i = 0; i < measurement->ChildCount(); ++i) {
            EvalNodeT* axis = EvnNode(measurement->Child(i));
            EXPECT_EQ(axis->name, c.names[static_cast<std::size_t>(i)]);
            EXPECT_EQ(axis->valuePrefix, c.prefixes[static_cast<std::size_t>(i)]);
            EXPECT_TRUE(axis->IsBound());
            EXPECT_FALSE(axis->IsRelativeWeightEditable());
            // Rebuilds the stored 0.4, 0.6 and 0.8 from the node's own axis number, so a Z row
            // that showed the Y value would fail.
            EXPECT_DOUBLE_EQ(axis->value, 0.4 + 0.2 * dynamic_cast<EvalAxis2631T*>(axis)->axis);
        }
        // This is the total passed to Stored, which differs from each axis value, so the
        // measurement cannot have taken the largest axis instead.
        EXPECT_EQ(EvnNode(measurement)->value, 1.0);
    }
}

TEST(EvalNodesWholeBody, ShortMeasuringTimeIsFlaggedAgainstTheModesMinimum) {
    // Entry 93 recommends 227 s.
    struct CaseT {
        double seconds;
        bool flagged;
    };
    for (const auto& c : std::vector<CaseT>{{226, true}, {227, false}}) {
        SCOPED_TRACE(c.seconds);
        EvnFixtureT f(160);
        // Pins the catalogue's figure first: 226 and 227 seconds test the limit just as long as it
        // is 227. In the hand-arm tree above, a handle is already long enough with 60 seconds.
        ASSERT_EQ(MeasurementModeT(93).duration, 227);
        f.Drop(f.Day(), f.Stored(93, 0.5, 0, 0, 0.5, c.seconds));
        EXPECT_EQ(EvnNode(f.Day()->Child(0))->shortDuration, c.flagged);
        // The flag climbs from the activity to the day.
        EXPECT_EQ(EvnNode(f.Day())->shortDuration, c.flagged);
    }
}

TEST(EvalNodesWholeBody, EditedRemarkReachesTheMeasurementRow) {
    EvnFixtureT f(160);
    f.Drop(f.Day(), f.Stored(93, 0.5, 0, 0, 0.5, 600, "alt"));
    // Changed after the drop and behind the tree's back: Recompute has to read the remark from the
    // result again. The row shows its first line alone.
    f.results[0]->remarks = "neu\r\nzweite Zeile";
    f.tree.Recompute();
    EXPECT_EQ(f.Day()->Child(0)->Child(0)->texts[1],
              "1. " + f.results[0]->mode->GetShortName() + ": neu");
}

TEST(EvalNodesTree, TextsAndDamagedDurations) {
    EvnFixtureT f(160);
    EvalNodeT* day = EvnNode(f.Day());
    // Set directly on the node and read without a Recompute, which would replace the value with
    // that of the empty day.
    day->value = 123456;
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    EXPECT_EQ(EvalNodeText(*day, comma), u"A(8) = >99999 m/s\u00B2");
    day->value = 1.25;
    EXPECT_EQ(EvalNodeText(*day, comma), u"A(8) = 1,250 m/s\u00B2");
    // A negative value gives an empty text, without prefix or unit.
    day->value = -1;
    EXPECT_EQ(EvalNodeText(*day), "");

    // A stored duration that is no number or out of range counts as none.
    for (double seconds : {std::numeric_limits<double>::quiet_NaN(), 1e300, -5.0}) {
        EvnFixtureT g(160);
        g.Drop(g.Day(), g.Stored(93, 0.5, 0, 0, 0.5, seconds));
        EvalNodeT* measurement = EvnNode(g.Day()->Child(0)->Child(0));
        // 1e300 is held at the largest int. A NaN fails the comparison with 0, so it falls to the
        // 0 branch together with -5.
        EXPECT_EQ(measurement->duration, seconds > 0 ? std::numeric_limits<int>::max() : 0);
    }
}

TEST(EvalNodesTree, DailyExposuresSideBySide) {
    EvnFixtureT f(140);
    f.tree.AddDailyExposure();
    ASSERT_EQ(f.tree.evalList.ChildCount(), 2);
    // The two casts tell the kinds of day apart: type 140 builds an EvalAEightT, whereas 162
    // further down builds an EvalDay2631T.
    EXPECT_NE(dynamic_cast<EvalAEightT*>(EvnNode(f.Day(1))), nullptr);
    EXPECT_EQ(dynamic_cast<EvalDay2631T*>(EvnNode(f.Day(1))), nullptr);
    f.Drop(f.Day(0), f.Stored(50, 1, 0, 0, 1, 600));
    // One empty daily exposure is enough to make the whole tree invalid, although the first one
    // has its value.
    EXPECT_FALSE(f.tree.AllDailyExposuresValid());
    EvalRowT* second = f.Stored(50, 2, 0, 0, 2, 600);
    f.Drop(f.Day(1), second);
    EXPECT_TRUE(f.tree.AllDailyExposuresValid());
    // The search goes through each daily exposure, not just the first.
    EXPECT_EQ(f.tree.FindNodeOfSource(second), f.Day(1)->Child(0)->Child(0)->Child(0));

    EvnFixtureT w(162);
    EXPECT_NE(dynamic_cast<EvalDay2631T*>(EvnNode(w.Day())), nullptr);
    EXPECT_TRUE(EvnNode(w.Day())->IsDescriptionEditable());
    // The day's duration is the sum over its activities, so it is not open to entry.
    EXPECT_FALSE(EvnNode(w.Day())->IsDurationEditable());
}

} // namespace

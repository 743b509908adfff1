// Whole-body daily exposures against numpy (tests/data/make_daily_exposure.py,
// its output daily_exposure.txt): modes whose total is the largest axis are
// evaluated per axis and the largest A(8) decides, vector sums combine their
// totals, and a day of mixed kinds gives no value. Each case is built as the
// window builds it, one drop at a time, durations entered afterwards.
#include "EvalProtocol.h"

#include "DataTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The members stand in the order in which the columns of a "meas" row are read.
struct WbeMeasT {
    unsigned mode = 0;
    int axisMask = 0;
    double x = 0, y = 0, z = 0, total = 0, seconds = 0;
};

// What numpy says of an activity or a day; a field written "-" reads as
// absent (axis -1, numbers 0).
struct WbeExpectT {
    // One of "perAxis", "total" and "mixed". It decides which of the other members are compared
    // and how the row text is put together.
    std::string kind;
    int duration = 0;
    double axis[3] = {0, 0, 0};
    double value = 0;
    int decidingAxis = -1;
    double good = 0, acceptable = 0; // activities
    std::string rating;              // days
    std::string shown;
};

struct WbeActivityT {
    // 0 means that no duration was entered, and the activity keeps the one the tree works out.
    int entered = 0;
    std::vector<WbeMeasT> measurements;
    WbeExpectT expect;
};

struct WbeCaseT {
    int type = 0;
    std::vector<WbeActivityT> activities;
    WbeExpectT day;
};

// Reads a word first, because reading "-" straight into a double would fail the stream and lose
// the rest of the row. std::stod throws on a word that is no number, an empty one at the end of a
// short row included.
double WbeNumber(std::istream& in) {
    std::string word;
    in >> word;
    return word == "-" ? 0.0 : std::stod(word);
}

int WbeAxis(std::istream& in) {
    std::string word;
    in >> word;
    return word == "X" ? 0 : word == "Y" ? 1 : word == "Z" ? 2 : -1;
}

// Reads the index from the row and makes room for it, so index 2 in an empty case creates
// activities 0 to 2. A later call may resize the vector, so the reference is good only until then.
WbeActivityT& WbeActivity(WbeCaseT& c, std::istream& in) {
    std::size_t index = 0;
    in >> index;
    if (c.activities.size() <= index)
        c.activities.resize(index + 1);
    return c.activities[index];
}

std::map<std::string, WbeCaseT> WbeCases() {
    std::map<std::string, WbeCaseT> cases;
    std::vector<std::string> order;
    const bool read = testdata::ForEachRow(
        std::string(PX_TEST_DATA_DIR) + "/daily_exposure.txt",
        [&](const std::string& tag, std::istream& in) {
            std::string name;
            in >> name;
            // The case comes into being at the first row that names it, so its rows need no
            // particular order.
            WbeCaseT& c = cases[name];
            if (tag == "case") {
                in >> c.type;
            } else if (tag == "meas") {
                WbeActivityT& a = WbeActivity(c, in);
                WbeMeasT m;
                in >> m.mode >> m.axisMask >> m.x >> m.y >> m.z >> m.total >> m.seconds;
                a.measurements.push_back(m);
            } else if (tag == "entered") {
                WbeActivityT& a = WbeActivity(c, in);
                a.entered = static_cast<int>(WbeNumber(in));
            } else if (tag == "activity" || tag == "day") {
                // A day row has no index, whereas for an activity WbeActivity must take the index
                // off the stream before the kind is read. The columns up to the deciding axis are
                // common to both; then a day has its rating and an activity its two times, and the
                // shown text ends both.
                WbeExpectT& e = tag == "day" ? c.day : WbeActivity(c, in).expect;
                in >> e.kind;
                e.duration = static_cast<int>(WbeNumber(in));
                for (double& v : e.axis)
                    v = WbeNumber(in);
                e.value = WbeNumber(in);
                e.decidingAxis = WbeAxis(in);
                if (tag == "day") {
                    in >> e.rating;
                } else {
                    e.good = WbeNumber(in);
                    e.acceptable = WbeNumber(in);
                }
                in >> e.shown;
            }
            EXPECT_FALSE(in.fail()) << tag << " " << name;
        });
    EXPECT_TRUE(read);
    return cases;
}

// Owns the modes and results to which the rows keep plain pointers. Holding them by unique_ptr
// keeps their addresses while the vectors grow, and as they are declared before the tree they are
// destroyed after it.
struct WbeTreeT {
    std::vector<std::unique_ptr<MeasurementModeT>> modes;
    std::vector<std::unique_ptr<ResultT>> results;
    EvalTreeT tree;

    explicit WbeTreeT(int type) { tree.SetInstrumentType(type); }

    EvalRowT* Stored(const WbeMeasT& m) {
        modes.push_back(std::make_unique<MeasurementModeT>(m.mode));
        // The mask from the data replaces the one the mode was constructed with, so a case can
        // switch axes off.
        modes.back()->axisMask = static_cast<std::uint8_t>(m.axisMask);
        auto result = std::make_unique<ResultT>();
        result->mode = modes.back().get();
        result->number = static_cast<int>(results.size()) + 1;
        result->value[0] = m.x;
        result->value[1] = m.y;
        result->value[2] = m.z;
        result->total = m.total;
        result->duration = m.seconds;
        results.push_back(std::move(result));
        EvalRowT* row = tree.valuesList.AddChild();
        row->result = results.back().get();
        return row;
    }

    // What the window does on a drop.
    void Drop(EvalRowT* target, EvalRowT* values) {
        ASSERT_TRUE(target->node->CanAccept(values));
        target->node->AddMeasurement(values);
        values->visible = false;
        tree.Recompute();
    }
};

// A mixed node shows a sentence in place of a number, without the prefix. The deciding axis is
// named only for the per-axis kind, since a vector sum has none.
UnicodeString WbeRowText(const char* prefix, const WbeExpectT& e) {
    if (e.kind == "mixed")
        return "kein Wert: Messungen mit verschieden gebildetem Gesamtwert gemischt";
    UnicodeString text = UnicodeString(prefix) + e.shown.c_str() + u" m/s\u00B2";
    if (e.kind == "perAxis")
        text += " (" + EvalAxisWord(e.decidingAxis) + ")";
    return text;
}

int WbeKind(const std::string& kind) {
    return kind == "perAxis" ? 0 : kind == "total" ? 1 : EvalMixedTotalKinds;
}

void WbeExpectNode(const EvalNodeT& node, const WbeExpectT& e) {
    EXPECT_EQ(node.totalKind, WbeKind(e.kind));
    EXPECT_EQ(node.duration, e.duration);
    EXPECT_NEAR(node.value, e.value, 1e-12);
    EXPECT_EQ(node.decidingAxis, e.decidingAxis);
    // Axis values are compared only where the kind is formed from them.
    if (e.kind != "perAxis")
        return;
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(node.axisValues[axis], e.axis[axis], 1e-12) << "axis " << axis;
}

TEST(WholeBodyExposure, DaysAgainstNumpy) {
    const auto cases = WbeCases();
    ASSERT_FALSE(cases.empty());
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        WbeTreeT f(c.type);
        EvalRowT* day = f.tree.evalList.Child(0);
        for (std::size_t i = 0; i < c.activities.size(); ++i) {
            const WbeActivityT& a = c.activities[i];
            ASSERT_FALSE(a.measurements.empty());
            // The first measurement is dropped on the day, which makes a new activity at the end,
            // so Child(i) exists only after this drop. Further measurements go onto that activity.
            f.Drop(day, f.Stored(a.measurements[0]));
            EvalRowT* activity = day->Child(static_cast<int>(i));
            for (std::size_t j = 1; j < a.measurements.size(); ++j)
                f.Drop(activity, f.Stored(a.measurements[j]));
            if (a.entered > 0) {
                // Writing the duration changes no result by itself; the day and its A(8) follow
                // with the Recompute.
                activity->node->duration = a.entered;
                f.tree.Recompute();
            }
        }

        // The checks wait until all activities are built, so they see the final state of the tree.
        for (std::size_t i = 0; i < c.activities.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "activity " << i);
            const WbeExpectT& e = c.activities[i].expect;
            const EvalRowT* row = day->Child(static_cast<int>(i));
            WbeExpectNode(*row->node, e);
            EXPECT_EQ(row->texts[3], WbeRowText("awe = ", e));
            double good = 0;
            double acceptable = 0;
            // For a mixed activity the call must return false and give 0 for both times, which is
            // how "-" is read from the data.
            EXPECT_EQ(PermissibleExposureTimes(c.type, *row->node, good, acceptable),
                      e.kind != "mixed");
            EXPECT_NEAR(good, e.good, 1e-6);
            EXPECT_NEAR(acceptable, e.acceptable, 1e-6);
        }

        const EvalNodeT& node = *day->node;
        WbeExpectNode(node, c.day);
        EXPECT_EQ(day->texts[3], WbeRowText("A(8) = ", c.day));
        EXPECT_STREQ(DailyExposureRatingKey(c.type, node), c.day.rating.c_str());
        EXPECT_EQ(f.tree.AllDailyExposuresValid(), c.day.kind != "mixed");

        // The protocol states the same value and rating, and times only for
        // activities that have them.
        TStringList lines;
        WriteDailyExposureProtocol(c.type, &node, lines, TFormatSettings());
        ASSERT_GT(lines.Count(), 4);
        EXPECT_EQ(lines[3], "Wert: " + WbeRowText("A(8) = ", c.day));
        int rated = 0;
        int timed = 0;
        for (int i = 0; i < lines.Count(); ++i) {
            // Pos counts from 1 and gives 0 if nothing is found: 1 means the line begins with the
            // text, and more than 0 below means it occurs anywhere.
            if (lines[i].Pos("Bewertung: ") == 1) {
                ++rated;
                EXPECT_EQ(lines[i], "Bewertung: " + UnicodeString(c.day.rating.c_str()));
            }
            timed += lines[i].Pos("Zulaessige taegliche Belastung") > 0;
        }
        EXPECT_EQ(rated, 1);
        // An activity with a value has two lines of permissible times and a mixed one has none:
        // three activities with one mixed give 4.
        int expectedTimed = 0;
        for (const auto& a : c.activities)
            expectedTimed += a.expect.kind == "mixed" ? 0 : 2;
        EXPECT_EQ(timed, expectedTimed);
    }
}

} // namespace

// The whole measurement against the numpy oracle: a synthetic run-up and
// coast-down through the engine, orders 1, 2 and 3:2 with every time index
// and with the prefilter, each channel's bins of all five methods compared
// with data/runup_oracle.txt (written by data/runup_oracle.py).
#include "FennicSpeedChannelSupport.h"
#include "RunUpSignal.h"

#include "DataSets.h"
#include "DataTable.h"
#include "FennicSpeedFrameSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using fennicspeed_rig::FennicSpeedRig;
using fennicspeed_test::Configure;
using fennicspeed_test::PrepareChannel;

struct OracleBinT {
    int method;
    double start;
    double width;
    double count;
    double amplitude;
    double phase;
};

// Oracle bins by case name.
std::map<std::string, std::vector<OracleBinT>> ReadOracle() {
    std::map<std::string, std::vector<OracleBinT>> cases;
    const bool read = testdata::ForEachRow(
        PX_TEST_DATA_DIR "/runup_oracle.txt", [&cases](const std::string& tag, std::istream& fields) {
            OracleBinT bin{};
            int index = 0;
            fields >> bin.method >> index >> bin.start >> bin.width >> bin.count >> bin.amplitude >>
                bin.phase;
            if (fields)
                cases[tag].push_back(bin);
        });
    EXPECT_TRUE(read);
    return cases;
}

struct CaseT {
    const char* name;
    int nom;
    int den;
    int timeIndex;
    bool prefilter;
};

constexpr CaseT Cases[] = {
    {"order1_t0", 1, 1, 0, false},     {"order1_t1", 1, 1, 1, false},
    {"order1_t2", 1, 1, 2, false},     {"order1_pre", 1, 1, 0, true},
    {"order2_t0", 2, 1, 0, false},     {"order2_t1", 2, 1, 1, false},
    {"order2_t2", 2, 1, 2, false},     {"order2_pre", 2, 1, 0, true},
    {"order3:2_t0", 3, 2, 0, false},   {"order3:2_t1", 3, 2, 1, false},
    {"order3:2_t2", 3, 2, 2, false},   {"order3:2_pre", 3, 2, 0, true},
    {"order1_t-1", 1, 1, -1, false},   {"order1_t-2", 1, 1, -2, false},
    {"order2_t-1", 2, 1, -1, false},   {"order2_t-2", 2, 1, -2, false},
    {"order3:2_t-1", 3, 2, -1, false}, {"order3:2_t-2", 3, 2, -2, false},
};

// One channel's data set against its oracle bins: every bin's count,
// amplitude within 1 % + 0.002 of the case's largest, phase within 2°
// where the amplitude is above a tenth of the largest; no bins beyond.
void ExpectMatchesOracle(speedsets::DataSetT& set, const std::vector<OracleBinT>& bins) {
    ASSERT_FALSE(bins.empty());
    double largest = 0.0;
    for (const OracleBinT& b : bins)
        largest = std::max(largest, b.amplitude);
    double counts[5] = {};
    for (const OracleBinT& b : bins) {
        SCOPED_TRACE(::testing::Message() << "method " << b.method << " bin " << b.start);
        counts[b.method] += b.count;
        ASSERT_TRUE(set.SelectRange(b.start + b.width / 2, b.width / 2, b.method));
        EXPECT_EQ(set.GetCount(), b.count);
        EXPECT_NEAR(set.GetAmplitude(), b.amplitude, 0.01 * b.amplitude + 0.002 * largest);
        if (b.amplitude > largest / 10) {
            EXPECT_NEAR(std::remainder(set.GetPhase(false) - b.phase, 360.0), 0.0, 2.0);
        }
    }
    for (int m = 0; m < 5; ++m) {
        const double start = set.GetStart(m);
        const double span = set.GetEnd(m) - start;
        const double total = set.SelectRange(start, span, m) ? set.GetCount() : 0.0;
        EXPECT_EQ(total, counts[m]) << "method " << m;
    }
}

TEST(RunUp, OrdersOverSpeedMatchTheOracle) {
    const auto oracle = ReadOracle();
    constexpr std::size_t PerRig = 4;
    std::size_t count = 0;
    for (std::size_t first = 0; first < std::size(Cases); first += count) {
        // Differentiation needs a sensor below acceleration: the rigs of the
        // negative time indexes measure with displacement sensors.
        const bool differentiating = Cases[first].timeIndex < 0;
        count = 0;
        while (count < PerRig && first + count < std::size(Cases) &&
               (Cases[first + count].timeIndex < 0) == differentiating)
            ++count;
        fennicspeed_rig::RigOptions options = fennicspeed_rig::RunUpOptions();
        options.type = 430;
        FennicSpeedRig rig(options);
        if (differentiating)
            for (auto& sensor : rig.sensors)
                sensor->SetQuantityID(3, true);
        fennicspeed_rig::ApplyRunUp(rig);
        for (std::size_t k = 0; k < count; ++k) {
            const CaseT& c = Cases[first + k];
            FennicSpeedChannel* ch = PrepareChannel(rig, static_cast<int>(k));
            const std::string n = std::to_string(k);
            // The 3:2 order has an input of its own.
            const int input = c.den == 2 ? 1 : 0;
            std::vector<std::string> lines = {
                "OpMode " + n + "=" + (c.prefilter ? "2" : "0"),
                "OrderNom " + n + "=" + std::to_string(c.nom),
                "OrderDen " + n + "=" + std::to_string(c.den),
                "Input " + n + "=" + rig.InputID(input).ToUtf8(),
                // Gain 100: the converter's step stays far below the orders.
                "Gain " + n + "=2"};
            if (c.prefilter) {
                lines.push_back("fmin " + n + "=" + std::to_string(fennicspeed_rig::runup::PrefilterLow));
                lines.push_back("fmax " + n + "=" + std::to_string(fennicspeed_rig::runup::PrefilterHigh));
            }
            Configure(ch, lines);
            ch->Frame->OnSensorChange(ch->GetInput24()->GetCurrentInput());
            lines.push_back("TimeIndex " + n + "=" + std::to_string(c.timeIndex));
            Configure(ch, lines);
            ASSERT_EQ(ch->GetInput24()->GetActiveTimeIndex(), c.timeIndex) << c.name;
        }
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Cycles(fennicspeed_rig::runup::Cycles);
        for (std::size_t k = 0; k < count; ++k) {
            const CaseT& c = Cases[first + k];
            SCOPED_TRACE(c.name);
            const auto found = oracle.find(c.name);
            ASSERT_NE(found, oracle.end());
            FennicSpeedChannel* ch = rig.Channel(static_cast<int>(k));
            ASSERT_NE(ch->DataSet, nullptr);
            EXPECT_DOUBLE_EQ(ch->Order, static_cast<double>(c.nom) / c.den);
            ExpectMatchesOracle(*ch->DataSet, found->second);
        }
    }
}

} // namespace

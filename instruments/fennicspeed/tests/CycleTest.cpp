// Measurement start and stop, the speed path under the tacho input, the
// speeds of a cycle, the speed trend and cycles without complete data, on
// the rig as the manager drives the window.
#include "FennicSpeedRigSupport.h"
#include "FrequencyHistory.h"
#include "RunUpSignal.h"

#include "DataTable.h"
#include "RecordingManager.h"

#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

namespace {

using fennicspeed_rig::FennicSpeedRig;

// The speed-mode vector modules and the speed modules directly under a
// module.
struct SpeedModules {
    std::vector<VAZVector*> vectors;
    std::vector<VAZSpeed*> speeds;
};

SpeedModules SpeedModulesUnder(VAZModule* parent) {
    SpeedModules found;
    for (const auto& info : parent->GetConnectedModuleList()) {
        if (auto* vector = dynamic_cast<VAZVector*>(info.module); vector && vector->IsSpeedMode())
            found.vectors.push_back(vector);
        if (auto* speed = dynamic_cast<VAZSpeed*>(info.module))
            found.speeds.push_back(speed);
    }
    return found;
}

int OnOffNotifications(const FennicSpeedRig& rig) {
    return rig.manager.Count(InstrumentRequest::OnOffChanged);
}

std::string Caption(const TForm_FennicSpeed* form) {
    return form->VrPowerButton1->Caption().ToUtf8();
}

TEST(FennicSpeedCycle, StartBuildsOneSpeedPathUnderTheTachoInput) {
    struct Case {
        double minSpeedHz;
        double speedFactor;
        double processTime;
    } const cases[] = {
        {1.0, 1.0, 1.1},
        {1.0, 2.0, 2.2},
        // Outside what the engine accepts the time is clamped.
        {0.01, 1.0, 60.0},
        {5000.0, 1.0, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minSpeedHz);
        SCOPED_TRACE(c.speedFactor);
        FennicSpeedRig rig;
        TForm_FennicSpeed* form = rig.form;
        VAZInput* tacho = rig.inputs[0].get();
        form->MinSpeedHz = c.minSpeedHz;
        form->SpeedFactor = c.speedFactor;
        // Twice in a row: the second start is a restart that reuses nothing
        // twice.
        ASSERT_EQ(rig.SwitchOn(), 0);
        ASSERT_EQ(rig.SwitchOn(), 0);
        // On, off and on again.
        EXPECT_EQ(OnOffNotifications(rig), 3);
        EXPECT_TRUE(form->SwitchedOn);
        EXPECT_EQ(Caption(form), "Stop");
        EXPECT_TRUE(form->VrPowerButton1->Active());

        const SpeedModules modules = SpeedModulesUnder(tacho);
        ASSERT_EQ(modules.vectors.size(), 1u);
        ASSERT_EQ(modules.speeds.size(), 1u);
        VAZVector* vector = modules.vectors[0];
        VAZSpeed* speed = modules.speeds[0];
        EXPECT_EQ(vector->GetOrder(), -1);
        EXPECT_EQ(vector->GetPulsesPerRevolution(), 1);
        EXPECT_NEAR(vector->GetProcessTime(), c.processTime, c.processTime * 1e-9);
        EXPECT_NEAR(speed->GetProcessTime(), c.processTime, c.processTime * 1e-9);
        EXPECT_NEAR(speed->GetAveragingDuration(), 1.0 / rig.Options().frameRate, 1e-9);
        EXPECT_EQ(form->VectorEndpoint->GetParent(), vector);
        EXPECT_EQ(form->SpeedEndpoint->GetParent(), speed);

        // A fresh history and cycle state.
        ASSERT_NE(form->History, nullptr);
        EXPECT_EQ(form->History->Count(), 1u);
        EXPECT_EQ(form->History->Speeds[0], 0.0);
        EXPECT_DOUBLE_EQ(form->History->Tolerance(), form->SpeedResolution * 1e-6);
        EXPECT_DOUBLE_EQ(form->LowerBinMargin, form->SpeedResolution * 1e-6);
        EXPECT_DOUBLE_EQ(form->UpperBinMargin, form->SpeedResolution * (1.0 - 1e-6));
        EXPECT_EQ(form->LastSpeed, -1.0);
        EXPECT_EQ(form->MeasurementClock, 0.0);

        // Stopping releases the speed path; a second stop does nothing.
        EXPECT_EQ(rig.SwitchOff(), 0);
        EXPECT_FALSE(form->SwitchedOn);
        EXPECT_EQ(Caption(form), "Start");
        EXPECT_FALSE(form->VrPowerButton1->Active());
        EXPECT_EQ(form->VectorEndpoint->GetParent(), nullptr);
        EXPECT_EQ(form->SpeedEndpoint->GetParent(), nullptr);
        const SpeedModules left = SpeedModulesUnder(tacho);
        EXPECT_TRUE(left.vectors.empty());
        EXPECT_TRUE(left.speeds.empty());
        EXPECT_EQ(rig.SwitchOff(), 0);
        EXPECT_EQ(OnOffNotifications(rig), 4);
        // The history of the measurement stays for the display.
        EXPECT_NE(form->History, nullptr);
    }
}

TEST(FennicSpeedCycle, StartIsRefusedWithoutSpeedSourceOrAnalogInput) {
    struct Case {
        const char* name;
        void (*breakIt)(FennicSpeedRig& rig);
    } const cases[] = {
        {"no tacho input", [](FennicSpeedRig& rig) { rig.Channel(0)->GetInput1()->ClearInput(); }},
        {"channel 1 without its analog input",
         [](FennicSpeedRig& rig) { rig.form->DeactivateInput(rig.Channel(0)->GetInput24()); }},
        {"channel 1 with no input chosen",
         [](FennicSpeedRig& rig) { rig.Channel(0)->GetInput24()->ClearInput(); }},
        {"a second channel in use without an analog input",
         [](FennicSpeedRig& rig) {
             rig.AddChannel();
             rig.form->DeactivateInput(rig.Channel(1)->GetInput24());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FennicSpeedRig rig;
        c.breakIt(rig);
        EXPECT_EQ(rig.SwitchOn(), -105);
        EXPECT_EQ(OnOffNotifications(rig), 0);
        TForm_FennicSpeed* form = rig.form;
        EXPECT_FALSE(form->SwitchedOn);
        EXPECT_EQ(Caption(form), "Start");
        EXPECT_EQ(form->History, nullptr);
        EXPECT_EQ(form->VectorEndpoint->GetParent(), nullptr);
        EXPECT_EQ(form->SpeedEndpoint->GetParent(), nullptr);
        for (const auto& input : rig.inputs) {
            const SpeedModules modules = SpeedModulesUnder(input.get());
            EXPECT_TRUE(modules.vectors.empty());
            EXPECT_TRUE(modules.speeds.empty());
        }
        // Cycles of a refused start change nothing.
        rig.Cycles(2);
        EXPECT_EQ(form->MeasurementClock, 0.0);
    }
}

TEST(FennicSpeedCycle, SpeedsAreMovedAwayFromBinEdges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double speed;
        double width;
        double stored;
        // The bin the stored speed floors into (with a width).
        double bin;
    } const cases[] = {
        {10.0, 0.2, 10.0000002, 50},
        {10.00000005, 0.2, 10.00000025, 50},
        {10.19999999, 0.2, 10.19999979, 50},
        {10.1, 0.2, 10.1, 50},
        {0.0, 0.2, 0.0, 0},
        {-10.0, 0.2, -10.0, -50},
        {1000.0, 0.05, 1000.00000005, 20000},
        {10.0, 0.0, 10.0, 0},
        {10.0, -0.2, 10.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        SCOPED_TRACE(c.width);
        const double stored = TForm_FennicSpeed::AwayFromBinEdge(c.speed, c.width);
        EXPECT_NEAR(stored, c.stored, 1e-12);
        if (c.width > 0.0) {
            EXPECT_EQ(std::floor(stored / c.width), c.bin);
        }
    }
    EXPECT_TRUE(std::isnan(TForm_FennicSpeed::AwayFromBinEdge(nan, 0.2)));
}

// Writes records into an endpoint's out buffer as its parent would and
// hands the endpoint to the window.
template <class V>
int Deliver(TForm_FennicSpeed* form, VAZEndpoint* endpoint, VAZDataTypeT type,
            const std::vector<V>& values) {
    auto* buffer = static_cast<V*>(endpoint->GetOutBuffer(type));
    if (buffer == nullptr || values.size() > endpoint->GetOBSize())
        return -1;
    for (std::size_t k = 0; k < values.size(); ++k)
        buffer[k] = values[k];
    endpoint->SetOBNumValuesAvailable(static_cast<unsigned>(values.size()));
    return form->ProcessEndpointData(endpoint);
}

int DeliverPulseRates(TForm_FennicSpeed* form, const std::vector<double>& rates) {
    std::vector<std::complex<double>> records;
    for (double r : rates)
        records.emplace_back(r, 0.0);
    return Deliver(form, form->VectorEndpoint, VAZ_DT_COMPLEX_DOUBLE, records);
}

TEST(FennicSpeedCycle, CycleSpeedsAndTheHistoryFollowTheSpeedRecords) {
    struct Case {
        bool averaging;
        double historySpeed;
    } const cases[] = {{false, 10.0}, {true, 11.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.averaging);
        FennicSpeedRig rig;
        TForm_FennicSpeed* form = rig.form;
        ASSERT_NE(form->CheckBox_SpeedAveraging, nullptr);
        form->CheckBox_SpeedAveraging->SetChecked(c.averaging);
        form->SpeedFactor = 2.0;
        ASSERT_EQ(rig.SwitchOn(), 0);

        // Pulse rates times the speed factor; the first lies on a bin edge.
        ASSERT_EQ(DeliverPulseRates(form, {5.0, 5.5, 6.0}), 0);
        ASSERT_EQ(form->CycleSpeeds.size(), 3u);
        EXPECT_NEAR(form->CycleSpeeds[0], 10.0000002, 1e-12);
        EXPECT_NEAR(form->CycleSpeeds[1], 11.0000002, 1e-12);
        EXPECT_NEAR(form->CycleSpeeds[2], 12.0000002, 1e-12);
        ASSERT_EQ(form->History->Count(), 2u);
        EXPECT_NEAR(form->History->Speeds[1], c.historySpeed, 1e-9);

        // A call without records adds nothing; a speed of 0 reaches the
        // cycle's list but not the history.
        ASSERT_EQ(DeliverPulseRates(form, {}), 0);
        EXPECT_EQ(form->CycleSpeeds.size(), 3u);
        form->CycleSpeeds.clear();
        ASSERT_EQ(DeliverPulseRates(form, {0.0}), 0);
        EXPECT_EQ(form->CycleSpeeds.size(), 1u);
        EXPECT_EQ(form->History->Count(), 2u);
    }
}

TEST(FennicSpeedCycle, SpeedTrendComparesEachValueWithThePrevious) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    ASSERT_EQ(rig.SwitchOn(), 0);
    struct Step {
        std::vector<double> values;
        int trend;
        double last;
    } const steps[] = {
        {{12.0}, 0, 12.0},       // the first value
        {{12.0}, 0, 12.0},       // equal
        {{12.5}, 1, 12.5},       // larger
        {{}, 1, 12.5},           // no value changes nothing
        {{11.0}, -1, 11.0},      // smaller
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.last);
        ASSERT_EQ(Deliver(form, form->SpeedEndpoint, VAZ_DT_FRAME_DOUBLE, step.values), 0);
        EXPECT_EQ(form->SpeedTrend, step.trend);
        EXPECT_EQ(form->LastSpeed, step.last);
    }
    // A restart forgets the previous speed.
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(form->LastSpeed, -1.0);
    EXPECT_EQ(form->SpeedTrend, 0);
}

void ExpectTimesNeverDecrease(const FrequencyHistoryT& history) {
    for (std::size_t k = 1; k < history.Count(); ++k)
        EXPECT_LE(history.Times[k - 1], history.Times[k]) << k;
}

// The speed lists and trends of the synthetic run-up, cycle by cycle, as
// data/runup_oracle.py follows the tacho through the engine's estimators.
TEST(FennicSpeedCycle, RunUpSpeedsAndTrendsMatchTheOracle) {
    struct Row {
        int trend;
        std::vector<double> speeds;
    };
    std::vector<Row> rows;
    ASSERT_TRUE(testdata::ForEachRow(PX_TEST_DATA_DIR "/runup_speeds.txt",
                                     [&rows](const std::string& tag, std::istream& fields) {
                                         if (tag != "cycle")
                                             return;
                                         int index = 0;
                                         Row row;
                                         fields >> index >> row.trend;
                                         for (double s = 0.0; fields >> s;)
                                             row.speeds.push_back(s);
                                         rows.push_back(row);
                                     }));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(fennicspeed_rig::runup::Cycles));

    FennicSpeedRig rig(fennicspeed_rig::RunUpOptions());
    fennicspeed_rig::ApplyRunUp(rig);
    TForm_FennicSpeed* form = rig.form;
    ASSERT_EQ(rig.SwitchOn(), 0);
    std::size_t records = 0;
    for (std::size_t cycle = 0; cycle < rows.size(); ++cycle) {
        SCOPED_TRACE(cycle);
        rig.AcquisitionPass();
        ASSERT_EQ(form->CycleSpeeds.size(), rows[cycle].speeds.size());
        for (std::size_t k = 0; k < rows[cycle].speeds.size(); ++k)
            EXPECT_NEAR(form->CycleSpeeds[k], rows[cycle].speeds[k], 1e-9);
        EXPECT_EQ(form->SpeedTrend, rows[cycle].trend);
        records += rows[cycle].speeds.size();
        form->VirtF(407, nullptr);
    }
    EXPECT_GT(records, 140u);
    EXPECT_TRUE(form->CycleSpeeds.empty());
    EXPECT_NEAR(form->MeasurementClock, fennicspeed_rig::runup::Cycles / rig.Options().frameRate,
                1e-9);

    // The history climbs bin by bin to the top speed's bin and comes down
    // again; its times never decrease.
    const FrequencyHistoryT& history = *form->History;
    const auto top = std::max_element(history.Speeds.begin(), history.Speeds.end());
    EXPECT_NEAR(*top, 24.8, 1e-9);
    for (auto it = history.Speeds.begin() + 2; it <= top; ++it)
        EXPECT_GT(*it, *(it - 1));
    for (auto it = top + 1; it != history.Speeds.end(); ++it)
        EXPECT_LT(*it, *(it - 1));
    EXPECT_NEAR(history.Speeds.back(), 6.0, 0.1);
    ExpectTimesNeverDecrease(history);
    EXPECT_LT(history.Times.back(), form->MeasurementClock);
}

TEST(FennicSpeedCycle, DisplayPeriodAndLockedSpeedAxisFollowTheCycles) {
    struct Case {
        bool locked;
    } const cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locked);
        FennicSpeedRig rig;
        TForm_FennicSpeed* form = rig.form;
        // Two display updates a second at ten frames: one every fifth cycle.
        float rates[2] = {2.0f, 10.0f};
        ASSERT_EQ(form->VirtF(105, rates), 0);
        ASSERT_EQ(form->FramesPerNumericUpdate, 5);
        ASSERT_NE(form->CheckBox_fLockAutoscale, nullptr);
        form->CheckBox_fLockAutoscale->SetChecked(c.locked);
        rig.SetRamp(0, 8.0, 2.0);
        ASSERT_EQ(rig.SwitchOn(), 0);
        const double axisMin = form->FreqAxis->Minimum();
        const double axisMax = form->FreqAxis->Maximum();
        std::vector<int> counters;
        for (int cycle = 0; cycle < 30; ++cycle) {
            rig.Cycle();
            counters.push_back(form->DisplayCycleCounter);
        }
        for (std::size_t k = 0; k < counters.size(); ++k)
            EXPECT_EQ(counters[k], static_cast<int>((k + 1) % 5)) << k;

        // Locked, every cycle scales the speed axis to the data (8 to about
        // 14 Hz); else the axis stays where it was.
        const double top = form->History->Speeds.back() * form->UnitFactor;
        if (c.locked) {
            EXPECT_LT(form->FreqAxis->Maximum(), axisMax);
            EXPECT_GE(form->FreqAxis->Maximum(), top);
            EXPECT_LE(form->FreqAxis->Minimum(), 8.0 * form->UnitFactor);
        } else {
            EXPECT_EQ(form->FreqAxis->Minimum(), axisMin);
            EXPECT_EQ(form->FreqAxis->Maximum(), axisMax);
        }
    }
}

TEST(FennicSpeedCycle, CycleWithoutCompleteDataDropsItsValuesButKeepsTheClock) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    rig.SetConstantSpeed(0, 10.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Cycles(5);
    const double clock = form->MeasurementClock;
    const int counter = form->DisplayCycleCounter;
    const double lastTime = form->History->Times.back();
    EXPECT_NEAR(clock, 0.5, 1e-9);
    EXPECT_NEAR(form->History->Speeds.back(), 10.0, 1e-9);

    // The engine ran down to the endpoints, but the tacho input has no new
    // frame when the cycle command comes.
    rig.AcquisitionPass();
    ASSERT_FALSE(form->CycleSpeeds.empty());
    FennicSpeedChannel* channel = rig.Channel(0);
    const double level = 1.0;
    channel->ValueCount = 1;
    channel->LevelValues = &level;
    channel->CycleLevel = 3.0;
    rig.inputs[0]->DistributeSynchronize();
    ASSERT_FALSE(rig.inputs[0]->IsReady());
    rig.form->VirtF(407, nullptr);
    EXPECT_TRUE(form->CycleSpeeds.empty());
    EXPECT_EQ(channel->ValueCount, 0u);
    EXPECT_EQ(channel->OrderValues, nullptr);
    EXPECT_EQ(channel->LevelValues, nullptr);
    EXPECT_EQ(channel->CycleLevel, 0.0);
    EXPECT_EQ(form->MeasurementClock, clock);
    EXPECT_EQ(form->DisplayCycleCounter, counter);

    rig.Cycles(5);
    EXPECT_NEAR(form->MeasurementClock, 1.0, 1e-9);
    ExpectTimesNeverDecrease(*form->History);
    EXPECT_GT(form->History->Times.back(), lastTime);
    EXPECT_EQ(form->History->Count(), 2u);

    // A stopped window ignores the cycle command.
    rig.SwitchOff();
    rig.Cycle();
    EXPECT_NEAR(form->MeasurementClock, 1.0, 1e-9);
}

} // namespace

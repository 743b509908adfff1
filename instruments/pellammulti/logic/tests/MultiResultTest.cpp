// The result record: exposure times against the occupational limits, the
// plausibility check, the building-vibration evaluation with its DIN 4150-2
// assessment, merging intervals into events and the storage field functions.
#include "MultiResult.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Catalogue ids used: 13 ISO 2631-1 health, 19 ISO 2631-1 comfort, 93 the
// occupational ordinance, 50 ISO 5349 hand-arm, 71 DIN 4150-3 short-term
// (guide value 10 mm/s on every axis), 59 DIN 4150-3 with frequency-dependent
// guide values, 103 VDI 3834 acceleration band, 83 DIN ISO 6954 acceleration,
// 187 DIN 4150-2 traffic, 180 DIN 4150-2 short-term vibration.
struct ResFixtureT {
    // The result only points to this mode, so the mode must live as long as the result. Declared
    // first, it is destroyed last.
    MeasurementModeT mode;
    ResultT result;
    // The stored pointer refers to the fixture's own member. A copied fixture would still point to
    // the mode of the one it was copied from, so the tests build each fixture in place.
    explicit ResFixtureT(unsigned id) : mode(id) { result.mode = &mode; }
};

TEST(MultiResultExposure, TimesToActionAndLimitValues) {
    // The axis values, the total and the exposure go in; the two times in seconds and the rating
    // of the X axis come out.
    struct CaseT {
        const char* what;
        unsigned id;
        double x, y, z, total;
        double exposure;
        double actionTime, limitTime;
        int ratingX;
    };
    // Each time is bound² * 28800 / value², and the shortest over the axes wins. For "ordinance x
    // governs", X allows 0.5² * 28800 / 1² = 7200 s while Z allows 28800 s, so X decides. The
    // exposure changes the rating but not the times: 0.5 over 3600 s is a daily value of about
    // 0.18 and rates 8. A hand-arm total of 0 gives a whole day, 86400 s, instead of a division by
    // zero.
    const std::vector<CaseT> cases = {
        // 0.45^2 * 28800 / 0.5^2 and 0.8^2 * 28800 / 0.5^2; axes at 0 do not
        // shorten the times.
        {"health 0.5", 13, 0.5, 0, 0, 0.5, 28800, 23328, 73728, 16},
        {"health 2.0", 13, 2.0, 0, 0, 2.0, 28800, 1458, 4608, 32},
        // 233.28 s is below 600 s and becomes 0; 737.28 s stays.
        {"health 5.0", 13, 5.0, 0, 0, 5.0, 28800, 0, 737.28, 32},
        {"health short exposure", 13, 0.5, 0, 0, 0.5, 3600, 23328, 73728, 8},
        // Ordinance: action 0.5, limit 1.15 (x, y) and 0.8 (z); no 600-s rule.
        {"ordinance x governs", 93, 1.0, 0, 0.5, 1.0, 28800, 7200, 38088, 16},
        {"ordinance z governs", 93, 0, 0, 2.0, 2.0, 28800, 1800, 4608, 8},
        // Hand-arm takes the total: 2.5^2 * 28800 / 25 and 5^2 * 28800 / 25.
        {"hand-arm 5.0", 50, 0, 0, 0, 5.0, 28800, 7200, 28800, 0},
        {"hand-arm total 0", 50, 0, 0, 0, 0, 28800, 86400, 86400, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ResFixtureT f(c.id);
        // All three axes must be active, or a value set below could be ignored and the expected
        // times would hold for the wrong reason.
        ASSERT_EQ(f.mode.axisMask, 7);
        f.result.value[0] = c.x;
        f.result.value[1] = c.y;
        f.result.value[2] = c.z;
        f.result.total = c.total;
        f.result.exposureTime = c.exposure;
        f.result.ComputeExposureTimes();
        // For these modes guideValue does not hold guide values after the call: index 0 is the
        // time to the action value and index 1 the time to the limit, both in seconds.
        EXPECT_NEAR(f.result.guideValue[0], c.actionTime, 1e-6);
        EXPECT_NEAR(f.result.guideValue[1], c.limitTime, 1e-6);
        EXPECT_EQ(f.result.axisRating[0], c.ratingX);
    }
}

TEST(MultiResultExposure, DailyExposureAndZoneBounds) {
    ResFixtureT f(13);
    f.result.total = 0.5;
    f.result.value[0] = 0.5;
    f.result.exposureTime = 28800;
    f.result.CheckPlausibility(false, false);
    // The ratio is the daily exposure, total * sqrt(exposureTime / 28800). Eight hours leave 0.5
    // as it is; the two hours below give 0.5 * sqrt(1/4) = 0.25.
    EXPECT_DOUBLE_EQ(f.result.ratio, 0.5);
    f.result.exposureTime = 7200;
    f.result.CheckPlausibility(false, false);
    EXPECT_DOUBLE_EQ(f.result.ratio, 0.25);

    // One upper bound per axis, scaled to the exposure time of the record: a shorter exposure
    // permits a higher value.
    double bound[3];
    ComputeHealthZoneBounds(f.result, bound); // 0.8 * sqrt(4)
    EXPECT_DOUBLE_EQ(bound[0], 1.6);
    f.result.exposureTime = 60; // capped at the 10-minute bound
    ComputeHealthZoneBounds(f.result, bound);
    EXPECT_DOUBLE_EQ(bound[2], 0.8 * std::sqrt(48.0));

    ResFixtureT ordinance(93);
    // Two hours double the daily limits. X has 1.15 and becomes 2.3, Z has 0.8 and becomes 1.6, so
    // the bounds must not be taken from a single axis.
    ordinance.result.exposureTime = 7200;
    ComputeHealthZoneBounds(ordinance.result, bound);
    EXPECT_DOUBLE_EQ(bound[0], 2.3);
    EXPECT_DOUBLE_EQ(bound[2], 1.6);
}

TEST(MultiResultPlausibility, NoteBitsAndNotes) {
    struct CaseT {
        const char* what;
        unsigned id;
        // Captureless lambdas convert to this function pointer. They get the mode as well, because
        // some cases change its required duration or its active axes.
        void (*setUp)(ResultT&, MeasurementModeT&);
        std::uint32_t noteBits;
        const char* noteShort;
    };
    // Each case sets one condition, mostly as a pair on either side of a threshold. Bits for an
    // axis are the X bit shifted by the axis index, so Y is << 1 and Z is << 2.
    const std::vector<CaseT> cases = {
        {"crest factor 9", 13, [](ResultT& r, MeasurementModeT&) { r.crestFactor[0] = 9; }, 0,
         ""},
        {"crest factor above 9", 13,
         [](ResultT& r, MeasurementModeT&) { r.crestFactor[1] = 9.0001; }, resultCrestFactorX << 1,
         " Zu grosser Scheitelfaktor."},
        {"shock on whole-body", 13,
         [](ResultT& r, MeasurementModeT&) {
             r.value[0] = 1;
             r.mtvv[0] = 1.6;
         },
         resultShockX, " Stosshaltigkeit vorhanden."},
        {"same ratio on hand-arm", 50,
         [](ResultT& r, MeasurementModeT&) {
             // The ratio 1.6 is a shock for whole-body modes but not for hand-arm, where the next
             // case needs more than 100 times the value: 1.1 / 0.01 = 110.
             r.value[0] = 1;
             r.mtvv[0] = 1.6;
         },
         0, ""},
        {"hand-arm MTVV beyond 100 times", 50,
         [](ResultT& r, MeasurementModeT&) {
             r.value[2] = 0.01;
             r.mtvv[2] = 1.1;
         },
         resultShockX << 2, " Zu grosser MTVV-Wert."},
        // 1.75 * 1 * 16^(1/4) = 3.5 against vdv * k (k of X is 1.4).
        {"VDV above", 13,
         [](ResultT& r, MeasurementModeT& m) {
             // The required 10 s lie below the measured 16 s, so the short-duration note cannot
             // mix in. The VDV side is 2.6 * 1.4 = 3.64, just above 3.5.
             m.duration = 10;
             r.value[0] = 1;
             r.duration = 16;
             r.vdv[0] = 2.6;
         },
         resultVdvX, " Zu grosser VDV-Wert."},
        {"VDV below", 13,
         [](ResultT& r, MeasurementModeT& m) {
             // The same setup with 2.4 * 1.4 = 3.36 stays just below 3.5. Without the k-factor
             // neither case would exceed it.
             m.duration = 10;
             r.value[0] = 1;
             r.duration = 16;
             r.vdv[0] = 2.4;
         },
         0, ""},
        {"duration within tolerance", 13,
         [](ResultT& r, MeasurementModeT& m) {
             // The gap of 5e-7 s is rounding noise and is tolerated; the 0.01 s missing in the
             // next case is reported.
             m.duration = 600;
             r.duration = 599.9999995;
         },
         0, ""},
        {"short duration", 13,
         [](ResultT& r, MeasurementModeT& m) {
             m.duration = 600;
             r.duration = 599.99;
         },
         resultShortDuration, " Zu kurze Messdauer."},
        {"same sensor", 13,
         [](ResultT& r, MeasurementModeT&) { r.sensor[0] = r.sensor[2] = "S1"; },
         resultSameSensor, " Gleicher Sensor auf mehreren Kanaelen verwendet."},
        {"empty sensor texts", 13, [](ResultT&, MeasurementModeT&) {}, 0, ""},
        {"same sensor on an inactive axis", 13,
         [](ResultT& r, MeasurementModeT& m) {
             // Mask 3 leaves X and Y active. The repeated sensor sits on Z, which does not take
             // part, so it is no duplicate.
             m.axisMask = 3;
             r.sensor[0] = r.sensor[2] = "S1";
         },
         0, ""},
        {"unstable wind turbine", 103,
         [](ResultT& r, MeasurementModeT&) {
             // The maximum is 1000 times the value, yet no shock bit is expected for this mode.
             // Only the crest factor is flagged.
             r.value[0] = 0.1;
             r.mtvv[0] = 100;
             r.crestFactor[0] = 20;
         },
         resultCrestFactorX, ""},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ResFixtureT f(c.id);
        // A long run and a full working day are the neutral starting point. setUp comes
        // afterwards, so a case can override both.
        f.result.duration = 3600;
        f.result.exposureTime = 28800;
        c.setUp(f.result, f.mode);
        f.result.CheckPlausibility(false, false);
        // The mask is needed because the same word also holds the rating bits, which
        // CheckPlausibility sets as well.
        EXPECT_EQ(f.result.flags & resultNoteMask, c.noteBits);
        EXPECT_EQ(f.result.noteShort, UnicodeString(c.noteShort));
    }

    ResFixtureT shock(13);
    shock.result.duration = 3600;
    shock.result.value[0] = 1;
    shock.result.mtvv[0] = 1.6;
    shock.result.CheckPlausibility(true, true);
    // The notes are joined in a fixed order: shock, weak signal, overload. Each begins with a
    // space, so they can be appended without a separator, and the first one keeps its leading
    // space.
    EXPECT_EQ(shock.result.noteText,
              UnicodeString(" Es wurde Stosshaltigkeit festgestellt. Schwaches Signal waehrend der "
                            "gesamten Messung (zu geringe Verstaerkung?). Der Messbereich wurde "
                            "ueberschritten."));
    EXPECT_EQ(OverloadFlagsText(shock.result), UnicodeString("uo"));

    ResFixtureT shortRun(13);
    shortRun.mode.duration = 600;
    shortRun.result.duration = 10;
    shortRun.result.CheckPlausibility(false, false);
    // The time shown is the required duration of the mode, 600 s as 00:10:00, not the 10 s that
    // were measured.
    EXPECT_EQ(shortRun.result.noteText,
              UnicodeString(" Messdauer ist kleiner als der minimal empfohlene Wert (00:10:00)."));
}

TEST(MultiResultPlausibility, RatingUnitAndNumbers) {
    struct CaseT {
        const char* what;
        unsigned id;
        double total;
        double x;
        int rating;
        const char* ratingText;
        const char* unit;
    };
    // Comfort uses finer codes than 8, 16 and 32: code 10 is 8 plus 2 and code 17 is 16 plus 1. In
    // the wind-turbine case the total is 0, so the X value 0.4 is rated; it lies between 0.3 and
    // 0.5 and gives 16.
    const std::vector<CaseT> cases = {
        // Health at 8 h: 0.45 and 0.8 m/s².
        {"health good", 13, 0.3, 0, 8, "keine erhoehte Gefaehrdung", "u"},
        {"health acceptable", 13, 0.5, 0, 16, "moegliche Gefaehrdung", "u"},
        {"comfort level 10", 19, 0.015, 0, 10, "gerade spuerbar, nicht unbequem", "u"},
        {"comfort level 17", 19, 0.5, 0, 17, "etwas unbequem", "u"},
        {"comfort bad", 19, 3, 0, 32, "extrem unbequem", "u"},
        // Wind turbine without a total takes the largest axis: zone limits
        // 0.3 and 0.5 m/s².
        {"wind turbine zone II", 103, 0, 0.4, 16, "Schwelle Zone II ueberschritten", "m/s²"},
        {"ship unit", 83, 10, 0, 8, "Beschwerden unwahrscheinlich", "mm/s²"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ResFixtureT f(c.id);
        f.result.total = c.total;
        f.result.value[0] = c.x;
        f.result.exposureTime = 28800;
        f.result.duration = 3600;
        // The record carries its own zone limits, which the caller has to fill. Here they are
        // taken from the mode so that both agree.
        f.result.zoneLimit1 = f.mode.limitValue1;
        f.result.zoneLimit2 = f.mode.limitValue2;
        // A placeholder unit shows who decides: the health and comfort cases keep it, the
        // wind-turbine and ship cases replace it with the unit of their mode.
        f.result.unitText = "u";
        f.result.number = 4;
        f.result.gridRow = 2;
        f.result.CheckPlausibility(false, false);
        EXPECT_EQ(static_cast<int>(f.result.flags & resultRatingMask), c.rating);
        EXPECT_EQ(f.result.ratingText, UnicodeString(c.ratingText));
        EXPECT_EQ(f.result.unitText, UnicodeString(c.unit));
        // Number and grid row were set to 4 and 2 above. The check resets both to -1, so they have
        // to be assigned after it, not before.
        EXPECT_EQ(f.result.number, -1);
        EXPECT_EQ(f.result.gridRow, -1);
    }
}

TEST(MultiResultDin4150, GuideValueRatioAndEvents) {
    struct CaseT {
        double value;
        int rating;
        const char* text;
    };
    // With a guide value of 10 and a warning threshold of 0.8, 7.5 is below the threshold, 8.2
    // above it, and 10 already counts as exceeded because the ratio reaches 1.
    for (const CaseT& c : std::vector<CaseT>{{7.5, 0x08, "75%"}, {8.2, 0x10, "82%"},
                                             {10, 0x20, "100%"}}) {
        SCOPED_TRACE(c.value);
        ResFixtureT f(71);
        for (double& g : f.result.guideValue)
            g = 10;
        f.result.value[1] = c.value;
        // X gets a smaller value that is not 0, so the expected axis 1 shows that the largest
        // ratio was searched for.
        f.result.value[0] = 1;
        f.result.warningThreshold = 0.8;
        // The old rating 0x20 must be replaced, while the underload bit must survive, as the note
        // below is made from it.
        f.result.flags = resultUnderload | 0x20;
        f.result.EvaluateDin4150();
        EXPECT_DOUBLE_EQ(f.result.ratio, c.value / 10);
        EXPECT_EQ(f.result.ratioAxis, 1);
        EXPECT_DOUBLE_EQ(f.result.total, c.value);
        EXPECT_EQ(f.result.totalAxis, 1);
        EXPECT_EQ(static_cast<int>(f.result.flags & resultRatingMask), c.rating);
        EXPECT_EQ(f.result.ratingText, UnicodeString(c.text));
        EXPECT_EQ(f.result.noteShort, UnicodeString(" Messung untersteuert."));
    }

    // Frequency-dependent guide value at 30 Hz: 0.5 * 30 + 15 = 30 mm/s.
    ResFixtureT curve(59);
    curve.result.value[2] = 15;
    // In building-vibration records crestFactor holds the frequency of the maximum.
    // EvaluateDin4150 looks up the guide value there and writes it to guideValue, so none has to
    // be set beforehand.
    curve.result.crestFactor[2] = 30;
    curve.result.EvaluateDin4150();
    EXPECT_DOUBLE_EQ(curve.result.guideValue[2], 30);
    EXPECT_DOUBLE_EQ(curve.result.ratio, 0.5);

    // An event keeps its rating, loses every note bit and is marked.
    ResFixtureT event(71);
    for (double& g : event.result.guideValue)
        g = 10;
    event.result.value[0] = 12;
    // A number other than 0 makes the record an event. Its value 12 against 10 gives the rating
    // 0x20, which replaces the 0x08 set below.
    event.result.eventNumber = 1;
    event.result.flags = resultUnderload | resultOverload | resultCrestFactorX | 0x08;
    event.result.EvaluateDin4150();
    EXPECT_EQ(event.result.flags, resultEvent | 0x20u);
    EXPECT_TRUE(event.result.noteText.IsEmpty());

    // Without a mode there is nothing to evaluate against. The call must return without using the
    // null pointer and leave the total at 0.
    ResultT noMode;
    noMode.value[0] = 5;
    noMode.EvaluateDin4150();
    EXPECT_EQ(noMode.total, 0);
}

// A fixture for DIN 4150-2 events. It reads the three guide values from the mode, so the tests can
// place their inputs relative to them instead of repeating table numbers.
struct ResPart2T {
    ResFixtureT f;
    double au = 0, ao = 0, ar = 0;
    explicit ResPart2T(unsigned id) : f(id) {
        // Only events are assessed; with 0 here the calls would leave the pass flag and the
        // allowed exposure alone.
        f.result.eventNumber = 1;
        f.result.exposureHours = 1;
        // Guide values can differ between day and night, as the description of id 180 shows, so
        // the time of day must be fixed.
        f.result.time = TDateTime(46000.5); // noon
        f.mode.GetGuideValuesDin4150Part2(au, ao, ar, true);
    }
};

TEST(MultiResultDin4150, Part2AssessmentAgainstTheFormulas) {
    ResPart2T p(187);
    // The inputs below are placed between Au and Ao and are divided by Ar, so the order and the
    // positive Ar must hold first.
    ASSERT_LT(p.au, p.ao);
    ASSERT_GT(p.ar, 0);
    ResultT& r = p.f.result;

    // Below Au: passed, the whole exposure time allowed.
    r.kbfMax = p.au;
    r.exposureHours = 2.5;
    r.EvaluateDin4150();
    EXPECT_TRUE(r.part2Passed);
    EXPECT_DOUBLE_EQ(r.allowedExposure, 9000);
    EXPECT_EQ(r.flags & resultRatingMask, 0x08u);

    // Between Au and Ao, 120 clocks in one hour: KBFTr is the clock average;
    // 119 earlier clocks are chosen so that it is Ar / 2, which allows
    // (Ar / (Ar / 2))^2 = 4 hours.
    const double c = 0.3;
    // A clock is 30 s, so one hour holds 120 of them.
    r.exposureHours = 1;
    r.kbfMax = (p.au + p.ao) / 2;
    r.value[0] = 2;
    r.mtvv[0] = c;
    r.clocksOutside = 119;
    // The sum holds squares. KBFTr is sqrt(sum / 120), so the total has to be 120 * (Ar / 2)². The
    // record's own clock adds c², which is therefore subtracted here.
    r.clockSumOutside = 120 * (p.ar / 2) * (p.ar / 2) - c * c;
    // Both outputs are reset, because the case before left them passed and at 9000. The checks
    // below then prove that GetDin4150Part2Values does the assessment itself.
    r.part2Passed = false;
    r.allowedExposure = 0;
    double au, ar, ao, kbf, kbfTr;
    r.GetDin4150Part2Values(au, ar, ao, kbf, kbfTr);
    EXPECT_DOUBLE_EQ(au, p.au);
    EXPECT_DOUBLE_EQ(kbf, r.kbfMax);
    EXPECT_NEAR(kbfTr, p.ar / 2, 1e-12);
    EXPECT_TRUE(r.part2Passed);
    EXPECT_NEAR(r.allowedExposure, 4 * 3600, 1e-6);
    EXPECT_EQ(r.clocksOutside, 119); // the record's sums are not changed

    // A clock average of 1.1 Ar fails.
    r.clockSumOutside = 120 * p.ar * p.ar * 1.21 - c * c;
    r.AssessDin4150Part2();
    EXPECT_FALSE(r.part2Passed);

    // Above Ao the event fails on its maximum alone. The earlier clocks are cleared so that a high
    // clock average is not what makes it fail.
    r.kbfMax = p.ao * 1.01;
    r.clockSumOutside = 0;
    r.AssessDin4150Part2();
    EXPECT_FALSE(r.part2Passed);
    EXPECT_EQ(r.allowedExposure, 0);
}

TEST(MultiResultDin4150, ClockValueIsTheMeasuredValueOfTheLargestMaximum) {
    struct CaseT {
        const char* what;
        double value[3];
        double mtvv[3];
        // The expected contribution of the record's own clock, already squared: 0.2 gives 0.04 and
        // 0.3 gives 0.09.
        double sum;
    };
    // The axis is chosen by value, the number then taken from mtvv of that same axis. In the first
    // case X wins with 2.0 and adds 0.2², although Z has the larger mtvv of 0.9. Equal maxima of 0
    // choose no axis, even with mtvv at 0.5.
    const std::vector<CaseT> cases = {
        // X has the largest maximum; Y's larger measured value is not taken.
        {"largest maximum first", {2.0, 1.0, 0}, {0.2, 0.5, 0.9}, 0.04},
        {"largest maximum last", {1.0, 0.5, 3.0}, {0.9, 0.8, 0.3}, 0.09},
        {"below 0.1 counts as 0", {1.0, 0, 0}, {0.09, 0, 0}, 0},
        {"all maxima 0", {0, 0, 0}, {0.5, 0.5, 0.5}, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ResPart2T p(187);
        for (int i = 0; i < 3; ++i) {
            p.f.result.value[i] = c.value[i];
            p.f.result.mtvv[i] = c.mtvv[i];
        }
        // The start values are not 0, so the checks show that the own clock is added to the
        // earlier ones and does not replace them.
        p.f.result.clockSumOutside = 1;
        p.f.result.clocksOutside = 3;
        double sO, sR;
        int nO, nR;
        p.f.result.GetClockSums(sO, sR, nO, nR);
        EXPECT_NEAR(sO, 1 + c.sum, 1e-12);
        EXPECT_EQ(nO, 4); // the clock counts even when its value is 0
        // The second pair of sums stays at 0: the noon event is counted in the first pair, which
        // starts from clockSumOutside and clocksOutside.
        EXPECT_EQ(sR, 0);
        EXPECT_EQ(nR, 0);
    }
}

TEST(MultiResultDin4150, ExposureTimeZeroDividesByNothing) {
    struct CaseT {
        const char* what;
        unsigned id;
        double kbfPosition; // 0 at Au, 1 at Ao
        double hours;
        bool passed;
    };
    // The outcome depends on the step that decides. At Au the maximum is enough to pass, and above
    // Ao it is enough to fail. In between, the traffic mode needs a clock average, which no
    // exposure time can supply, so it fails; the short-term mode passes without one.
    const std::vector<CaseT> cases = {
        {"at Au", 187, 0, 0, true},
        {"between Au and Ao", 187, 0.5, 0, false},
        {"negative hours", 187, 0.5, -2, false},
        {"short-term between Au and Ao", 180, 0.5, 0, true},
        {"above Ao", 180, 1.5, 0, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ResPart2T p(c.id);
        ResultT& r = p.f.result;
        r.exposureHours = c.hours;
        // Position 0.5 is the middle between Au and Ao, and 1.5 lies half the distance above Ao.
        r.kbfMax = p.au + c.kbfPosition * (p.ao - p.au);
        r.value[0] = 1;
        r.mtvv[0] = 0.5;
        // Neither 77 nor the inverted flag can be a correct result, so the assessment has to write
        // both fields itself.
        r.allowedExposure = 77;
        r.part2Passed = !c.passed;
        r.AssessDin4150Part2();
        EXPECT_EQ(r.part2Passed, c.passed);
        EXPECT_EQ(r.allowedExposure, 0);
        double au, ar, ao, kbf, kbfTr;
        r.GetDin4150Part2Values(au, ar, ao, kbf, kbfTr);
        // Dividing by zero clocks would give infinity or NaN here, and comparisons with NaN would
        // then decide the result.
        EXPECT_EQ(kbfTr, 0);
    }

    // Not an event: only the guide values, the assessment stays as it was.
    ResPart2T p(187);
    // Twice Ao would fail at once if it were assessed, so the flag that stays true shows that a
    // record that is no event is left alone.
    p.f.result.eventNumber = 0;
    p.f.result.kbfMax = p.ao * 2;
    p.f.result.part2Passed = true;
    p.f.result.AssessDin4150Part2();
    EXPECT_TRUE(p.f.result.part2Passed);
}

TEST(MultiResultMerge, IntervalIntoEvent) {
    ResFixtureT f(71);
    ResultT& e = f.result;
    e.eventNumber = 2;
    // The event covers 100 to 130 s and the interval below 120 to 150 s. They overlap, so the
    // merged duration is 150 - 100 = 50 s, not the sum of 60.
    e.timeSinceStart = 100;
    e.duration = 30;
    e.value[0] = 5;
    e.guideValue[0] = 10;
    // The list begins at 100 s with one entry for 10 s. An interval at 120 s therefore lands at
    // index (120 - 100) / 10 = 2.
    e.valueList = std::make_unique<ValueListT>(100, 10);

    ResultT s;
    s.mode = &f.mode;
    s.hidden = true;
    s.timeSinceStart = 120;
    s.duration = 30;
    s.mtvv[1] = 4;
    s.vdv[1] = 12;
    s.total = 3;
    s.ratio = 0.4;
    s.eventSlot = 2;
    // Higher value but lower ratio to its guide value: 6 / 20 < 5 / 10.
    s.value[0] = 6;
    s.guideValue[0] = 20;
    s.crestFactor[0] = 33;

    e.MergeInterval(s);
    // Merging the same interval twice must change nothing further: the duration stays 50 and the
    // disturbance remark is added once.
    e.MergeInterval(s);
    EXPECT_EQ(e.remarks, UnicodeString(" STÖRUNG! "));
    EXPECT_TRUE(e.hidden);
    EXPECT_DOUBLE_EQ(e.duration, 50);
    EXPECT_DOUBLE_EQ(e.mtvv[1], 4);
    EXPECT_DOUBLE_EQ(e.vdv[1], 12);
    EXPECT_DOUBLE_EQ(e.kbfMax, 4);
    EXPECT_EQ(e.eventSlot, 2);
    EXPECT_DOUBLE_EQ(e.value[0], 5);
    // The interval of 30 s fills the indexes 2, 3 and 4 with its total and ratio, so the list has
    // five entries. The ones before it are padded with 0.
    ASSERT_EQ(e.valueList->GetCount(), 5);
    EXPECT_EQ(e.valueList->FirstValueAt(2), 3.0f);
    EXPECT_EQ(e.valueList->SecondValueAt(4), 0.4f);
    EXPECT_EQ(e.valueList->FirstValueAt(1), 0.0f);
    EXPECT_TRUE(e.flags & resultEvent);

    // A higher ratio replaces the maximum with its frequency, time and sign.
    ResultT higher;
    // The ratio 4 / 5 = 0.8 beats 5 / 10 = 0.5, so the stored value goes down from 5 to 4. The
    // axis maximum is chosen by closeness to the guide value, not by size.
    higher.value[0] = 4;
    higher.guideValue[0] = 5;
    higher.crestFactor[0] = 40;
    higher.timeOfMax[0] = 123;
    higher.signOfMax[0] = "-";
    e.MergeInterval(higher);
    EXPECT_DOUBLE_EQ(e.value[0], 4);
    EXPECT_DOUBLE_EQ(e.crestFactor[0], 40);
    EXPECT_DOUBLE_EQ(e.timeOfMax[0], 123);
    EXPECT_EQ(e.signOfMax[0], UnicodeString("-"));

    // The running record takes no hidden values, only the highest measured
    // value.
    ResFixtureT running(71);
    // This record has no event number, so remark, mtvv and value are skipped. kbfMax still rises
    // to 4, the largest mtvv of the interval.
    running.result.MergeInterval(s);
    EXPECT_TRUE(running.result.remarks.IsEmpty());
    EXPECT_EQ(running.result.mtvv[1], 0);
    EXPECT_EQ(running.result.value[0], 0);
    EXPECT_DOUBLE_EQ(running.result.kbfMax, 4);
}

TEST(MultiResultMerge, CopyReplaceAndCompare) {
    ResFixtureT f(71);
    ResultT& t = f.result;
    t.duration = 10;
    t.value[0] = 1;
    t.remarks = "keep";
    t.valueList = std::make_unique<ValueListT>(0, 1);
    t.valueList->AddValue(1, 1, 0, 1);
    ResultT s;
    // A duration this small counts as not set, so the 10 s of the target stay. Numbers at 0 and
    // empty texts in the source do not overwrite either: value[0] and the remark are kept.
    s.duration = 5e-7;
    s.value[1] = 2;
    s.mtvv[2] = 3;
    s.fftDataFile = "a.fft";
    s.valueList = std::make_unique<ValueListT>(1, 1);
    s.valueList->AddValue(2, 2, 1, 1);
    t.CopyValues(s);
    EXPECT_EQ(t.duration, 10);
    EXPECT_EQ(t.value[0], 1);
    EXPECT_EQ(t.value[1], 2);
    EXPECT_EQ(t.mtvv[2], 3);
    EXPECT_EQ(t.remarks, UnicodeString("keep"));
    EXPECT_EQ(t.fftDataFile, UnicodeString("a.fft"));
    EXPECT_EQ(t.valueList->GetCount(), 2);

    ResultT o;
    o.valueList = std::make_unique<ValueListT>(0, 2.5);
    // The start is counted in intervals of the other list: 10 s / 2.5 s = 4. The duration gives
    // the entries, 5 / 2.5 = 2, and the record's own total becomes their first value.
    t.timeSinceStart = 10;
    t.duration = 5;
    t.total = 4;
    t.ReplaceValueList(o);
    EXPECT_EQ(t.valueList->start, 4);
    EXPECT_EQ(t.valueList->interval, 2.5);
    EXPECT_EQ(t.valueList->GetCount(), 2);
    EXPECT_EQ(t.valueList->FirstValueAt(1), static_cast<float>(t.total));
    // A source without a list leaves the present one in place instead of removing it.
    ResultT withoutList;
    t.ReplaceValueList(withoutList);
    ASSERT_TRUE(t.valueList);

    ResultT known, out, current;
    known.value[0] = current.value[0] = 1;
    current.value[1] = 2;
    known.sensor[2] = "A";
    current.sensor[2] = "B";
    known.duration = 10;
    // Durations this close are treated as equal, so the change is not reported and the known
    // record keeps exactly 10.
    current.duration = 10 + 5e-7;
    current.timeSinceStart = 99;
    out.mode = &f.mode;
    // Old contents in the output show that CompareFields clears it first, the mode pointer
    // included. What remains are the differing fields alone.
    out.value[0] = 7;
    out.timeSinceStart = 5;
    ResultT::CompareFields(known, out, current);
    EXPECT_EQ(out.mode, nullptr);
    EXPECT_EQ(out.value[0], 0);
    EXPECT_EQ(out.value[1], 2);
    EXPECT_EQ(out.sensor[2], UnicodeString("B"));
    EXPECT_TRUE(out.sensor[0].IsEmpty());
    EXPECT_EQ(out.duration, 0);
    // The current record has 99 here and still nothing is reported: this field does not take part
    // in the comparison.
    EXPECT_EQ(out.timeSinceStart, 0);
    // The known record takes over each reported change, so a second call with the same data would
    // find no difference.
    EXPECT_EQ(known.value[1], 2);
    EXPECT_EQ(known.sensor[2], UnicodeString("B"));
    EXPECT_EQ(known.duration, 10);
}

TEST(MultiResultTexts, CaptionRemarkLineAndFieldFunctions) {
    ResFixtureT whole(13);
    whole.result.number = 3;
    EXPECT_EQ(whole.result.GetTitle(), UnicodeString("3. ") + whole.mode.GetShortName());
    // Only the text before the first line break, LF or CR, follows the title. When the remark
    // begins with a break, the title stands without a colon.
    whole.result.remarks = "first\nsecond";
    EXPECT_EQ(whole.result.GetRemarkLine(), whole.result.GetTitle() + ": first");
    whole.result.remarks = "\rsecond";
    EXPECT_EQ(whole.result.GetRemarkLine(), whole.result.GetTitle());
    whole.result.remarks = "only";
    EXPECT_EQ(whole.result.GetRemarkLine(), whole.result.GetTitle() + ": only");
    whole.result.number = 0;
    EXPECT_EQ(whole.result.GetTitle(), whole.mode.GetShortName());

    ResFixtureT event(187);
    event.result.number = 3;
    // Events are titled with their event number and their rating, not with the record number and
    // mode name, hence "2." although number is 3.
    event.result.eventNumber = 2;
    event.result.flags = 0x20;
    EXPECT_EQ(event.result.GetTitle(), UnicodeString("2. Anhaltswerte ueberschritten"));
    event.result.flags = 0x08;
    EXPECT_EQ(event.result.GetTitle(), UnicodeString("2. Anhaltswerte eingehalten"));
    ResFixtureT event3(71);
    event3.result.number = 3;
    event3.result.eventNumber = 2;
    event3.result.flags = 0x10;
    EXPECT_EQ(event3.result.GetTitle(), UnicodeString("2. Warnschwelle ueberschritten"));
    EXPECT_TRUE(ResultT().GetTitle().IsEmpty());

    struct FlagCaseT {
        std::uint32_t flags;
        const char* rating;
        const char* letters;
        const char* overload;
    };
    for (const FlagCaseT& c : std::vector<FlagCaseT>{{0x20 | resultOverload, "schlecht", "o", "1"},
                                                   {0x10 | resultUnderload, "akzeptabel", "u", "0"},
                                                   {0x08, "gut", "", "0"},
                                                   {0, "unbewertet", "", "0"}}) {
        ResultT r;
        r.flags = c.flags;
        EXPECT_EQ(RatingText(r), UnicodeString(c.rating));
        EXPECT_EQ(OverloadFlagsText(r), UnicodeString(c.letters));
        EXPECT_EQ(OverloadText(r), UnicodeString(c.overload));
        ResultT back;
        // The letters carry only the two load bits. Reading them back restores these and no
        // rating, which is why the comparison masks the flags.
        SetOverloadFlagsFromText(back, OverloadFlagsText(r));
        EXPECT_EQ(back.flags, c.flags & (resultUnderload | resultOverload));
    }
    ResultT r;
    SetOverloadFromText(r, "1");
    EXPECT_EQ(r.flags, resultOverload);
    // A text that is neither "1" nor "0" leaves the flag as it was.
    SetOverloadFromText(r, "x");
    EXPECT_EQ(r.flags, resultOverload);
    SetOverloadFromText(r, "0");
    EXPECT_EQ(r.flags, 0u);
    r.flags = resultUnderload;
    r.UpdateUnderload(true);
    // Each update sets or clears its own bit, so passing false for overload must not disturb the
    // underload bit set before.
    r.UpdateOverload(false);
    EXPECT_EQ(r.flags, resultUnderload);
    r.UpdateUnderload(false);
    r.UpdateOverload(true);
    EXPECT_EQ(r.flags, resultOverload);

    const TFormatSettings comma = TFormatSettings::German();
    // Semicolons separate the fields because the comma is the decimal sign here. After three
    // header fields the values follow in pairs, so this text holds one entry.
    SetValueListFromText(r, "1;12;0,5;1,250;0,400;", comma);
    ASSERT_TRUE(r.valueList);
    EXPECT_EQ(ValueListText(r, comma), UnicodeString("1;12;0,5;1,250;0,400;"));
    EXPECT_THROW(SetValueListFromText(r, "1;12;0,5;x;", comma), EConvertError);
    // The failed text must not damage the record: the list from the earlier call still has its
    // entry, so parsing has to finish before the old list is replaced.
    EXPECT_EQ(r.valueList->GetCount(), 1);
    SetValueListFromText(r, "", comma);
    EXPECT_FALSE(r.valueList);
    EXPECT_TRUE(ValueListText(r, comma).IsEmpty());
}

TEST(MultiResultRecord, CopiesOwnTheirListAndShareTheClockMemory) {
    ResultT a;
    a.valueList = std::make_unique<ValueListT>(0, 1);
    a.valueList->AddValue(1, 1, 0, 1);
    a.wallClock = std::make_shared<WallClockMemoryT>(TDateTime(46000.0));
    a.sensor[1] = "S";
    // The list is held by unique_ptr, so the record needs its own copying, which duplicates the
    // list. The clock memory is a shared_ptr, and both records refer to the same object
    // afterwards.
    ResultT b(a);
    // Adding at position 3 extends the copy to four entries. The original must still have one,
    // which it would not if the list were shared.
    b.valueList->AddValue(5, 5, 3, 1);
    EXPECT_EQ(a.valueList->GetCount(), 1);
    EXPECT_EQ(b.valueList->GetCount(), 4);
    EXPECT_EQ(b.wallClock, a.wallClock);
    EXPECT_EQ(b.sensor[1], UnicodeString("S"));
    ResultT c;
    // Assignment has to duplicate the list just as the copy constructor does.
    c = b;
    EXPECT_EQ(c.valueList->GetCount(), 4);
    ResultT defaults;
    // -1 means not assigned for number, row and slot, since 0 can be a real index. totalAxis
    // starts at 0 and is always usable as an index.
    EXPECT_EQ(defaults.number, -1);
    EXPECT_EQ(defaults.gridRow, -1);
    EXPECT_EQ(defaults.eventSlot, -1);
    EXPECT_EQ(defaults.totalAxis, 0);
}

} // namespace

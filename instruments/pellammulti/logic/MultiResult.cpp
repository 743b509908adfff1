/*
 * Rates vibration measurement results and words them for display, steered by the mode a result
 * points to. CheckPlausibility rates a result, works out exposure times where the mode has them,
 * and rebuilds flags and notes. EvaluateDin4150 derives ratio, total and flags from the axis
 * values instead, and calls the Part 2 assessment for standard 10. MergeInterval and CopyValues
 * fold another result into this one and finish with EvaluateDin4150, so derived fields follow the
 * merged inputs. The shared state is the flags word, whose low bits hold the rating and whose
 * higher bits mark conditions such as overload, so steps that overwrite it must precede those that
 * add bits.
 */
#include "MultiResult.h"

#include "MultiText.h"
#include "Timehelper.h"

#include <cmath>

namespace {

// Bit 0 of the mask stands for axis 0, so a mask of 5 selects axes 0 and 2.
bool InAxisMask(const MeasurementModeT& m, int axis) {
    return (m.axisMask >> axis) & 1u;
}

bool IsWindStandard(int standard) {
    return standard == 13 || standard == 14 || standard == 16;
}

bool IsDin4150Part3Standard(int standard) {
    return standard == 11 || standard == 15;
}

// Action and limit values per axis; false for modes without them.
bool ExposureValues(const MeasurementModeT& m, double action[3], double limit[3]) {
    // The order of the cases matters: a mode with standard 7 and assessment 9 gets the standard 7
    // values, because that test comes first. When the result is false, both output arrays keep
    // whatever the caller had in them.
    double a = 0, lx = 0, lz = 0;
    if (m.assessment == 15) {
        a = 2.5;
        lx = lz = 5.0;
    } else if (m.standard == 7) {
        a = 0.5;
        lx = 1.15;
        lz = 0.8;
    } else if (m.assessment == 9) {
        a = 0.45;
        lx = lz = 0.8;
    } else {
        return false;
    }
    for (int i = 0; i < 3; ++i)
        action[i] = a;
    limit[0] = limit[1] = lx;
    limit[2] = lz;
    return true;
}

// Long and short wording of one note. Both start with a space because AddNote appends them without
// any separator.
struct NoteT {
    const char* text;
    const char* shortText;
};

void AddNote(ResultT& r, const NoteT& note) {
    r.noteText += MultiTr(note.text);
    r.noteShort += MultiTr(note.shortText);
}

const NoteT sameSensorNote = {" Es wurden mehrere Achsen mit dem gleichen Sensor gemessen.",
                              " Gleicher Sensor auf mehreren Kanaelen verwendet."};
const NoteT underloadNote = {
    " Schwaches Signal waehrend der gesamten Messung (zu geringe Verstaerkung?).",
    " Messung untersteuert."};
const NoteT overloadNote = {" Der Messbereich wurde ueberschritten.", " Messung uebersteuert."};

UnicodeString ComfortLevelWord(int r) {
    switch (r) {
    case 10:
        return MultiTr("gerade spuerbar");
    case 11:
        return MultiTr("gut spuerbar");
    case 12:
        return MultiTr("stark spuerbar");
    default:
        return UnicodeString();
    }
}

// Expects r already reduced to the rating bits. Bit 0x20 outranks 0x10, and the lowest bits grade
// within a level: 18 is 0x10 plus 2, which reads "gut spuerbar" for assessment 11 but "spuerbar
// unbequem" in the general scale at the end.
UnicodeString RatingWords(const MeasurementModeT& m, int r) {
    const bool bad = r & 0x20;
    const bool acceptable = r & 0x10;
    if (m.assessment == 9 || m.assessment == 15)
        return MultiTr(bad          ? "deutliche Gefaehrdung"
                       : acceptable ? "moegliche Gefaehrdung"
                                    : "keine erhoehte Gefaehrdung");
    if (m.assessment == 11) {
        if (bad)
            return MultiTr("sehr stark spuerbar");
        if (!acceptable)
            return MultiTr("nicht spuerbar");
        switch (r) {
        case 17:
            return MultiTr("gerade spuerbar");
        case 18:
            return MultiTr("gut spuerbar");
        case 19:
            return MultiTr("stark spuerbar");
        default:
            return MultiTr("spuerbar");
        }
    }
    if (m.assessment == 26 || m.assessment == 27) {
        if (m.standard == 17)
            return MultiTr(bad ? "Grenzwert ueberschritten" : "Grenzwert eingehalten");
        return MultiTr(bad          ? "wahrscheinliche Beschwerden"
                       : acceptable ? "moegliche Beschwerden"
                                    : "Beschwerden unwahrscheinlich");
    }
    if (m.assessment >= 28 && m.assessment <= 32)
        return MultiTr(bad          ? "Schwelle Zone III ueberschritten"
                       : acceptable ? "Schwelle Zone II ueberschritten"
                                    : "Richtwerte wurden eingehalten");
    if (bad)
        return MultiTr("extrem unbequem");
    if (acceptable) {
        switch (r) {
        case 17:
            return MultiTr("etwas unbequem");
        case 18:
            return MultiTr("spuerbar unbequem");
        case 20:
            return MultiTr("sehr unbequem");
        default:
            return MultiTr("unbequem");
        }
    }
    if (r == 9)
        return MultiTr("nicht spuerbar");
    // These are 0x08 plus 2 to 4: not uncomfortable, but perceptible to a degree. A rating of 10
    // gives "gerade spuerbar, nicht unbequem".
    if (r >= 10 && r <= 12)
        return ComfortLevelWord(r) + ", " + MultiTr("nicht unbequem");
    return MultiTr("nicht unbequem");
}

} // namespace

ResultT::ResultT(const ResultT& other) : ResultBaseT(other) {
    *this = other;
}

// Written out by hand because the value list needs a deep copy. A field added to the class must be
// added here too, or copies silently lose it; the copy constructor relies on this operator as
// well.
ResultT& ResultT::operator=(const ResultT& other) {
    if (this == &other)
        return *this;
    ResultBaseT::operator=(other);
    for (int i = 0; i < 3; ++i) {
        crestFactor[i] = other.crestFactor[i];
        mtvv[i] = other.mtvv[i];
        vdv[i] = other.vdv[i];
        guideValue[i] = other.guideValue[i];
        timeOfMax[i] = other.timeOfMax[i];
        signOfMax[i] = other.signOfMax[i];
        sensor[i] = other.sensor[i];
        channel[i] = other.channel[i];
        axisRating[i] = other.axisRating[i];
    }
    eventSlot = other.eventSlot;
    ratio = other.ratio;
    ratioAxis = other.ratioAxis;
    totalAxis = other.totalAxis;
    timeSinceStart = other.timeSinceStart;
    duration = other.duration;
    eventSeparation = other.eventSeparation;
    mtvvTime = other.mtvvTime;
    timeConstant = other.timeConstant;
    clockConstant = other.clockConstant;
    exposureTime = other.exposureTime;
    warningThreshold = other.warningThreshold;
    limitValue = other.limitValue;
    highPass = other.highPass;
    lowPass = other.lowPass;
    zoneLimit1 = other.zoneLimit1;
    zoneLimit2 = other.zoneLimit2;
    noteText = other.noteText;
    noteShort = other.noteShort;
    ratingText = other.ratingText;
    unitText = other.unitText;
    wallClock = other.wallClock;
    part2Passed = other.part2Passed;
    kbfMax = other.kbfMax;
    clockSumOutside = other.clockSumOutside;
    clockSumRest = other.clockSumRest;
    allowedExposure = other.allowedExposure;
    clocksOutside = other.clocksOutside;
    clocksRest = other.clocksRest;
    exposureHours = other.exposureHours;
    constructionDays = other.constructionDays;
    constructionStage = other.constructionStage;
    timeDataFile = other.timeDataFile;
    fftDataFile = other.fftDataFile;
    // Each result owns its own list, so appending to the copy during a merge leaves the source
    // unchanged.
    valueList = other.valueList ? std::make_unique<ValueListT>(*other.valueList) : nullptr;
    return *this;
}

// A result without a mode counts as standard 0. An event title stops after the verdict and never
// shows the mode name: event 2 of standard 10 with bit 0x20 reads "2. Anhaltswerte
// ueberschritten", while other standards, except Part 3, put the result number in front.
UnicodeString ResultT::GetTitle() const {
    const int standard = mode ? mode->standard : 0;
    UnicodeString title;
    if (number > 0 && standard != 10 && !IsDin4150Part3Standard(standard))
        title = UnicodeString(number) + ". ";
    if (number > 0 && eventNumber > 0) {
        title += UnicodeString(eventNumber) + ". ";
        if (flags & 0x20)
            title += MultiTr(standard == 10 ? "Anhaltswerte ueberschritten"
                                            : "Grenzwert ueberschritten");
        else if (flags & 0x10)
            title += MultiTr("Warnschwelle ueberschritten");
        else
            title += MultiTr(standard == 10 ? "Anhaltswerte eingehalten" : "Kein Ereignis");
        return title;
    }
    if (mode) {
        title += mode->GetShortName();
        const UnicodeString placeText = mode->GetTurbinePositionText(place);
        if (!placeText.IsEmpty())
            title += " " + placeText;
    }
    return title;
}

// Appends only the first line of the remarks to the title.
UnicodeString ResultT::GetRemarkLine() const {
    UnicodeString line = GetTitle();
    if (remarks.IsEmpty())
        return line;
    int lineEnd = 0;
    // UnicodeString counts from 1, so 0 can mean that no line break was found. For "abc" followed
    // by a break, lineEnd is 4 and three characters are taken; a break at position 1 means an
    // empty first line, and no colon is added.
    for (int i = 1; i <= remarks.Length(); ++i)
        if (remarks[i] == u'\n' || remarks[i] == u'\r') {
            lineEnd = i;
            break;
        }
    if (lineEnd == 0)
        line += ": " + remarks;
    else if (lineEnd > 1)
        line += ": " + remarks.SubString(1, lineEnd - 1);
    return line;
}

// Can only clear the flag, while UpdateOverload can only set its own. Over a series of calls, one
// false is enough to drop underload and one true is enough to keep overload.
void ResultT::UpdateUnderload(bool underload) {
    if (!underload)
        flags &= ~resultUnderload;
}

void ResultT::UpdateOverload(bool overload) {
    if (overload)
        flags |= resultOverload;
}

// Needs a mode, which both callers check beforehand. Axes without a sensor name are skipped, since
// two empty names would otherwise count as the same sensor. The flag is only ever set here, not
// cleared.
void ResultT::SameSensorTest() {
    for (int i = 0; i < 3; ++i) {
        if (!InAxisMask(*mode, i) || sensor[i].IsEmpty())
            continue;
        for (int j = i + 1; j < 3; ++j)
            if (InAxisMask(*mode, j) && sensor[i] == sensor[j])
                flags |= resultSameSensor;
    }
}

// Values, total, duration and exposure time must be filled in before the call. Whatever flags held
// is overwritten by the rating, which is why underload and overload come in as arguments.
void ResultT::CheckPlausibility(bool underload, bool overload) {
    if (!mode)
        return;
    const MeasurementModeT& m = *mode;
    if ((m.assessment == 9 && m.place != 7) || m.assessment == 15) {
        // Scales the total to a reference of 28800 s, that is eight hours, with the square root of
        // time: a total of 0.5 over 7200 s gives 0.5 * sqrt(0.25) = 0.25.
        ratio = total * std::sqrt(exposureTime / 28800);
        ComputeExposureTimes();
    }

    if (m.standard == 7) {
        flags = static_cast<std::uint32_t>(
            RateDailyExposure(exposureTime, value[0], value[1], value[2]));
    } else if (m.place == 7) {
        // Seat over floor: without a floor value (X) there is no ratio, so
        // no total and no rating.
        if (value[0] > 1e-10) {
            flags = static_cast<std::uint32_t>(
                RateByTwoBounds(total, warningThreshold * limitValue, limitValue));
        } else {
            total = 0;
            flags = ratingNone;
        }
    } else if (IsWindStandard(m.standard)) {
        // Without a positive total the largest of the three axis values stands in, so that the
        // zone limits have something to be compared with.
        if (total <= 0) {
            total = value[0];
            for (int i = 1; i < 3; ++i)
                if (value[i] > total)
                    total = value[i];
        }
        flags = static_cast<std::uint32_t>(RateByTwoBounds(total, zoneLimit1, zoneLimit2));
    } else {
        flags = static_cast<std::uint32_t>(m.RateValue(exposureTime, total));
    }
    // Must follow the rating above, because each branch there assigns flags as a whole.
    if (underload)
        flags |= resultUnderload;
    if (overload)
        flags |= resultOverload;

    const bool humanStandard = m.standard >= 3 && m.standard <= 8;
    for (int i = 0; i < 3; ++i) {
        // Shifting by the axis index gives each axis its own bit; the notes further down test the
        // three together. A factor of exactly 9 is still accepted.
        if (crestFactor[i] > 9)
            flags |= resultCrestFactorX << i;
        // An axis without signal is left out, because against a value of zero even the smallest
        // mtvv or vdv would count as exceeded.
        if (value[i] > 1e-10) {
            if (humanStandard ? 1.5 * value[i] < mtvv[i]
                              : !IsWindStandard(m.standard) && 100 * value[i] < mtvv[i])
                flags |= resultShockX << i;
            // The bound grows with the fourth root of the duration: a value of 0.5 over 16 s gives
            // 1.75 * 0.5 * 2 = 1.75 for the weighted vdv. A duration near zero would shrink the
            // bound to nothing, hence the guard.
            if (duration > 0.001 &&
                1.75 * value[i] * std::pow(duration, 0.25) < vdv[i] * m.kFactor[i])
                flags |= resultVdvX << i;
        }
    }
    // The small tolerance keeps a measurement that ran for the full time from being marked short
    // through rounding.
    if (duration + 1e-6 < m.duration)
        flags |= resultShortDuration;
    SameSensorTest();

    // Notes are rebuilt from the flags on every call, so checking a result again does not repeat
    // them.
    noteText = UnicodeString();
    noteShort = UnicodeString();
    if (flags & resultNoteMask) {
        const bool wind = IsWindStandard(m.standard);
        if ((flags & (7u << 8)) && !wind)
            AddNote(*this, {" Scheitelfaktor ist groesser als 9.", " Zu grosser Scheitelfaktor."});
        if (flags & (7u << 11)) {
            if (humanStandard)
                AddNote(*this,
                        {" Es wurde Stosshaltigkeit festgestellt.", " Stosshaltigkeit vorhanden."});
            else if (wind)
                AddNote(*this, {" Es wurden instabile Betriebsbedingungen festgestellt.",
                                " Bedingungen sind instabil."});
            else
                AddNote(*this, {" MTVV ist groesser als der 1,4-fache Effektivwert.",
                                " Zu grosser MTVV-Wert."});
        }
        if ((flags & (7u << 18)) && !wind)
            AddNote(*this, {" Verhaeltnis VDV zu RMS mal Zeit hoch 1/4 ist groesser als 1,75.",
                            " Zu grosser VDV-Wert."});
        if (flags & resultUnderload)
            AddNote(*this, underloadNote);
        if (flags & resultOverload)
            AddNote(*this, overloadNote);
        if (flags & resultShortDuration) {
            noteText += MultiTr(" Messdauer ist kleiner als der minimal empfohlene Wert (") +
                        SecondsToTimeString(m.duration) + ").";
            noteShort += MultiTr(" Zu kurze Messdauer.");
        }
        if (flags & resultSameSensor)
            AddNote(*this, sameSensorNote);
    }

    // The mask keeps the grade bits along with the level, since RatingWords compares whole numbers
    // such as 17 or 19. With none of the three level bits set the result is unrated.
    const int r = static_cast<int>(flags & resultRatingMask);
    ratingText = (r & 0x38) ? RatingWords(m, r) : MultiTr("unbewertet");

    // Numbering and grid position are discarded, so a caller that needs them must assign them
    // after this call.
    number = -1;
    eventNumber = 0;
    gridRow = -1;

    if (m.assessment == 27)
        unitText = "mm/s²";
    else if (m.assessment == 26)
        unitText = "mm/s";
    // Comes after the assessment test so that the unit for these places wins when both apply. If
    // nothing matches, unitText keeps its earlier content.
    if (m.place == 14 || m.place == 15)
        unitText = "m/s²";
    else if (m.place == 16)
        unitText = "mm/s";
}

// The two bits are read into arguments before the check overwrites flags; the check cannot work
// them out from the stored values.
void ResultT::RecheckPlausibility() {
    CheckPlausibility((flags & resultUnderload) != 0, (flags & resultOverload) != 0);
}

// Leaves out untouched if there is no mode or the mode has no such values, so callers should
// initialise the array. GetLimitValues behaves the same way.
void ResultT::GetActionValues(double out[3]) const {
    double limit[3];
    if (mode)
        ExposureValues(*mode, out, limit);
}

void ResultT::GetLimitValues(double out[3]) const {
    double action[3];
    if (mode)
        ExposureValues(*mode, action, out);
}

// Here guideValue holds times in seconds: index 0 for reaching the action value, index 1 for the
// limit value, each the shortest over the measured axes and at most one day. The permitted time
// falls with the square of the vibration.
void ResultT::ComputeExposureTimes() {
    double a[3], l[3];
    if (!mode || !ExposureValues(*mode, a, l))
        return;
    const MeasurementModeT& m = *mode;
    guideValue[0] = 86400;
    guideValue[1] = 86400;
    if (m.assessment == 15) {
        // This assessment uses the total alone. A total of 5 gives f = 1152, so the action value
        // 2.5 is reached after 7200 s and the limit 5 after 28800 s. For a total of zero the
        // substitute factor makes both products exceed a day, and the cap applies.
        const double f = total > 0 ? 28800 / (total * total) : 86400;
        guideValue[0] = std::min(86400.0, a[0] * a[0] * f);
        guideValue[1] = std::min(86400.0, l[0] * l[0] * f);
        return;
    }
    const bool health = m.assessment == 9 && m.standard != 7;
    for (int i = 0; i < 3; ++i) {
        if (!InAxisMask(m, i))
            continue;
        // An axis without vibration never reaches a value: it leaves both
        // times at the day's length rather than a fraction of it.
        double tA = 86400;
        double tL = 86400;
        if (value[i] > 0) {
            // With a value of 0.9, an action value of 0.45 and a limit of 0.8, tA is 7200 s and tL
            // about 22756 s.
            const double f = 28800 / (value[i] * value[i]);
            tA = a[i] * a[i] * f;
            tL = l[i] * l[i] * f;
        }
        // Times under ten minutes are treated as no permitted time at all. This has to happen
        // before the axis is rated below, so that a shortened time also affects the rating.
        if (health) {
            if (tA < 600)
                tA = 0;
            if (tL < 600)
                tL = 0;
        }
        guideValue[0] = std::min(guideValue[0], tA);
        guideValue[1] = std::min(guideValue[1], tL);
        // Rates the axis by its own times, not by the minimum: 8 below the action value, 16 from
        // there on, 32 once the limit is reached. A time equal to the exposure counts as reached.
        // With the 7200 s and 22756 s above, an exposure of 14400 s gives 16.
        axisRating[i] |= tA > exposureTime ? 8 : tL > exposureTime ? 16 : 32;
    }
}

// Gives for each axis the vibration value that reaches the limit within the result's exposure
// time, the inverse of ComputeExposureTimes. The array is left unchanged when the mode has no
// exposure values.
void ComputeHealthZoneBounds(const ResultT& result, double bound[3]) {
    double action[3], limit[3];
    if (!result.mode || !ExposureValues(*result.mode, action, limit))
        return;
    // Equals the bound for 600 s at a limit of 0.8, because 28800 / 600 is 48. It matches the
    // ten-minute threshold in ComputeExposureTimes, and both should be changed together.
    const double cap = 0.8 * std::sqrt(48.0);
    const bool health = result.mode->assessment == 9 && result.mode->standard != 7;
    for (int i = 0; i < 3; ++i) {
        // An exposure of 7200 s doubles the limit, so 0.8 becomes 1.6. Without exposure time the
        // bound is infinite, unless the cap below applies.
        bound[i] =
            result.exposureTime > 0 ? std::sqrt(28800 / result.exposureTime) * limit[i] : HUGE_VAL;
        if (health && bound[i] > cap)
            bound[i] = cap;
    }
}

// Working values of one Part 2 run. The defaults are what callers receive for fields the run did
// not get to.
struct ResultT::Din4150Part2T {
    double au = 0, ao = 0, ar = 0;
    double kbfMax = 0, kbfTr = 0;
    double sumOutside = 0, sumRest = 0;
    int countOutside = 0, countRest = 0;
    bool passed = false;
    double allowed = 0;
};

// Computes the assessment and keeps its effect on part2Passed and
// allowedExposure (an interval that is no event keeps both).
ResultT::Din4150Part2T ResultT::RunDin4150Part2() {
    // Sums and counts are copied from the members, extended by this event in d only, and not
    // written back. Repeated calls therefore do not count the event twice.
    Din4150Part2T d;
    if (!mode)
        return d;
    const MeasurementModeT& m = *mode;
    if (m.assessment != 21)
        m.GetGuideValuesDin4150Part2(d.au, d.ao, d.ar, IsDayTime(time));
    else if (m.category == 18)
        m.GetInterpolatedGuideValues(d.au, d.ao, d.ar, constructionStage, constructionDays);
    else
        m.GetGuideValuesConstruction(d.au, d.ao, d.ar, constructionStage);
    // An interval that is no event still delivers its guide values; everything else stays at zero.
    if (eventNumber <= 0)
        return d;

    d.sumOutside = clockSumOutside;
    d.sumRest = clockSumRest;
    d.countOutside = clocksOutside;
    d.countRest = clocksRest;

    // The clock value is the measured value of the axis with the largest
    // maximum.
    double c = 0;
    double largest = 0;
    for (int i = 0; i < 3; ++i)
        if (value[i] > largest) {
            largest = value[i];
            c = mtvv[i];
        }
    // A clock value under 0.1 adds nothing to the sum, but its clock is still counted below and so
    // lowers the average.
    if (c < 0.1)
        c = 0;
    // Assessments 17 to 20 make no distinction for rest periods and collect every clock in the
    // outside sum.
    if ((m.assessment >= 17 && m.assessment <= 20) || !IsRestPeriod(time)) {
        d.sumOutside += c * c;
        d.countOutside += 1;
    } else {
        d.sumRest += c * c;
        d.countRest += 1;
    }
    // Root mean square of the clock values, kept apart for the two periods because rest periods
    // weigh double further down.
    const double ko = d.countOutside >= 1 ? std::sqrt(d.sumOutside / d.countOutside) : 0;
    const double kr = d.countRest >= 1 ? std::sqrt(d.sumRest / d.countRest) : 0;

    // Only a damaged stored record has no exposure time: nothing is divided
    // by it, and only the rules that do not need it can pass.
    const bool hasHours = exposureHours > 0;
    if (kbfMax <= d.au) {
        d.passed = true;
        d.allowed = hasHours ? exposureHours * 3600 : 0;
    } else if (kbfMax <= d.ao) {
        // Between the two guide values this assessment passes without looking at duration; the
        // allowed time then stays 0.
        if (m.assessment == 16) {
            d.passed = true;
        } else if (hasHours) {
            // Dividing by 120 turns clocks into hours, at 30 s per clock. With ko 0.4, 480 clocks
            // outside, none in rest periods and 16 exposure hours, hO is 4 and kbfTr is sqrt(0.16
            // * 4 / 16) = 0.2.
            const double hO = d.countOutside / 120.0;
            const double hR = d.countRest / 120.0;
            d.kbfTr = std::sqrt((1 / exposureHours) * (ko * ko * hO + 2 * hR * kr * kr));
            double allowed = 0;
            // When all clock values were cut to zero the divisor would be zero as well, so allowed
            // stays 0.
            if (ko > 0 || kr > 0)
                allowed = d.ar / (ko + 2 * kr);
            d.allowed = allowed * allowed * exposureHours * 3600;
            d.passed = d.kbfTr <= d.ar;
        }
    }
    d.kbfMax = kbfMax;
    part2Passed = d.passed;
    allowedExposure = d.allowed;
    return d;
}

void ResultT::AssessDin4150Part2() {
    RunDin4150Part2();
}

// Runs the assessment anew, so for an event it also refreshes part2Passed and allowedExposure.
// Mind the parameter order: ar comes before ao.
void ResultT::GetDin4150Part2Values(double& au, double& ar, double& ao, double& kbfMaxOut,
                                    double& kbfTr) {
    const Din4150Part2T d = RunDin4150Part2();
    au = d.au;
    ar = d.ar;
    ao = d.ao;
    kbfMaxOut = d.kbfMax;
    kbfTr = d.kbfTr;
}

// For an event the sums and counts include its own clock on top of the stored members; for
// anything else all four come back as zero.
void ResultT::GetClockSums(double& sumOutside, double& sumRest, int& countOutside, int& countRest) {
    const Din4150Part2T d = RunDin4150Part2();
    sumOutside = d.sumOutside;
    sumRest = d.sumRest;
    countOutside = d.countOutside;
    countRest = d.countRest;
}

// Rebuilds ratio, total, the rating bits and the notes from the axis values, so it can be called
// again after each change to them. Flags outside the rating survive, in contrast to
// CheckPlausibility.
void ResultT::EvaluateDin4150() {
    if (!mode)
        return;
    const MeasurementModeT& m = *mode;
    const bool part3 = IsDin4150Part3Standard(m.standard);
    ratio = 0;
    if (part3) {
        for (int i = 0; i < 3; ++i) {
            // The guide value is looked up with crestFactor[i], so that field has to belong to the
            // same moment as value[i]; MergeInterval replaces the two together for this reason.
            if (m.HasFrequencyDependentGuideValue())
                guideValue[i] = static_cast<double>(m.GetGuideValue(i, crestFactor[i]));
            if (guideValue[i] > 0) {
                const double q = value[i] / guideValue[i];
                if (q > ratio) {
                    ratio = q;
                    ratioAxis = i;
                }
            }
        }
    } else if (m.standard == 10) {
        for (int i = 0; i < 3; ++i)
            if (mtvv[i] > ratio) {
                ratio = mtvv[i];
                ratioAxis = i;
            }
    }

    // Starting below zero lets an axis with value 0 still become the total axis. If no axis
    // qualifies, which for Part 3 means none has a positive guide value, total and totalAxis both
    // end up as -1.
    double best = -1;
    totalAxis = -1;
    for (int i = 0; i < 3; ++i) {
        if (part3 && !(guideValue[i] > 0))
            continue;
        if (value[i] > best) {
            best = value[i];
            totalAxis = i;
        }
    }
    total = best;

    if (part3) {
        flags &= ~static_cast<std::uint32_t>(resultRatingMask);
        // A ratio of 0.85 with a warning threshold of 0.8 gives 0x10 and the text "85%"; from 1 on
        // the rating is 0x20.
        flags |= ratio >= 1 ? 0x20u : ratio >= warningThreshold ? 0x10u : ratio >= 0 ? 0x08u : 0u;
        ratingText = FloatToStrF(std::floor(ratio * 100 + 0.5), ffFixed, 18, 0) + "%";
    } else if (m.standard == 10) {
        AssessDin4150Part2();
        flags &= ~static_cast<std::uint32_t>(resultRatingMask);
        flags |= part2Passed ? 0x08u : 0x20u;
    }

    noteText = UnicodeString();
    noteShort = UnicodeString();
    // Events carry no notes of their own: the note bits are cleared and the function ends before
    // the texts are built.
    if (eventNumber != 0) {
        flags |= resultEvent;
        flags &= ~static_cast<std::uint32_t>(resultNoteMask);
        return;
    }
    SameSensorTest();
    if ((flags & resultNoteMask) && (flags & resultSameSensor))
        AddNote(*this, sameSensorNote);
    if (flags & resultUnderload)
        AddNote(*this, underloadNote);
    if (flags & resultOverload)
        AddNote(*this, overloadNote);
}

// Extends this result by the interval s. Maxima are taken over axis by axis, along with the fields
// that describe the same maximum.
void ResultT::MergeInterval(const ResultT& s) {
    ResultT& e = *this;
    if (s.hidden && !e.hidden && e.eventNumber > 0) {
        e.remarks += MultiTr(" STÖRUNG! ");
        e.hidden = true;
    }
    // Span from the start of this result to the end of s: starts at 100 and 130 with s lasting 30
    // give 60. The duration only grows, so an interval lying inside the present span changes
    // nothing.
    const double d = (s.timeSinceStart - e.timeSinceStart) + s.duration;
    if (e.duration + 1e-6 < d)
        e.duration = d;
    // An event takes in hidden intervals too, having been marked as disturbed above. Any other
    // result leaves their values out.
    const bool takes = e.eventNumber > 0 || !s.hidden;
    if (takes)
        for (int i = 0; i < 3; ++i)
            if (s.mtvv[i] > e.mtvv[i]) {
                e.mtvv[i] = s.mtvv[i];
                e.vdv[i] = s.vdv[i];
            }
    // Outside the condition on purpose of the data flow: kbfMax also follows intervals whose other
    // values are skipped.
    for (double measured : s.mtvv)
        if (measured > e.kbfMax)
            e.kbfMax = measured;
    if (takes) {
        // Has to be compared before EvaluateDin4150 at the end recomputes the ratio of this
        // result.
        if (s.ratio > e.ratio)
            e.eventSlot = s.eventSlot;
        for (int i = 0; i < 3; ++i) {
            bool replace;
            // With differing guide values the larger share of the guide value wins, compared by
            // cross-multiplying to avoid a division. A value of 4 against 10 gives way to 3
            // against 5, since 3 * 10 is more than 4 * 5.
            if (e.guideValue[i] > 0 && e.guideValue[i] != s.guideValue[i])
                replace = s.value[i] * e.guideValue[i] > e.value[i] * s.guideValue[i];
            else
                replace = s.value[i] > e.value[i];
            if (replace) {
                e.value[i] = s.value[i];
                e.crestFactor[i] = s.crestFactor[i];
                e.timeOfMax[i] = s.timeOfMax[i];
                e.signOfMax[i] = s.signOfMax[i];
            }
        }
    }
    // An interval with its own list contributes all its entries, one without becomes a single
    // entry.
    if (e.eventNumber > 0 && e.valueList) {
        if (s.valueList)
            e.valueList->Append(*s.valueList);
        else
            e.valueList->AddValue(s.total, s.ratio, s.timeSinceStart, s.duration);
    }
    e.EvaluateDin4150();
}

// Zero or empty in s means "not changed", the form in which CompareFields reports differences.
// Total, ratio and rating are not copied but derived again at the end.
void ResultT::CopyValues(const ResultT& s) {
    if (std::fabs(s.duration) > 1e-6)
        duration = s.duration;
    for (int i = 0; i < 3; ++i) {
        if (s.value[i] != 0)
            value[i] = s.value[i];
        if (s.crestFactor[i] != 0)
            crestFactor[i] = s.crestFactor[i];
        if (s.mtvv[i] != 0)
            mtvv[i] = s.mtvv[i];
        if (s.vdv[i] != 0)
            vdv[i] = s.vdv[i];
    }
    if (s.kbfMax != 0)
        kbfMax = s.kbfMax;
    if (!s.remarks.IsEmpty())
        remarks = s.remarks;
    if (!s.timeDataFile.IsEmpty())
        timeDataFile = s.timeDataFile;
    if (!s.fftDataFile.IsEmpty())
        fftDataFile = s.fftDataFile;
    if (valueList && s.valueList)
        valueList->Append(*s.valueList);
    EvaluateDin4150();
}

void ResultT::ReplaceValueList(const ResultT& other) {
    // Without a list in other there is no interval to take: keep ours.
    if (!other.valueList)
        return;
    // Only the interval comes from other. The new list starts over with one entry made from this
    // result's own total and ratio.
    valueList = std::make_unique<ValueListT>(timeSinceStart, other.valueList->interval);
    valueList->AddValue(total, ratio, timeSinceStart, duration);
}

// Writes to out just what differs between the last known state k and the current state c, and
// brings k up to date. If k holds 1.5 and c 2.0, out gets 2.0; a second call with the same c gives
// 0.
void ResultT::CompareFields(ResultT& k, ResultT& out, const ResultT& c) {
    out.mode = nullptr;
    auto compare = [](double& known, double& o, double current) {
        if (known != current) {
            o = current;
            known = current;
        } else {
            o = 0;
        }
    };
    for (int i = 0; i < 3; ++i) {
        compare(k.value[i], out.value[i], c.value[i]);
        compare(k.crestFactor[i], out.crestFactor[i], c.crestFactor[i]);
        compare(k.mtvv[i], out.mtvv[i], c.mtvv[i]);
        compare(k.vdv[i], out.vdv[i], c.vdv[i]);
        compare(k.guideValue[i], out.guideValue[i], c.guideValue[i]);
        for (auto text : {&ResultT::sensor, &ResultT::channel}) {
            if ((k.*text)[i] == (c.*text)[i]) {
                (out.*text)[i] = UnicodeString();
            } else {
                (out.*text)[i] = (c.*text)[i];
                (k.*text)[i] = (c.*text)[i];
            }
        }
    }
    compare(k.total, out.total, c.total);
    compare(k.clockSumOutside, out.clockSumOutside, c.clockSumOutside);
    compare(k.clockSumRest, out.clockSumRest, c.clockSumRest);
    // k.duration is left alone while the difference is within the tolerance, so small steps add up
    // and are reported once they exceed it.
    if (std::fabs(k.duration - c.duration) <= 1e-6) {
        out.duration = 0;
    } else {
        out.duration = c.duration;
        k.duration = c.duration;
    }
    out.timeSinceStart = 0;
    out.timeConstant = 0;
    out.clockConstant = 0;
    out.warningThreshold = 0;
    out.time = 0;
}

UnicodeString RatingText(const ResultT& result) {
    if (result.flags & 0x20)
        return MultiTr("schlecht");
    if (result.flags & 0x10)
        return MultiTr("akzeptabel");
    if (result.flags & 0x08)
        return MultiTr("gut");
    return MultiTr("unbewertet");
}

UnicodeString OverloadFlagsText(const ResultT& result) {
    UnicodeString text;
    if (result.flags & resultUnderload)
        text += "u";
    if (result.flags & resultOverload)
        text += "o";
    return text;
}

// Reads what OverloadFlagsText writes. It only adds flags, so an empty text clears nothing, and
// other characters are ignored.
void SetOverloadFlagsFromText(ResultT& result, const UnicodeString& text) {
    for (int i = 1; i <= text.Length(); ++i) {
        if (text[i] == u'u')
            result.flags |= resultUnderload;
        else if (text[i] == u'o')
            result.flags |= resultOverload;
    }
}

UnicodeString OverloadText(const ResultT& result) {
    return (result.flags & resultOverload) ? "1" : "0";
}

// Unlike SetOverloadFlagsFromText this can also clear the flag. A text other than "0" or "1"
// leaves it as it was.
void SetOverloadFromText(ResultT& result, const UnicodeString& text) {
    if (text == "0")
        result.flags &= ~resultOverload;
    else if (text == "1")
        result.flags |= resultOverload;
}

UnicodeString ValueListText(const ResultT& result, const TFormatSettings& fs) {
    return result.valueList ? result.valueList->ToText(fs) : UnicodeString();
}

// An empty text removes the list, mirroring ValueListText, which returns an empty text when there
// is none. Both directions need matching format settings for the numbers to be read back
// correctly.
void SetValueListFromText(ResultT& result, const UnicodeString& text, const TFormatSettings& fs) {
    if (text.IsEmpty()) {
        result.valueList.reset();
        return;
    }
    result.valueList = std::make_unique<ValueListT>(text, fs);
}

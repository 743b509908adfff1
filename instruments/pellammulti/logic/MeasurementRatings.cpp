// Guide values of the building-vibration standards, pass bands of the
// frequency weightings, wind-turbine evaluation bands and the ratings of
// measured values and daily exposures. Pure functions of the entry's codes.
#include "DateUtils.h"
#include "PellamMultiTypes.h"

#include <cmath>

namespace {

// Bounds of a ship entry: lower g and upper h, acceleration (mm/s²) and
// velocity (mm/s); false for a category/place the catalogue does not have.
bool ShipBounds(int category, int place, bool velocity, double& g, double& h) {
    // Categories 22 to 24 hold for any place and have two different bounds. The rows of 32 and 33
    // depend on the place and have g equal to h, so RateBelow can return only good or bad for
    // them: an acceleration of 124 is good, 125 already bad.
    struct ShipRowT {
        int category, place;
        double accG, accH, velG, velH;
    };
    // place -1: any place.
    static constexpr ShipRowT rows[] = {
        {22, -1, 71.5, 143, 2, 4},    {23, -1, 107, 214, 3, 6},     {24, -1, 143, 286, 4, 8},
        {32, 18, 125, 125, 3.5, 3.5}, {32, 19, 214, 214, 6, 6},     {32, 20, 161, 161, 4.5, 4.5},
        {32, 21, 179, 179, 5, 5},     {32, 22, 161, 161, 4.5, 4.5}, {33, 18, 125, 125, 3.5, 3.5},
        {33, 22, 161, 161, 4.5, 4.5},
    };
    // The first hit ends the search. No category has both a row for any place and rows for single
    // places, so the order of the rows does not matter; adding such a mix would make it matter.
    for (const auto& r : rows)
        if (r.category == category && (r.place == -1 || r.place == place)) {
            // The bounds are written only on a hit. After a false result g and h still hold what
            // the caller put in.
            g = velocity ? r.velG : r.accG;
            h = velocity ? r.velH : r.accH;
            return true;
        }
    return false;
}

// Both comparisons are strict: a value equal to g is already acceptable and one equal to h already
// bad. A value that is not a number fails both and is rated bad.
int RateBelow(double v, double g, double h) {
    if (v < g)
        return ratingGood;
    if (v < h)
        return ratingAcceptable;
    return ratingBad;
}

} // namespace

// Writes the three values only for categories 12 to 16 and 21. For any other category the caller's
// variables stay as they were, so they need a start value.
void MeasurementModeT::GetGuideValuesDin4150Part2(double& au, double& ao, double& ar,
                                                  bool day) const {
    struct AreaRowT {
        int category;
        double day[3], night[3];
    };
    // Each triple holds au, ao and ar in this order, first for the day, then for the night.
    static constexpr AreaRowT areas[] = {
        {12, {0.4, 6, 0.2}, {0.3, 0.6, 0.15}},   {13, {0.3, 6, 0.15}, {0.2, 0.4, 0.1}},
        {14, {0.2, 5, 0.1}, {0.15, 0.3, 0.07}},  {15, {0.15, 3, 0.07}, {0.1, 0.2, 0.05}},
        {16, {0.1, 3, 0.05}, {0.1, 0.15, 0.05}}, {21, {0, 8, 0}, {0, 8, 0}},
    };
    const AreaRowT* area = nullptr;
    for (const auto& a : areas)
        if (a.category == category)
            area = &a;
    if (area == nullptr)
        return;
    const double* v = day ? area->day : area->night;
    double u = v[0], o = v[1], r = v[2];
    if (category == 21) {
        // Blasting: no traffic factors.
        au = u;
        ao = o;
        ar = r;
        return;
    }
    // At night the traffic source can replace the upper value of the area. Rail traffic, 19 and
    // 20, gets 0.6 in each area; underground rail, 18, gets 0.3 in categories 14 to 16 and keeps
    // the table value in 12 and 13.
    if (!day) {
        if (assessment == 19 || assessment == 20)
            o = 0.6;
        else if (assessment == 18 && (category == 14 || category == 15 || category == 16))
            o = 0.3;
    }
    // Only assessment 19 raises au and ar, and ao stays without the factor. Category 15 at night
    // under 19 gives au 1.5 * 0.1 = 0.15, ao 0.6 and ar 1.5 * 0.05 = 0.075.
    const double f = assessment == 19 ? 1.5 : 1.0;
    au = f * u;
    ao = o;
    ar = f * r;
}

bool IsDayTime(TDateTime time) {
    unsigned short h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(time, h, mi, s, ms);
    // Whole hours are compared, so the day runs from 06:00 until just before 22:00.
    return h >= 6 && h <= 21;
}

bool IsRestPeriod(TDateTime time) {
    unsigned short h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(time, h, mi, s, ms);
    // DayOfWeek counts from Sunday = 1. On Sundays the whole daytime is a rest period, so the
    // argument must carry its date and not just the time of day.
    if (DayOfWeek(time) == 1)
        return h >= 6 && h <= 21;
    // On other days these are the hours from 06:00 to 07:00 and from 19:00 to 22:00, each without
    // its end.
    return h == 6 || (h >= 19 && h <= 21);
}

void MeasurementModeT::GetGuideValuesConstruction(double& au, double& ao, double& ar,
                                                  int stage) const {
    struct ClassRowT {
        int category;
        double au[3], ar[3];
    };
    // Category 18, two to six days, has no row because GetInterpolatedGuideValues works it out
    // from the rows of 17 and 19.
    static constexpr ClassRowT classes[] = {
        {17, {0.8, 1.2, 1.6}, {0.4, 0.8, 1.2}},
        {19, {0.4, 0.8, 1.2}, {0.3, 0.6, 1.0}},
        {20, {0.3, 0.6, 0.8}, {0.2, 0.4, 0.6}},
    };
    // The stage is used as an index below. A stage outside 1 to 3, like a category without a row,
    // leaves the three outputs untouched.
    if (stage < 1 || stage > 3)
        return;
    for (const auto& c : classes)
        if (c.category == category) {
            au = c.au[stage - 1];
            ao = 5;
            ar = c.ar[stage - 1];
            return;
        }
}

void MeasurementModeT::GetInterpolatedGuideValues(double& au, double& ao, double& ar, int stage,
                                                  int days) const {
    // Wrong categories and day counts set all outputs to 0, unlike GetGuideValuesConstruction,
    // which does not touch them.
    if (category != 18 || days < 2 || days > 6) {
        au = ao = ar = 0;
        return;
    }
    // Linear between the classes of up to 1 day and of 7 to 26 days.
    const double n = 7 - days;
    // With n = 6 the formulas give the row of category 17, with n = 0 that of category 19. For
    // stage 2 and 4 days, n = 3: au = 0.8 + 3 * 0.4 / 6 = 1.0 and ar = 0.6 + 3 * 0.2 / 6 = 0.7. A
    // change to the class table has to be repeated in these constants.
    switch (stage) {
    case 1:
        au = 0.4 + n * 0.4 / 6;
        ar = 0.3 + n * 0.1 / 6;
        break;
    case 2:
        au = 0.8 + n * 0.4 / 6;
        ar = 0.6 + n * 0.2 / 6;
        break;
    case 3:
        au = 1.2 + n * 0.4 / 6;
        ar = 1.0 + n * 0.2 / 6;
        break;
    default:
        return;
    }
    ao = 5;
}

// This is the same condition under which GetGuideValue looks at f. Keep the two in step.
bool MeasurementModeT::HasFrequencyDependentGuideValue() const {
    return assessment == 24 && place == 9 && (category == 8 || category == 9 || category == 10) &&
           weightType[0] != fwDin4150Part3Edition2016;
}

// Axis 2 is Z; the other indices count as horizontal. A result of 0 stands for an entry without a
// guide value. The frequency f matters only for foundations under assessment 24.
long double MeasurementModeT::GetGuideValue(int axis, double f) const {
    const bool z = axis == 2;
    if (assessment == 24) {
        if (place == 9 && (category == 8 || category == 9 || category == 10)) {
            struct LineT {
                double low, a1, b1, a2, b2, high;
            };
            // One row per category from 8 to 10. The pieces meet at the corners: for category 8,
            // 0.5 * 10 + 15 = 20 is the low value, both lines give 40 at 50, and 0.2 * 100 + 30 =
            // 50 is the high value. Changing one number alone makes the curve jump.
            static constexpr LineT lines[] = {
                {20, 0.5, 15, 0.2, 30, 50},
                {5, 0.25, 2.5, 0.1, 10, 20},
                {3, 0.125, 1.75, 0.04, 6, 10},
            };
            const LineT& l = lines[category - 8];
            // With the 2016 weighting the low value applies at every frequency.
            if (weightType[0] == fwDin4150Part3Edition2016 || f <= 10)
                return l.low;
            if (f <= 50)
                return l.a1 * f + l.b1;
            if (f <= 100)
                return l.a2 * f + l.b2;
            return l.high;
        }
        switch (category) {
        case 8:
            return place == 8 ? (z ? 20 : 40) : 0;
        case 9:
            return place == 8 ? (z ? 20 : 15) : 0;
        case 10:
            return place == 8 ? (z ? 20 : 8) : 0;
        case 11:
            return place == 10 ? 100 : place == 11 ? 80 : (place == 12 || place == 13) ? 50 : 0;
        case 31:
            return place == 9 ? 80 : 0;
        case 30:
            return place == 10 ? 80 : place == 11 ? 60 : place == 17 ? 40 : 0;
        default:
            return 0;
        }
    }
    // For the building categories 8 to 10 only category and axis count, not place or frequency.
    // For pipes, category 11, the values are half of those under assessment 24.
    if (assessment == 25) {
        switch (category) {
        case 8:
            return 10;
        case 9:
            return z ? 10 : 5;
        case 10:
            return z ? 0 : 2.5;
        case 11:
            return place == 10 ? 50 : place == 11 ? 40 : (place == 12 || place == 13) ? 25 : 0;
        default:
            return 0;
        }
    }
    return 0;
}

// Samples the curve at its corners. Because the pieces between them are straight, joining the four
// points reproduces it from 1 to 100. Entries that do not depend on frequency get four equal
// values. Both arrays must have room for four elements.
void MeasurementModeT::GetGuideValueCurve(double frequencies[4], double values[4], int axis) const {
    static constexpr double points[4] = {1, 10, 50, 100};
    for (int i = 0; i < 4; ++i) {
        frequencies[i] = points[i];
        values[i] = static_cast<double>(GetGuideValue(axis, points[i]));
    }
}

double WeightingLowerFrequency(fWeightType weighting) {
    switch (weighting) {
    case fwWf:
        return 0.08;
    case fwWh:
        // About 6.31; the matching upper limit 10^3.1 is about 1259.
        return std::pow(10.0, 0.8);
    case fwWm:
        return std::pow(10.0, -0.1);
    case fwDin4150Part2:
    case fwDin4150Part3:
    case fwDin4150Part3Edition2016:
        return 0.8;
    default:
        // Also the result for unweighted and for codes without a case of their own.
        return 0.4;
    }
}

double WeightingUpperFrequency(fWeightType weighting) {
    switch (weighting) {
    case fwWf:
        return 0.63;
    case fwWh:
        return std::pow(10.0, 3.1);
    default:
        return 100;
    }
}

std::uint8_t WeightingFilterType(fWeightType weighting) {
    switch (weighting) {
    case fwWb:
        return 2;
    case fwWc:
        return 3;
    case fwWd:
        return 4;
    case fwWe:
        return 5;
    case fwWf:
        return 6;
    case fwWh:
        return 7;
    case fwWj:
        return 9;
    case fwWk:
        return 10;
    case fwWm:
        return 12;
    default:
        // 0 is returned for each weighting not listed, including the unweighted one.
        return 0;
    }
}

std::uint8_t SpectrumWeightingFilterType(fWeightType weighting) {
    return WeightingFilterType(weighting);
}

// Forms a pair with GetUpperBandLimit: assessment 31 with key 15 gives 10 here and 2000 there. The
// keys 14 to 16 are place codes, as GetMinimumDuration shows. If both functions return 0, the
// entry has no such band.
long double MeasurementModeT::GetLowerBandLimit(int bandKey) const {
    switch (assessment) {
    case 28:
    case 29:
        return bandKey >= 14 && bandKey <= 16 ? 0.1L : 0;
    case 30:
        return bandKey == 14 || bandKey == 15 ? 0.1L : bandKey == 16 ? 10 : 0;
    case 31:
        return bandKey == 14 ? 0.1L : bandKey == 15 || bandKey == 16 ? 10 : 0;
    case 32:
        return bandKey >= 14 && bandKey <= 16 ? 10 : 0;
    default:
        return 0;
    }
}

long double MeasurementModeT::GetUpperBandLimit(int bandKey) const {
    switch (assessment) {
    case 28:
    case 29:
        return bandKey >= 14 && bandKey <= 16 ? 10 : 0;
    case 30:
        return bandKey == 14 || bandKey == 15 ? 10 : bandKey == 16 ? 1000 : 0;
    case 31:
        return bandKey == 14 ? 10 : bandKey == 15 ? 2000 : bandKey == 16 ? 1000 : 0;
    case 32:
        return bandKey == 14 || bandKey == 15 ? 5000 : bandKey == 16 ? 1000 : 0;
    default:
        return 0;
    }
}

int MeasurementModeT::GetMinimumDuration(int bandKey) const {
    if (standard == 13 || standard == 16)
        return place == bandKey ? duration : -1;
    if (standard == 14) {
        // A combined entry has no band of its own and asks its part entries. Empty slots are
        // skipped and the first entry with the wanted place supplies the duration; -1 means that
        // none has it.
        for (const MeasurementModeT* b : bandEntry)
            if (b != nullptr && b->place == bandKey)
                return b->duration;
        return -1;
    }
    return -1;
}

// t is the duration in seconds and counts only for assessments 9 and 15. The bare numbers returned
// are rating codes, like the named ones.
int MeasurementModeT::RateValue(double t, double v) const {
    switch (assessment) {
    case 9: {
        if (standard == 7)
            return ratingNone;
        // These are the bounds that the formula below reaches at 600 s, where s is about 6.93:
        // 0.45 * 6.93 = 3.12 and 0.8 * 6.93 = 5.54. Shorter durations keep them, so the bounds
        // stop growing and a t of 0 is never divided by. At 7200 s, s is 2 and the bounds are 0.9
        // and 1.6.
        double g = 3.12, h = 5.54;
        if (t > 600) {
            const double s = std::sqrt(28800.0 / t);
            g = 0.45 * s;
            h = 0.8 * s;
        }
        return RateBelow(v, g, h);
    }
    case 11:
        if (v < 0.01)
            return 8;
        if (v < 0.02)
            return 17;
        if (v < 0.08)
            return 18;
        if (v < 0.315)
            return 19;
        return ratingBad;
    case 15: {
        // Written as a negation so that a t that is not a number is refused as well as 0 and
        // negative values. At 28800 s the bounds are 2.5 and 5.
        if (!(t > 0))
            return ratingNone;
        const double s = std::sqrt(28800.0 / t);
        return RateBelow(v, 2.5 * s, 5 * s);
    }
    case 26:
    case 27: {
        double g = 0, h = 0;
        // No such ship entry exists; unrated rather than judged by made-up bounds.
        if (!ShipBounds(category, place, assessment == 26, g, h))
            return ratingNone;
        return RateBelow(v, g, h);
    }
    default:
        break;
    }
    if (assessment == 8 && standard == 9)
        return ratingNone;
    // Comfort, and every assessment without a rule of its own.
    static constexpr struct {
        double below;
        int code;
    } steps[] = {{0.01, 9},  {0.02, 10}, {0.08, 11}, {0.315, 12},
                 {0.63, 17}, {1.0, 18},  {1.6, 19},  {2.5, 20}};
    // The steps must stay in ascending order, since the first bound above v decides: 0.4 is not
    // below 0.315 but below 0.63 and gets code 17. From 2.5 on the loop finds nothing.
    for (const auto& s : steps)
        if (v < s.below)
            return s.code;
    return ratingBad;
}

// The bounds grow as the duration shrinks; t is in seconds and must be above 0. For 7200 s, s is
// 2: good needs all three axes below 1.0, acceptable needs z below 1.6 and x and y below 2.3. One
// axis over its bound decides the rating.
int RateDailyExposure(double t, double x, double y, double z) {
    const double s = std::sqrt(28800.0 / t);
    if (x < 0.5 * s && y < 0.5 * s && z < 0.5 * s)
        return ratingGood;
    if (z < 0.8 * s && x < 1.15 * s && y < 1.15 * s)
        return ratingAcceptable;
    return ratingBad;
}

int RateByTwoBounds(double value, double first, double second) {
    return RateBelow(value, first, second);
}

// The mode pointer is not used, so the result is the same for any entry and for null.
int RateDailyExposure(const MeasurementModeT*, double t, double x, double y, double z) {
    return RateDailyExposure(t, x, y, z);
}

int RateByTwoBounds(const MeasurementModeT*, double value, double first, double second) {
    return RateByTwoBounds(value, first, second);
}

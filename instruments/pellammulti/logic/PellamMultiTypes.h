// Types the multichannel meter's parts share: the measurement mode catalogue
// entry, its guide values, ratings and texts.
//
// The storage and report code names some catalogue fields differently:
//   there                       here
//   area_index                  category
//   sensor_place                place
//   assessment_kind             assessment
//   axis_mask                   axisMask
//   weighting[3]                weightType[3]
//   k_factor[3]                 kFactor[3]
//   total_value_kind            totalKind
//   minimum_duration            duration
//   mtvv_time_constant          timeConstant
//   stored_count                storedCount
//   place_text, display_text    placeText
//   tree_node                   treeNode
//   alternative                 twinEntry
//   exposure_day, exposure_night  limitValue1, limitValue2 (DIN 4150-2 entries)
#pragma once

#include "SysUtils.h"
#include "UnicodeString.h"

#include <cstdint>

class TDateTime;
class TTreeNode;

// Frequency weightings of an axis; 10 and 11 are not used.
enum fWeightType : int {
    fwUnweighted = 0,
    fwWb = 1,
    fwWc = 2,
    fwWd = 3,
    fwWe = 4,
    fwWf = 5,
    fwWh = 6,
    fwWj = 7,
    fwWk = 8,
    fwWm = 9,
    fwDin4150Part2 = 12,
    fwDin4150Part3 = 13,
    fwDin4150Part3Edition2016 = 14,
    fwAxisOff = 15,
};

// Rating codes; the class of a code is the code with its three low bits
// cleared, the low bits of 9..12 and 17..20 carry a comfort level 1..4.
enum : int {
    ratingNone = 0,
    ratingGood = 8,
    ratingAcceptable = 16,
    ratingBad = 32,
};

// VDI 3834 band keys (the place of a single-band entry).
enum : int {
    bandAcceleration = 14,
    bandAcceleration2 = 15,
    bandVelocity = 16,
};

// Highest id that the catalogue knows; every id above yields the empty entry.
constexpr unsigned MeasurementModeLastId = 272;

// One entry of the measurement mode catalogue, built from its id.
class MeasurementModeT {
public:
    int id = 0;
    int level = 0;
    int standard = 0;
    int category = 0;
    int place = 0;
    int variant = 0;
    int assessment = 0;
    std::uint8_t axisMask = 0;
    int axisChannel[3] = {0, 1, 2};
    int quantityIndex = 0;
    int unitIndex = 0;
    fWeightType weightType[3] = {fwUnweighted, fwUnweighted, fwUnweighted};
    double kFactor[3] = {1, 1, 1};
    int totalKind = 1;
    double timeConstant = 0;
    int duration = 227;
    int storedCount = 0;
    UnicodeString placeText;
    UnicodeString captionSuffix;
    int imageIndex = -1;
    TTreeNode* treeNode = nullptr;
    double limitValue1 = 0;
    double limitValue2 = 0;
    // Combined wind-turbine entry only: its single-band entries, not owned.
    const MeasurementModeT* bandEntry[3] = {nullptr, nullptr, nullptr};
    // The other entry sharing one tree node, not owned.
    MeasurementModeT* twinEntry = nullptr;
    double defaultLimitValue1 = 0;
    double defaultLimitValue2 = 0;
    double defaultTimeConstant = 0;
    int defaultDuration = 0;

    explicit MeasurementModeT(unsigned modeId);

    void SetColumns(int level, int standard, int assessment, int category, int place, int variant,
                    fWeightType weightX, fWeightType weightY, fWeightType weightZ, double kX,
                    double kY, double kZ, double timeConstant, int duration);

    // Mode names, tree caption and hint.
    UnicodeString GetShortName() const;
    UnicodeString GetPlaceText() const;
    UnicodeString GetAxisSetText() const;
    UnicodeString GetHintText() const;

    // Guide values of DIN 4150-2 and -3, band limits and ratings.
    void GetGuideValuesDin4150Part2(double& au, double& ao, double& ar, bool day) const;
    void GetGuideValuesConstruction(double& au, double& ao, double& ar, int stage) const;
    void GetInterpolatedGuideValues(double& au, double& ao, double& ar, int stage, int days) const;
    bool HasFrequencyDependentGuideValue() const;
    long double GetGuideValue(int axis, double frequency) const;
    void GetGuideValueCurve(double frequencies[4], double values[4], int axis) const;
    long double GetLowerBandLimit(int bandKey) const;
    long double GetUpperBandLimit(int bandKey) const;
    int GetMinimumDuration(int bandKey) const;
    int RateValue(double duration, double value) const;

    // Display texts of the codes.
    UnicodeString GetStandardText() const;
    UnicodeString GetAssessmentText() const;
    UnicodeString GetCategoryText() const;
    UnicodeString GetSensorPlaceText() const;
    UnicodeString GetTurbinePositionText(int position) const;

    // The description shown for a chosen node of the mode tree.
    UnicodeString GetDescription(const TFormatSettings& fs = UserFormatSettings()) const;
};

// Day from 06:00:00 up to 21:59:59.
bool IsDayTime(TDateTime time);
// Rest periods: Sundays 06:00..21:59, other days 06:00..06:59 and 19:00..21:59.
bool IsRestPeriod(TDateTime time);

double WeightingLowerFrequency(fWeightType weighting);
double WeightingUpperFrequency(fWeightType weighting);
std::uint8_t WeightingFilterType(fWeightType weighting);
std::uint8_t SpectrumWeightingFilterType(fWeightType weighting);

int RateDailyExposure(double duration, double x, double y, double z);
int RateByTwoBounds(double value, double first, double second);
// The callers' form with an entry, which the rule does not read.
int RateDailyExposure(const MeasurementModeT* mode, double duration, double x, double y, double z);
int RateByTwoBounds(const MeasurementModeT* mode, double value, double first, double second);

// The plant part a wind-turbine assessment key (28..32) names, as the short
// name writes it (untranslated); none for another key.
const char* PlantPartWord(int assessment);

// Weighting names and number texts.
UnicodeString WeightTypeText(fWeightType weighting);
fWeightType WeightTypeFromText(const UnicodeString& text);
UnicodeString FormatValueCapped(double value, const TFormatSettings& fs = UserFormatSettings());
UnicodeString FormatValue(double value, const TFormatSettings& fs = UserFormatSettings());
UnicodeString DurationWords(double seconds, bool longForm,
                            const TFormatSettings& fs = UserFormatSettings());
// n significant digits (k-factors); ">" and n nines from 10^n on.
UnicodeString FormatDigits(double value, unsigned n,
                           const TFormatSettings& fs = UserFormatSettings());
// One decimal below 10 Hz, none from 10 Hz on; ">" and n nines from 10^n on.
UnicodeString FormatFrequency(double value, unsigned n,
                              const TFormatSettings& fs = UserFormatSettings());
// Fields of a ';'-separated line; position is 1-based and is set behind the
// ';'. An empty field is 0; a field that is no number throws EConvertError.
long double ParseNumberField(const UnicodeString& line, int& position, int lastIndex,
                             const TFormatSettings& fs = UserFormatSettings());
int ParseIntegerField(const UnicodeString& line, int& position, int lastIndex);

// The result record of one measurement, interval or event of the
// multichannel meter, with the types it refers to: the catalogue entry, the
// value list and the peak tables. The storage, files, reports and the
// evaluation include this header.
//
// The storage and report code names the record's fields and operations
// differently:
//   there                         here
//   place_index                   place
//   measurement_number            number
//   event_number                  eventNumber
//   storage_row                   gridRow
//   date_time                     time
//   axis_value[3]                 value[3]
//   total_value                   total
//   remark                        remarks
//   axis_aux_a[3]                 crestFactor[3]
//   axis_aux_b[3]                 mtvv[3]
//   axis_aux_c[3]                 vdv[3]
//   axis_limit[3]                 guideValue[3]
//   axis_peak_time[3]             timeOfMax[3]
//   axis_peak_sign[3]             signOfMax[3]
//   spectrum_slot                 eventSlot
//   limit_ratio                   ratio
//   critical_axis                 ratioAxis
//   max_axis                      totalAxis
//   axis_sensor[3], axis_channel[3]  sensor[3], channel[3]
//   time_since_start              timeSinceStart
//   separation_kind               eventSeparation
//   mtvv_time, time_constant, clock_constant  mtvvTime, timeConstant, clockConstant
//   exposure_time                 exposureTime
//   warn_level, limit_value       warningThreshold, limitValue
//   band_low, band_high           highPass, lowPass
//   zone_limit_1, zone_limit_2    zoneLimit1, zoneLimit2
//   note_text, note_short         noteText, noteShort
//   rating_text                   ratingText
//   value_unit                    unitText
//   wall_clock                    wallClock
//   guide_values_kept             part2Passed
//   kb_max                        kbfMax
//   kb_day                        clockSumOutside
//   kb_night                      clockSumRest
//   permitted_exposure            allowedExposure
//   clocks_outside_rest           clocksOutside
//   clocks_in_rest                clocksRest
//   exposure_4150                 exposureHours
//   construction_days             constructionDays
//   construction_level            constructionStage
//   time_data_file, fft_data_file timeDataFile, fftDataFile
//   axis_rating[3]                axisRating[3]
//   value_list                    valueList
//   ValueListT::ValueAt           ValueListT::TimeAt
//   ResultT::CheckSignalQuality   ResultT::EvaluateDin4150
//   ResultT::GetCaption           ResultT::GetTitle
//   ResultT::GetAssessment4150Part2  ResultT::GetDin4150Part2Values
//   IsOverloaded / SetOverloadedText        IsOverloaded (CsvFormat.h) / SetOverloadFromText
//   GetRangeFlagsText / SetRangeFlagsText   OverloadFlagsText / SetOverloadFlagsFromText
//   GetValueHistoryText / SetValueHistoryText  ValueListText / SetValueListFromText
#pragma once

#include "PellamMultiTypes.h"
#include "SpectrumPeaks.h"
#include "SysUtils.h"
#include "UnicodeString.h"
#include "ValueList.h"
#include "WallClockMemory.h"

#include <cstdint>
#include <memory>

// Bits of a result's flags word.
enum : std::uint32_t {
    resultRatingMask = 0x3F,
    resultCrestFactorX = 1u << 8, // << axis
    resultShockX = 1u << 11,      // << axis
    resultShortDuration = 1u << 14,
    resultSameSensor = 1u << 15,
    resultUnderload = 1u << 16,
    resultOverload = 1u << 17,
    resultVdvX = 1u << 18,       // << axis
    resultNoteMask = 0x0FFFFF00, // bits 8 to 27
    resultEvent = 1u << 29,
    resultRunning = 1u << 30, // the overall result of a running building-vibration run
};

class ResultBaseT {
public:
    // Catalogue entry, not owned; none is allowed.
    const MeasurementModeT* mode = nullptr;
    int place = 0;
    int number = -1;
    int eventNumber = 0;
    int gridRow = -1;
    std::uint32_t flags = 0;
    bool hidden = false;
    TDateTime time;
    double value[3] = {0, 0, 0};
    double total = 0;
    UnicodeString remarks;

    virtual ~ResultBaseT() = default;
    virtual UnicodeString GetTitle() const { return UnicodeString(); }
};

class ResultT : public ResultBaseT {
public:
    double crestFactor[3] = {0, 0, 0};
    double mtvv[3] = {0, 0, 0};
    double vdv[3] = {0, 0, 0};
    double guideValue[3] = {0, 0, 0};
    double timeOfMax[3] = {0, 0, 0};
    UnicodeString signOfMax[3];
    int eventSlot = -1;
    double ratio = 0;
    int ratioAxis = 0;
    int totalAxis = 0;
    UnicodeString sensor[3];
    UnicodeString channel[3];
    double timeSinceStart = 0;
    double duration = 0;
    int eventSeparation = 0;
    double mtvvTime = 0;
    double timeConstant = 0;
    double clockConstant = 0;
    double exposureTime = 0;
    double warningThreshold = 0;
    double limitValue = 0;
    double highPass = 0;
    double lowPass = 0;
    double zoneLimit1 = 0;
    double zoneLimit2 = 0;
    UnicodeString noteText;
    UnicodeString noteShort;
    UnicodeString ratingText;
    UnicodeString unitText;
    // A monitoring run's memory; its events share it, so the last one holding
    // it frees it.
    std::shared_ptr<WallClockMemoryT> wallClock;
    bool part2Passed = false;
    double kbfMax = 0;
    double clockSumOutside = 0;
    double clockSumRest = 0;
    double allowedExposure = 0;
    int clocksOutside = 0;
    int clocksRest = 0;
    double exposureHours = 0;
    int constructionDays = 0;
    int constructionStage = 0;
    UnicodeString timeDataFile;
    UnicodeString fftDataFile;
    int axisRating[3] = {0, 0, 0};
    // Owned; a copy of the record gets its own copy of the list.
    std::unique_ptr<ValueListT> valueList;

    ResultT() = default;
    ResultT(const ResultT& other);
    ResultT& operator=(const ResultT& other);
    ResultT(ResultT&&) = default;
    ResultT& operator=(ResultT&&) = default;
    ~ResultT() override = default;

    UnicodeString GetTitle() const override;
    UnicodeString GetRemarkLine() const;

    void UpdateUnderload(bool underload);
    void UpdateOverload(bool overload);

    // Rating, note bits, notes, rating text and unit text of a whole-body,
    // hand-arm, ship or wind-turbine result. Without a mode nothing changes.
    void CheckPlausibility(bool underload, bool overload);
    void RecheckPlausibility();
    // Times to the action and limit values (guideValue X and Y) and the
    // per-axis ratings of the health and hand-arm modes.
    void ComputeExposureTimes();
    void GetActionValues(double out[3]) const;
    void GetLimitValues(double out[3]) const;

    // Ratio, total, rating and notes of a building-vibration interval or event.
    void EvaluateDin4150();
    void AssessDin4150Part2();
    // Both also refresh part2Passed and allowedExposure, as the assessment
    // does; the record's clock sums are not changed.
    void GetDin4150Part2Values(double& au, double& ar, double& ao, double& kbfMaxOut,
                               double& kbfTr);
    void GetClockSums(double& sumOutside, double& sumRest, int& countOutside, int& countRest);

    // This record is the event (or running record), interval the new one.
    void MergeInterval(const ResultT& interval);
    void CopyValues(const ResultT& source);
    // A new list that starts at this record's time and takes other's interval.
    void ReplaceValueList(const ResultT& other);
    // Writes into out what differs between known and current, and updates
    // known.
    static void CompareFields(ResultT& known, ResultT& out, const ResultT& current);

private:
    struct Din4150Part2T;
    Din4150Part2T RunDin4150Part2();
    void SameSensorTest();
};

// Field functions of the storage columns.
UnicodeString RatingText(const ResultT& result);
UnicodeString OverloadFlagsText(const ResultT& result);
void SetOverloadFlagsFromText(ResultT& result, const UnicodeString& text);
// "1" when the overload bit is set, else "0"; read back by SetOverloadFromText.
UnicodeString OverloadText(const ResultT& result);
void SetOverloadFromText(ResultT& result, const UnicodeString& text);
UnicodeString ValueListText(const ResultT& result,
                            const TFormatSettings& fs = UserFormatSettings());
// An empty text removes the list; throws EConvertError for a field that is
// no number, the list then being as before.
void SetValueListFromText(ResultT& result, const UnicodeString& text,
                          const TFormatSettings& fs = UserFormatSettings());
void ComputeHealthZoneBounds(const ResultT& result, double bound[3]);

// The base of the band analyzer's limit-curve frames (the user frames and the
// predefined-curve frames). It fixes what a channel and the window may ask of
// any limit frame, holds the verdict of the last check and compares band
// values with a curve, so that the rule is the same for every curve.
//
// Names of the other half of the window code, kept here so both read alike:
//   GetConfiguration = WriteConfig, SetConfiguration = ReadConfig,
//   IsShown = IsLimitOn, IsCheckEnabled = IsCheckOn,
//   GetStatusText = GetCurveName, IsViolated = IsExceeded,
//   CheckSections = CheckValues, CheckState = the exceeded flag.
#pragma once

#include "FennicFrameParent.h"
#include "UnicodeString.h"

#include <cstdint>
#include <span>
#include <vector>

class ConfigIOT;
class FennicBandChannelT;
class TForm_FennicBand;
class TStringList;

class TFrame_LimitBase : public TFennicFrame {
public:
    // One straight section of a limit curve. y is in the channel's display
    // unit (decibels in the acoustic mode and for the unit "dB").
    struct LimitSectionT {
        double x1 = 0.0;     // start frequency in Hz
        double y1 = 0.0;     // limit at x1
        double x2 = 0.0;     // end frequency in Hz
        double y2 = 0.0;     // limit at x2
        std::int32_t On = 1; // 1 takes part in drawing and checking, 0 not
    };

    // The window is the owner when the owner is a band analyzer window.
    TFrame_LimitBase(TComponent* AOwner, FennicBandChannelT* channel);
    ~TFrame_LimitBase() override;
    UnicodeString ClassName() const override { return "TFrame_LimitBase"; }

    // ---- What every limit frame supplies ----
    // Appends the frame's key=value lines; each key is the key name, the
    // frame's key prefix and the suffix (" n=" for channel n).
    virtual void GetConfiguration(TStringList* lines, const UnicodeString& suffix) = 0;
    // Reads them back (suffix " n", the reader adds the "=").
    virtual void SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix) = 0;
    // The curve is drawn.
    virtual bool IsShown() const = 0;
    // Violations are evaluated and reported ("Melden").
    virtual bool IsCheckEnabled() const = 0;
    // Text for the window's limit status panel.
    virtual UnicodeString GetStatusText() const = 0;
    // Appends the curve's sections (switched-off ones included) and keeps a
    // copy as the current sections.
    virtual void GetSections(std::vector<LimitSectionT>& sections) = 0;

    // ---- Verdict ----
    // The check is enabled and the last check found a band above the curve.
    bool IsViolated() const;
    // True when a band value lies above the curve. values holds one value per
    // band in the window's band order; sections are the switched-on sections
    // in the units of values. The band frequencies are the window's exact
    // mid frequencies; without a window or bands the result is false.
    bool CheckSections(std::span<const double> values,
                       const std::vector<LimitSectionT>& sections) const;
    // The same rule for given band frequencies (rising). Only bands that have
    // both a frequency and a value are judged.
    static bool CheckSections(std::span<const double> frequencies, std::span<const double> values,
                              const std::vector<LimitSectionT>& sections);

    // Verdict of the last check: 0 no band above the curve, other at least
    // one. Written by the channel's check.
    int CheckState = 0;

    TForm_FennicBand* GetWindow() const { return window; }
    FennicBandChannelT* GetChannel() const { return channel; }
    // The sections the last GetSections gave.
    const std::vector<LimitSectionT>& GetCurrentSections() const { return CurrentSections; }

protected:
    // Keeps a copy of a curve as the current sections.
    void StoreCurrentSections(const std::vector<LimitSectionT>& sections);

    TForm_FennicBand* window = nullptr;
    FennicBandChannelT* channel = nullptr;
    std::vector<LimitSectionT> CurrentSections;
};

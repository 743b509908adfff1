// The limit-curve frame of the ISO, VC and Nano modes: a list of built-in
// vibration-criterion curves of one family, a description of the chosen
// class and the report switch ("Melden"). Levels are RMS velocities in
// µm/s per third-octave band.
#pragma once

#include "FennicBandFrameLimit.h"

#include <array>
#include <vector>

class TBevel;
class TCheckBox;
class TComboBox;
class TLabel;
class TObject;

class TFrame_VCNanoLimit : public TFrame_LimitBase {
public:
    // Curve families (SetType).
    static constexpr int TypeISO = 1;
    static constexpr int TypeVC = 2;
    static constexpr int TypeNano = 3;

    TFrame_VCNanoLimit(TComponent* AOwner, FennicBandChannelT* channel);
    ~TFrame_VCNanoLimit() override;
    UnicodeString ClassName() const override { return "TFrame_VCNanoLimit"; }

    // Makes the frame an ISO (1), VC (2) or Nano (3) frame: fills the list,
    // chooses "aus". Any other type leaves the list empty. (Also called
    // SetFamily.)
    void SetType(int type);
    int GetType() const { return Type; }
    int GetSelectedIndex() const { return SelectedIndex; }

    // ---- TFrame_LimitBase ----
    // Keys "ISOLimit"/"CheckLimitsISO", "VCLimit"/"CheckLimitsVC" or
    // "NanoLimit"/"CheckLimitsNano", each followed by the suffix.
    void GetConfiguration(TStringList* lines, const UnicodeString& suffix) override;
    void SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix) override;
    // A class other than "aus" is chosen.
    bool IsShown() const override;
    bool IsCheckEnabled() const override;
    // The chosen entry's text (translated class name or "aus").
    UnicodeString GetStatusText() const override;
    // The sections of the stored selection (none for "aus").
    void GetSections(std::vector<LimitSectionT>& sections) override;

    // The built-in curve of a family and class index; empty for index 0 and
    // for anything not in the table.
    static std::vector<LimitSectionT> PredefinedSections(int type, int index);
    // Number of list entries of a family ("aus" included); 0 for others.
    static int EntryCount(int type);

    // ---- Event handlers ----
    void ComboBoxChange(TObject* Sender);
    void CheckBox_CheckLimitsClick(TObject* Sender);

    // ---- Controls ----
    TComboBox* ComboBox = nullptr;
    TBevel* Bevel = nullptr;
    TLabel* Label = nullptr;
    TCheckBox* CheckBox_CheckLimits = nullptr;

private:
    // Translated names and descriptions, filled once at construction.
    std::array<UnicodeString, 5> ISONames, ISODescriptions;
    std::array<UnicodeString, 9> VCNames, VCDescriptions;
    std::array<UnicodeString, 4> NanoNames, NanoDescriptions;
    int Type = 0;
    int SelectedIndex = 0;

    // Description of the selected class of the current type.
    UnicodeString Description(int index) const;
};

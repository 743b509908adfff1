// The bearing frame's settings: envelope method and band, speed source, the
// selected bearing, the five fault-frequency rows and the mounting case.
#include "FennicFrameBearing.h"

#include "Classes.h"
#include "FennicBearingRows.h"
#include "Heartbeat.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "Numinputhelper.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TreeList.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>

namespace {
// Settings older than this version and build stored the cage row under the
// suffix of the ring-contact row, which they did not have.
constexpr int kRingContactVersion = 109;
constexpr int kRingContactBuild = 6559;

UnicodeString RowKey(const char* name, int row) {
    return UnicodeString(name) + "_" + IntToStr(row);
}

UnicodeString Flag(bool on) {
    return on ? "1" : "0";
}
} // namespace

void TFrame_Bearing::WriteConfig(TStringList* lines) {
    if (!lines)
        return;
    lines->Add("MethodRectify=" + Flag(RadioButton_Rectify->Checked()));
    if (RadioButton_Bearing)
        lines->Add("MethodBearing=" + Flag(RadioButton_Bearing->Checked()));
    lines->Add("fminEnvelope=" + VrNumEdit_fEnvelopeMin->Text());
    lines->Add("fmaxEnvelope=" + VrNumEdit_fEnvelopeMax->Text());
    lines->Add("SpeedSource=" + Flag(RadioButton_SpeedSource_Input->Checked()));
    lines->Add("RotSpeed=" + VrNumEdit_Speed->Text());
    if (GetProfile().BearingLabel) {
        lines->Add("SelectedBearing=" + BearingName);
        lines->Add("FrequencyModified=" + Flag(FrequenciesModified));
    }
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const BearingDiagnosisIOT& row = *rows[i];
        const TcxTreeListNode* node = row.GetNode();
        lines->Add(RowKey("BP_short", i) + "=" + node->Values(bearing::CellShort).AsString());
        // The factor unrounded: the cell shows three decimals only, the
        // markers use the full value.
        lines->Add(RowKey("BP_xfn", i) + "=" + FloatToStr(row.GetFactor()));
        lines->Add(RowKey("BP_on", i) + "=" + Flag(row.IsOn()));
        lines->Add(RowKey("BP_Hrm", i) + "=" +
                   IntToStr(node->Values(bearing::CellHarmonics).AsInteger()));
        lines->Add(RowKey("BP_SB", i) + "=" +
                   IntToStr(node->Values(bearing::CellSidebands).AsInteger()));
        lines->Add(RowKey("BP_FG", i) + "=" +
                   IntToStr(node->Values(bearing::CellForeground).AsInteger()));
        lines->Add(RowKey("BP_BG", i) + "=" +
                   IntToStr(node->Values(bearing::CellBackground).AsInteger()));
    }
    lines->Add("BearingOperation=" + IntToStr(ComboBox_BearingMode->ItemIndex()));
}

void TFrame_Bearing::ReadConfig(ConfigIOT& reader, unsigned kind) {
    const int version = GetIntVersion(reader.Read("Version", "99.99"));
    const int build = reader.Read("Build", 0);
    if (kind != 1 || !window || window->GetFeatureLevel() != 2 ||
        static_cast<int>(rows.size()) != bearing::RowCount)
        return;

    // The method in force at the end; its handler runs only when the choice
    // changes, so missing keys leave the band alone.
    const bool rectify = reader.Read("MethodRectify", RadioButton_Rectify->Checked());
    const bool condition =
        RadioButton_Bearing && reader.Read("MethodBearing", RadioButton_Bearing->Checked());
    TRadioButton* method =
        condition ? RadioButton_Bearing : (rectify ? RadioButton_Rectify : RadioButton_Hilbert);
    method->SetChecked(true);

    const double fmin = reader.Read("fminEnvelope", VrNumEdit_fEnvelopeMin->Value());
    const double fmax = reader.Read("fmaxEnvelope", VrNumEdit_fEnvelopeMax->Value());
    if (std::isfinite(fmin) && std::isfinite(fmax) && envelope->ChangeLoHi(fmin, fmax) == 1)
        RefillEnvelopeFields();

    if (GetProfile().BearingLabel) {
        BearingName = reader.Read("SelectedBearing", BearingName);
        FrequenciesModified = reader.Read("FrequencyModified", FrequenciesModified);
    }

    const bool legacy = version < kRingContactVersion || build < kRingContactBuild;
    for (int i = 0; i < bearing::RowCount; ++i) {
        const int j = legacy && i == bearing::RPFB ? static_cast<int>(bearing::FTF) : i;
        BearingDiagnosisIOT& row = *rows[j];
        TcxTreeListNode* node = row.GetNode();

        node->SetValues(
            bearing::CellShort,
            reader.Read(RowKey("BP_short", i), node->Values(bearing::CellShort).AsString()));

        // The factor editor's range keeps every factor finite and above 0.
        const double factor = reader.Read(RowKey("BP_xfn", i), row.GetFactor());
        if (std::isfinite(factor))
            row.SetFactorCell(std::clamp(factor, bearing::MinFactor, bearing::MaxFactor), rows);

        const bool on = reader.Read(RowKey("BP_on", i), row.IsOn() ? 1 : 0) != 0;
        node->SetValues(bearing::CellOn, on ? 1 : 0);
        if (!on)
            row.HideLabels();
        else if (markersShown)
            row.ShowLabels();

        node->SetValues(bearing::CellHarmonics,
                        std::clamp(reader.Read(RowKey("BP_Hrm", i),
                                               node->Values(bearing::CellHarmonics).AsInteger()),
                                   0, bearing::MaxHarmonics));
        node->SetValues(bearing::CellSidebands,
                        std::clamp(reader.Read(RowKey("BP_SB", i),
                                               node->Values(bearing::CellSidebands).AsInteger()),
                                   0, bearing::MaxSidebands));

        const TColor fg =
            reader.Read(RowKey("BP_FG", i), node->Values(bearing::CellForeground).AsInteger());
        node->SetValues(bearing::CellForeground, static_cast<int>(fg));
        row.SetLabelFontColor(fg);
        const TColor bg =
            reader.Read(RowKey("BP_BG", i), node->Values(bearing::CellBackground).AsInteger());
        node->SetValues(bearing::CellBackground, static_cast<int>(bg));
        row.SetLabelBackColor(bg);
    }

    // An index outside the list leaves no mounting chosen.
    ComboBox_BearingMode->SetItemIndex(
        reader.Read("BearingOperation", ComboBox_BearingMode->ItemIndex()));

    VrNumEdit_Speed->SetValue(reader.Read("RotSpeed", VrNumEdit_Speed->Value()));

    // The source handler takes fn from the field or the measurement and
    // redraws; checking a button that was not checked runs it already.
    const bool measured = reader.Read("SpeedSource", IsSpeedMeasured());
    TRadioButton* source =
        measured ? RadioButton_SpeedSource_Input : RadioButton_SpeedSource_manual;
    if (source->Checked())
        RadioButton_SpeedSourceClick(nullptr);
    else
        source->SetChecked(true);
}

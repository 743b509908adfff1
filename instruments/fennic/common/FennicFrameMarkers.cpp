#include "FennicFrameMarkers.h"

#include "Chart.h"
#include "FennicFrameControls.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Translate.h"
#include "TreeList.h"

#include <algorithm>
#include <cmath>

namespace {

using fennic::MakeColumn;
using fennic::MakeControl;

constexpr int kRowCount = 4;
constexpr double kMinValue = 0.001;
constexpr double kMaxValue = 40000.0;
constexpr int kMaxHarmonics = 10;

// Label backgrounds of the rows: light blue, thistle, light green, papaya
// whip.
const TColor kRowBackgrounds[kRowCount] = {RGB(173, 216, 230), RGB(216, 191, 216),
                                           RGB(144, 238, 144), RGB(255, 239, 213)};

// Harmonics as a loop count: a settings text or cell out of range must not
// make the marker draw thousands of labels.
int HarmonicsOf(const TcxTreeListNode* node) {
    return std::clamp(node->Values(MarkerColumn::Harmonics).AsInteger(), 0, kMaxHarmonics);
}

} // namespace

// ---------------------------------------------------------------------------
// FrequencyMarkerIOT

FrequencyMarkerIOT::FrequencyMarkerIOT(int index, TcxTreeListNode* node, TChart* chart,
                                       const char* domain)
    : FennicMarkerT(chart), Index(index), Node(node) {
    Node->SetValues(MarkerColumn::Name,
                    UnicodeString(dgettext(domain, "Frequenz")) + " " + IntToStr(index + 1));
    Node->SetValues(MarkerColumn::ShortName, "f_" + IntToStr(index + 1));
    Node->SetValues(MarkerColumn::Mode, ModeAbsolute);
    Node->SetValues(MarkerColumn::Value, 10.0 * (index + 1));
    Node->SetValues(MarkerColumn::On, 0);
    Node->SetValues(MarkerColumn::Harmonics, 0);
    Node->SetValues(MarkerColumn::FGColor, static_cast<int>(clBlack));
    SetLabelFontColor(clBlack);
    SetLabelBackColor(static_cast<TColor>(Node->Values(MarkerColumn::BGColor).AsInteger()));
}

void FrequencyMarkerIOT::ApplyMarkerRow(bool repaint) {
    if (!IsOn())
        return;
    const UnicodeString label = Node->Values(MarkerColumn::ShortName).AsString();
    const int h = HarmonicsOf(Node);
    const double f = GetFrequency();
    int n = 0;
    double x = 0.0;
    for (int k = 0; k <= h; ++k) {
        x += f;
        SetLabel(x * AxisFactor, k == 0 ? label : label + "x" + IntToStr(k + 1), n);
    }
    HideLabelsFrom(n);
    if (repaint)
        RepaintChart();
}

double FrequencyMarkerIOT::GetFrequency() const {
    const double value = Node->Values(MarkerColumn::Value).AsFloat();
    return Mode == 1 ? value * Speed : value;
}

double FrequencyMarkerIOT::GetHighestHarmonic() const {
    return (HarmonicsOf(Node) + 1) * GetFrequency();
}

void FrequencyMarkerIOT::ReadMode() {
    Mode = Node->Values(MarkerColumn::Mode).AsString() == ModeAbsolute ? 0 : 1;
}

void FrequencyMarkerIOT::SetAbsoluteMode() {
    Node->SetValues(MarkerColumn::Mode, ModeAbsolute);
}

bool FrequencyMarkerIOT::IsOn() const {
    return Node->Values(MarkerColumn::On).AsInteger() != 0;
}

// ---------------------------------------------------------------------------
// TFrame_Markers

TFrame_Markers::TFrame_Markers(FennicWindowHost* analyzer)
    : TFennicFrame(analyzer->GetForm()), Analyzer(analyzer), Chart(analyzer->GetSpectrumChart()) {
    // Sized for the analyzers' settings page it fills: the table as wide as
    // its columns and as high as its four rows, the speed source below it.
    SetBounds(0, 0, 496, 162);

    cxTreeList_Markers = MakeControl<TcxTreeList>(this, this, "cxTreeList_Markers");
    cxTreeList_Markers->SetBounds(8, 4, 488, 128);
    cxTreeList_Markers->RowHeight = 22;
    Band_Settings = cxTreeList_Markers->CreateBand("Einstellungen");
    cxCol_Name = MakeColumn(cxTreeList_Markers, Band_Settings, "Name", ckText, 90);
    cxCol_ShortName = MakeColumn(cxTreeList_Markers, Band_Settings, "Kurz", ckText, 45);
    cxCol_fmode = MakeColumn(cxTreeList_Markers, Band_Settings, "Modus", ckComboText, 50);
    cxCol_fmode->Items.Add(kMarkerModeAbsolute);
    cxCol_fmode->Items.Add(kMarkerModeMultiple);
    cxCol_f = MakeColumn(cxTreeList_Markers, Band_Settings, "Wert", ckSpinFloat, 70);
    cxCol_f->MinValue = kMinValue;
    cxCol_f->MaxValue = kMaxValue;
    cxCol_f->DisplayFormat = "#0.000";
    cxCol_on = MakeColumn(cxTreeList_Markers, Band_Settings, "an", ckCheckBox, 30);
    cxCol_Harmonics = MakeColumn(cxTreeList_Markers, Band_Settings, "Hrm.", ckSpinInt, 40);
    cxCol_Harmonics->MinValue = 0;
    cxCol_Harmonics->MaxValue = kMaxHarmonics;
    cxCol_Harmonics->LargeIncrement = 2;
    cxCol_FGColor = MakeColumn(cxTreeList_Markers, Band_Settings, "VG", ckColorCombo, 40);
    cxCol_BGColor = MakeColumn(cxTreeList_Markers, Band_Settings, "HG", ckColorCombo, 40);
    for (TcxTreeListColumn* column : {cxCol_FGColor, cxCol_BGColor}) {
        column->PrepareX11Colors();
        column->OnNamingConvention = [this](TObject* s, TColor color, UnicodeString& name) {
            cxCol_ColorNamingConvention(s, color, name);
        };
    }
    cxCol_Nav = MakeColumn(cxTreeList_Markers, Band_Settings, "Navigation", ckButtons, 80);
    cxCol_Nav->ButtonCount = 3;

    for (int i = 0; i < kRowCount; ++i) {
        TcxTreeListNode* node = cxTreeList_Markers->Add();
        node->SetValues(MarkerColumn::FGColor, static_cast<int>(clBlack));
        node->SetValues(MarkerColumn::BGColor, static_cast<int>(kRowBackgrounds[i]));
    }
    RowCount = cxTreeList_Markers->Count();

    Label_SpeedInputs = MakeControl<TLabel>(this, this, "Label_SpeedInputs");
    Label_SpeedInputs->SetCaption("Drehzahlquelle");
    Label_SpeedInputs->SetBounds(8, 140, 90, 13);
    ComboBox_SpeedInputs = MakeControl<TComboBox>(this, this, "ComboBox_SpeedInputs");
    ComboBox_SpeedInputs->SetStyle(csDropDownList);
    ComboBox_SpeedInputs->SetBounds(104, 136, 200, 21);

    cxTreeList_Markers->OnEditValueChanged = [this](TcxTreeList* t, TcxTreeListColumn* c) {
        cxTreeList_MarkersEditValueChanged(t, c);
    };
    cxTreeList_Markers->OnCustomDrawDataCell =
        [this](TcxTreeList* t, TCanvas& canvas, TcxTreeListNode* node, TcxTreeListColumn* column,
               const TRect& r, bool& done) {
            cxTreeList_MarkersCustomDrawDataCell(t, canvas, node, column, r, done);
        };
    cxCol_Harmonics->OnGetDisplayText = [this](TcxTreeListColumn* c, TcxTreeListNode* node,
                                               UnicodeString& value) {
        cxCol_HarmonicsGetDisplayText(c, node, value);
    };
    cxCol_Nav->OnButtonClick = [this](TObject* s, int button) {
        cxCol_NavPropertiesButtonClick(s, button);
    };
    ComboBox_SpeedInputs->OnChange = [this](TObject* s) { ComboBox_SpeedInputsChange(s); };
    EndLoading();
}

TFrame_Markers::~TFrame_Markers() = default;

void TFrame_Markers::Init(bool absoluteOnly) {
    Loading = true;
    TranslateComponent(this, TextDomain);
    Band_Settings->Caption = dgettext(TextDomain, "Einstellungen");
    for (TcxTreeListColumn* column : {cxCol_Name, cxCol_ShortName, cxCol_fmode, cxCol_f, cxCol_on,
                                      cxCol_Harmonics, cxCol_FGColor, cxCol_BGColor, cxCol_Nav})
        column->Caption = dgettext(TextDomain, column->Caption.ToUtf8().c_str());
    AbsoluteOnly = absoluteOnly;
    Markers.clear();
    if (Chart)
        for (int i = 0; i < RowCount; ++i) {
            Markers.push_back(std::make_unique<FrequencyMarkerIOT>(i, cxTreeList_Markers->Items(i),
                                                                   Chart, TextDomain));
            Markers.back()->SetArrowSolid(SolidArrows);
        }
    if (AbsoluteOnly)
        RestrictToAbsolute();
    Loading = false;
}

void TFrame_Markers::RestrictToAbsolute() {
    if (cxCol_fmode->Items.Count() > 1)
        cxCol_fmode->Items.Delete(1);
    for (int i = 0; i < cxTreeList_Markers->Count(); ++i)
        cxTreeList_Markers->Items(i)->SetValues(MarkerColumn::Mode, kMarkerModeAbsolute);
    for (auto& marker : Markers)
        marker->ReadMode();
    ComboBox_SpeedInputs->SetVisible(false);
    Label_SpeedInputs->SetVisible(false);
}

void TFrame_Markers::HideAllLabels() {
    for (auto& marker : Markers)
        marker->HideLabels();
}

void TFrame_Markers::ShowActiveLabels() {
    for (auto& marker : Markers)
        if (marker->IsOn())
            marker->ShowLabels();
}

void TFrame_Markers::UpdateAll(bool repaint) {
    if (!Visible() || Markers.empty())
        return;
    for (auto& marker : Markers)
        PlaceMarker(*marker, false);
    if (repaint)
        Markers.front()->RepaintChart();
}

void TFrame_Markers::PlaceMarker(FrequencyMarkerIOT& marker, bool repaint) {
    const double factor = ValuesInHz ? Analyzer->GetHzToUnit() : 1.0;
    marker.AxisFactor = std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
    marker.ApplyMarkerRow(repaint);
}

void TFrame_Markers::ScaleValues(double factor) {
    if (AbsoluteOnly || ValuesInHz || !std::isfinite(factor) || factor <= 0.0)
        return;
    cxCol_f->MaxValue *= factor;
    for (int i = 0; i < cxTreeList_Markers->Count(); ++i) {
        TcxTreeListNode* node = cxTreeList_Markers->Items(i);
        node->SetValues(MarkerColumn::Value, node->Values(MarkerColumn::Value).AsFloat() * factor);
    }
}

void TFrame_Markers::SetSpeed(double frequency) {
    for (auto& marker : Markers)
        marker->SetSpeed(frequency);
}

bool TFrame_Markers::UsesSpeed() const {
    return std::any_of(Markers.begin(), Markers.end(),
                       [](const auto& marker) { return marker->GetMode() == 1; });
}

// ---------------------------------------------------------------------------
// Settings

void TFrame_Markers::GetConfiguration(TStringList* lines) {
    const UnicodeString suffix = AbsoluteOnly ? "_o=" : "=";
    for (int i = 0; i < cxTreeList_Markers->Count(); ++i) {
        TcxTreeListNode* node = cxTreeList_Markers->Items(i);
        const UnicodeString row = "_" + IntToStr(i) + suffix;
        lines->Add("FM_Name" + row + node->Values(MarkerColumn::Name).AsString());
        lines->Add("FM_Short" + row + node->Values(MarkerColumn::ShortName).AsString());
        lines->Add("FM_Mode" + row + node->Values(MarkerColumn::Mode).AsString());
        lines->Add("FM_Value" + row + FloatToStr(node->Values(MarkerColumn::Value).AsFloat()));
        lines->Add("FM_On" + row + IntToStr(node->Values(MarkerColumn::On).AsInteger() != 0));
        lines->Add("FM_Hrm" + row + IntToStr(node->Values(MarkerColumn::Harmonics).AsInteger()));
        lines->Add("FM_FG" + row + IntToStr(node->Values(MarkerColumn::FGColor).AsInteger()));
        lines->Add("FM_BG" + row + IntToStr(node->Values(MarkerColumn::BGColor).AsInteger()));
    }
}

void TFrame_Markers::SetConfiguration(ConfigIOT& reader, int part) {
    if (part != 1)
        return;
    const UnicodeString suffix = AbsoluteOnly ? "_o" : "";
    for (int i = 0; i < cxTreeList_Markers->Count(); ++i) {
        TcxTreeListNode* node = cxTreeList_Markers->Items(i);
        FrequencyMarkerIOT* marker = MarkerOf(node);
        const UnicodeString row = "_" + IntToStr(i) + suffix;
        auto text = [&](const char* field, int cell) {
            node->SetValues(cell, reader.Read(field + row, node->Values(cell).AsString()));
        };
        text("FM_Name", MarkerColumn::Name);
        text("FM_Short", MarkerColumn::ShortName);

        // Only a mode the frame offers is taken.
        const UnicodeString mode =
            reader.Read("FM_Mode" + row, node->Values(MarkerColumn::Mode).AsString());
        if (mode == kMarkerModeAbsolute || (mode == kMarkerModeMultiple && !AbsoluteOnly))
            node->SetValues(MarkerColumn::Mode, mode);
        if (marker)
            marker->ReadMode();

        const double value =
            reader.Read("FM_Value" + row, node->Values(MarkerColumn::Value).AsFloat());
        if (std::isfinite(value))
            node->SetValues(MarkerColumn::Value, cxCol_f->Clamp(value));

        const int on = reader.Read("FM_On" + row, node->Values(MarkerColumn::On).AsInteger());
        node->SetValues(MarkerColumn::On, on != 0 ? 1 : 0);
        if (marker) {
            if (on != 0)
                marker->ShowLabels();
            else
                marker->HideLabels();
        }
        const int harmonics =
            reader.Read("FM_Hrm" + row, node->Values(MarkerColumn::Harmonics).AsInteger());
        node->SetValues(MarkerColumn::Harmonics, std::clamp(harmonics, 0, kMaxHarmonics));

        const int fg = reader.Read("FM_FG" + row, node->Values(MarkerColumn::FGColor).AsInteger());
        node->SetValues(MarkerColumn::FGColor, fg);
        const int bg = reader.Read("FM_BG" + row, node->Values(MarkerColumn::BGColor).AsInteger());
        node->SetValues(MarkerColumn::BGColor, bg);
        if (marker) {
            marker->SetLabelFontColor(static_cast<TColor>(fg));
            marker->SetLabelBackColor(static_cast<TColor>(bg));
        }
    }
}

// ---------------------------------------------------------------------------
// Event handlers

FrequencyMarkerIOT* TFrame_Markers::MarkerOf(TcxTreeListNode* node) const {
    for (const auto& marker : Markers)
        if (marker->Node == node)
            return marker.get();
    return nullptr;
}

void TFrame_Markers::cxTreeList_MarkersEditValueChanged(TcxTreeList* Sender,
                                                        TcxTreeListColumn* AColumn) {
    if (Loading || !Sender || !AColumn)
        return;
    if (Sender->IsEditing())
        Sender->PostEditValue();
    FrequencyMarkerIOT* marker = MarkerOf(Sender->FocusedNode());
    if (!marker)
        return;
    switch (AColumn->ItemIndex()) {
    case MarkerColumn::Mode:
        marker->ReadMode();
        if (Analyzer->IsRunning())
            Analyzer->UpdateSpeedChain();
        break;
    case MarkerColumn::On:
        if (marker->IsOn()) {
            marker->ShowLabels();
            PlaceMarker(*marker, true);
        } else {
            marker->HideLabels();
        }
        break;
    case MarkerColumn::FGColor:
    case MarkerColumn::BGColor: {
        const auto color =
            static_cast<TColor>(marker->Node->Values(AColumn->ItemIndex()).AsInteger());
        if (AColumn->ItemIndex() == MarkerColumn::FGColor)
            marker->SetLabelFontColor(color);
        else
            marker->SetLabelBackColor(color);
        PlaceMarker(*marker, true);
        Sender->Invalidate();
        break;
    }
    case MarkerColumn::Name:
    case MarkerColumn::ShortName:
    case MarkerColumn::Value:
    case MarkerColumn::Harmonics:
        PlaceMarker(*marker, true);
        break;
    default:
        break;
    }
}

void TFrame_Markers::cxTreeList_MarkersCustomDrawDataCell(TcxTreeList* /*Sender*/, TCanvas& ACanvas,
                                                          TcxTreeListNode* ANode,
                                                          TcxTreeListColumn* AColumn,
                                                          const TRect& /*ARect*/, bool& /*Done*/) {
    if (!ANode || AColumn != cxCol_Name)
        return;
    ACanvas.Font.Color = static_cast<TColor>(ANode->Values(MarkerColumn::FGColor).AsInteger());
    ACanvas.Brush.Color = static_cast<TColor>(ANode->Values(MarkerColumn::BGColor).AsInteger());
}

void TFrame_Markers::cxCol_HarmonicsGetDisplayText(TcxTreeListColumn* /*Sender*/,
                                                   TcxTreeListNode* /*ANode*/,
                                                   UnicodeString& Value) {
    if (Value == "0")
        Value = "-";
}

void TFrame_Markers::cxCol_ColorNamingConvention(TObject* /*Sender*/, TColor /*AColor*/,
                                                 UnicodeString& AColorDescription) {
    AColorDescription = UnicodeString();
}

void TFrame_Markers::cxCol_NavPropertiesButtonClick(TObject* /*Sender*/, int AButtonIndex) {
    FrequencyMarkerIOT* marker = MarkerOf(cxTreeList_Markers->FocusedNode());
    if (!marker)
        return;
    double lo = 0, hi = 0, resolution = 0, analysedLo = 0, analysedHi = 0, factor = 1;
    Analyzer->GetFrequencyRange(lo, hi, resolution, analysedLo, analysedHi, factor);
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    // The marker stands in axis units (or in Hz), the range comes in Hz
    // (orders on the order axis, where the factor is 1).
    const double toHz = ValuesInHz ? 1.0 : 1.0 / factor;
    const double f = marker->GetFrequency() * toHz;
    const double span = hi - lo;
    double newLo = lo, newHi = hi;
    switch (AButtonIndex) {
    case 0:
        newLo = f - 10.0 * resolution;
        newHi = f + 10.0 * resolution;
        break;
    case 1:
        newLo = std::max(lo - f, analysedLo);
        newHi = newLo + span;
        if (newHi < f)
            return;
        break;
    case 2:
        newHi = std::min(hi + f, analysedHi);
        newLo = newHi - span;
        if (newHi > marker->GetHighestHarmonic() * toHz)
            return;
        break;
    default:
        return;
    }
    if (!std::isfinite(newLo) || !std::isfinite(newHi) || !(newHi > newLo))
        return;
    Analyzer->NavigateFrequency(newLo * factor, newHi * factor);
    Analyzer->RedrawAllChannels();
}

void TFrame_Markers::ComboBox_SpeedInputsChange(TObject* Sender) {
    Analyzer->SelectSpeedInput(ComboBox_SpeedInputs, Sender != nullptr);
}

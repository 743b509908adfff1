// The settings keys, history and mode choice of the human and ship
// windows; included by the mode window template.
#pragma once

#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Inihelper.h"
#include "Vr.h"

namespace mode_settings {

// The stored bar position when the bar can hold it, else fallback: the
// settings file is outside input, and a position the bar would clamp is not
// what was stored.
inline void ReadTrackBar(ConfigIOT& config, const UnicodeString& key, TTrackBar* bar,
                         int fallback) {
    if (bar == nullptr)
        return;
    const int position = config.Read(key, fallback);
    bar->SetPosition(position >= bar->Min() && position <= bar->Max() ? position : fallback);
}

} // namespace mode_settings

template <class ChannelT> int TForm_PellamModeT<ChannelT>::WriteModeSettings(TStringList* list) {
    if (list == nullptr)
        return 0;
    if (IsWholeBodyType())
        if (TFrame_Config_MemoChoice* memo = Frame_Config_MemoChoice) {
            list->Add("LimitValue=" + FloatToStr(memo->VrNumEdit_Limit->Value()));
            list->Add("WarningValue=" + FloatToStr(memo->VrNumEdit_Warning->Value()));
        }
    list->Add("PeakCutProz=" + IntToStr(TrackBar_PeakCutProz->Position()));
    list->Add("PeakLowLimit=" + IntToStr(TrackBar_PeakLowLimit->Position()));
    list->Add(UnicodeString("SetRemark=") +
              (mode_window::NotesIntoRemark(Frame_Config_MeasurementStorage) ? "1" : "0"));
    return 0;
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::ReadModeSettings(ConfigIOT* config, unsigned stage) {
    if (config == nullptr || stage != 1)
        return;
    // The hand-arm window has no seat-over-floor limits; the ship windows
    // read them into the frame's hidden edits.
    if (!IsHandArmType() && Frame_Config_MemoChoice)
        Frame_Config_MemoChoice->SetConfiguration(*config);
    mode_settings::ReadTrackBar(*config, "PeakCutProz", TrackBar_PeakCutProz, 1);
    TrackBar_PeakCutProzChange(TrackBar_PeakCutProz);
    mode_settings::ReadTrackBar(*config, "PeakLowLimit", TrackBar_PeakLowLimit, 1);
    TrackBar_PeakLowLimitChange(TrackBar_PeakLowLimit);
    // The Analyse page shows the restored settings at once.
    if (PageControl1->ActivePage() == TabSheet_Analyze)
        PageControl_Change(PageControl1);
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::GetShortDurationWarning(UnicodeString& text) {
    if (IsWholeBodyType())
        text = MultiTr("Achtung: Kumulierte Messdauer ist kleiner als der minimal empfohlene Wert "
                       "(00:03:47).");
    else if (IsHandArmType())
        text = MultiTr("Achtung: Kumulierte Messdauer ist kleiner als eine Minute.");
    else
        text = MultiTr("Achtung: Kumulierte Messdauer ist zu kurz.");
}

template <class ChannelT> int TForm_PellamModeT<ChannelT>::RateTotalValue() {
    if (currentMode == nullptr)
        return ratingNone;
    return currentMode->RateValue(healthEstimateSeconds, totalValue);
}

// ------------------------------------------------------------ mode pictures

template <class ChannelT> TImage* TForm_PellamModeT<ChannelT>::PlaceModePicture(const char* name) {
    TImage* image = PlaceControl<TImage>(this, Panel_Pictures, name, 2, 2, 176, 300);
    image->SetVisible(false);
    return image;
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::ShowModePictures(TImage* overview, TImage* detail) {
    if (modePictures[0] && Image_Posture)
        Image_Posture->SetVisible(false);
    if (modePictures[1] && Image_Place)
        Image_Place->SetVisible(false);
    modePictures[0] = modePictures[1] = nullptr;
    // The pictures panel's two images show the chosen pictures.
    if (overview && Image_Posture) {
        modePictures[0] = &overview->Picture;
        Image_Posture->Picture.Assign(overview->Picture.Bitmap());
    }
    if (detail && Image_Place) {
        modePictures[1] = &detail->Picture;
        Image_Place->Picture.Assign(detail->Picture.Bitmap());
    }
    const bool buttons = modePictures[1] != nullptr && SensorAutomatic();
    SpeedButton_Detail->SetVisible(buttons);
    SpeedButton_Total->SetVisible(buttons);
    if (!buttons)
        SpeedButton_Total->SetDown(true);
    SpeedButton_Click(nullptr);
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::SelectShipModePictures(TImage* building, TImage* axesOnly) {
    TImage* overview = nullptr;
    if (currentMode && currentMode->level == 2)
        overview = currentMode->assessment == 8 ? axesOnly : building;
    ShowModePictures(overview, nullptr);
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::ShowShipModeChoice(const MeasurementModeT* clicked) {
    if (clicked && clicked->level == 2)
        MaskEdit_DurationChange(MaskEdit_Duration);
}

// The panel of one band cursor: the band the cursor stands on and, for each
// channel, that band's RMS and peak value. The window holds three: cursor 1
// (Tag 0), cursor 2 (Tag 1) and the difference cursor 2 minus cursor 1
// (Tag 2), which is visible exactly while both cursors are on.
//
// Names of the other half of the window code: ShowRow = ShowChannelRow,
// HideRow = HideChannelRow, ClearRow = ClearChannelRow, SetRowColours =
// ColourChannelRow, ShowActive = ShowActiveLook, ShowInactive = ShowIdleLook.
#pragma once

#include "FennicFrameParent.h"
#include "Graphics.h"
#include "UnicodeString.h"

#include <array>

class ConfigIOT;
class FennicBandChannelT;
class TBevel;
class TCheckBox;
class TForm_FennicBand;
class TGroupBox;
class TLabel;
class TObject;
class TPanel;
class TStringList;
class TVrSpinner;
struct CursorDataT;

class TFrame_CursorFyxB : public TFennicFrame {
public:
    // The owner is the band analyzer window (any other owner leaves the
    // frame without window: it then shows nothing).
    explicit TFrame_CursorFyxB(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_CursorFyxB"; }

    // Takes the window's channels and cursor record number Tag; caption,
    // colours; the cursor ends switched off.
    void Init();
    // Frequency and values of every channel in use; nothing while off.
    void UpdateValues();
    void ShowActive();
    void ShowInactive();
    // Row 0 to 3 (channel index); other rows are ignored.
    void SetRowColours(int row);
    void ClearRow(int row);
    void ShowRow(int row);
    void HideRow(int row);
    void SetUnitText(const UnicodeString& text);
    // Channel label, " ", RMS text, " / ", peak text (for the pictures).
    UnicodeString GetRowText(int row) const;
    // "CursorOn n=" and "Cursor_f n=" for Tag n (cursors 1 and 2 only).
    void WriteConfig(TStringList* lines);
    void ReadConfig(ConfigIOT& reader);

    // The cursor is switched on (its check box is ticked).
    bool IsOn() const;
    CursorDataT* GetCursorData() const { return Cursor; }

    // ---- Event handlers ----
    void CheckBox_ActiveClick(TObject* Sender);
    void GroupBoxClick(TObject* Sender);
    // Down: the next higher band; up: the next lower one.
    void VrSpinnerDownClick(TObject* Sender);
    void VrSpinnerUpClick(TObject* Sender);

    // ---- Controls ----
    TGroupBox* GroupBox = nullptr;
    TPanel* GridPanel = nullptr;
    TLabel* Label_f = nullptr;
    TLabel* Label_fval = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* Label_Unit = nullptr;
    TLabel* Label_rms = nullptr;
    TLabel* Label_peak = nullptr;
    std::array<TLabel*, 4> Label_K{};
    std::array<TLabel*, 4> Label_rmsK{};
    std::array<TLabel*, 4> Label_peakK{};
    TCheckBox* CheckBox_Active = nullptr;
    TVrSpinner* VrSpinner = nullptr;

private:
    TForm_FennicBand* Form = nullptr;
    std::array<FennicBandChannelT*, 4> Channels{};
    CursorDataT* Cursor = nullptr;

    // Steps the cursor by one band (+1 or -1) when that band exists.
    void Step(int direction);
    // The frame of the cursor with Tag k (0 to 2); null when missing.
    TFrame_CursorFyxB* FrameOf(int k) const;
    FennicBandChannelT* ChannelOf(int row) const;
};

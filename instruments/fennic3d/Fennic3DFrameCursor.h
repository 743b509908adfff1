// The two cursor panels of the analyzer with 3D views: the 2D panel over the
// spectrum chart's two cursors and the 3D panel over the waterfall's two
// frequency lines and its spectrum cursor. Synchronised panels move and
// switch cursor i together.
#pragma once

#include "FennicFrameParent.h"
#include "UnicodeString.h"

#include <array>
#include <memory>

class ConfigIOT;
class CursorDataT;
class FFTCursorT;
class TCheckBox;
class TForm_Fennic3D;
class TFrame_Chart;
class TGroupBox;
class TLabel;
class TObject;
class TStringList;
class TVrSpinner;

class TFrame_Cursor_Fyx3D : public TFennicFrame {
public:
    explicit TFrame_Cursor_Fyx3D(TComponent* AOwner);
    ~TFrame_Cursor_Fyx3D() override;
    UnicodeString ClassName() const override { return "TFrame_Cursor_Fyx3D"; }

    // Set-up: the cursors, their controls and the channel's value labels.
    virtual void Init();
    virtual void ClearTexts();
    // Every start.
    virtual void Reset();
    // 0, 1: the cursor's value; 2: the difference.
    virtual void UpdateChannelLabel(int i);
    virtual void UpdateTexts();

    // The chart's cursor-change handler and the configuration call this.
    void CursorMoved(int i);
    // Cursor i moves to x (clamped) as if dragged there; nothing while off.
    void MoveCursorTo(int i, double x);
    // Around a change of the frequency unit (×60 to 1/min, ÷60 to Hz).
    void StoreCursors();
    void ScaleCursors(double factor);
    // Around a zoom or scroll of the frequency axis.
    void StorePixelPositions();
    void KeepCursorsVisible();
    void SetSync(bool on);
    void GetConfiguration(TStringList* lines);
    void SetConfiguration(ConfigIOT& reader);

    // ---- Event handlers ----
    void VrSpinner_fCursorDownClick(TObject* Sender);
    void VrSpinner_fCursorUpClick(TObject* Sender);
    void GroupBox_CursorClick(TObject* Sender);
    void CheckBox_Cursor_ActiveClick(TObject* Sender);
    virtual void CheckBox_SyncOtherDimClick(TObject* Sender);
    void CheckBox_ShowCursorTabClick(TObject* Sender);

    // ---- Components ----
    TGroupBox* GroupBox_Cursor1 = nullptr;
    TLabel* Label_f1 = nullptr;
    TLabel* Label_Cursor1_1 = nullptr;
    TGroupBox* GroupBox_Cursor2 = nullptr;
    TLabel* Label_f2 = nullptr;
    TLabel* Label_Cursor2_1 = nullptr;
    TGroupBox* GroupBox_CursorDiff = nullptr;
    TLabel* Label_fDiff = nullptr;
    TLabel* Label_CursorDiff_1 = nullptr;
    TCheckBox* CheckBox_Cursor1_Active = nullptr;
    TCheckBox* CheckBox_Cursor2_Active = nullptr;
    TVrSpinner* VrSpinner_Cursor1 = nullptr;
    TVrSpinner* VrSpinner_Cursor2 = nullptr;
    TCheckBox* CheckBox_ShowCursorTab = nullptr;
    TCheckBox* CheckBox_SyncOtherDim = nullptr;

    // ---- Own fields ----
    TForm_Fennic3D* window = nullptr;
    bool is3D = false;
    bool toggleGuard = false;
    std::array<CursorDataT*, 2> cursor{};
    TFrame_Cursor_Fyx3D* partnerPanel = nullptr;
    bool updating = false;

protected:
    // "" for the 2D panel, "3D" for the 3D panel.
    virtual UnicodeString KeySuffix() const { return ""; }
    // After the cursor records exist: pens, controls, start positions.
    void InitCursors();
    // Cursor switched on (show its value) or off (clear it).
    virtual void ShowCursorValue(int i, bool on);
    // Symbol + ": " + x in the window's unit format + " " + unit.
    UnicodeString FrequencyText(double x) const;
    UnicodeString EmptyFrequencyText() const;

private:
    // The 2D panel's own cursor records.
    std::array<std::unique_ptr<CursorDataT>, 2> owned;
};

class TFrame_Cursor3D_Fyx3D : public TFrame_Cursor_Fyx3D {
public:
    explicit TFrame_Cursor3D_Fyx3D(TComponent* AOwner);
    ~TFrame_Cursor3D_Fyx3D() override;
    UnicodeString ClassName() const override { return "TFrame_Cursor3D_Fyx3D"; }

    void Init() override;
    void ClearTexts() override;
    void Reset() override;
    void UpdateChannelLabel(int i) override;
    void UpdateTexts() override;

    void CheckBox_FFTCursor_ActiveClick(TObject* Sender);
    void GroupBox_FFT_CursorClick(TObject* Sender);
    void CheckBox_SyncOtherDimClick(TObject* Sender) override;
    void VrSpinner_CursorUpClick(TObject* Sender);
    void VrSpinner_CursorDownClick(TObject* Sender);

    TGroupBox* GroupBox_FFT_Cursor = nullptr;
    TLabel* Label_Index = nullptr;
    TLabel* Label_t = nullptr;
    TVrSpinner* VrSpinner_FFT_Cursor = nullptr;
    TCheckBox* CheckBox_FFT_Cursor_Active = nullptr;
    TGroupBox* GroupBox1 = nullptr;

    FFTCursorT* fftCursor = nullptr;

protected:
    UnicodeString KeySuffix() const override { return "3D"; }
    void ShowCursorValue(int i, bool on) override;

private:
    // The window's waterfall chart frame; null before it exists.
    TFrame_Chart* ChartFrame() const;
    void ClearFFTTexts();
    void UpdateFFTTexts();
};

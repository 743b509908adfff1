// The limit-curve frame of one analyzer channel: a table of points, each the
// start of a segment that runs to the next point (the last one runs level to
// the end of the abscissa), switches for the curve and for reporting, and
// saving and opening ".pxlim" files. The channel checks its spectrum against
// the rows and draws them; the frame only holds and edits them.
//
// x is in the window's shown frequency unit (orders in the order frame), y
// in the amplitude unit the channel shows. The frame reaches its channel and
// window only through FennicHost.h, so every analyzer can use it.
#pragma once

#include "FennicFrameParent.h"
#include "FennicHost.h"
#include "FennicLimitFile.h"
#include "UnicodeString.h"

#include <vector>

class ConfigIOT;
class TBitBtn;
class TCheckBox;
class TMenuItem;
class TOpenDialog;
class TPopupMenu;
class TSaveDialog;
class TStringList;
class TcxTreeList;
class TcxTreeListBand;
class TcxTreeListColumn;
class TcxTreeListNode;

// Column positions (value indexes of the table's nodes).
namespace LimitColumn {
constexpr int X1 = 0;
constexpr int Y1 = 1;
constexpr int X2 = 2;
constexpr int Y2 = 3;
constexpr int On = 4;
} // namespace LimitColumn

// Most rows the table takes through the button, a file or the settings.
constexpr int kMaxLimitRows = 100;

class TFrame_LimitFyx : public TFennicFrame {
public:
    TFrame_LimitFyx(TComponent* AOwner, FennicChannelHost* channel);
    ~TFrame_LimitFyx() override;
    UnicodeString ClassName() const override { return "TFrame_LimitFyx"; }

    // Translates the frame, switches the curve off and sets the domain; the
    // order frame takes its abscissa end from the window's highest order.
    void Init(bool orderMode);
    // Frequency frame only: end of the last segment in Hz.
    void SetMaxFrequency(double fmaxHz);
    // Frequency frame only: the unit changed; every x is multiplied by k.
    void RescaleFrequencies(double k);
    // Reads LimitFileName into the table; a file that is not a limit-curve
    // file leaves the table as it was.
    void ReadLimitFile();
    // The curve is on, violated and "Melden" is ticked.
    bool IsReportingViolation() const;
    // Makes the row visible and focused (nothing for null).
    void FocusTreeNode(TcxTreeListNode* node);

    // suffix: " " + channel index (followed by "=" is added here).
    void WriteConfig(TStringList* lines, const UnicodeString& suffix);
    void ReadConfig(ConfigIOT& reader, const UnicodeString& suffix);

    // ---- Rows as the channel reads and edits them ----
    int RowCount() const;
    // Row in table order (x1, y1, x2, y2, on); a zero row outside the table.
    LimitRowT GetRow(int index) const;
    std::vector<LimitRowT> GetRows() const;
    // The table's node of a row; null outside the table.
    TcxTreeListNode* RowNode(int index) const;
    // Writes a row's start or end point as dragging in the chart moves it
    // (no sorting, no redraw).
    void SetRowStart(int index, double x, double y);
    void SetRowEnd(int index, double x, double y);
    // Focuses the row; -1 or an index outside the table focuses none.
    void SelectRow(int index);
    // Fills the end columns from the following rows (after every sort).
    void ChainRows();

    // ---- Event handlers ----
    void BitBtn_NewLimitClick(TObject* Sender);
    void cxTreeList_LimitsSorted(TObject* Sender);
    void cxTreeList_LimitsEditValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void BitBtn_SaveLimitsClick(TObject* Sender);
    void BitBtn_OpenLimitsClick(TObject* Sender);
    void CheckBox_LimitsOnClick(TObject* Sender);
    void CheckBox_CheckLimitsClick(TObject* Sender);
    void Delete_NodeClick(TObject* Sender);
    void cxTreeList_LimitsEditing(TcxTreeList* Sender, TcxTreeListColumn* AColumn, bool& Allow);
    void cxCol_Limits_onPropertiesEditValueChanged(TObject* Sender);

    FennicChannelHost* GetChannel() const { return channel; }

    // ---- Controls ----
    TCheckBox* CheckBox_LimitsOn = nullptr;
    TCheckBox* CheckBox_CheckLimits = nullptr;
    TBitBtn* BitBtn_NewLimit = nullptr;
    TBitBtn* BitBtn_SaveLimits = nullptr;
    TBitBtn* BitBtn_OpenLimits = nullptr;
    TcxTreeList* cxTreeList_Limits = nullptr;
    TcxTreeListBand* Band_From = nullptr;
    TcxTreeListBand* Band_To = nullptr;
    TcxTreeListBand* Band_On = nullptr;
    TcxTreeListColumn* cxCol_Limits_x1 = nullptr;
    TcxTreeListColumn* cxCol_Limits_y1 = nullptr;
    TcxTreeListColumn* cxCol_Limits_x2 = nullptr;
    TcxTreeListColumn* cxCol_Limits_y2 = nullptr;
    TcxTreeListColumn* cxCol_Limits_on = nullptr;
    TPopupMenu* PopupMenu_Limits = nullptr;
    TMenuItem* Delete_Node = nullptr;
    TSaveDialog* SaveDialog_Limits = nullptr;
    TOpenDialog* OpenDialog_Limits = nullptr;

    // ---- State ----
    UnicodeString LimitFileName;
    bool OrderMode = false;
    bool LimitsOn = false;
    // Set by the channel's check.
    bool LimitViolated = false;
    // End of the last segment, in Hz (orders in the order frame).
    double MaxAbscissa = 40000.0;

private:
    FennicWindowHost* Window() const;
    // Factor from Hz to the shown abscissa unit (1 in the order frame and
    // without a window).
    double OrderFactor() const;
    double FrequencyUnitFactor() const;
    void SetAbscissaLimit(double maximum);
    void AddRow(double x, double y, int on);
    void UpdateNewPointButton();
    void ShowEditControls(bool visible);
    // Asks the channel to draw the curve again.
    void RedrawCurve();
    // The folder a file dialog starts in.
    UnicodeString DialogFolder() const;
    // Reads LimitFileName; false (table unchanged) when it is no
    // limit-curve file of these analyzers.
    bool LoadLimitFile();
    // Runs OnSorted only when installed (suspended during bulk changes).
    void InstallSortHandler(bool installed);

    FennicChannelHost* channel;
};

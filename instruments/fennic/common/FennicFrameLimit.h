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

#include <memory>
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

// What the limit table needs of its channel and window. The FFT analyzer's
// channels are adapted from FennicChannelHost; other analyzers implement it
// in their own limit frames.
class FennicLimitHost {
public:
    virtual ~FennicLimitHost() = default;
    // Rebuilds the curve in the chart from the rows.
    virtual void DrawLimitCurve() = 0;
    // Ends the editing of the curve in the chart, then draws it again.
    virtual void HideLimitCurve() = 0;
    // Shows or hides the curve's series (with the frame's switch).
    virtual void ShowLimitSeries(bool visible) = 0;
    virtual bool IsRunning() const = 0;
    // The next evaluation sends the reporters' states again.
    virtual void ClearOutputStatesSent() = 0;
    // Every shown channel draws its limit curve again.
    virtual void UpdateAllLimitCurves() = 0;
    // Instrument type number written into limit-curve files.
    virtual int GetLimitFileType() const = 0;
    // Abscissa units as FennicWindowHost has them (all 1 for plain Hz).
    virtual double GetOrderFactor() const { return 1.0; }
    virtual double GetFrequencyUnitFactor() const { return 1.0; }
    virtual double GetHzToUnit() const { return 1.0; }
    virtual UnicodeString GetFrequencyUnitText() const { return "Hz"; }
    virtual double GetOrderLimitMaximum() const { return 0.0; }
};

class TFrame_LimitFyx : public TFennicFrame {
public:
    TFrame_LimitFyx(TComponent* AOwner, FennicChannelHost* channel);
    // A table of another analyzer's frame: channel and window through host
    // (not owned); GetChannel() is null.
    TFrame_LimitFyx(TComponent* AOwner, FennicLimitHost* host);
    ~TFrame_LimitFyx() override;
    UnicodeString ClassName() const override { return "TFrame_LimitFyx"; }

    // Translates the frame (text domain TextDomain), switches the curve off
    // and sets the abscissa domain; the order frame takes its abscissa end
    // from the window's highest order.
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

    // ---- What differs between the analyzers (set before Init) ----
    // Text domain of the captions and messages.
    const char* TextDomain = AnalyzerDomain;
    // Part of every settings key between the name and the suffix ("_o" is
    // used in the order mode).
    UnicodeString KeyWord;
    // Name of the key of "Einschalten".
    UnicodeString SwitchKey = "LimitsOn";
    // Type numbers of the files that are read.
    std::vector<int> AcceptedFileTypes{kLimitFileTypeFennic, kLimitFileTypeFennic3D};

    // ---- State ----
    UnicodeString LimitFileName;
    bool OrderMode = false;
    bool LimitsOn = false;
    // Set by the channel's check.
    bool LimitViolated = false;
    // End of the last segment, in Hz (orders in the order frame).
    double MaxAbscissa = 40000.0;

private:
    UnicodeString Tr(const char* text) const;
    // The settings keys' text between name and suffix.
    UnicodeString KeyInfix() const;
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

    void Build();

    FennicChannelHost* channel = nullptr;
    // The adapter of channel, when the frame was made for one.
    std::unique_ptr<FennicLimitHost> ownHost;
    FennicLimitHost* host = nullptr;
};

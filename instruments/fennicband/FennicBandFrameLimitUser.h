// The band analyzer's editable limit curve: a table of points (frequency in
// Hz, value, on), each running to the next point and the last one level up
// to 40000 Hz. The table, its buttons, the ".pxlim" files and the settings
// keys are the analyzers' shared limit table; this frame adds what the band
// channel asks of every limit frame (sections, status text, verdict) and the
// band's key word ("Custom" or "Acoustic") in every settings key.
//
// Names of the other half of the window code: ResetLimits = SwitchOff,
// FocusRow = FocusTreeNode by row index, KeyPrefix = key word.
#pragma once

#include "FennicBandFrameLimit.h"
#include "FennicFrameLimit.h"

#include <vector>

class TBitBtn;
class TCheckBox;
class TMenuItem;
class TOpenDialog;
class TSaveDialog;
class TcxTreeList;
class TcxTreeListColumn;
class TcxTreeListNode;

class TFrame_LimitFyxB : public TFrame_LimitBase, private FennicLimitHost {
public:
    // Band analyzer limit files carry this type; 410 (FFT analyzer) is read too.
    static constexpr int FileType = 456;
    static constexpr double EndFrequency = 40000.0;

    TFrame_LimitFyxB(TComponent* AOwner, FennicBandChannelT* channel);
    ~TFrame_LimitFyxB() override;
    UnicodeString ClassName() const override { return "TFrame_LimitFyxB"; }

    // "Custom" (free mode) or "Acoustic"; part of every settings key.
    void SetKeyWord(const UnicodeString& word);
    const UnicodeString& GetKeyWord() const;

    // Clears "Einschalten", runs its click handler and clears the verdict.
    void SwitchOff();
    // Loads the file named by LimitFileName(); a file that is not a band or
    // FFT analyzer limit file leaves the table as it was (no message).
    void ReadLimitFile();
    UnicodeString GetLimitFileName() const;
    void SetLimitFileName(const UnicodeString& name);
    // Scrolls the row into view, focuses it and the table (nothing for null).
    void FocusTreeNode(TcxTreeListNode* node);
    // The same by row index; an index outside the table focuses nothing.
    void FocusRow(int row);

    // ---- Rows ----
    int RowCount() const;
    LimitRowT GetRow(int index) const;
    std::vector<LimitRowT> GetRows() const;
    // Start (x1, y1) or end (x2, y2) of a row as a drag in the chart moves it.
    void SetRowStart(int index, double x, double y);
    void SetRowEnd(int index, double x, double y);

    // ---- TFrame_LimitBase ----
    // "ShowLimits", "CheckLimits", "LimitFileName", "LimitCount" and per row
    // "xLimit_i", "yLimit_i", "LimitOn_i", each + key word + suffix.
    void GetConfiguration(TStringList* lines, const UnicodeString& suffix) override;
    void SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix) override;
    // "Einschalten" is ticked.
    bool IsShown() const override;
    // "Melden" is ticked.
    bool IsCheckEnabled() const override;
    // "Anwender" while shown, else "aus" (translated).
    UnicodeString GetStatusText() const override;
    // One section per row in table order, switched-off rows included.
    void GetSections(std::vector<LimitSectionT>& sections) override;

    // ---- Event handlers ----
    void BitBtn_NewLimitClick(TObject* Sender);
    void cxTreeList_LimitsSorted(TObject* Sender);
    void cxTreeList_LimitsEditValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void cxTreeList_LimitsEditing(TcxTreeList* Sender, TcxTreeListColumn* AColumn, bool& Allow);
    void cxCol_Limits_onPropertiesEditValueChanged(TObject* Sender);
    void BitBtn_SaveLimitsClick(TObject* Sender);
    void BitBtn_OpenLimitsClick(TObject* Sender);
    void CheckBox_ShowLimitsClick(TObject* Sender);
    void CheckBox_CheckLimitsClick(TObject* Sender);
    void Delete_NodeClick(TObject* Sender);

    // The shared table that fills the frame.
    TFrame_LimitFyx* Table = nullptr;

    // ---- Controls (owned by Table) ----
    TCheckBox* CheckBox_ShowLimits = nullptr;
    TCheckBox* CheckBox_CheckLimits = nullptr;
    TBitBtn* BitBtn_NewLimit = nullptr;
    TBitBtn* BitBtn_SaveLimits = nullptr;
    TBitBtn* BitBtn_OpenLimits = nullptr;
    TcxTreeList* cxTreeList_Limits = nullptr;
    TcxTreeListColumn* cxCol_Limits_x1 = nullptr;
    TcxTreeListColumn* cxCol_Limits_y1 = nullptr;
    TcxTreeListColumn* cxCol_Limits_x2 = nullptr;
    TcxTreeListColumn* cxCol_Limits_y2 = nullptr;
    TcxTreeListColumn* cxCol_Limits_on = nullptr;
    TMenuItem* Delete_Node = nullptr;
    TSaveDialog* SaveDialog_Limits = nullptr;
    TOpenDialog* OpenDialog_Limits = nullptr;

private:
    // ---- FennicLimitHost: what the shared table asks of the band channel ----
    void DrawLimitCurve() override;
    void HideLimitCurve() override;
    void ShowLimitSeries(bool visible) override;
    bool IsRunning() const override;
    void ClearOutputStatesSent() override;
    void UpdateAllLimitCurves() override;
    int GetLimitFileType() const override;
};

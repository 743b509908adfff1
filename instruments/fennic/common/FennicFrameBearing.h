// The bearing diagnosis page of the analyzers (analysis mode 2): the
// envelope band and method the mode-2 chain is built with, where the
// rotation frequency fn comes from, the five fault-frequency rows with their
// chart markers, the fault factors computed from a bearing's geometry, the
// chart's navigation to a row's markers and the user's own bearing table.
//
// The frame reaches its window only through FennicHost.h, so every analyzer
// can place it on a page of its own.
#pragma once

#include "FennicFrameParent.h"
#include "FennicHost.h"
#include "UnicodeString.h"

#include <memory>
#include <vector>

class BearingDiagnosisIOT;
class TBitBtn;
class TDbDataSet;
class TMenuItem;
class TSpeedButton;
class TcxDBTreeList;
class UserBearingTableT;
class ConfigIOT;
class RangeInputT;
class TButton;
class TComboBox;
class TGroupBox;
class TLabel;
class TPageControl;
class TPopupMenu;
class TRadioButton;
class TStringList;
class TTabSheet;
class TcxTreeList;
class TcxTreeListBand;
class TcxTreeListColumn;
class TcxTreeListNode;
class VAzNumEdit;

// Geometry rows of the calculation table (value indexes: 0 name, 1 sign,
// 2 value).
namespace BearingGeometry {
constexpr int Count = 0; // z, number of rolling elements
constexpr int Ball = 1;  // Dw, rolling element diameter
constexpr int Pitch = 2; // Dt, pitch diameter
constexpr int Angle = 3; // alpha, contact angle in degrees
constexpr int ValueColumn = 2;
} // namespace BearingGeometry

// Fault-frequency rows, one per kind; the marker tree's columns are the
// rows' cells (bearing::Cell).
constexpr int kBearingRows = 5;

// What sets one analyzer build's bearing page apart; the defaults are the
// FFT analyzer's.
struct BearingFrameProfileT {
    // Domain of the build's own texts: row and geometry names, mounting
    // cases and the duplicate notice. The captions stay in AnalyzerDomain.
    const char* OwnDomain = AnalyzerDomain;
    // The envelope method "Wälzlagerzustand".
    bool ConditionMethod = true;
    // The window's bearing label with the chosen bearing's name and the mark
    // for edited factors (and their settings keys).
    bool BearingLabel = true;
    // Order analysis locks the speed source to the measurement and shows
    // the rows in orders.
    bool SpeedLock = true;
};

class TFrame_Bearing : public TFennicFrame {
public:
    TFrame_Bearing(TComponent* AOwner, FennicWindowHost* window,
                   const BearingFrameProfileT& profile = {});
    ~TFrame_Bearing() override;
    UnicodeString ClassName() const override { return "TFrame_Bearing"; }

    // ---- Called by the window ----
    // Defaults, the five rows and the first page; once after construction.
    void InitTree();
    void Localize();
    // Entering mode 2: labels of the rows that are on, first page, bearing
    // label, speed source; the first call opens the user table.
    void ShowMarkers();
    // Leaving mode 2: every row's labels and the window's bearing label.
    void HideMarkers();
    // Refills the band fields and limits the analysed range to the band.
    void ApplyEnvelopeBand();
    // The highest frequency the window can analyse, in Hz.
    void SetEnvelopeMax(double fmaxHz);
    // Order analysis forces the measured speed (and locks manual entry).
    void UpdateSpeedSource();
    // Analysis switched on: fn from the measurement, markers redrawn.
    void TakeMeasuredSpeed();
    // Per data block: fn from the measurement, no redraw.
    void UpdateSpeed();
    void UpdateAllMarkers(bool repaint);
    bool IsSpeedMeasured() const;
    const BearingFrameProfileT& GetProfile() const { return profile; }
    void SetReadOnly(bool readOnly);
    // "Lager: name", with "*" while the factors were edited.
    void UpdateBearingLabel();

    // ---- Read by the mode-2 chain ----
    bool IsBearingCondition() const;
    bool IsRectifying() const;
    double GetEnvelopeMin() const;
    double GetEnvelopeMax() const;

    // ---- Event handlers ----
    void ComboBox_SpeedInputsChange(TObject* Sender);
    void VrNumEdit_fEnvelopeMinExit(TObject* Sender);
    void VrNumEdit_fEnvelopeMaxExit(TObject* Sender);
    void RadioButton_SpeedSourceClick(TObject* Sender);
    void VrNumEdit_SpeedExit(TObject* Sender);
    void RadioButton_MethodClick(TObject* Sender);
    void Button_CalcClick(TObject* Sender);
    void cxTreeList_MarkerTreeValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void cxCol_NavPropertiesButtonClick(TObject* Sender, int AButtonIndex);

    // ---- Controls ----
    TPageControl* PageControl_BearingDiagnostics = nullptr;
    TTabSheet* TabSheet_BearingDiagSettings = nullptr;
    TTabSheet* TabSheet_BearingFreqSettings = nullptr;
    TTabSheet* TabSheet_BearingFrequencyCalculation = nullptr;
    TTabSheet* TabSheet_BearingTable = nullptr;

    TGroupBox* GroupBox_Envelope = nullptr;
    TLabel* Label_Band = nullptr;
    TLabel* Label_BandTo = nullptr;
    VAzNumEdit* VrNumEdit_fEnvelopeMin = nullptr;
    VAzNumEdit* VrNumEdit_fEnvelopeMax = nullptr;
    TRadioButton* RadioButton_Rectify = nullptr;
    TRadioButton* RadioButton_Hilbert = nullptr;
    TRadioButton* RadioButton_Bearing = nullptr;
    TGroupBox* GroupBox_SpeedSource = nullptr;
    TRadioButton* RadioButton_SpeedSource_Input = nullptr;
    TComboBox* ComboBox_SpeedInputs = nullptr;
    TRadioButton* RadioButton_SpeedSource_manual = nullptr;
    VAzNumEdit* VrNumEdit_Speed = nullptr;
    TLabel* Label_SpeedUnit = nullptr;

    TcxTreeList* cxTreeList_BearingDiagMarkers = nullptr;
    TcxTreeListBand* Band_Settings = nullptr;
    TcxTreeListColumn* cxCol_Components = nullptr;
    TcxTreeListColumn* cxCol_FrequencyShort = nullptr;
    TcxTreeListColumn* cxCol_FrequencyFactors = nullptr;
    TcxTreeListColumn* cxCol_FrequenzyMarkers = nullptr;
    TcxTreeListColumn* cxCol_FrequencyHarmonics = nullptr;
    TcxTreeListColumn* cxCol_FrequencySidebands = nullptr;
    TcxTreeListColumn* cxCol_FrequencyForeground = nullptr;
    TcxTreeListColumn* cxCol_FrequencyBackground = nullptr;
    TcxTreeListColumn* cxCol_FrequencyNav = nullptr;

    TLabel* Label_BearingMode = nullptr;
    TComboBox* ComboBox_BearingMode = nullptr;
    TcxTreeList* cxTreeList_Kinematics = nullptr;
    TcxTreeListColumn* cxCol_KinName = nullptr;
    TcxTreeListColumn* cxCol_KinSign = nullptr;
    TcxTreeListColumn* cxCol_KinValue = nullptr;
    TButton* Button_Calc = nullptr;

    // ---- State ----
    // The selected bearing's name; empty after set-up.
    UnicodeString BearingName;
    // The factors were edited since the last calculation or table use.
    bool FrequenciesModified = false;
    bool BearingCondition = false;
    // Set while the rows are built: the marker tree's changes are set-up.
    bool Updating = false;
    // Rotation frequency in Hz.
    double fn = 50.0;
    double LowestEnvelopeMin = 500.0;
    double MinEnvelopeWidth = 100.0;

    FennicWindowHost* GetWindow() const { return window; }
    // Row of kind 0 to 4 (BPFI, BPFO, BSF, RPFB, FTF); null before set-up.
    BearingDiagnosisIOT* GetRow(int kind) const;
    RangeInputT* GetEnvelopeRange() const { return envelope.get(); }

    // ---- settings (G) ----
    // Appends the frame's key=value lines (analyzers of feature level 2).
    void WriteConfig(TStringList* lines);
    // Reads them back from a full set of settings (kind 1); older settings
    // stored the cage row under the suffix 3.
    void ReadConfig(ConfigIOT& reader, unsigned kind);
    // ---- end (G) ----

    // ---- user bearing table (U) ----
    // Builds the page "Meine Lager"; called while the controls are made,
    // before InitTree (the rows paint the factor columns).
    void CreateUserTablePage();
    // The table view's factor column of a row kind (0 BPFI .. 4 FTF).
    TcxTreeListColumn* GetUserTableColumn(int kind) const;
    // Opens or creates "Bearings.db" and imports "MyBearings.txt" once;
    // errors of the database are shown, and the next entry tries again.
    void OpenUserDatabase();
    // Reads the first page of the user table when its page is shown.
    void ShowUserTable();
    void CreateUserTable();
    void CheckUserDatabaseVersion();
    void ImportLegacyBearings();
    int FindBearing(const UnicodeString& brand, const UnicodeString& type, int year);
    void InsertBearing(const UnicodeString& brand, const UnicodeString& type, int year, double bpfi,
                       double bpfo, double bsf, double ftf, double rpfb, int fav);
    void UpdateBearing(const UnicodeString& brand, const UnicodeString& type, int year, double bpfi,
                       double bpfo, double bsf, double ftf, double rpfb, int fav, int b_id);
    // Updates the record of this brand, type and year, or inserts one
    // (fav -1 keeps the favourite mark); always 0.
    int StoreBearing(const UnicodeString& brand, const UnicodeString& type, int year, double bpfi,
                     double bpfo, double bsf, double ftf, double rpfb, int fav);
    // Re-reads the table unless this frame sent the change notification.
    void RefreshUserTable();
    void FitUserTableColumns();
    // Captions of the table's text columns (buttons and menu go with the frame).
    void LocalizeUserTable();

    void UniTableBeforePost(TDbDataSet* DataSet);
    void UniTableAfterPost(TDbDataSet* DataSet);
    void UniTableAfterDelete(TDbDataSet* DataSet);
    void SpeedButton_ImportClick(TObject* Sender);
    void TabSheet_BearingTableHide(TObject* Sender);
    void BitBtn_NewBearingClick(TObject* Sender);
    void BitBtn_UseClick(TObject* Sender);
    void BitBtn_DeleteClick(TObject* Sender);
    void MenuItem_CopyToMyBearingsClick(TObject* Sender);
    void cxTreeList_BearingsDBEditValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void cxTreeList_BearingsDBResize(TObject* Sender);

    TcxDBTreeList* cxTreeList_BearingsDB = nullptr;
    TcxTreeListColumn* cxCol_DBBrand = nullptr;
    TcxTreeListColumn* cxCol_DBType = nullptr;
    TcxTreeListColumn* cxCol_DBFactor[kBearingRows] = {};
    TcxTreeListColumn* cxCol_DBFav = nullptr;
    TSpeedButton* SpeedButton_Import = nullptr;
    TBitBtn* BitBtn_NewBearing = nullptr;
    TBitBtn* BitBtn_Use = nullptr;
    TBitBtn* BitBtn_Delete = nullptr;
    TPopupMenu* PopupMenu_Markers = nullptr;
    TMenuItem* MenuItem_CopyToMyBearings = nullptr;

    bool UserTableOpened = false;
    // Set while this frame's own change notification is out.
    bool RefreshSender = false;
    UnicodeString LegacyFileName;
    UserBearingTableT* GetUserTable() const { return userTable.get(); }
    // ---- end (U) ----

private:
    void CreateControls();
    void FillKinematics();
    // Every row gets fn.
    void PassSpeed();
    void RepaintChart();
    void RefillEnvelopeFields();
    void ShowPage(TTabSheet* page);

    // The translation of one of the build's own texts.
    UnicodeString OwnText(const char* text) const;

    FennicWindowHost* window;
    BearingFrameProfileT profile;
    std::unique_ptr<RangeInputT> envelope;
    std::vector<std::unique_ptr<BearingDiagnosisIOT>> rows;
    bool markersShown = false;
    // ---- (U), private ----
    // Defined with the table, so that this header needs no database header.
    struct UserTableDeleter {
        void operator()(UserBearingTableT* table) const;
    };
    std::unique_ptr<UserBearingTableT, UserTableDeleter> userTable;
    // ---- end (U), private ----
};

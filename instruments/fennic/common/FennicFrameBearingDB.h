// The bearing catalogue "Pexaro.db" in the configuration directory: a list of
// bearings of many makers with their fault factors, filtered by maker and
// type. One bearing at a time is copied into the user's own bearing table
// (the bearing diagnosis frame's "Meine Lager") with "Übernehmen".
//
// The catalogue is only read: a missing file is never created, and a file
// that is not a readable catalogue is left as it is.
#pragma once

#include "FennicFrameParent.h"
#include "UnicodeString.h"

#include <memory>

class TFrame_Bearing;
class TBitBtn;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TRadioButton;
class TcxDBTreeList;
class TcxTreeList;
class TcxTreeListColumn;

class TFrame_BearingDB : public TFennicFrame {
public:
    // The owner is the analyzer window; the bearing diagnosis frame the
    // window owns takes the copied bearings. The two messages about the
    // catalogue file are translated in messageDomain (the captions in the
    // analyzers' domain).
    explicit TFrame_BearingDB(TComponent* AOwner, const char* messageDomain = nullptr);
    ~TFrame_BearingDB() override;
    UnicodeString ClassName() const override { return "TFrame_BearingDB"; }

    // The owner's window is the parent window whenever none is set.
    void CreateParams(TCreateParams& params) override;

    // Each time the catalogue is shown: translates the frame and, until the
    // catalogue has been opened once, opens it and fills brands and list, or
    // shows why it cannot.
    void Initialize();
    // 0, -103 (no catalogue file) or -105 (catalogue too new). Errors of the
    // database (a damaged or foreign file) are thrown as its exception.
    int OpenDatabase();
    // Runs the query with the brand and type filters; focuses the first row.
    void ApplyFilter();
    // "--" and every maker of the catalogue, "--" chosen.
    void FillBrandFilter();
    // The filters follow the widths of the brand and type columns.
    void LayoutFilter();

    // ---- event handlers ----
    void ComboBox_BrandFilterChange(TObject* Sender);
    void Edit_TypeFilterChange(TObject* Sender);
    void FrameResize(TObject* Sender);
    void cxDBTreeList_BearingsColumnSizeChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void BitBtn_ResetFilterClick(TObject* Sender);
    void BitBtn_UseClick(TObject* Sender);

    // ---- state ----
    bool IsOpened() const { return Opened; }
    // The catalogue's path (the configuration directory and "Pexaro.db").
    static UnicodeString CataloguePath();

    // ---- controls (owned by the frame) ----
    TLabel* Label_Error = nullptr;
    TPanel* Panel_Filter = nullptr;
    TComboBox* ComboBox_BrandFilter = nullptr;
    TEdit* Edit_TypeFilter = nullptr;
    TBitBtn* BitBtn_ResetFilter = nullptr;
    TcxDBTreeList* cxDBTreeList_Bearings = nullptr;
    TcxTreeListColumn* cxDBTreeList_BearingsBrand = nullptr;
    TcxTreeListColumn* cxDBTreeList_BearingsType = nullptr;
    TcxTreeListColumn* cxDBTreeList_BearingsYear = nullptr;
    TPanel* Panel_Use = nullptr;
    TRadioButton* RadioButton_FTFi = nullptr;
    TRadioButton* RadioButton_FTFo = nullptr;
    TBitBtn* BitBtn_Use = nullptr;

    // The newest catalogue version this program reads.
    static constexpr int SupportedVersion = 1;

private:
    struct Catalogue;

    // The bearing diagnosis frame of the same window (null without one).
    TFrame_Bearing* BearingFrame() const;
    // The message line in maroon, the list and both panels hidden.
    void ShowError(const UnicodeString& message);
    // Sets the texts of the frame in the current language.
    void Localize();
    void CloseDatabase();
    // ApplyFilter for the handlers: errors of the database are shown.
    void FilterFromHandler();

    bool Opened = false;
    const char* messageDomain;
    // Set while the filters are changed from code: their handlers wait.
    bool settingFilters = false;
    std::unique_ptr<Catalogue> db;
};

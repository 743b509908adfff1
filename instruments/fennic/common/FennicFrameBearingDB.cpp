#include "FennicFrameBearingDB.h"

#include "Buttons.h"
#include "Dirhelper.h"
#include "ExtCtrls.h"
#include "FennicHost.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "TreeList.h"

namespace {

using fennic::T;

const char* const kFactorFormat = "0.###";
const char* const kAnyBrand = "--";
const char* const kLoading = "Lade Datenbank ...";
const char* const kNoCatalogue = "Es wurde keine Datenbank gefunden.";
const char* const kTooNew = "Die gefundene Datenbank ist zu neu für diese Pexaro-Version.";
const char* const kUseInner = "Käfigfrequenz FTFi verwenden (rotierender Innenring) ";
const char* const kUseOuter = "Käfigfrequenz FTFo verwenden (rotierender Außenring) ";

template <class C> C* MakeControl(TComponent* owner, TWinControl* parent, const char* name) {
    auto* control = new C(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

} // namespace

struct TFrame_BearingDB::Catalogue {};

TFrame_BearingDB::TFrame_BearingDB(TComponent* AOwner) : TFennicFrame(AOwner) {
    SetBounds(0, 0, 600, 400);

    Label_Error = MakeControl<TLabel>(this, this, "Label_Error");
    Label_Error->SetAlign(alTop);
    Label_Error->SetAutoSize(false);
    Label_Error->WordWrap = true;
    Label_Error->Font().SetHeight(-16);
    Label_Error->SetHeight(40);

    Panel_Filter = MakeControl<TPanel>(this, this, "Panel_Filter");
    Panel_Filter->SetAlign(alTop);
    Panel_Filter->SetHeight(29);
    Panel_Filter->BevelOuter = bvNone;
    Panel_Filter->SetCaption("");
    ComboBox_BrandFilter = MakeControl<TComboBox>(this, Panel_Filter, "ComboBox_BrandFilter");
    ComboBox_BrandFilter->SetStyle(csDropDownList);
    ComboBox_BrandFilter->SetBounds(0, 4, 48, 21);
    Edit_TypeFilter = MakeControl<TEdit>(this, Panel_Filter, "Edit_TypeFilter");
    Edit_TypeFilter->SetBounds(52, 4, 88, 21);
    BitBtn_ResetFilter = MakeControl<TBitBtn>(this, Panel_Filter, "BitBtn_ResetFilter");
    BitBtn_ResetFilter->SetBounds(150, 2, 130, 25);

    Panel_Use = MakeControl<TPanel>(this, this, "Panel_Use");
    Panel_Use->SetAlign(alBottom);
    Panel_Use->SetHeight(64);
    Panel_Use->BevelOuter = bvNone;
    Panel_Use->SetCaption("");
    RadioButton_FTFi = MakeControl<TRadioButton>(this, Panel_Use, "RadioButton_FTFi");
    RadioButton_FTFi->SetBounds(8, 4, 360, 17);
    RadioButton_FTFo = MakeControl<TRadioButton>(this, Panel_Use, "RadioButton_FTFo");
    RadioButton_FTFo->SetBounds(8, 22, 360, 17);
    RadioButton_FTFi->SetChecked(true);
    BitBtn_Use = MakeControl<TBitBtn>(this, Panel_Use, "BitBtn_Use");
    BitBtn_Use->SetBounds(8, 40, 110, 23);

    cxDBTreeList_Bearings = MakeControl<TcxTreeList>(this, this, "cxDBTreeList_Bearings");
    cxDBTreeList_Bearings->SetAlign(alClient);
    struct ColumnSpec {
        const char* caption;
        int width;
        bool factor;
    };
    // In the order of CatalogueColumn.
    const ColumnSpec specs[] = {{"Marke", 50, false}, {"Typ", 90, false}, {"BPFI", 50, true},
                                {"BPFO", 50, true},   {"BSF", 50, true},  {"RPFB", 50, true},
                                {"FTFi", 50, true},   {"FTFo", 50, true}, {"year", 40, false},
                                {"b_id", 40, false}};
    for (const ColumnSpec& spec : specs) {
        TcxTreeListColumn* column = cxDBTreeList_Bearings->CreateColumn();
        column->Caption = spec.caption;
        column->Width = spec.width;
        column->ReadOnly = true;
        if (spec.factor) {
            column->Kind = ckSpinFloat;
            column->DisplayFormat = kFactorFormat;
        }
    }
    cxDBTreeList_BearingsBrand = cxDBTreeList_Bearings->Columns(CatalogueColumn::Brand);
    cxDBTreeList_BearingsType = cxDBTreeList_Bearings->Columns(CatalogueColumn::Type);
    cxDBTreeList_BearingsYear = cxDBTreeList_Bearings->Columns(CatalogueColumn::Year);
    cxDBTreeList_BearingsYear->Visible = false;
    cxDBTreeList_Bearings->Columns(CatalogueColumn::Id)->Visible = false;

    ComboBox_BrandFilter->OnChange = [this](TObject* s) { ComboBox_BrandFilterChange(s); };
    Edit_TypeFilter->OnChange = [this](TObject* s) { Edit_TypeFilterChange(s); };
    BitBtn_ResetFilter->OnClick = [this](TObject* s) { BitBtn_ResetFilterClick(s); };
    BitBtn_Use->OnClick = [this](TObject* s) { BitBtn_UseClick(s); };
    OnResize = [this](TObject* s) { FrameResize(s); };

    Panel_Filter->Hide();
    Panel_Use->Hide();
    cxDBTreeList_Bearings->Hide();
    Label_Error->SetCaption(kLoading);
    Label_Error->Font().Color = clGreen;
    EndLoading();
}

TFrame_BearingDB::~TFrame_BearingDB() = default;

void TFrame_BearingDB::CreateParams(TCreateParams& params) {
    TFennicFrame::CreateParams(params);
    ApplyOwnerWindowWhenUnset(this, params);
}

UnicodeString TFrame_BearingDB::CataloguePath() {
    return GetDefaultConfigDir() + "/Pexaro.db";
}

FennicWindowHost* TFrame_BearingDB::Window() const {
    return dynamic_cast<FennicWindowHost*>(Owner());
}

void TFrame_BearingDB::Initialize() {}

int TFrame_BearingDB::OpenDatabase() {
    return -103;
}

void TFrame_BearingDB::ApplyFilter() {}

void TFrame_BearingDB::FillBrandFilter() {}

void TFrame_BearingDB::LayoutFilter() {}

void TFrame_BearingDB::ShowError(const UnicodeString& message) {
    Label_Error->SetCaption(message);
    Label_Error->Font().Color = clMaroon;
}

void TFrame_BearingDB::ShowCatalogue() {}

void TFrame_BearingDB::CloseDatabase() {}

void TFrame_BearingDB::ComboBox_BrandFilterChange(TObject*) {
    ApplyFilter();
}

void TFrame_BearingDB::Edit_TypeFilterChange(TObject*) {
    ApplyFilter();
}

void TFrame_BearingDB::FrameResize(TObject*) {
    LayoutFilter();
}

void TFrame_BearingDB::cxDBTreeList_BearingsColumnSizeChanged(TcxTreeList*,
                                                              TcxTreeListColumn* AColumn) {
    if (AColumn == cxDBTreeList_BearingsBrand || AColumn == cxDBTreeList_BearingsType)
        LayoutFilter();
}

void TFrame_BearingDB::BitBtn_ResetFilterClick(TObject*) {}

void TFrame_BearingDB::BitBtn_UseClick(TObject*) {}

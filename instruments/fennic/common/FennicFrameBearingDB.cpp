/*
 * Shows the catalogue as a filterable list and copies its current record into the bearing table of
 * the TFrame_Bearing under the same owner. The constructor builds the controls and leaves just the
 * loading text visible; Initialize then opens the file, fills the brand list, runs the first query
 * and reveals the list. After that the filter handlers go through ApplyFilter, which reopens the
 * one query the list is bound to. The connection and its queries live in db, and Opened is set
 * last, so a failed attempt is repeated at the next Initialize.
 */
#include "FennicFrameBearingDB.h"

#include "Buttons.h"
#include "DBTreeList.h"
#include "DbDataSets.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "ExtCtrls.h"
#include "FennicFrameBearing.h"
#include "FennicFrameControls.h"
#include "FennicHost.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TreeList.h"

#include <algorithm>

namespace {

using fennic::MakeControl;
using fennic::T;

// At most three decimals and no trailing zeros: 5.43217 is displayed as 5.432. This affects the
// display only; the copy in BitBtn_UseClick reads the fields themselves.
const char* const kFactorFormat = "0.###";
// Must stay the first item of the brand list, because ApplyFilter recognises it by index 0 and not
// by its text.
const char* const kAnyBrand = "--";
// The German texts are also the lookup keys for translation, so a changed wording here no longer
// finds its translated entry.
const char* const kLoading = "Lade Datenbank ...";
const char* const kNoCatalogue = "Es wurde keine Datenbank gefunden.";
const char* const kTooNew = "Die gefundene Datenbank ist zu neu für diese Pexaro-Version.";
const char* const kUseInner = "Käfigfrequenz FTFi verwenden (rotierender Innenring) ";
const char* const kUseOuter = "Käfigfrequenz FTFo verwenden (rotierender Außenring) ";

} // namespace

// The connection is declared first because both queries are built on it: members are constructed
// in this order and destroyed in reverse, so the queries go before their connection.
struct TFrame_BearingDB::Catalogue {
    TDbConnection connection;
    TDbQuery brands{connection};
    TDbQuery bearings{connection};
};

// The domain is kept as a plain pointer, so the string passed in must live as long as the frame.
// Null selects AnalyzerDomain.
TFrame_BearingDB::TFrame_BearingDB(TComponent* AOwner, const char* messageDomain)
    : TFennicFrame(AOwner), messageDomain(messageDomain ? messageDomain : AnalyzerDomain) {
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

    cxDBTreeList_Bearings = MakeControl<TcxDBTreeList>(this, this, "cxDBTreeList_Bearings");
    cxDBTreeList_Bearings->SetAlign(alClient);
    struct ColumnSpec {
        const char* caption;
        const char* field;
        int width;
        bool factor;
    };
    // The order matters: brand, type and year are fetched below as columns 0, 1 and 8. The field
    // names must match the aliases in the SELECT of ApplyFilter.
    const ColumnSpec specs[] = {
        {"Marke", "brand", 50, false}, {"Typ", "type", 90, false},  {"BPFI", "bpfi", 50, true},
        {"BPFO", "bpfo", 50, true},    {"BSF", "bsf", 50, true},    {"RPFB", "rpfb", 50, true},
        {"FTFi", "ftf_i", 50, true},   {"FTFo", "ftf_o", 50, true}, {"year", "year", 40, false}};
    for (const ColumnSpec& spec : specs) {
        TcxTreeListColumn* column = cxDBTreeList_Bearings->CreateColumn();
        column->Caption = spec.caption;
        column->Width = spec.width;
        column->ReadOnly = true;
        if (spec.factor) {
            column->Kind = ckSpinFloat;
            column->DisplayFormat = kFactorFormat;
        }
        cxDBTreeList_Bearings->SetFieldName(column, spec.field);
    }
    cxDBTreeList_BearingsBrand = cxDBTreeList_Bearings->Columns(0);
    cxDBTreeList_BearingsType = cxDBTreeList_Bearings->Columns(1);
    cxDBTreeList_BearingsYear = cxDBTreeList_Bearings->Columns(8);
    // Hidden, yet still part of the data: BitBtn_UseClick passes the year on from the record.
    cxDBTreeList_BearingsYear->Visible = false;

    // Attached after the brand and type columns are known, because FrameResize leads to
    // LayoutFilter, which reads the widths of both.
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

// Defined here because the unique_ptr to Catalogue can be destroyed only where that struct is
// complete.
TFrame_BearingDB::~TFrame_BearingDB() = default;

void TFrame_BearingDB::CreateParams(TCreateParams& params) {
    TFennicFrame::CreateParams(params);
    ApplyOwnerWindowWhenUnset(this, params);
}

UnicodeString TFrame_BearingDB::CataloguePath() {
    return GetDefaultConfigDir() + "/Pexaro.db";
}

// Searches the owner's components and takes the first match. The lookup is repeated for each copy,
// so no pointer to the other frame is kept that could outlive it.
TFrame_Bearing* TFrame_BearingDB::BearingFrame() const {
    TComponent* window = Owner();
    if (window == nullptr)
        return nullptr;
    for (int i = 0; i < window->ComponentCount(); ++i)
        if (auto* frame = dynamic_cast<TFrame_Bearing*>(window->Components(i)))
            return frame;
    return nullptr;
}

// Runs at the start of each Initialize, which lets a changed language take effect at the next
// showing. Before a successful opening it also replaces an earlier error text with the loading
// text.
void TFrame_BearingDB::Localize() {
    // Captions only: the filters hold makers and the user's text, which are
    // never translated.
    if (!Opened)
        Label_Error->SetCaption(T(kLoading));
    BitBtn_ResetFilter->SetCaption(T("Filter zurücksetzen"));
    RadioButton_FTFi->SetCaption(T(kUseInner));
    RadioButton_FTFo->SetCaption(T(kUseOuter));
    BitBtn_Use->SetCaption(T("Übernehmen"));
    cxDBTreeList_BearingsBrand->Caption = T("Marke");
    cxDBTreeList_BearingsType->Caption = T("Typ");
}

void TFrame_BearingDB::Initialize() {
    Localize();
    // Once opened, a later showing only renews the captions; filters, list and current record stay
    // as the user left them.
    if (Opened)
        return;
    int result = 0;
    try {
        result = OpenDatabase();
        if (result == 0) {
            // The brands must be read before the combo box is filled, and the combo box filled
            // before ApplyFilter reads its index. Filling leaves index 0, so the first list has no
            // brand condition.
            db->brands.Open("SELECT man_id, brand FROM manufacturer ORDER BY brand");
            FillBrandFilter();
            ApplyFilter();
        }
    } catch (const Exception& e) {
        // A damaged or foreign file: the database's own message, the file
        // stays as it is and the next showing tries again.
        CloseDatabase();
        ShowError(e.Message);
        return;
    }
    // Only -105 has its own text; any other non-zero result is reported as a missing catalogue.
    if (result != 0) {
        ShowError(dgettext(messageDomain, result == -105 ? kTooNew : kNoCatalogue));
        return;
    }
    Label_Error->Hide();
    Panel_Filter->Show();
    Panel_Use->Show();
    cxDBTreeList_Bearings->Show();
    Realign();
    LayoutFilter();
    Opened = true;
}

// Starts by dropping whatever an earlier attempt left behind. On a non-zero result db is null.
int TFrame_BearingDB::OpenDatabase() {
    CloseDatabase();
    const UnicodeString path = CataloguePath();
    if (!FileExists(path))
        return -103;
    db = std::make_unique<Catalogue>();
    // Read-only: the catalogue is never written, whatever it holds.
    db->connection.Open(path, dbReadOnly);
    // A version equal to or below the supported one passes: with SupportedVersion 1, a file marked
    // 1 is opened and a file marked 2 gives -105.
    if (db->connection.UserVersion() > SupportedVersion) {
        CloseDatabase();
        return -105;
    }
    return 0;
}

void TFrame_BearingDB::CloseDatabase() {
    db.reset();
}

// Builds the SQL from the active filters, with one bound parameter per condition in the order of
// the question marks. Brand "ABC" and text "62_" give WHERE m.brand = ? AND b.type LIKE ?, with
// the values "ABC" and "%62\_%". Database exceptions pass to the caller.
void TFrame_BearingDB::ApplyFilter() {
    if (settingFilters || !db || !db->connection.Connected())
        return;
    UnicodeString sql = "SELECT m.brand AS brand, b.type AS type, b.year AS year, b.bpfi AS bpfi,"
                        " b.bpfo AS bpfo, b.bsf AS bsf, b.rpfb AS rpfb, b.ftf_i AS ftf_i,"
                        " b.ftf_o AS ftf_o, b.b_id AS b_id, b.man_id AS man_id"
                        " FROM manufacturer m JOIN bearing b ON m.man_id = b.man_id";
    TDbParams params;
    // Holds the word that joins the next condition: WHERE until one has been added, AND
    // afterwards. Thus either filter also works alone.
    UnicodeString where = " WHERE ";
    if (ComboBox_BrandFilter->ItemIndex() > 0) {
        sql += where + "m.brand = ?";
        params.emplace_back(
            ComboBox_BrandFilter->Items()->Strings(ComboBox_BrandFilter->ItemIndex()));
        where = " AND ";
    }
    const UnicodeString text = Edit_TypeFilter->Text();
    if (!text.IsEmpty()) {
        // "Contains" literally: the pattern's own wildcards in the text are
        // escaped.
        UnicodeString escaped;
        // UnicodeString counts its characters from 1.
        for (int i = 1; i <= text.Length(); ++i) {
            const char16_t c = text[i];
            if (c == u'%' || c == u'_' || c == u'\\')
                escaped += u'\\';
            escaped += c;
        }
        sql += where + "b.type LIKE ? ESCAPE '\\'";
        params.emplace_back("%" + escaped + "%");
    }
    sql += " ORDER BY b.b_id";
    // The same query object is reopened for each filter change, so the list needs to be attached
    // to it only once.
    db->bearings.Open(sql, params);
    // The list follows the view; its first record is the current one.
    if (cxDBTreeList_Bearings->DataSet() != &db->bearings)
        cxDBTreeList_Bearings->SetDataSet(&db->bearings);
    // Record numbers start at 0. An empty result has no record to select, and BitBtn_UseClick
    // tests for a negative number.
    if (db->bearings.RecordCount() > 0)
        db->bearings.SetRecNo(0);
}

void TFrame_BearingDB::FillBrandFilter() {
    TComboBox* combo = ComboBox_BrandFilter;
    combo->Clear();
    combo->Items()->Add(kAnyBrand);
    if (db) {
        for (int row = 0; row < db->brands.RecordCount(); ++row)
            combo->Items()->Add(db->brands.Value(row, "brand").AsString());
    }
    // Chosen after the items are in, since Clear has removed the old selection.
    combo->SetItemIndex(0);
}

// With column widths of 50 and 90 the combo box becomes 48 wide and the edit starts at 52 with a
// width of 88. The lower limit of 0 covers columns narrower than 2.
void TFrame_BearingDB::LayoutFilter() {
    const int brandWidth = std::max(0, cxDBTreeList_BearingsBrand->Width - 2);
    ComboBox_BrandFilter->SetBounds(ComboBox_BrandFilter->Left(), ComboBox_BrandFilter->Top(),
                                    brandWidth, ComboBox_BrandFilter->Height());
    Edit_TypeFilter->SetBounds(brandWidth + 4, Edit_TypeFilter->Top(),
                               std::max(0, cxDBTreeList_BearingsType->Width - 2),
                               Edit_TypeFilter->Height());
}

// For failures while opening, when there is no list to show. Errors from a later filter change
// appear in a message box instead, and the controls stay visible.
void TFrame_BearingDB::ShowError(const UnicodeString& message) {
    Label_Error->SetCaption(message);
    Label_Error->Font().Color = clMaroon;
    cxDBTreeList_Bearings->Hide();
    Panel_Filter->Hide();
    Panel_Use->Hide();
    Label_Error->Show();
}

void TFrame_BearingDB::FilterFromHandler() {
    // A file damaged since it was opened: the database's message, and the
    // list is left empty.
    try {
        ApplyFilter();
    } catch (const Exception& e) {
        ShowMessage(e.Message);
    }
}

void TFrame_BearingDB::ComboBox_BrandFilterChange(TObject*) {
    FilterFromHandler();
}

void TFrame_BearingDB::Edit_TypeFilterChange(TObject*) {
    FilterFromHandler();
}

void TFrame_BearingDB::FrameResize(TObject*) {
    LayoutFilter();
}

void TFrame_BearingDB::cxDBTreeList_BearingsColumnSizeChanged(TcxTreeList*,
                                                              TcxTreeListColumn* AColumn) {
    // The other columns have no filter above them, so their widths do not affect the layout.
    if (AColumn == cxDBTreeList_BearingsBrand || AColumn == cxDBTreeList_BearingsType)
        LayoutFilter();
}

void TFrame_BearingDB::BitBtn_ResetFilterClick(TObject*) {
    // While this is set ApplyFilter returns at once, so handlers triggered by the two changes
    // below run no query. A single query follows when both filters are empty.
    settingFilters = true;
    ComboBox_BrandFilter->SetItemIndex(0);
    Edit_TypeFilter->Clear();
    settingFilters = false;
    FilterFromHandler();
}

void TFrame_BearingDB::BitBtn_UseClick(TObject*) {
    TFrame_Bearing* target = BearingFrame();
    // The values come from the query's current record, not from the focused node, so both must
    // exist before anything is copied.
    if (!db || db->bearings.RecNo() < 0 || cxDBTreeList_Bearings->FocusedNode() == nullptr ||
        target == nullptr)
        return;
    const TDbQuery& row = db->bearings;
    auto factor = [&row](const char* field) { return row.FieldValue(field).AsFloat(); };
    // StoreBearing shows its own database errors; this catch takes what fails here, such as
    // reading a field.
    try {
        // The catalogue has two cage factors, the user's table one, so the radio buttons decide
        // which is copied. In the call below ftf comes before rpfb, unlike in the column order;
        // both are doubles, so the compiler would not notice a swap.
        const double ftf = factor(RadioButton_FTFi->Checked() ? "ftf_i" : "ftf_o");
        // fav -1: a bearing already in the user's table keeps its mark.
        target->StoreBearing(row.FieldValue("brand").AsString(), row.FieldValue("type").AsString(),
                             static_cast<int>(row.FieldValue("year").AsInteger()), factor("bpfi"),
                             factor("bpfo"), factor("bsf"), ftf, factor("rpfb"), -1);
    } catch (const Exception& e) {
        ShowMessage(e.Message);
    }
}

// The page "Meine Lager" of the bearing diagnosis frame: the user's own
// bearings in "Bearings.db", shared by every analyzer window through the
// manager's change notification.
#include "FennicFrameBearing.h"

#include "FennicBearingRows.h"
#include "FennicBearingTable.h"
#include "FennicFrameControls.h"

#include "Buttons.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "Menus.h"
#include "SysUtils.h"

#include <algorithm>

namespace {

// The manager forwards this request to every analyzer, which re-reads its
// user table.
constexpr unsigned kBearingTableChanged = 501;

// Lower limits in pixels for FitUserTableColumns, which keep the columns usable while the table is
// empty or holds short texts.
constexpr int kBrandMinWidth = 40;
constexpr int kTypeMinWidth = 70;
constexpr int kFactorMinWidth = 45;
constexpr int kFavMinWidth = 30;

// Takes the base class, so database errors and other exceptions are shown alike. The caller goes
// on after the message.
void ShowDatabaseError(const Exception& e) {
    ShowMessage(e.Message);
}

template <class C>
C* MakeUserControl(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                   int left, int top, int width) {
    C* control = fennic::MakeControl<C>(owner, parent, name);
    control->SetCaption(caption);
    control->SetBounds(left, top, width, 25);
    return control;
}

} // namespace

// Kept out of line because delete needs the complete table type, which this source includes.
void TFrame_Bearing::UserTableDeleter::operator()(UserBearingTableT* table) const {
    delete table;
}

// ---------------------------------------------------------------------------
// The page

void TFrame_Bearing::CreateUserTablePage() {
    cxTreeList_BearingsDB =
        fennic::MakeControl<TcxDBTreeList>(this, TabSheet_BearingTable, "cxTreeList_BearingsDB");
    cxTreeList_BearingsDB->SetBounds(4, 4, 396, 128);
    // Ties each tree node to its record. The handlers below depend on it when they pass NodeKey to
    // Locate or look up a node by key.
    cxTreeList_BearingsDB->SetKeyField(bearingtable::Key);
    TcxDBTreeList* tree = cxTreeList_BearingsDB;
    TcxTreeListBand* band = tree->CreateBand();
    // Creates a column in the shared band and binds it to its database field in one step.
    auto column = [&](const char* caption, TcxColumnKind kind, int width, const char* field) {
        TcxTreeListColumn* c = fennic::MakeColumn(tree, band, caption, kind, width);
        tree->SetFieldName(c, field);
        return c;
    };
    cxCol_DBBrand = column("Marke", ckText, 60, "brand");
    cxCol_DBType = column("Typ", ckText, 90, "type");
    // The kind index is shared by the captions, the field names, the columns here and GetRow, so
    // all of them must keep the same order.
    for (int kind = 0; kind < kBearingRows; ++kind) {
        TcxTreeListColumn* c =
            column(bearing::ShortName(kind), ckSpinFloat, 50, bearingtable::FactorField[kind]);
        // The range of the factor editor excludes 0 and negative values.
        c->MinValue = 0.001;
        c->MaxValue = 9999.0;
        c->DisplayFormat = "0.###";
        cxCol_DBFactor[kind] = c;
    }
    cxCol_DBFav = column("Fav", ckCheckBox, 30, "fav");
    tree->OnEditValueChanged = [this](TcxTreeList* t, TcxTreeListColumn* c) {
        cxTreeList_BearingsDBEditValueChanged(t, c);
    };
    tree->OnResize = [this](TObject* s) { cxTreeList_BearingsDBResize(s); };

    SpeedButton_Import = MakeUserControl<TSpeedButton>(this, TabSheet_BearingTable,
                                                       "SpeedButton_Import", "Import", 404, 4, 80);
    // A toggle: down shows the catalogue, up the chart.
    SpeedButton_Import->SetGroupIndex(1);
    // Lets a second click release the button although it is alone in its group; otherwise it would
    // stay down once pressed.
    SpeedButton_Import->SetAllowAllUp(true);
    BitBtn_NewBearing = MakeUserControl<TBitBtn>(this, TabSheet_BearingTable, "BitBtn_NewBearing",
                                                 "Neu", 404, 34, 80);
    BitBtn_Use = MakeUserControl<TBitBtn>(this, TabSheet_BearingTable, "BitBtn_Use", "Verwenden",
                                          404, 64, 80);
    BitBtn_Delete = MakeUserControl<TBitBtn>(this, TabSheet_BearingTable, "BitBtn_Delete",
                                             "Löschen", 404, 94, 80);
    SpeedButton_Import->OnClick = [this](TObject* s) { SpeedButton_ImportClick(s); };
    BitBtn_NewBearing->OnClick = [this](TObject* s) { BitBtn_NewBearingClick(s); };
    BitBtn_Use->OnClick = [this](TObject* s) { BitBtn_UseClick(s); };
    BitBtn_Delete->OnClick = [this](TObject* s) { BitBtn_DeleteClick(s); };
    // Leaving the page by its tabs releases "Import".
    TPageControl* pages = PageControl_BearingDiagnostics;
    // The handler already in place is captured before it is replaced and is called first, so its
    // work is not lost. Running this method twice would chain the new handler to itself and do its
    // work twice per page change.
    pages->OnChange = [this, pages, previous = pages->OnChange](TObject* s) {
        if (previous)
            previous(s);
        if (pages->ActivePage() != TabSheet_BearingTable)
            TabSheet_BearingTableHide(s);
        else
            ShowUserTable();
    };

    // The marker tree's context menu.
    PopupMenu_Markers = new TPopupMenu(this);
    // The frame is the owner of the menu and its item, and frees them with itself.
    PopupMenu_Markers->SetName("PopupMenu_Markers");
    MenuItem_CopyToMyBearings = new TMenuItem(this);
    MenuItem_CopyToMyBearings->SetName("MenuItem_CopyToMyBearings");
    MenuItem_CopyToMyBearings->SetCaption("Übernehmen in meine Lager");
    MenuItem_CopyToMyBearings->OnClick = [this](TObject* s) { MenuItem_CopyToMyBearingsClick(s); };
    PopupMenu_Markers->Items()->Add(MenuItem_CopyToMyBearings);
    // Without a marker tree the menu is still created but attached to nothing.
    if (cxTreeList_BearingDiagMarkers)
        cxTreeList_BearingDiagMarkers->PopupMenu = PopupMenu_Markers;
}

// Only the three word captions are translated; the factor columns keep their short names. The
// widths are fitted again because the caption length counts towards them.
void TFrame_Bearing::LocalizeUserTable() {
    if (!cxTreeList_BearingsDB)
        return;
    cxCol_DBBrand->Caption = fennic::T("Marke");
    cxCol_DBType->Caption = fennic::T("Typ");
    cxCol_DBFav->Caption = fennic::T("Fav");
    FitUserTableColumns();
}

// Returns null for a kind outside the rows, so callers must test the result.
TcxTreeListColumn* TFrame_Bearing::GetUserTableColumn(int kind) const {
    if (kind < 0 || kind >= kBearingRows)
        return nullptr;
    return cxCol_DBFactor[kind];
}

// Estimates each width from the longest text of the column, caption included, at 7 pixels per
// character plus 12. A type of 12 characters gives 96; the caption "Typ" alone gives 33 and is
// raised to the minimum of 70.
void TFrame_Bearing::FitUserTableColumns() {
    if (!cxTreeList_BearingsDB)
        return;
    TcxDBTreeList* tree = cxTreeList_BearingsDB;
    const int charWidth = 7;
    for (int c = 0; c < tree->ColumnCount(); ++c) {
        TcxTreeListColumn* column = tree->Columns(c);
        int width = static_cast<int>(column->Caption.Length()) * charWidth + 12;
        // Reads every cell of the column, so the cost of a fit grows with the number of bearings.
        for (int n = 0; n < tree->Count(); ++n)
            width = std::max(width,
                             static_cast<int>(tree->Items(n)->Texts(c).Length()) * charWidth + 12);
        // The factor minimum applies to any column that is not brand, type or favourite.
        int minimum = kFactorMinWidth;
        if (column == cxCol_DBBrand)
            minimum = kBrandMinWidth;
        else if (column == cxCol_DBType)
            minimum = kTypeMinWidth;
        else if (column == cxCol_DBFav)
            minimum = kFavMinWidth;
        column->Width = std::max(width, minimum);
    }
}

// ---------------------------------------------------------------------------
// Opening and import

void TFrame_Bearing::OpenUserDatabase() {
    // Can be called as often as needed; an open table is left alone. There is no result, so
    // callers test UserTableOpened afterwards.
    if (UserTableOpened)
        return;
    // Without a configuration directory the file would land in the current
    // directory.
    const UnicodeString configDir = GetDefaultConfigDir();
    if (configDir.IsEmpty())
        return;
    try {
        // After a failed attempt the table object remains and is used again.
        if (!userTable)
            userTable.reset(new UserBearingTableT);
        // The file is opened before its view is fetched, and the events are attached before the
        // tree gets the view, so edits made in the tree already pass through them. UserTableOpened
        // comes last and stays false if any step throws.
        userTable->Open(configDir);
        TDbTable* view = userTable->GetView();
        view->BeforePost = [this](TDbDataSet* d) { UniTableBeforePost(d); };
        view->AfterPost = [this](TDbDataSet* d) { UniTableAfterPost(d); };
        view->AfterDelete = [this](TDbDataSet* d) { UniTableAfterDelete(d); };
        cxTreeList_BearingsDB->SetDataSet(view);
        UserTableOpened = true;
    } catch (const Exception& e) {
        // The next entry into the bearing mode tries again.
        if (cxTreeList_BearingsDB)
            cxTreeList_BearingsDB->SetDataSet(nullptr);
        ShowDatabaseError(e);
        return;
    }
    // Must follow the flag, since the import returns at once while the table counts as closed. It
    // handles its own errors, so a failed import leaves the table open.
    ImportLegacyBearings();
    FitUserTableColumns();
}

// Brings the view up to date on entering the page. After an error the columns are still fitted to
// what the tree holds.
void TFrame_Bearing::ShowUserTable() {
    if (!UserTableOpened)
        return;
    try {
        userTable->ShowView();
    } catch (const Exception& e) {
        ShowDatabaseError(e);
    }
    FitUserTableColumns();
}

void TFrame_Bearing::CreateUserTable() {
    // Needs the table object only, not an opened view, so it does not test UserTableOpened.
    if (!userTable)
        return;
    try {
        userTable->CreateTable();
    } catch (const Exception& e) {
        ShowDatabaseError(e);
    }
}

// Lets the table object check the file's version; without a connection there is nothing to check.
void TFrame_Bearing::CheckUserDatabaseVersion() {
    if (!userTable || !userTable->GetConnection()->Connected())
        return;
    try {
        userTable->CheckVersion();
    } catch (const Exception& e) {
        ShowDatabaseError(e);
    }
    // A file moved aside takes the table view with it: open the new one.
    if (UserTableOpened && !userTable->IsOpen()) {
        // Cleared first, because OpenUserDatabase does nothing while the flag is set. The
        // reopening also attaches the events and the tree to the new view.
        UserTableOpened = false;
        OpenUserDatabase();
    }
}

void TFrame_Bearing::ImportLegacyBearings() {
    if (!UserTableOpened)
        return;
    // The qualified name is the constant file name, the plain one the member that receives the
    // full path. The delimiter is added only if the directory does not already end with one.
    LegacyFileName =
        IncludeTrailingPathDelimiter(GetDefaultConfigDir()) + bearingtable::LegacyFileName;
    try {
        userTable->ImportLegacy(LegacyFileName);
    } catch (const Exception& e) {
        ShowDatabaseError(e);
    }
}

// ---------------------------------------------------------------------------
// Records

int TFrame_Bearing::FindBearing(const UnicodeString& brand, const UnicodeString& type, int year) {
    // -1 also stands for a table that is not open. Database exceptions are not caught here and
    // reach the caller, unlike in StoreBearing.
    if (!UserTableOpened)
        return -1;
    return userTable->FindBearing(brand, type, year);
}

void TFrame_Bearing::InsertBearing(const UnicodeString& brand, const UnicodeString& type, int year,
                                   double bpfi, double bpfo, double bsf, double ftf, double rpfb,
                                   int fav) {
    // Does nothing while the table is closed, without telling the caller; database exceptions pass
    // through.
    if (UserTableOpened)
        userTable->InsertBearing(brand, type, year, bpfi, bpfo, bsf, ftf, rpfb, fav);
}

void TFrame_Bearing::UpdateBearing(const UnicodeString& brand, const UnicodeString& type, int year,
                                   double bpfi, double bpfo, double bsf, double ftf, double rpfb,
                                   int fav, int b_id) {
    if (UserTableOpened)
        userTable->UpdateBearing(brand, type, year, bpfi, bpfo, bsf, ftf, rpfb, fav, b_id);
}

// Opens the table on demand, so the catalogue can store a bearing before the user's page has ever
// been shown. The result is 0 in every case: failures are shown to the user and not reported to
// the caller.
int TFrame_Bearing::StoreBearing(const UnicodeString& brand, const UnicodeString& type, int year,
                                 double bpfi, double bpfo, double bsf, double ftf, double rpfb,
                                 int fav) {
    OpenUserDatabase();
    if (!UserTableOpened)
        return 0;
    try {
        userTable->StoreBearing(brand, type, year, bpfi, bpfo, bsf, ftf, rpfb, fav);
    } catch (const Exception& e) {
        ShowDatabaseError(e);
    }
    return 0;
}

void TFrame_Bearing::RefreshUserTable() {
    // The manager also forwards a change to the window that sent it. RefreshSender is set during
    // that time, so this frame does not reload a view that already holds the change.
    if (RefreshSender || !UserTableOpened)
        return;
    try {
        userTable->Refresh();
    } catch (const Exception& e) {
        ShowDatabaseError(e);
    }
}

// ---------------------------------------------------------------------------
// Table view events

void TFrame_Bearing::UniTableBeforePost(TDbDataSet*) {
    // Runs within the post, before the record is written. An empty notice means there is nothing
    // to tell; otherwise the user confirms the message and the post goes on, since no exception is
    // thrown.
    const UnicodeString notice = userTable->RestoreDuplicate(GetProfile().OwnDomain);
    if (!notice.IsEmpty())
        MessageBox(Handle(), notice, dgettext(GetProfile().OwnDomain, "Hinweis"), MB_OK);
}

namespace {
// Clears the flag also when the notification throws.
struct RefreshSenderScope {
    // Keeps a reference to the flag, which must outlive the scope. The destructor sets it to false
    // instead of restoring the old value, so scopes on the same flag must not be nested.
    explicit RefreshSenderScope(bool& flag) : flag(flag) { flag = true; }
    ~RefreshSenderScope() { flag = false; }
    bool& flag;
};
} // namespace

void TFrame_Bearing::UniTableAfterPost(TDbDataSet*) {
    // Must be created before the request is sent, so that a refresh arriving during the call finds
    // the flag set.
    RefreshSenderScope scope(RefreshSender);
    if (window)
        window->SendManagerRequest(kBearingTableChanged, 0);
}

void TFrame_Bearing::UniTableAfterDelete(TDbDataSet* DataSet) {
    // The other windows re-read the table in the same way after a deletion, so the same request is
    // enough.
    UniTableAfterPost(DataSet);
}

// ---------------------------------------------------------------------------
// Buttons

void TFrame_Bearing::SpeedButton_ImportClick(TObject*) {
    if (!window)
        return;
    // The button has already changed its state when the click arrives: down means that the
    // catalogue was just asked for.
    if (SpeedButton_Import->Down())
        window->ShowBearingImport();
    else
        window->HideBearingImport();
}

void TFrame_Bearing::TabSheet_BearingTableHide(TObject*) {
    // A button that is up means the catalogue is not shown from here, so page changes without an
    // import cost nothing.
    if (!SpeedButton_Import || !SpeedButton_Import->Down())
        return;
    // Released before the window is told, so the button and the display agree when the page is
    // next entered.
    SpeedButton_Import->SetDown(false);
    if (window)
        window->HideBearingImport();
}

namespace {
// Focuses the view's current record in the tree, on the brand column, with
// its editor open so that the user names the bearing.
void EditBrandOfCurrent(TcxDBTreeList* tree, TDbTable* view, TcxTreeListColumn* brand) {
    // The node is searched by key because its position in the tree need not equal the record
    // number. If the tree has no such node the record stays stored and just no editor opens.
    TcxTreeListNode* node = tree->FindNodeByKey(view->FieldValue(bearingtable::Key));
    if (!node)
        return;
    // Row and column are focused before ShowEditor, which opens the editor on the focused cell.
    tree->SetFocusedNode(node);
    tree->SetFocusedColumn(brand);
    node->MakeVisible();
    tree->ShowEditor();
}

// Appends a record with what fill sets, posts it and opens its brand for
// editing; a refused post is cancelled and its message shown.
template <class Fill>
void AppendAndEditBrand(TcxDBTreeList* tree, TDbTable* view, TcxTreeListColumn* brand, Fill fill) {
    // The new record is posted before the user types anything, so it has a key by which the tree
    // can find it. The post also runs the view's events and so informs the other windows.
    try {
        // Thrown inside the try block, so a closed table is reported in the same way as a refused
        // post.
        if (!view->Active())
            throw EDatabaseError(fennic::T("Die Lagertabelle ist nicht geöffnet."));
        view->Append();
        fill(view);
        view->Post();
    } catch (const Exception& e) {
        // Drops the half-made record; otherwise the view would stay in insert mode and the next
        // action would meet it again.
        view->Cancel();
        ShowDatabaseError(e);
        return;
    }
    EditBrandOfCurrent(tree, view, brand);
}
} // namespace

void TFrame_Bearing::BitBtn_NewBearingClick(TObject*) {
    OpenUserDatabase();
    if (!UserTableOpened)
        return;
    ShowUserTable();
    // The empty function sets no fields, so the record starts with the defaults of the table.
    AppendAndEditBrand(cxTreeList_BearingsDB, userTable->GetView(), cxCol_DBBrand,
                       [](TDbTable*) {});
}

// Copies the five factors of the focused bearing into the diagnosis rows, redraws the markers and
// switches to the frequency page. Nothing changes if no row is focused or its record is gone.
void TFrame_Bearing::BitBtn_UseClick(TObject*) {
    if (!UserTableOpened)
        return;
    TcxTreeListNode* node = cxTreeList_BearingsDB->FocusedNode();
    if (!node)
        return;
    TDbTable* view = userTable->GetView();
    // The focus of the tree and the current record of the view are separate, so the view is moved
    // first; the factors below are read from its current record.
    if (!view->Locate(bearingtable::Key, cxTreeList_BearingsDB->NodeKey(node)))
        return;
    for (int kind = 0; kind < kBearingRows; ++kind)
        if (BearingDiagnosisIOT* row = GetRow(kind))
            row->SetFactorCell(view->FieldValue(bearingtable::FactorField[kind]).AsFloat(), rows);
    // Markers only once every factor is in: the cage factor, which comes
    // last, is the sideband spacing of the two rolling-element rows.
    for (const auto& row : rows)
        row->UpdateMarkers(false);
    // One repaint after all rows have their markers, not one per row.
    RepaintChart();
    ShowPage(TabSheet_BearingFreqSettings);
    if (GetProfile().BearingLabel) {
        // Brand and type joined by a space, such as "ABC 6205". The flag is cleared after the
        // factors are set, because at this point they match the stored bearing.
        BearingName =
            node->Texts(cxCol_DBBrand->ItemIndex()) + " " + node->Texts(cxCol_DBType->ItemIndex());
        FrequenciesModified = false;
        UpdateBearingLabel();
    }
}

// Deletes at once without asking. The key is located first so that the focused bearing is removed
// and not whichever record was current; a record that no longer exists is passed over.
void TFrame_Bearing::BitBtn_DeleteClick(TObject*) {
    if (!UserTableOpened)
        return;
    TcxTreeListNode* node = cxTreeList_BearingsDB->FocusedNode();
    if (!node)
        return;
    TDbTable* view = userTable->GetView();
    try {
        if (view->Locate(bearingtable::Key, cxTreeList_BearingsDB->NodeKey(node)))
            view->Delete();
    } catch (const Exception& e) {
        ShowDatabaseError(e);
    }
}

void TFrame_Bearing::MenuItem_CopyToMyBearingsClick(TObject*) {
    OpenUserDatabase();
    if (!UserTableOpened)
        return;
    // The page is shown first because the brand editor opened at the end belongs to its tree.
    ShowPage(TabSheet_BearingTable);
    // The factors are posted with the new record at once, so that they are
    // kept even when the user never names it.
    ShowUserTable();
    AppendAndEditBrand(
        cxTreeList_BearingsDB, userTable->GetView(), cxCol_DBBrand, [this](TDbTable* view) {
            // Rows without a positive factor are skipped and their fields left as the new record
            // has them: with 5.4, 3.6 and 0, only the first two are written. GetFactor supplies
            // the full value, not the rounded cell text.
            for (int kind = 0; kind < kBearingRows; ++kind)
                if (BearingDiagnosisIOT* row = GetRow(kind); row && row->GetFactor() > 0.0)
                    view->SetFieldValue(bearingtable::FactorField[kind], row->GetFactor());
        });
}

void TFrame_Bearing::cxTreeList_BearingsDBEditValueChanged(TcxTreeList*, TcxTreeListColumn*) {
    try {
        // Passes the value on as soon as the cell changes, without waiting for the user to leave
        // the row.
        cxTreeList_BearingsDB->PostEditValue();
    } catch (const Exception& e) {
        ShowDatabaseError(e);
    }
}

void TFrame_Bearing::cxTreeList_BearingsDBResize(TObject*) {
    // The fit depends on the texts and not on the new size, so a resize also undoes column widths
    // that were dragged by hand.
    FitUserTableColumns();
}

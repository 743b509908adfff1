// The report tree: an instrument's report templates (texts, pictures and
// instrument variables placed on a page in mm), their settings lines and
// ".pxr" template files, the editing menu and the printing of a report.
#pragma once

#include "ComCtrls.h"
#include "Dialogs.h"
#include "ImgList.h"
#include "ListCtrls.h"
#include "Menus.h"
#include "Printers.h"

#include <functional>
#include <list>
#include <memory>

class ConfigIOT;
class PrintableReportVariable;
class TForm_ReportProperties;

// Image index of a node, which tells its kind everywhere in the package.
enum ReportNodeKind { rnkReport = 0, rnkText = 1, rnkPicture = 2, rnkVariable = 3 };

struct ReportText {
    UnicodeString itemText;
    double xPos = 0.0; // mm from the left edge of the printable area
    double yPos = 0.0; // mm from its top edge
    std::unique_ptr<TFont> font;
    TTreeNode* node = nullptr;
};

struct ReportPicture {
    UnicodeString fileName;
    double xPos = 0.0;
    double yPos = 0.0;
    double maxW = 1000.0; // mm
    double maxH = 1000.0; // mm
    double zoom = 100.0;  // percent
    TTreeNode* node = nullptr;
};

struct ReportVariable {
    int variableIndex = 0;
    double xPos = 0.0;
    double yPos = 0.0;
    double maxW = 1000.0;
    double maxH = 1000.0;
    double zoom = 100.0;
    // Null when the item was made without one.
    std::unique_ptr<TFont> font;
    TTreeNode* node = nullptr;
};

// One report. The item lists keep the order of creation; records never move
// while they exist, since tree nodes point at them.
struct ReportNodeInfo {
    UnicodeString reportName;
    std::list<ReportText> texts;
    std::list<ReportPicture> pictures;
    std::list<ReportVariable> variables;
    TTreeNode* node = nullptr;
    // Position in the report combo box, set when the box is refilled.
    int listPosition = 0;
};

using TGetVariableIndexListEvent =
    std::function<void(TObject* Sender, const int*& variableIndexList, int& num_variables)>;
using TGetVariableNameEvent = std::function<void(TObject* Sender, int index, UnicodeString& name)>;
using TIsGraphicVariableEvent = std::function<void(TObject* Sender, int index, bool& isGraphic)>;
// The handler leaves var null or sets it to a new object, which the tree
// then owns and deletes after printing it.
using TPrintVariableEvent =
    std::function<void(TObject* Sender, int index, PrintableReportVariable*& var)>;

class TReportTree : public TTreeView {
public:
    explicit TReportTree(TComponent* AOwner);
    ~TReportTree() override;
    UnicodeString ClassName() const override { return "TReportTree"; }

    // ---------------------------------------------------------- events
    TNotifyEvent OnUpdateReportList;
    TGetVariableIndexListEvent OnGetVariableIndexList;
    TGetVariableNameEvent OnGetVariableName;
    TIsGraphicVariableEvent OnIsGraphicVariable;
    TPrintVariableEvent OnPrintVariable;

    // Written into exported templates and required of imported ones.
    int InstrumentID = -1;
    UnicodeString VersionID = "1.0";
    UnicodeString PrintJobTitle;

    // ------------------------------------------------ variable registration
    // The arrays stay the caller's: kept as pointers, never copied or freed.
    void SetVariableNameArray(const UnicodeString* names, int count);
    void SetVariableIndexArray(const int* indexes, int count);
    void SetGraphicVariablesIndexArray(const int* indexes, int count);
    // Does not refill the box.
    void SetReportComboBox(TComboBox* comboBox);
    // The offered indexes: a list, or null and a count (every index below it).
    void GetVariableIndexList(const int*& variableIndexList, int& num_variables);
    // Empty for an index nobody names.
    UnicodeString GetVariableName(int index);
    bool IsGraphicVariable(int index);
    // Nothing: the texts are translated when the tree is made.
    void Localize() {}

    // ------------------------------------------------------ reports, items
    // Results: 0, or -100 for a missing report node. Set* create an item when
    // node is null (returning it through node), else update the item of
    // node. Positions and sizes are mm, fractions allowed; the tree keeps
    // copies of the fonts passed in.
    int SetReport(const UnicodeString& name, TTreeNode*& node);
    int SetText(TTreeNode* report, const UnicodeString& text, double x, double y, const TFont* font,
                TTreeNode*& node);
    int SetPicture(TTreeNode* report, const UnicodeString& fileName, double x, double y,
                   double zoom, double maxW, double maxH, TTreeNode*& node);
    // A null font keeps the item's font (none for a new item).
    int SetVariable(TTreeNode* report, int index, double x, double y, double zoom, double maxW,
                    double maxH, const TFont* font, TTreeNode*& node);

    // SetReport, then selects the new report.
    TTreeNode* AddReport(const UnicodeString& name);
    void AddText(TTreeNode* report, const UnicodeString& text, int x, int y, const TFont* font);
    void AddPicture(TTreeNode* report, const UnicodeString& fileName, int x, int y, double zoom,
                    int maxW, int maxH);
    // A graphic variable: no font.
    int AddVariable(TTreeNode* report, int index, int x, int y, double zoom, int maxW, int maxH);
    // A text variable: zoom 100, maximum 1000 x 1000.
    int AddVariable(TTreeNode* report, int index, int x, int y, const TFont* font);

    int DeleteReport(TTreeNode* node);
    int DeleteText(TTreeNode* node);
    int DeletePicture(TTreeNode* node);
    int DeleteVariable(TTreeNode* node);
    void DeleteReports();

    // Refills the report combo box in tree order (selecting the first) and
    // raises OnUpdateReportList.
    void UpdateReportList();
    // Sorts every level into item order, expands every node; afterwards the
    // tree keeps sorting by text.
    void ExpandReports();

    const std::list<ReportNodeInfo>& Reports() const { return reportList; }

    // ------------------------------------------------------- configuration
    void SetConfigName(const UnicodeString& name) { configName = name; }
    const UnicodeString& ConfigName() const { return configName; }
    // Appends the settings lines of all reports; 0.
    int GetReportConfig(TStringList* list);
    // Appends the lines of one report, prefixed as report i (none for i < 0).
    void GetReportConfig(TStringList* list, int i, const ReportNodeInfo* report);
    // Replaces the reports when the settings name at least one.
    void SetReportConfig(ConfigIOT& reader);
    // Appends the report read as report i (no prefix for i < 0).
    TTreeNode* AddReportConfig(ConfigIOT& reader, int i);
    // 0, or -119 when a variable item names an index the tree does not offer
    // (checked only while OnPrintVariable is assigned).
    int VerifyReportConfig();

    // ------------------------------------------------------------ editing
    bool SortItems() const { return MenuItem_SortItems->Checked(); }

    TPopupMenu* PopupMenu_Report = nullptr;
    TMenuItem* MenuItem_NewReport = nullptr;
    TMenuItem* MenuItem_NewText = nullptr;
    TMenuItem* MenuItem_NewPicture = nullptr;
    TMenuItem* MenuItem_NewVariable = nullptr;
    TMenuItem* MenuItem_Separator = nullptr;
    TMenuItem* MenuItem_Properties = nullptr;
    TMenuItem* MenuItem_SortItems = nullptr;
    TMenuItem* MenuItem_CloneReport = nullptr;
    TMenuItem* MenuItem_ExportReport = nullptr;
    TMenuItem* MenuItem_ImportReport = nullptr;
    TMenuItem* MenuItem_Delete = nullptr;
    TImageList* ImageList_Report = nullptr;
    TOpenDialog* OpenDialog_Report = nullptr;
    TSaveDialog* SaveDialog_Report = nullptr;

    void TreeView_ReportCompare(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int Data,
                                int& Compare);
    void TreeView_ReportContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void TreeView_ReportMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y);
    void TreeView_ReportDblClick(TObject* Sender);
    void TreeView_ReportExpanding(TObject* Sender, TTreeNode* Node, bool& AllowExpansion);
    void TreeView_ReportCollapsing(TObject* Sender, TTreeNode* Node, bool& AllowCollapse);
    void TreeView_ReportDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                                 bool& Accept);
    void TreeView_ReportDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void TreeView_ReportCustomDrawItem(TTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                       bool& DefaultDraw);

    void MenuItem_NewReportClick(TObject* Sender);
    void MenuItem_NewTextClick(TObject* Sender);
    void MenuItem_NewPictureClick(TObject* Sender);
    void MenuItem_NewVariableClick(TObject* Sender);
    void MenuItem_PropertiesClick(TObject* Sender);
    void MenuItem_SortItemsClick(TObject* Sender);
    void MenuItem_CloneReportClick(TObject* Sender);
    void MenuItem_ExportReportClick(TObject* Sender);
    void MenuItem_ImportReportClick(TObject* Sender);
    void MenuItem_DeleteClick(TObject* Sender);

    // The open properties dialog, if any.
    TForm_ReportProperties* PropertiesDialog() const { return propertiesDialog; }

    // While disabled (a properties dialog is open) the tree ignores the user.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void DblClick() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;

    // ------------------------------------------------------------ printing
    // Prints the report chosen in the report combo box as one job. Without a
    // chosen report no job starts and the user is told. An error after the
    // job began aborts it and reaches the caller.
    void Print(TPrinter* printer);
    // Draws the whole bitmap stretched into (x, y, width, height) in the
    // canvas's device pixels; always 0.
    int StretchBltBitmap(TCanvas* canvas, int x, int y, int width, int height, TBitmap* bitmap);

    // Metrics of the last job, read by the variables while they print.
    int PhysicalOffsetX = 0;
    int PhysicalOffsetY = 0;
    int PrinterDpiX = 0;
    int PrinterDpiY = 0;
    double PrinterDpiXF = 0.0;
    double PrinterDpiYF = 0.0;
    double ScreenDpiX = 96.0;
    double ScreenDpiY = 96.0;
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    // The report of the job being printed; null outside a job.
    const ReportNodeInfo* PrintingReport = nullptr;

private:
    friend class TForm_ReportProperties;

    void createPopupMenu();
    void createImageList();
    void createDialogs();
    void OpenContextMenu(TPoint mousePos);
    // Closes an open properties dialog without applying it.
    void CloseProperties();
    void PropertiesClosed(TForm_ReportProperties* dialog);

    TTreeNode* AddNode(TTreeNode* parent, const UnicodeString& text, void* data, int kind);
    ReportNodeInfo* FindReport(const TTreeNode* node);
    ReportNodeInfo* SelectedReport();
    void PrintPictures(const ReportNodeInfo& report, TCanvas* canvas);

    std::list<ReportNodeInfo> reportList;
    const UnicodeString* variableNames = nullptr;
    int numVariableNames = 0;
    const int* variableIndexes = nullptr;
    int numVariableIndexes = 0;
    const int* graphicVariableIndexes = nullptr;
    int numGraphicVariables = 0;
    TComboBox* reportComboBox = nullptr;
    UnicodeString configName;

    bool mouseDownOutsideText = false;
    bool expandingAll = false;
    // Last mouse position in client coordinates; (-1, -1) before any.
    TPoint mousePos{-1, -1};
    // A right press has opened the menu; the context event that follows
    // the release must not open it again.
    bool menuOpenedByPress = false;
    TTreeNode* dropTarget = nullptr;
    TForm_ReportProperties* propertiesDialog = nullptr;
};

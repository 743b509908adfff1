/*
 * Builds the DIN 4150 window and adapts the common multi-channel window to it: the mode tree, page
 * layout, chart axes, texts and the start of a run. The constructor creates the controls and the
 * three axis channels first, because the navigators and channel bindings that follow look controls
 * up by name. InitMode then depends on the window type: it picks one of three mode tables, sizes
 * grids and panels from measured text, and prepares the storage layout and history.
 * PrepareMeasurement clears the state of the last run and sets the waiting time before a new one.
 * Many steps check for a null control or frame and leave out that part of the set-up.
 */
#include "Pellam4150Form.h"

#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_Sensors.h"
#include "MultiText.h"
#include "PellamModeLayout.h"
#include "Translate.h"
#include "Vr.h"
#include "WallClockMemory.h"

#include <algorithm>
#include <cmath>

namespace {

// Chart times are counted in days, so these constants turn the usual units into fractions of a
// day: 1.5 * kMinute is 90 s, about 0.00104 days.
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 60.0 * kSecond;
constexpr double kHour = 3600.0 * kSecond;
// Room beside a cell's text: the grids draw it 2 pixels in.
constexpr int kCellTextMargin = 6;

// Mode lists as depth, catalogue id, icon, flags; flag 16 makes the row the
// alternative (FIR) evaluation of the row before it.
#define GROUP5(g, d)                                                                               \
    {d, g, 12, 0}, {d + 1, g + 1, 13, 0}, {d + 1, g + 2, 14, 0}, {d + 1, g + 3, 34, 0},            \
        {d + 1, g + 4, 15, 0}, {                                                                   \
        d + 1, g + 5, 33, 0                                                                        \
    }

// The all-zero row ends the list. GROUP5(186, 2) gives the heading 186 at depth 2 and its entries
// 187 to 191 at depth 3, so each such group takes six consecutive ids and the next one starts at
// 192.
const ModeTreeRowT kPart2Modes[] = {
    {0, 3, 12, 0},   {1, 4, 11, 0},   {1, 8, 11, 0},   {1, 89, 11, 0},  {1, 174, 12, 0},
    {2, 175, 11, 0}, {2, 176, 11, 0}, {0, 9, 12, 0},   {1, 178, 12, 0}, {2, 179, 12, 0},
    {3, 180, 13, 0}, {3, 181, 14, 0}, {3, 182, 34, 0}, {3, 183, 15, 0}, {3, 184, 33, 0},
    {3, 185, 35, 0}, GROUP5(186, 2),  GROUP5(192, 2),  GROUP5(198, 2),  GROUP5(204, 2),
    {2, 210, 12, 0}, {3, 211, 15, 0}, {3, 212, 15, 0}, {3, 213, 15, 0}, {3, 214, 15, 0},
    GROUP5(215, 2),  GROUP5(221, 2),  {0, 0, 0, 0},
};
#undef GROUP5

// Both Part 3 lists start with these rows. The last one, 62, stands at depth 4 below 56, and the
// lists go on with 59 at the same depth, so it lands under the same parent. A row added at the end
// here changes where 59 hangs.
#define PART3_HEAD                                                                                 \
    {0, 3, 12, 0}, {1, 4, 11, 0}, {1, 6, 11, 0}, {1, 8, 11, 0}, {1, 89, 11, 0}, {1, 174, 12, 0},   \
        {2, 175, 11, 0}, {2, 176, 11, 0}, {0, 9, 12, 0}, {1, 54, 12, 0}, {2, 70, 12, 0},           \
        {3, 71, 13, 0}, {3, 72, 14, 0}, {3, 73, 15, 0}, {3, 74, 28, 0}, {4, 75, 30, 0},            \
        {4, 76, 29, 0}, {4, 77, 31, 0}, {2, 55, 12, 0}, {3, 56, 13, 0}, {                          \
        4, 62, 13, 0                                                                               \
    }

const ModeTreeRowT kPart3Modes1999[] = {
    PART3_HEAD,     {4, 59, 13, 0}, {3, 57, 14, 0}, {4, 63, 14, 0}, {4, 60, 14, 0},
    {3, 58, 15, 0}, {4, 64, 15, 0}, {4, 61, 15, 0}, {3, 65, 28, 0}, {4, 66, 30, 0},
    {4, 67, 29, 0}, {4, 68, 31, 0}, {0, 0, 0, 0},
};

// The rows with flag 16 (227, 228, 229) refer to the row directly before them (59, 60, 61), so
// these pairs must stay together when rows are inserted or sorted.
const ModeTreeRowT kPart3Modes2016[] = {
    PART3_HEAD,       {4, 59, 13, 0},   {4, 227, 13, 16}, {3, 57, 14, 0},  {4, 63, 14, 0},
    {4, 60, 14, 0},   {4, 228, 14, 16}, {3, 58, 15, 0},   {4, 64, 15, 0},  {4, 61, 15, 0},
    {4, 229, 15, 16}, {3, 65, 28, 0},   {4, 66, 30, 0},   {4, 67, 29, 0},  {4, 68, 31, 0},
    {3, 231, 36, 0},  {3, 232, 38, 0},  {4, 233, 37, 0},  {4, 234, 38, 0}, {4, 235, 39, 0},
    {0, 0, 0, 0},
};
#undef PART3_HEAD

// Gives null both for a missing node and for a node that carries no mode, so callers need just one
// check.
MeasurementModeT* ModeOf(TTreeNode* node) {
    return node ? static_cast<MeasurementModeT*>(node->Data()) : nullptr;
}

void ShiftLeft(TControl* control, int dx) {
    if (control)
        control->SetLeft(control->Left() + dx);
}

// Walks the tree's flat item list, which includes the nodes of deeper levels. A visitor may change
// a node's text or data, as the callers here do, but should not add or delete nodes, since the
// walk goes by index.
void ForEachNode(TTreeView* tree, const std::function<void(TTreeNode*)>& visit) {
    TTreeNodes* nodes = tree->Items();
    for (int i = 0; i < nodes->Count(); ++i)
        visit(nodes->Item(i));
}

// The storage page from top to bottom: store grid, detail panel, the
// warning (two lines, so that the longest note stays inside the window),
// then the folder controls where the shell put them.
void LayoutStoragePage(TForm_Pellam4150& w) {
    TStringGrid* grid = w.StringGrid_Storage;
    TPanel* panel = w.Panel_Memo_Storage;
    TLabel* warning = w.Label_StorageCommand;
    if (!grid || !panel || !warning || !w.Edit_CurrentFile)
        return;
    // Auto-sizing would fit the label to its text and undo the fixed two-line box set below.
    warning->SetAutoSize(false);
    warning->WordWrap = true;
    // Two lines of the label's own font plus 2 pixels: a text height of 13 gives 28.
    const int lines = 2 * TextMeasurer::Instance().TextHeight(warning->Font(), "Ag") + 2;
    // The positions are worked out from the bottom up, with the file edit as the fixed point. With
    // the edit at 400, 28 for the warning and a panel 120 high, the warning starts at 370, the
    // panel at 248, and the grid must end by 244.
    const int warningTop = w.Edit_CurrentFile->Top() - 2 - lines;
    warning->SetBounds(grid->Left(), warningTop, grid->Width(), lines);
    const int panelTop = warningTop - 2 - panel->Height();
    panel->SetTop(panelTop);
    // The grid is only ever made shorter here; if there is room to spare, it keeps its height.
    grid->SetHeight(std::min(grid->Height(), panelTop - 4 - grid->Top()));
}

// DIN 4150-2: the overall assessment stands below the per-axis detail, its
// columns as wide as its longest lines; the remark moves right to make room.
void LayoutOverallAssessment(TForm_Pellam4150& w) {
    TStringGrid* memo = w.StringGrid_Memo_Storage;
    TStringGrid* overall = w.StringGrid_Memo_Storage3;
    TWinControl* panel = memo ? memo->Parent() : nullptr;
    if (!memo || !overall || !panel || !w.Memo_Comment_Storage)
        return;
    // The height a grid needs to show its rows without scrolling: each row with its grid line,
    // plus 2 pixels for the border.
    auto rowsHeight = [](TStringGrid* g) {
        int h = 0;
        for (int r = 0; r < g->RowCount(); ++r)
            h += g->RowHeights[r] + g->GridLineWidth;
        return h + 2;
    };
    // The per-axis grid gives up empty space below its last row, so that the assessment can move
    // up close to it.
    memo->SetHeight(std::min(memo->Height(), rowsHeight(memo)));
    const TFont& font = overall->Font();
    auto width = [&font](const UnicodeString& text) {
        return TextMeasurer::Instance().TextWidth(font, text) + 6;
    };
    // The longest lines the assessment writes (values below 10).
    const int first = width(MultiTr("Gesamtbeurteilung: "));
    // The second column must hold the widest of three sample lines. They are measured, not counted
    // in characters, because widths differ between fonts; a change to the format of the written
    // lines has to be repeated here.
    const int second = std::max({width("KBFmax = 0.00000  >  Au = 0.000"),
                                 width("KBFmax = 0.00000  >  Ao = 0.000"),
                                 width("KBFTr    = 0.00000  >  Ar  = 0.000")});
    overall->ColWidths[0] = first;
    overall->ColWidths[1] = second;
    const int gridWidth = first + second + 3 * overall->GridLineWidth + 2;
    const int top = memo->Top() + memo->Height() + 4;
    // The panel grows for the assessment's last line; the storage page's
    // layout gives the room from the grid above.
    const int missing = top + rowsHeight(overall) + 2 - panel->ClientHeight();
    // With the assessment at 90, 42 pixels of rows and a client height of 100, 34 pixels are
    // missing and the panel grows by that much. LayoutStoragePage reads the panel's height, so it
    // has to run after this.
    if (missing > 0)
        panel->SetHeight(panel->Height() + missing);
    overall->SetBounds(memo->Left(), top, std::max(memo->Width(), gridWidth),
                       std::min(rowsHeight(overall), panel->ClientHeight() - top - 2));
    const int remarkLeft = overall->Left() + overall->Width() + 6;
    if (w.Label_Comment_Storage && w.Label_Comment_Storage->Left() < remarkLeft)
        w.Label_Comment_Storage->SetLeft(remarkLeft);
    TMemo* remark = w.Memo_Comment_Storage;
    if (remark->Left() < remarkLeft) {
        const int right = remark->Left() + remark->Width();
        // The remark keeps its right edge: its left side moves and the width shrinks by the same
        // amount.
        remark->SetBounds(remarkLeft, remark->Top(), right - remarkLeft, remark->Height());
    }
}

} // namespace

// The steps are in days and rise from 1 s to 5 days. The constructor passes the length 30 along
// with the array, so both must change together.
const double TForm_Pellam4150::time_axis_steps[30] = {
    1 * kSecond,  2 * kSecond,   5 * kSecond,  10 * kSecond, 20 * kSecond, 30 * kSecond,
    1 * kMinute,  1.5 * kMinute, 2 * kMinute,  3 * kMinute,  5 * kMinute,  7.5 * kMinute,
    10 * kMinute, 15 * kMinute,  20 * kMinute, 30 * kMinute, 45 * kMinute, 1 * kHour,
    1.5 * kHour,  2 * kHour,     3 * kHour,    4 * kHour,    6 * kHour,    8 * kHour,
    12 * kHour,   1.0,           2.0,          3.0,          4.0,          5.0,
};

// The time axes share the step table, while the value and frequency axes use the 1-2-5 or
// 1-2-4-5-8 grids. Only the signal's value axis reaches below zero (-5000 to 5000), since the
// others show magnitudes or frequencies.
TForm_Pellam4150::TForm_Pellam4150(TComponent* AOwner, int type)
    : TForm_PellamMulti(AOwner, type), time_chart_constraints(6, 0, 0, time_axis_steps, 30),
      time_value_constraints(5, grid_1_2_4_5_8, -5000, 5000, 0.1, 2000),
      spectrum_chart_constraints(5, grid_1_2_5, 0, 100, 1, 100),
      spectrum_value_constraints(5, grid_1_2_4_5_8, 0, 2000, 0.1, 2000),
      guide_chart_constraints(5, grid_1_2_5, 0, 100, 1, 100),
      guide_value_constraints(5, grid_1_2_4_5_8, 0, 2000, 0.1, 2000),
      overview_time_constraints(7, 0, 0, time_axis_steps, 30),
      overview_value_constraints(5, grid_1_2_4_5_8, 0, 2000, 0.1, 2000) {
    // Both builders come first: FindNamed returns null for a control that does not exist yet, and
    // the navigators below would then be set up without their chart or buttons.
    BuildOverviewControls();
    BuildAnalysisControls();
    for (int i = 0; i < 3; ++i) {
        axis_channels[i] = new Pellam4150Channel(this);
        // The same object is entered in both arrays. The common window owns it through channels,
        // so axis_channels must not delete it.
        channels[i] = axis_channels[i];
    }
    Localize();
    InitAxes();

    // The overview spans 3 s to 31 days on a free grid.
    overview_time_constraints.min_range = 3 * kSecond;
    overview_time_constraints.max_range = 31.0;
    overview_time_constraints.fixed_grid = false;
    auto* overview = FindNamed<TChart>("Chart_Overview");
    overview_time_nav.set_parameter(overview ? overview->BottomAxis() : nullptr,
                                    FindNamed<TAxisArrowTool>("ChartTool_Arrows_t"), nullptr,
                                    FindNamed<VAzBitmapButton>("VrBButton_tZoomIn"),
                                    FindNamed<VAzBitmapButton>("VrBButton_tZoomOut"),
                                    &overview_time_constraints, overview, nullptr);
    // The callback captures nothing and gets the window back through after_change_context, which
    // is set right after it.
    overview_time_nav.after_change = [](void* window) {
        static_cast<TForm_Pellam4150*>(window)->OnOverviewTimeAxisChanged();
    };
    overview_time_nav.after_change_context = this;
    overview_value_nav.set_parameter(overview ? overview->LeftAxis() : nullptr, nullptr, nullptr,
                                     FindNamed<VAzBitmapButton>("VrBButton_YZoomIn"),
                                     FindNamed<VAzBitmapButton>("VrBButton_YZoomOut"),
                                     &overview_value_constraints, overview, nullptr);
    overview_time_nav.set_inout_buttons_fixed(false);
    overview_value_nav.set_inout_buttons_fixed(false);
    // The buttons stand at the axes from the start, not only once the page
    // has been shown, and follow the chart when the window is resized.
    for (AxisNavigatorT* nav : {&overview_time_nav, &overview_value_nav})
        nav->arrange_elements();
    if (overview)
        overview->OnResize = [this](TObject*) {
            for (AxisNavigatorT* nav : {&overview_time_nav, &overview_value_nav})
                nav->arrange_elements();
        };

    if (Frame_Config_MeasurementStorage)
        Frame_Config_MeasurementStorage->Localize();

    for (int i = 0; i < 3; ++i) {
        // Colours and controls are given to the channel before SetupDisplay, and the unit labels
        // and zoom buttons are placed last, when the charts have been set up.
        Pellam4150Channel& channel = *axis_channels[i];
        channel.AxisColour = ModeAxisColour(i);
        channel.SeriesColour = ModeSeriesColour(i);
        BindAxisControls(i);
        channel.SetupDisplay();
        PlaceAnalysisChartControls(i);
    }
    DrawButtonGlyphs();

    // The graphics and Analyse pages are set up when they are shown.
    PageControl1->OnChange = [this](TObject* s) { PageControl_Change4150(s); };

    // The 2016 alternative evaluation switches the mode tree's nodes.
    if (Frame_Config_Instrument && Frame_Config_Instrument->CheckBox_FIR2016)
        Frame_Config_Instrument->CheckBox_FIR2016->OnClick = [this](TObject*) {
            if (IsDin4150Part3())
                UpdateFir2016Captions(Frame_Config_Instrument->CheckBox_FIR2016->Checked());
        };

    saved_archiving_mode = -1;
    VrNumEdit_DelayStart->SetMinValue(4);
    VrNumEdit_DelayStart->SetValue(6);
    if (auto* cursor = FindNamed<TCursorTool>("ChartTool_Cursor"))
        cursor->SetActive(false);
    if (auto* pages = FindNamed<TPageControl>("PageControl_Analyze"))
        if (auto* first = FindNamed<TTabSheet>("TabSheet_Signal_1"))
            pages->SetActivePage(first);
    spurious_value_limit = quiet_value_limit = spike_value_limit = 0;
    current_time_file = previous_time_file = nullptr;
    overall_result = nullptr;
}

// The measurement is ended here and not left to the base destructor, because virtual calls still
// reach this class's overrides at this point; once this body is done they no longer would.
TForm_Pellam4150::~TForm_Pellam4150() {
    Destroying = true;
    SaveHistory();
    if (SwitchedOn)
        SwitchOff();
    // Whatever event file is still open keeps its complete lines.
    CloseAtLength(&previous_spectrum_file, previous_spectrum_length);
    // The files are closed after SwitchOff, so that a run ended just now can still finish with
    // them. Each is cut to its confirmed length, which drops a line that was only partly written.
    CloseAtLength(&current_spectrum_file, current_spectrum_length);
    for (RawDataFileStateT& slot : raw_data_files) {
        CloseAtLength(&slot.file, slot.confirmed_length);
        slot.Clear();
    }
    // These point to file slots that were just cleared, so they are reset along with them.
    current_time_file = previous_time_file = nullptr;
}

int TForm_Pellam4150::GetCopyrightStartYear() {
    return 2003;
}

// The set-up follows the window's type number through the IsDin4150 checks, not the argument.
// Several sizes and positions are changed relative to their present values (a panel loses a bar's
// height, a label moves by 20), so it is meant to run once per window; a second run would shift
// them again.
int TForm_Pellam4150::InitMode(int /*type*/) {
    // 1. The help contexts of the DIN 4150-2 pages have no counterpart here.
    // 2. The mode tree.
    auto* fir = Frame_Config_Instrument ? Frame_Config_Instrument->CheckBox_FIR2016 : nullptr;
    if (IsDin4150Part2()) {
        BuildModeTree(kPart2Modes, 0);
    } else if (IsDin4150Part3Edition1999()) {
        BuildModeTree(kPart3Modes1999, 0);
        if (fir) {
            fir->SetChecked(false);
            UpdateFir2016Captions(false);
        }
    } else {
        BuildModeTree(kPart3Modes2016, 0);
        ForEachNode(TreeView_Choice, [](TTreeNode* node) {
            MeasurementModeT* mode = ModeOf(node);
            // The twin is changed as well as the mode on the node, because UpdateFir2016Captions
            // may later put the twin there. The text is made anew after the standard number has
            // changed, and the node then takes over the new text.
            for (MeasurementModeT* m : {mode, mode ? mode->twinEntry : nullptr})
                if (m && m->standard == 11) {
                    m->standard = 15;
                    m->placeText = m->GetPlaceText();
                }
            if (mode)
                node->SetText(mode->placeText);
        });
        if (fir) {
            fir->SetChecked(true);
            // The captions are brought in line with the check box directly, whether or not setting
            // it raises a click. If the click handler has already switched the nodes, they match
            // and are left alone.
            UpdateFir2016Captions(true);
        }
    }

    // 3. The extra-value bars go; DIN 4150-2 shows no unit on the charts.
    TPanel* panels[] = {Panel_X, Panel_Y, Panel_Z};
    TStatusBar* bars[] = {StatusBar_ExtraValues2_X, StatusBar_ExtraValues2_Y,
                          StatusBar_ExtraValues2_Z};
    TStatusBar* extras[] = {StatusBar_ExtraValues_X, StatusBar_ExtraValues_Y,
                            StatusBar_ExtraValues_Z};
    TLabel* values[] = {Label_Value_X, Label_Value_Y, Label_Value_Z};
    for (int i = 0; i < 3; ++i) {
        if (bars[i] && panels[i]) {
            bars[i]->SetVisible(false);
            panels[i]->SetHeight(panels[i]->Height() - bars[i]->Height());
            // The first extra-value bar stays whole inside the panel.
            if (extras[i]) {
                const int frame = panels[i]->Height() - panels[i]->ClientHeight();
                // The panel loses the hidden bar's height but still has to hold the first bar. If
                // that bar starts at 60 and is 20 high, a border of 2 pixels gives a lower limit
                // of 84.
                panels[i]->SetHeight(std::max(panels[i]->Height(),
                                              extras[i]->Top() + extras[i]->Height() + 2 + frame));
            }
        }
        if (IsDin4150Part2()) {
            Pellam4150Channel& c = *axis_channels[i];
            for (TLabel* unit : {c.Label_Y1Axis, c.Label_Y2Axis, c.Label_Y3Axis})
                if (unit)
                    unit->SetCaption("");
            ShiftLeft(values[i], 20);
        }
    }
    if (IsDin4150Part2())
        ShiftLeft(Label_Value, 40);

    // 4. Texts.
    if (Frame_Config_Sensors && Frame_Config_Sensors->Label10)
        Frame_Config_Sensors->Label10->SetCaption(
            MultiTr("Sie koennen hier die Sensoren festlegen, die in den Achsen eines "
                    "3-Achs-Sensors messen. Die Auswahl der passenden Messkanaele erfolgt dann "
                    "automatisch."));
    TabSheet_Choice->SetCaption(MultiTr("Einstellungen"));
    auto* analyze = FindNamed<TTabSheet>("TabSheet_Analyze");
    if (analyze)
        analyze->SetCaption(MultiTr("Analyse"));

    // 5., 6. Pages: no evaluation page; the Analyse page for the analysis
    // variants only.
    auto* storage = Frame_Config_MeasurementStorage;
    TabSheet_Evaluation->SetTabVisible(false);
    if (analyze)
        analyze->SetTabVisible(IsAnalysisType());
    if (storage)
        storage->ComboBox_EventArchiving->SetVisible(true);
    TabSheet_Evaluation->SetPageControl(nullptr);
    PageControl1->SetActivePage(TabSheet_Choice);
    SpeedButton_InfDuration->SetDown(true);
    // The handler is called by hand so that the choice of unlimited duration takes effect together
    // with the pressed look of the button.
    SpeedButton_InfDurationClick(SpeedButton_InfDuration);

    // 7. Event archiving texts and ranges.
    if (storage) {
        storage->Label_TimeConstant_4150->SetCaption(MultiTr("Zeitfenster fuer Ereignistrennung"));
        storage->Label_IntervalConstant->SetCaption(MultiTr("Takt fuer Ereignisarchivierung"));
        storage->Label_TimeUnit->SetCaption(MultiTr("Sekunden"));
        storage->VrNumEdit_TimeConstant_4150->SetDecimals(0);
        storage->VrNumEdit_TimeConstant_4150->SetupValues(99, 3, 3);
        // The change handler is called directly after the new range is set, so that what depends
        // on this field follows the new value; the interval field below is treated the same way.
        storage->VrNumEdit_TimeConstant_4150Change(storage->VrNumEdit_TimeConstant_4150);
        storage->VrNumEdit_IntervalConstant->SetupValues(999, 60, 6);
        storage->VrNumEdit_IntervalConstantChange(storage->VrNumEdit_IntervalConstant);
        storage->Label_WarnPercent1->SetCaption(MultiTr("Warnschwelle (gelbe Anzeige)"));
        storage->Label_WarnPercent2->SetCaption("% " + MultiTr("des Grenzwertes"));
    }
    // Without the storage frame the run uses 3 s and 60 s, the same values the class starts with.
    time_constant = storage ? storage->VrNumEdit_TimeConstant_4150->Value() : 3;
    interval_constant = storage ? storage->VrNumEdit_IntervalConstant->Value() : 60;

    // 8. Labels beside the duration.
    if (Label_Info_FileName)
        Label_Info_FileName->SetCaption("");
    const int right = MaskEdit_Duration->Left() + MaskEdit_Duration->Width() + 5;
    // Beside the edit, but inside the page.
    Label1->SetLeft(std::min(right, Label1->Parent()->ClientWidth() - Label1->Width() - 1));
    Label12->SetLeft(right);
    ShiftLeft(Label_Unit, -4);

    // 9. Storage grid titles. The columns are at least as wide as their
    // titles and a date in bold (the grid may draw any cell bold); the first
    // column takes what the others leave.
    TStringGrid* grid = StringGrid_Storage;
    grid->Cells[2][0] = "";
    grid->Cells[3][0] = MultiTr("Datum");
    grid->Cells[4][0] = MultiTr("Zeit");
    grid->Cells[5][0] = IsDin4150Part2() ? UnicodeString("Max") : UnicodeString("Max (mm/s)");
    grid->ColWidths[0] = grid->ColWidths[0] - 6;
    TFont bold = grid->Font();
    bold.Style = TFontStyles{fsBold};
    auto fit = [&bold](const UnicodeString& text) {
        return TextMeasurer::Instance().TextWidth(bold, text) + kCellTextMargin;
    };
    // Smallest widths of columns 2 to 5, so column c takes entry c - 2: the date column 3 gets at
    // least 65. Wider titles, dates or times raise these values.
    const int widths[] = {10, 65, 55, 70};
    for (int c = 2; c <= 5; ++c)
        grid->ColWidths[c] = std::max(widths[c - 2], fit(grid->Cells[c][0]));
    // Day zero serves as a sample date, so the width follows the date format in use on this
    // computer.
    grid->ColWidths[3] = std::max<int>(grid->ColWidths[3], fit(DateToStr(TDateTime(0.0))));
    grid->ColWidths[4] = std::max<int>(grid->ColWidths[4], fit("00:00:00"));
    grid->ColWidths[6] = std::max<int>(grid->ColWidths[6], fit(grid->Cells[6][0]));
    int others = 0;
    for (int c = 1; c < grid->ColCount(); ++c)
        others += grid->ColWidths[c] + grid->GridLineWidth;
    // Column 0 can only shrink here. With a client width of 400 and 330 taken by the other columns
    // and their lines, it gets 65 at most, which keeps the last column in view.
    grid->ColWidths[0] = std::min<int>(grid->ColWidths[0], grid->ClientWidth() - others - 5);

    // 10. The detail grids. The per-axis grid stands below the mode caption;
    // its label column is as wide as its longest label.
    TStringGrid* memo2 = StringGrid_Memo_Storage2;
    memo2->SetRowCount(4);
    memo2->SetHeight(memo2->Height() - memo2->DefaultRowHeight() - 4);
    memo2->ColWidths[0] = memo2->ColWidths[0] + 10;
    memo2->ColWidths[1] = memo2->ColWidths[1] - 10;
    TStringGrid* memo = StringGrid_Memo_Storage;
    memo->SetRowCount(5);
    memo->SetHeight(memo->Height() + memo->DefaultRowHeight() + 6);
    memo->RowHeights[2] = 18;
    if (Label_MeasurementMode_Storage) {
        const int below =
            Label_MeasurementMode_Storage->Top() + Label_MeasurementMode_Storage->Height() + 2;
        // The grid moves below the mode caption and is then cut to the space left in the panel,
        // because its height was raised above for the fifth row.
        memo->SetTop(below);
        if (TWinControl* panel = memo->Parent())
            memo->SetHeight(std::min(memo->Height(), panel->ClientHeight() - below - 2));
    }
    int labelWidth = 0;
    for (const char* label : {"Maximalwert", "Grenzwert", "Messwert", "bei Frequenz"})
        labelWidth = std::max(
            labelWidth,
            TextMeasurer::Instance().TextWidth(memo->Font(), MultiTr(label) + " (mm/s)") + 4);
    memo->ColWidths[0] = std::max<int>(memo->ColWidths[0], labelWidth);
    // The three axis columns share what the label column leaves: a width of 320 with labels of 105
    // gives (320 - 105 - 5) / 3 = 70 each.
    for (int c = 1; c < 4; ++c)
        memo->ColWidths[c] = (memo->Width() - memo->ColWidths[0] - 5) / 3;
    // The overall assessment stays hidden until PrepareMeasurement shows it for a DIN 4150-2 mode.
    // The widths set here are starting values, which LayoutOverallAssessment replaces with
    // measured ones in the Part 2 window.
    StringGrid_Memo_Storage3->SetVisible(false);
    StringGrid_Memo_Storage3->ColWidths[0] = 108;
    StringGrid_Memo_Storage3->ColWidths[1] = 185;
    if (IsDin4150Part2())
        LayoutOverallAssessment(*this);
    // Runs after the assessment layout, which may have made the detail panel taller; the grid
    // above then gives up the space.
    LayoutStoragePage(*this);

    // 11. The overview's empty state.
    StorageChanged(-1);
    FitOverviewValueAxis();
    if (Frame_Config_Instrument && Frame_Config_Instrument->ComboBox_LimitFrequency)
        Frame_Config_Instrument->ComboBox_LimitFrequency->SetItemIndex(0);

    // 12. The analysis charts, hidden and empty.
    for (int i = 0; i < 3; ++i) {
        Pellam4150Channel& c = *axis_channels[i];
        // Hides a chart and stores its axes in the channel through the reference parameters. The
        // value axis is the chart's first custom axis, or null if it has none; a missing chart
        // leaves both pointers as they were. The range calls below come after this, when the axes
        // are known.
        auto take = [](TChart* chart, TChartAxis*& bottom, TChartAxis*& value) {
            if (!chart)
                return;
            chart->SetVisible(false);
            bottom = chart->BottomAxis();
            value = chart->CustomAxes()->Count() > 0 ? chart->CustomAxes()->Items(0) : nullptr;
        };
        take(c.Chart1_Time, c.TimeAxis, c.TimeValueAxis);
        take(c.Chart2_Frequenz, c.SpectrumAxis, c.SpectrumValueAxis);
        take(c.Chart3_Frequenz, c.GuideAxis, c.GuideValueAxis);
        if (c.Panel_Analyze)
            c.Panel_Analyze->SetVisible(false);
        SetTimeChartRange(-1, i);
        FitTimeChartValueAxis(i);
        SetSpectrumRange(-1, i);
        FitSpectrumValueAxis(i);
        SetGuideChartRange(i);
        FitGuideChartValueAxis(i);
    }

    // 13. DIN 4150-3 puts the duration where the exposure time was.
    if (IsDin4150Part3()) {
        // The distance is taken before anything moves. With the exposure time at 120 and the
        // duration at 80, the four duration controls go down by 40 and the memo frame grows by the
        // same 40.
        const int dy = MaskEdit_ExposureTime->Top() - MaskEdit_Duration->Top();
        for (TControl* c :
             {static_cast<TControl*>(MaskEdit_Duration),
              static_cast<TControl*>(SpeedButton_InfDuration),
              static_cast<TControl*>(Label_AveragingTime), static_cast<TControl*>(Label1)})
            c->SetTop(c->Top() + dy);
        if (Frame_Config_MemoChoice)
            Frame_Config_MemoChoice->SetHeight(Frame_Config_MemoChoice->Height() + dy);
    }

    // 14. Storage layout, history, report picture height.
    csv_layout = std::make_unique<CSVFormatT>();
    BuildCsvLayout(*csv_layout, 0);
    // The common window gets a plain pointer to a layout that csv_layout owns, so the layout must
    // not be replaced without setting this pointer again.
    storageCsvFormat = csv_layout.get();
    LoadHistory();
    report_chart_height = 315;
    // The handler only, so that the button keeps its state.
    if (SpeedButton_OverviewFollowsFocus)
        SpeedButton_OverviewFollowsFocusClick(SpeedButton_OverviewFollowsFocus);
    // The axes got their ranges and labels: the zoom buttons follow them.
    for (AxisNavigatorT* nav : {&overview_time_nav, &overview_value_nav})
        nav->arrange_elements();
    for (int i = 0; i < 3; ++i)
        PlaceAnalysisChartControls(i);
    return 0;
}

void TForm_Pellam4150::Localize() {
    TForm_PellamMulti::Localize();
    if (Frame_Config_MeasurementStorage) {
        TranslateComponent(Frame_Config_MeasurementStorage, "Multi");
        // The file name pattern is set after the frame has been translated, so that this text is
        // the one that stays.
        if (Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File)
            Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->SetText(
                MultiTr("Bau-Messung %d-%M-%J %h-%m-%s"));
    }
    if (Frame_Config_MemoChoice)
        TranslateComponent(Frame_Config_MemoChoice, "Multi");
}

// Day is 06:00 up to but not including 22:00. A day run (21) started at 05:00 waits 3600 s;
// started at 23:00 it waits until 30:00, that is 108000 - 82800 = 25200 s. A night run (22)
// started at 10:00 waits 79200 - 36000 = 43200 s.
double TForm_Pellam4150::AssessmentPeriodCountdown(int assessment, double t) {
    // Drops the date, so that a full date and time may be passed as well as a bare fraction of a
    // day.
    t -= std::floor(t);
    // The boundaries are compared in whole seconds of the day, so that a
    // start at exactly 06:00 or 22:00 is inside its period.
    const double second = std::round(t * 86400.0);
    const bool day = second >= 6 * 3600 && second < 22 * 3600;
    if (assessment == 21 && !day)
        return second < 6 * 3600 ? (6 * 3600 - second) : (30 * 3600 - second);
    if (assessment == 22 && day)
        return 22 * 3600 - second;
    return 0;
}

// Returns 0 when the run may start, or the error from PrepareEventFolder. The old results are
// already gone by then, so a failed start leaves an empty store.
int TForm_Pellam4150::PrepareMeasurement() {
    if (SwitchedOn) {
        // Set before SwitchOff, so that the stop of the previous run counts as the window's own
        // and reports nothing.
        silent_stop = true;
        SwitchOff();
    }
    ClearStorage();
    event_changed_flags.clear();
    ResetAnalysis();
    auto* storage = Frame_Config_MeasurementStorage;
    if (IsAnalysisType() && storage && storage->ComboBox_AnalyseData->ItemIndex() > 0) {
        // Makes sure of three slots with three vectors each, one per axis, before snapshots are
        // written by index. It only adds what is missing and never shortens a slot.
        if (spectrum_slots.size() < 3)
            spectrum_slots.resize(3);
        for (auto& slot : spectrum_slots)
            if (slot.size() < 3)
                slot.resize(3);
    }
    startDelayCountdown = 0;
    if (auto* analyze = FindNamed<TTabSheet>("TabSheet_Analyze"))
        analyze->SetEnabled(false);
    PageControl1->Invalidate();
    // The folder is prepared before the waiting time is worked out; on an error the countdown
    // therefore stays at the 0 set above.
    if (const int error = PrepareEventFolder(); error != 0)
        return error;
    if (Label_Info_FileName)
        Label_Info_FileName->SetCaption("");
    if (currentMode && currentMode->standard == 10) {
        StringGrid_Memo_Storage3->SetVisible(true);
        const double now = ClockNow();
        // Only DIN 4150-2 modes (standard 10) can get a waiting time, and only for the assessment
        // kinds 21 and 22; otherwise the run starts without this delay.
        startDelayCountdown = AssessmentPeriodCountdown(currentMode->assessment, now);
    } else {
        StringGrid_Memo_Storage3->SetVisible(false);
    }
    reportStoredResults = true;
    return 0;
}

// Switches nodes between a mode and its twin without building the tree again, so the nodes
// themselves stay in place. With alternative set, the node of entry 59 shows 227 instead; clearing
// it brings 59 back.
void TForm_Pellam4150::UpdateFir2016Captions(bool alternative) {
    if (!IsDin4150Part3())
        return;
    ForEachNode(TreeView_Choice, [&](TTreeNode* node) {
        MeasurementModeT* mode = ModeOf(node);
        if (!mode || mode->level != 2 || !mode->twinEntry)
            return;
        const bool isFir = mode->weightType[0] == fwDin4150Part3Edition2016;
        // A node that already shows the wanted kind is skipped, so repeated calls with the same
        // value do not swap it back.
        if (isFir == alternative)
            return;
        MeasurementModeT* other = mode->twinEntry;
        node->SetData(other);
        node->SetText(other->placeText);
        // The selected mode has to move with its node; otherwise the window would go on measuring
        // with the entry that the tree no longer shows.
        if (selectedMode == mode)
            selectedMode = other;
    });
}

// The timeline window itself: its controls, the play state and transport
// bar, opening and closing a recording, the messages and the time display.
#include "timelinereplay.h"

#include "DateUtils.h"
#include "Logger.h"
#include "MasterText.h"
#include "SysUtils.h"
#include "Translate.h"
#include "daqmanager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <vector>

TForm_TimeLine* Form_TimeLine = nullptr;

using master::Tr;

namespace {

// The time axis' grid steps in seconds; the axis counts in days.
constexpr double kTimeGridSeconds[] = {1,    2,    5,    10,   20,    30,   60,   90,
                                       120,  180,  300,  450,  600,   900,  1200, 1800,
                                       2700, 3600, 5400, 7200, 10800, 14400};
constexpr double kSecondsPerDay = 86400.0;
constexpr const char* kPleaseOpen = "Bitte öffnen Sie eine Messwertdatei.";
constexpr const char* kWarningText = "Neues Datei-Format. Es werden nicht alle Informationen aus "
                                     "der Datei ausgewertet. Ein Softwareupdate wird empfohlen. ";
constexpr const char* kBrokenText = "Die Datei ist beschädigt. Verarbeitung ist nicht möglich. ";
constexpr const char* kProcessingText = "Fehler bei der Verarbeitung der Daten.";

// Why a recording that the reader could not open is no file to read, as far
// as the file system tells: missing, a folder, a FIFO or a device. Null for
// a regular file (or a name that cannot be looked at): the reader's own text
// stands then.
const char* UnopenableReason(const UnicodeString& fileName) {
    struct stat st {};
    if (fileName.IsEmpty())
        return "Datei nicht gefunden.";
    if (::stat(NativePath(fileName).c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "Datei nicht gefunden." : nullptr;
    if (S_ISDIR(st.st_mode))
        return "Das ist ein Ordner, keine Datei.";
    if (S_ISFIFO(st.st_mode))
        return "Das ist keine gewöhnliche Datei, sondern eine benannte Pipe (FIFO).";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "Das ist keine gewöhnliche Datei, sondern ein Gerät.";
    if (!S_ISREG(st.st_mode))
        return "Das ist keine gewöhnliche Datei.";
    return nullptr;
}

std::vector<double> TimeGridDays() {
    std::vector<double> steps;
    for (double s : kTimeGridSeconds)
        steps.push_back(s / kSecondsPerDay);
    return steps;
}

// The error text of a status of 32 or more, by its bits above the low five.
const char* ErrorText(int code) {
    switch (code & ~31) {
    case 96:
        return "Unbekanntes Datei-Format. Ein Softwareupdate wird empfohlen. ";
    case 128:
    case 160:
    case 192:
    case 224:
    case 256:
        return "Fehlerhaftes Datei-Format.";
    case 320:
        return "Datei nicht gefunden.";
    case 352:
        return "Datei lässt sich nicht lesen.";
    case 384:
        return "Datei ist vorzeitig zu Ende.";
    case 416:
        return "Datei lässt sich nicht schreiben.";
    case 448:
        return "Fehler beim Schreiben der Datei.";
    default:
        return "Fehler beim Lesen der Datei.";
    }
}

// A control of the window, named and placed on its parent.
template <class T> T* Place(TForm_TimeLine* owner, const char* name, TWinControl* parent) {
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

// The navigator has an axis and rules to work on.
bool Usable(const AxisNavigatorT& navigator) {
    return navigator.axis && navigator.constraints;
}

} // namespace

TDateTime ReplayWallClockT::now() {
    const HVKInStreamerT* reader = owner_.GetStreamer();
    if (!reader || reader->status > 3)
        return WallClockT::now();
    return reader->history.wallClock.sec_to_date_time(SecondsT(owner_.GetPositionSeconds()));
}

void TForm_TimeLine::ArrangePopupButtons() {
    constexpr int left = 4, top = 4, width = 75, height = 25, minHeight = 21, gap = 2;
    std::vector<TBitBtn*> buttons;
    for (TBitBtn* button : {BitBtn_Graph, BitBtn_Masks, BitBtn_Comment, BitBtn_Export})
        if (button)
            buttons.push_back(button);
    if (buttons.empty())
        return;
    // One column while the buttons fit the page's height, a little lower if
    // need be; a page too low for that gets a column more.
    const int count = static_cast<int>(buttons.size());
    const int room = TabSheet_Grafik ? TabSheet_Grafik->ClientHeight() - top : 0;
    int rows = count;
    int rowHeight = std::min(height, (room - (count - 1) * gap) / count);
    if (rowHeight < minHeight) {
        rowHeight = height;
        rows = std::max(1, (room + gap) / (height + gap));
    }
    int right = left;
    for (int i = 0; i < count; ++i) {
        const int x = left + i / rows * (width + gap);
        buttons[i]->SetBounds(x, top + i % rows * (rowHeight + gap), width, rowHeight);
        right = std::max(right, x + width);
    }
    // The row zoom buttons stand between the column and the row labels.
    int zoomWidth = 0;
    for (TControl* zoom :
         {static_cast<TControl*>(VrBButton_YZoomIn), static_cast<TControl*>(VrBButton_YZoomOut)})
        if (zoom) {
            zoom->SetLeft(right + gap);
            zoomWidth = std::max(zoomWidth, zoom->Width());
        }
    if (Chart_TimeLine) {
        Chart_TimeLine->MarginLeft = right + gap + zoomWidth + gap;
        relayoutRequested = true;
        Chart_TimeLine->Invalidate();
    }
}

TForm_TimeLine::TForm_TimeLine(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form_TimeLine");
    BorderStyle = bsNone;
    SetAlign(alClient);
    CreateWindowControls();
    CreateChartControls();
    CreateNavigators();
    CreateCommentControls();
    CreateExportControls();
    ArrangePopupButtons();
    if (TabSheet_Grafik)
        TabSheet_Grafik->OnResize = [this](TObject*) { ArrangePopupButtons(); };

    TranslateTexts();
    SetState(stClosed);

    reader = std::make_unique<HVKInStreamerT>(UnicodeString());
    if (host)
        reader->SetHost(host->GetReaderHost());

    if (ChartTool_CursorTimeLine) {
        ChartTool_CursorTimeLine->SetActive(false);
        timeNavigator.add_cursor(ChartTool_CursorTimeLine);
    }
    cursorDragActive = leftClickOnTimeAxis = rightClickOnTimeAxis = false;
    for (AxisNavigatorT* navigator : {&timeNavigator, &rowNavigator}) {
        if (!Usable(*navigator))
            continue;
        AxisParmsT parms(navigator->axis);
        navigator->constraints->bound_axis_parameters(parms);
        parms.set_axis(navigator->axis);
        navigator->arrange_elements();
        navigator->update_visibility();
    }
    relayoutRequested = true;

    Label_ErrorMessage->Font().Color = clWindowText;
    ShowMessage(Tr(kPleaseOpen));
    UpdatePanelVisibility(nullptr);
    abortRequested = false;
    Button_Abort->Hide();
    SetReplayTimeline(this);
}

void TForm_TimeLine::SetHost(TimelineHostT* newHost) {
    host = newHost;
    if (reader)
        reader->SetHost(host ? host->GetReaderHost() : nullptr);
}

TForm_TimeLine::~TForm_TimeLine() {
    if (GetReplayTimeline() == this)
        SetReplayTimeline(nullptr);
    // The reader detaches the replay devices from its channels as it goes.
    CloseRecording();
}

void TForm_TimeLine::CreateWindowControls() {
    Panel_TimeLine = Place<TPanel>(this, "Panel_TimeLine", this);
    Panel_TimeLine->SetAlign(alClient);
    Panel_TimeLine->BevelOuter = bvNone;

    Panel_ReplayControl = Place<TPanel>(this, "Panel_ReplayControl", Panel_TimeLine);
    Panel_ReplayControl->SetAlign(alTop);
    Panel_ReplayControl->SetHeight(34);

    struct ButtonSpec {
        VrMediaButton** button;
        const char* name;
        int type;
        const char* hint;
    };
    const ButtonSpec buttons[] = {
        {&VrMediaButton_OnOff, "VrMediaButton_OnOff", mbtOpen, "Datei laden"},
        {&VrMediaButton_Prev, "VrMediaButton_Prev", mbtNone,
         "Zur vorhergehenden Notiz oder Start eines Kanals springen"},
        {&VrMediaButton_Play, "VrMediaButton_Play", mbtPlay, "Daten abspielen. / stoppen."},
        {&VrMediaButton_Step, "VrMediaButton_Step", mbtStep,
         "Mit maximaler/normaler Geschwindigkeit abspielen."},
        {&VrMediaButton_Next, "VrMediaButton_Next", mbtNone,
         "Zur nächsten Notiz oder Start eines Kanals springen"},
    };
    int left = 4;
    for (const ButtonSpec& spec : buttons) {
        auto* button = Place<VrMediaButton>(this, spec.name, Panel_ReplayControl);
        button->SetBounds(left, 4, 26, 26);
        button->SetButtonType(spec.type);
        button->Hint = spec.hint;
        button->ShowHint = true;
        *spec.button = button;
        left += 28;
    }
    VrMediaButton_Prev->SetSymbol(msStop);
    VrMediaButton_Next->SetSymbol(msStop);
    VrMediaButton_OnOff->OnClick = [this](TObject* s) { VrMediaButton_OnOffClick(s); };
    VrMediaButton_Play->OnClick = [this](TObject* s) { VrMediaButton_PlayClick(s); };
    VrMediaButton_Step->OnClick = [this](TObject* s) { VrMediaButton_StepClick(s); };

    VrDisplay_ReplayControl =
        Place<TVrDisplay>(this, "VrDisplay_ReplayControl", Panel_ReplayControl);
    VrDisplay_ReplayControl->SetBounds(left + 4, 3, 110, 28);
    VrDisplay_ReplayControl->Hint = "Mausklick öffnet Zeitgrafik";
    VrDisplay_ReplayControl->ShowHint = true;
    VrDisplay_ReplayControl->OnClick = [this](TObject* s) { VrDisplay_ReplayControlClick(s); };

    Label_ReplayControl = Place<TLabel>(this, "Label_ReplayControl", VrDisplay_ReplayControl);
    Label_ReplayControl->SetBounds(6, 5, 70, 18);
    Label_ReplayControl->Font().Style = TFontStyles{fsBold};
    Label_ReplayControl->Transparent = true;
    Label_ReplayControl->SetCaption("00:00:00");
    Label_ReplayMilliSeconds =
        Place<TLabel>(this, "Label_ReplayMilliSeconds", VrDisplay_ReplayControl);
    Label_ReplayMilliSeconds->SetBounds(78, 9, 28, 14);
    Label_ReplayMilliSeconds->Font().Size = 7;
    Label_ReplayMilliSeconds->Transparent = true;
    Label_ReplayMilliSeconds->SetCaption(".000");
    for (TLabel* label : {Label_ReplayControl, Label_ReplayMilliSeconds})
        label->OnClick = [this](TObject* s) { VrDisplay_ReplayControlClick(s); };

    PageControl1 = Place<TPageControl>(this, "PageControl1", Panel_TimeLine);
    PageControl1->SetAlign(alClient);
    struct PageSpec {
        TTabSheet** page;
        const char* name;
        const char* caption;
    };
    const PageSpec pages[] = {
        {&TabSheet_Grafik, "TabSheet_Grafik", "Navigator"},
        {&TabSheet_Info, "TabSheet_Info", "Info"},
        {&TabSheet_Msgs, "TabSheet_Msgs", "Notizen und Masken"},
    };
    for (const PageSpec& spec : pages) {
        auto* page = new TTabSheet(this);
        page->SetName(spec.name);
        page->SetPageControl(PageControl1);
        page->SetCaption(spec.caption);
        *spec.page = page;
    }

    Panel_ErrorMessage = Place<TPanel>(this, "Panel_ErrorMessage", TabSheet_Info);
    Panel_ErrorMessage->SetAlign(alClient);
    Panel_ErrorMessage->BevelOuter = bvNone;
    Label_ErrorMessage = Place<TLabel>(this, "Label_ErrorMessage", Panel_ErrorMessage);
    Label_ErrorMessage->SetBounds(8, 8, 400, 60);
    Label_ErrorMessage->WordWrap = true;
    // The message wraps at the panel's width less a margin.
    Panel_ErrorMessage->OnResize = [this](TObject*) {
        const int width = std::max(0, Panel_ErrorMessage->Width() - 16);
        Label_ErrorMessage->Constraints.MinWidth = width;
        Label_ErrorMessage->SetWidth(width);
    };
    Label_ErrorMessage->SetCaption(UnicodeString());

    auto* bottom = Place<TPanel>(this, "Panel_InfoButtons", TabSheet_Info);
    bottom->SetAlign(alBottom);
    bottom->SetHeight(30);
    bottom->BevelOuter = bvNone;
    CheckBox_ShowTimeLine = Place<TCheckBox>(this, "CheckBox_ShowTimeLine", bottom);
    CheckBox_ShowTimeLine->SetBounds(8, 6, 338, 18);
    CheckBox_ShowTimeLine->SetCaption("Navigator automatisch anzeigen beim Öffnen einer Datei.");
    CheckBox_ShowTimeLine->SetChecked(true);
    Button_Abort = Place<TButton>(this, "Button_Abort", bottom);
    Button_Abort->SetBounds(8, 3, 90, 24);
    Button_Abort->SetCaption("Abbruch");
    Button_Abort->Hide();
    Button_Abort->OnClick = [this](TObject* s) { Button_AbortClick(s); };
    Button_ReadNextFile = Place<TButton>(this, "Button_ReadNextFile", bottom);
    Button_ReadNextFile->SetBounds(350, 3, 130, 24);
    Button_ReadNextFile->SetCaption("Folgedatei einlesen");
    Button_ReadNextFile->Hide();
    Button_ReadNextFile->OnClick = [this](TObject* s) { Button_ReadNextFileClick(s); };

    OpenDialog_TimeLine = new TOpenDialog(this);
    OpenDialog_TimeLine->SetName("OpenDialog_TimeLine");
    OpenDialog_TimeLine->Title = "Messdatei einlesen";
    OpenDialog_TimeLine->Filter = "Brannok Data Stream (*.hvk)|*.HVK|Alle Dateien (*.*)|*.*";
}

void TForm_TimeLine::CreateNavigators() {
    static const std::vector<double> timeSteps = TimeGridDays();
    timeConstraints.init(7, 0.0, 0.0, &timeSteps);
    rowConstraints.init(1, grid_integer, 0.0, 1.0, 1.0, 2.0);
    timeConstraints.set_free_grid();
    rowConstraints.set_free_grid();

    auto* chart = Named<TChart>("Chart_TimeLine");
    timeNavigator.set_parameter(
        chart ? chart->BottomAxis() : nullptr, Named<TAxisArrowTool>("ChartTool_Arrows_t"), nullptr,
        Named<VAzBitmapButton>("VrBButton_tZoomIn"), Named<VAzBitmapButton>("VrBButton_tZoomOut"),
        &timeConstraints, chart, &timeDataRange);
    rowNavigator.set_parameter(
        chart ? chart->LeftAxis() : nullptr, Named<TAxisArrowTool>("ChartTool_Arrows_y"), nullptr,
        Named<VAzBitmapButton>("VrBButton_YZoomIn"), Named<VAzBitmapButton>("VrBButton_YZoomOut"),
        &rowConstraints, chart, &rowDataRange);
    timeNavigator.set_inout_buttons_fixed(false);
    rowNavigator.set_inout_buttons_fixed(false);
    timeNavigator.after_change = [](void* window) {
        static_cast<TForm_TimeLine*>(window)->DrawChannelEnvelopes();
    };
    timeNavigator.after_change_context = this;
    rowNavigator.after_change = [](void* window) {
        static_cast<TForm_TimeLine*>(window)->KeepCommentMarksAtBottom();
    };
    rowNavigator.after_change_context = this;
}

void TForm_TimeLine::EnableNamed(const char* name, bool enabled) {
    if (auto* control = Named<TControl>(name))
        control->SetEnabled(enabled);
}

void TForm_TimeLine::TranslateTexts() {
    const bool chosen = host && !host->GetLanguage().IsEmpty();
    if (chosen)
        RetranslateComponent(this, MasterDomain);
    else
        TranslateComponent(this, MasterDomain);
    if (auto* grid = Named<TStringGrid>("StringGrid_Comments")) {
        const char* headers[] = {"Anfang", "Ende", "Typ", "Text"};
        for (int c = 0; c < 4 && c < grid->ColCount(); ++c)
            grid->Cells[c][0] = Tr(headers[c]);
    }
    ShowMessage(Tr(kPleaseOpen));
}

// ---- play state ----

int TForm_TimeLine::GetState() {
    return state;
}

void TForm_TimeLine::SetState(int newState) {
    state = newState;
    UpdateMediaButtons();
    UpdatePanelVisibility(nullptr);
    if (state == stClosed)
        ShowReplayTime(0.0, false);
    const bool browsing = state == stEnd || state == stPaused;
    // A recording that goes on in a further file ends at this file's end.
    Button_ReadNextFile->SetVisible(state == stEnd);
    timeNavigator.set_enabled(browsing);
    for (const char* name : {"BitBtn_Comment", "BitBtn_Masks", "BitBtn_Export"})
        EnableNamed(name, browsing);
    if (browsing) {
        RefreshCommentButtons();
    } else {
        for (const char* name : {"Button_EditComment", "Button_JumpToComment",
                                 "Button_SaveComments", "Button_EraseComment"})
            EnableNamed(name, false);
    }
}

void TForm_TimeLine::RefreshCommentButtons() {
    EnableNamed("Button_SaveComments", reader && reader->commentsChanged);
    if (!StringGrid_Comments)
        return;
    const int r = RowsInUse() != 0 ? StringGrid_Comments->Row() : 0;
    const bool onRow = r >= 1 && r <= static_cast<int>(comments.size());
    EnableNamed("Button_EditComment", onRow);
    EnableNamed("Button_EraseComment", onRow);
    EnableNamed("Button_JumpToComment",
                onRow &&
                    comments[static_cast<std::size_t>(r - 1)]->GetBegin().seconds - 1e-6 > 0.0);
}

void TForm_TimeLine::UpdateMediaButtons() {
    struct RowT {
        bool open, prev, play, step, next;
        int playGlyph, stepGlyph;
    };
    // Indexed by state; glyph -1 leaves the glyph as it is.
    static constexpr RowT table[] = {
        {true, false, false, false, false, mbtPlay, mbtStep},
        {true, true, false, false, false, mbtPlay, mbtStep},
        {true, true, true, true, true, mbtPlay, mbtStep},
        {false, false, false, false, false, mbtPlay, mbtStep},
        {false, true, true, true, true, mbtPause, mbtFastForward},
        {false, true, true, true, true, mbtPause, mbtPlay},
        {false, false, false, false, false, mbtPause, mbtStep},
        {false, false, false, false, false, -1, -1},
    };
    const RowT& row = table[state >= 0 && state <= stExporting ? state : stClosed];
    VrMediaButton_OnOff->SetEnabled(row.open);
    VrMediaButton_Prev->SetEnabled(row.prev);
    VrMediaButton_Play->SetEnabled(row.play);
    VrMediaButton_Step->SetEnabled(row.step);
    VrMediaButton_Next->SetEnabled(row.next);
    if (row.playGlyph >= 0)
        VrMediaButton_Play->SetButtonType(row.playGlyph);
    if (row.stepGlyph >= 0)
        VrMediaButton_Step->SetButtonType(row.stepGlyph);

    VrMediaButton_Play->Hint =
        Tr(VrMediaButton_Play->ButtonType() == mbtPlay ? "Daten abspielen" : "Pause");
    const int step = VrMediaButton_Step->ButtonType();
    if (step != mbtFastForward && step != mbtStep)
        VrMediaButton_Step->Hint = Tr("Mit normaler Geschwindigkeit abspielen");
    else if (state == stNormal)
        VrMediaButton_Step->Hint = Tr("Mit maximaler Geschwindigkeit abspielen");
    else
        VrMediaButton_Step->Hint = Tr("Einzelschritt");
}

void TForm_TimeLine::UpdatePanelVisibility(TTabSheet* page) {
    const bool open = reader && reader->status <= 3 && state != stClosed;
    if (open) {
        TabSheet_Grafik->SetTabVisible(true);
        TabSheet_Msgs->SetTabVisible(true);
        if (page)
            PageControl1->SetActivePage(page);
    } else {
        PageControl1->SetActivePage(TabSheet_Info);
        TabSheet_Grafik->SetTabVisible(false);
        TabSheet_Msgs->SetTabVisible(false);
    }
}

bool TForm_TimeLine::IsRecordingOpen() const {
    // A recording without data, or whose scan was aborted, leaves the reader
    // readable but the window closed: nothing is open to replay.
    return reader && reader->status < 4 && state != stClosed;
}

// ---- messages and the time display ----

void TForm_TimeLine::ShowMessage(const UnicodeString& text) {
    Label_ErrorMessage->SetCaption(text);
    if (!text.IsEmpty())
        PageControl1->SetActivePage(TabSheet_Info);
}

void TForm_TimeLine::ShowFileState(int code) {
    const bool error = code >= 4;
    if (code == 0) {
        ShowMessage(UnicodeString());
    } else if (code <= 3) {
        Label_ErrorMessage->SetCaption(Tr("Warnung") + ": " + Tr(kWarningText));
    } else {
        SetState(stClosed);
        UnicodeString text;
        if (code < 32) {
            if (code & 12)
                text += Tr(kBrokenText);
            if (code & 16)
                text += Tr(kProcessingText);
        } else {
            text = Tr(ErrorText(code));
        }
        ShowMessage(text);
    }
    VrDisplay_ReplayControl->SetColor(error ? DisplayColorError : DisplayColorOk);
    VrDisplay_ReplayControl->ShadowColor1 = error ? DisplayColorError : DisplayShadowOk;
    VrDisplay_ReplayControl->ShadowColor2 = error ? DisplayColorError : DisplayColorOk;
    Label_ErrorMessage->Font().Color = error ? clRed : clWindowText;
    VrDisplay_ReplayControl->Invalidate();
    UpdatePanelVisibility(nullptr);
}

double TForm_TimeLine::GetPositionSeconds() const {
    return reader ? static_cast<double>(reader->target) / FineTicksPerSecond : 0.0;
}

void TForm_TimeLine::ShowReplayTime(double seconds, bool moveCursor) {
    if (seconds + 1e-6 < 0)
        return;
    if (const WallClockMemoryT* memory = timeNavigator.get_wall_clock()) {
        Label_ReplayMilliSeconds->Hide();
        Label_ReplayControl->SetCaption(TimeToStr(memory->sec_to_date_time(SecondsT(seconds))));
    } else {
        const SecondsT rounded(seconds + 5e-7);
        Label_ReplayMilliSeconds->Show();
        Label_ReplayControl->SetCaption(UnicodeString(rounded.asString(SecondsT::print_hms)));
        Label_ReplayMilliSeconds->SetCaption("." +
                                             UnicodeString(rounded.asString(SecondsT::print_ms)));
    }
    if (moveCursor) {
        suppressCursorEvents = true;
        if (ChartTool_CursorTimeLine) {
            ChartTool_CursorTimeLine->SetXValue(seconds / kSecondsPerDay);
            if (Usable(timeNavigator))
                timeNavigator.force_visible(seconds / kSecondsPerDay);
            // A cursor moved by the program signals no change: the marks
            // follow here.
            UpdateCommentMarks(false);
            if (Chart_TimeLine)
                Chart_TimeLine->Invalidate();
        }
        suppressCursorEvents = false;
    }
}

bool TForm_TimeLine::ShowScanProgress(double dataTime, double fraction) {
    UnicodeString text = openMessage;
    if (fraction > 0)
        text +=
            " " + UnicodeString(std::to_string(static_cast<int>(std::floor(fraction * 100)))) + "%";
    const UnicodeString clock(SecondsT(dataTime).asString(SecondsT::print_hms));
    text += " (" + Tr("Datenzeit") + ": " + clock + ")";
    ShowMessage(text);
    Label_ReplayControl->SetCaption(clock);
    Application->ProcessMessages();
    return Application->Terminated() || abortRequested;
}

// ---- handlers ----

void TForm_TimeLine::VrMediaButton_OnOffClick(TObject*) {
    const int before = state;
    SetState(stClosed);
    OpenDialog_TimeLine->FileName = UnicodeString();
    if (OpenDialog_TimeLine->Execute())
        OpenFile(OpenDialog_TimeLine->FileName);
    else
        SetState(before);
}

void TForm_TimeLine::VrMediaButton_PlayClick(TObject*) {
    SetState(VrMediaButton_Play->ButtonType() == mbtPlay ? stNormal : stPaused);
}

void TForm_TimeLine::VrMediaButton_StepClick(TObject*) {
    switch (state) {
    case stPaused:
        SetState(stSingleStep);
        break;
    case stNormal:
        SetState(stMaximum);
        break;
    case stMaximum:
        SetState(stNormal);
        break;
    default:
        break;
    }
}

void TForm_TimeLine::VrDisplay_ReplayControlClick(TObject*) {
    if (host && !host->IsReplayPageShown())
        host->ShowReplayPage();
    if (TabSheet_Grafik->TabVisible())
        PageControl1->SetActivePage(TabSheet_Grafik);
}

void TForm_TimeLine::Button_AbortClick(TObject*) {
    abortRequested = true;
}

// ---- opening and closing ----

void TForm_TimeLine::ShowOpenFailure(const UnicodeString& fileName, int status) {
    ShowFileState(status);
    if ((status & ~31) != HVKInStreamerT::rcCannotOpen)
        return;
    if (const char* reason = UnopenableReason(fileName))
        ShowMessage(Tr(reason));
}

void TForm_TimeLine::ShowEndNote() {
    if (host && !host->IsReplayPageShown())
        host->ShowReplayPage();
    PageControl1->SetActivePage(TabSheet_Info);
}

bool TForm_TimeLine::ReportOpened(const UnicodeString& fileName, int code) {
    const WallClockMemoryT& memory = reader->history.wallClock;
    UnicodeString message =
        Tr("Die Datei \"") + fileName + Tr("\" wurde geöffnet.") + "\n" +
        Tr("Die Daten wurden aufgenommen von ") +
        DateTimeToStr(memory.sec_to_date_time(SecondsT(0.0))) + Tr(" bis ") +
        DateTimeToStr(memory.sec_to_date_time(SecondsT(reader->GetEndSeconds()))) + "\n";
    if (code != 0)
        message += " " + Label_ErrorMessage->Caption();
    const bool endNoted = reader->HasDamagedEnd() || reader->EndedEarly();
    if (reader->HasDamagedEnd())
        message += "\n" + Tr("Warnung") + ": " + Tr("Datei ist am Ende beschädigt ab Byte ") +
                   UnicodeString(std::to_string(reader->DamagedEndAt())) + ".";
    else if (reader->EndedEarly())
        message += "\n" + Tr("Warnung") + ": " + Tr("Datei ist vorzeitig zu Ende.");
    ShowMessage(message);
    if (!reader->startComment.empty()) {
        MsgToLogger(3, 0, message);
        MsgToLogger(3, 0, "StartKommentar: " + UnicodeString(reader->startComment));
    }
    SetState(stPaused);
    return endNoted;
}

void TForm_TimeLine::ReportFailed(const UnicodeString& fileName, int code) {
    if (code == rcScanAborted)
        return;
    const char* tail =
        code == rcNoData ? "\" enthält keine Daten." : "\" kann nicht erfolgreich gelesen werden: ";
    ShowMessage(Tr("Die Datei \"") + fileName + Tr(tail) + Label_ErrorMessage->Caption());
    SetState(stClosed);
}

void TForm_TimeLine::OpenFile(const UnicodeString& fileName) {
    SetState(stClosed);
    if (reader && Form_DAQManager) {
        for (const auto& channel : reader->GetChannels())
            if (channel)
                Form_DAQManager->MarkDeviceChanged(ReplayDeviceTypeNumber(channel->GetDeviceWord()),
                                                   channel->GetSerialNumber());
    }
    CloseRecording();
    ShowFileState(0);
    if (CheckBox_ShowTimeLine->Checked())
        VrDisplay_ReplayControlClick(nullptr);

    const int code = OpenRecording(fileName);
    bool endNoted = false;
    if (code >= 0 && code <= 3)
        endNoted = ReportOpened(fileName, code);
    else
        ReportFailed(fileName, code);

    if (Form_DAQManager)
        Form_DAQManager->ApplyDeviceChanges();
    suppressCursorEvents = false;
    if (CheckBox_ShowTimeLine->Checked())
        VrDisplay_ReplayControlClick(nullptr);
    if (endNoted)
        ShowEndNote();
}

int TForm_TimeLine::ReadNavigation(const UnicodeString& fileName) {
    Label_ErrorMessage->Font().Color = clWindowText;
    Label_ReplayMilliSeconds->SetCaption(".000");
    Label_ReplayControl->Font().Color = TimeLabelBusyColor;
    Label_ReplayMilliSeconds->Font().Color = TimeLabelBusyColor;

    openMessage = Tr("Datei \"") + fileName + Tr("\" wird geöffnet.") + "\n" +
                  Tr("Suche Schnellladeinformationen") + "\n";
    ShowMessage(openMessage);
    Application->ProcessMessages();

    const int loaded = reader->LoadNavigation();
    abortRequested = false;
    if (loaded != 0) {
        openMessage += Tr(" ... nicht gefunden.") + "\n";
        ShowMessage(openMessage);
        Application->ProcessMessages();
        Button_Abort->Show();
        CheckBox_ShowTimeLine->Hide();
        reader->SetNavigationProgress(this);
        reader->ScanNavigation();
        reader->SetNavigationProgress(nullptr);
        Button_Abort->Hide();
        CheckBox_ShowTimeLine->Show();
        if (abortRequested) {
            abortRequested = false;
            ShowMessage(Tr(kPleaseOpen));
            SetState(stClosed);
            Label_ReplayControl->Font().Color = clWindowText;
            Label_ReplayMilliSeconds->Font().Color = clWindowText;
            return rcScanAborted;
        }
    }

    Label_ReplayControl->Font().Color = clWindowText;
    Label_ReplayMilliSeconds->Font().Color = clWindowText;
    const int code = reader->status;
    ShowFileState(code);
    return code;
}

int TForm_TimeLine::OpenRecording(const UnicodeString& fileName) {
    suppressCursorEvents = true;
    abortRequested = false;
    reader = std::make_unique<HVKInStreamerT>(fileName);
    if (host)
        reader->SetHost(host->GetReaderHost());
    if (reader->status != 0) {
        ShowOpenFailure(fileName, reader->status);
        return reader->status;
    }

    int code = ReadNavigation(fileName);
    if (code >= 4)
        return code;

    // A file with packets but no data packet has no span either.
    const double end = reader->GetEndSeconds();
    if (!(end > reader->GetStartSeconds()) || reader->history.dataFrameList.empty())
        return rcNoData;

    const double endDays = end / kSecondsPerDay;
    const double limitDays = (end + 2.0) / kSecondsPerDay;
    timeDataRange.set_minmax(0.0, endDays);
    timeConstraints.set_minmax(0.0, limitDays);
    // The axis shows 2 s beyond the end; the data range keeps the end, so
    // that nothing is drawn past it.
    if (Usable(timeNavigator)) {
        AxisDataRangeT shown;
        shown.set_minmax(0.0, limitDays);
        timeNavigator.auto_scale(&shown);
    }
    if (wallClockAxis && Chart_TimeLine)
        SetWallClockAxis(true);

    code |= RewindAndShowStart();
    if (code >= 4)
        return code;

    const bool hasData = Chart_TimeLine && BuildRows();
    suppressCursorEvents = true;
    if (Chart_TimeLine) {
        Chart_TimeLine->Invalidate();
        ResetCursor(hasData);
    }
    cursorDragActive = false;
    for (AxisNavigatorT* navigator : {&timeNavigator, &rowNavigator})
        if (Usable(*navigator))
            navigator->arrange_elements();
    relayoutRequested = true;

    if (CommentSeries)
        CommentSeries->Clear();
    TakeRecordedComments();

    EnableNamed("Button_SaveComments", reader->commentsChanged);
    if (const int behaviour = GetBlankedRangeBehavior(); behaviour != 0)
        reader->SetReplayDeviceMode(behaviour);
    return code;
}

int TForm_TimeLine::AppendRecordingFile(const UnicodeString& fileName) {
    suppressCursorEvents = true;
    abortRequested = false;
    if (!reader)
        return HVKInStreamerT::rcNotAllowed;
    reader->OpenFile(fileName);
    // A file that cannot be opened stops the reader as it does for the first.
    const RawByteFileT* added = reader->GetFile(reader->GetFileCount() - 1);
    if (added && added->GetState() != 0)
        reader->status |= HVKInStreamerT::rcCannotOpen;
    if (reader->status != 0) {
        ShowOpenFailure(fileName, reader->status);
        return reader->status;
    }
    return ReadNavigation(fileName);
}

void TForm_TimeLine::TakeRecordedComments() {
    std::deque<std::unique_ptr<CommentDataT>> items;
    reader->GetCommentRows(items);
    for (auto& item : items) {
        if (!item || item->kind >= 64)
            continue;
        if ((item->kind & CommentDataT::KindMask) == CommentDataT::BlankedKind)
            AddRecordedBlankedRange(item.get());
        else
            InsertComment(std::move(item));
    }
}

void TForm_TimeLine::CloseRecording() {
    FreeRows();
    if (StringGrid_Comments)
        ClearCommentRows();
    else
        comments.clear();
    shownComment = nullptr;
    // The navigator must not keep the memory of the reader that goes; the
    // mode stays and the next opening attaches the new reader's memory.
    timeNavigator.wall_clock = nullptr;
    reader.reset();
}

// The replay build's control window for one recording: opens a recorded
// stream, shows it as a timeline chart, holds the play state the replay loop
// obeys, moves the replay position, keeps the comments and blanked ranges
// and exports spans. One instance; it owns the one stream reader.
//
// Everything here runs on the main thread.
#pragma once

#include "Buttons.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Vr.h"
#include "VrExtra.h"
#include "VrDisplay.h"
#include "VrMediaButton.h"

#include "Axishelper.h"
#include "Timehelper.h"
#include "WallClockMemory.h"

#include "CommentRows.h"
#include "HVKInStreamer.h"
#include "SeriesData.h"
#include "ReplayTimeline.h"
#include "TimelineHost.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class TMemIniFile;
class BlankedRangeDataT;
class CommentDataT;
class VAZInput;
struct AmplitudeArrayT;
class TCheckListBox;

class TForm_TimeLine;

// The clock instruments read during replay: the recorded wall-clock time at
// the replay position, or the system time while no readable recording is
// open.
class ReplayWallClockT : public WallClockT {
public:
    explicit ReplayWallClockT(TForm_TimeLine& owner) : owner_(owner) {}
    TDateTime now() override;

private:
    TForm_TimeLine& owner_;
};

class TForm_TimeLine : public TForm, public ReplayTimelineT, public NavigationProgressT {
public:
    // ---- window, play states, open and close, cycle calls, next file (TL) ----
    explicit TForm_TimeLine(TComponent* AOwner);
    ~TForm_TimeLine() override;
    UnicodeString ClassName() const override { return "TForm_TimeLine"; }

    // Fine ticks of the stream per second (the replay position's unit).
    static constexpr double FineTicksPerSecond = 524288000.0;
    // The display colours of a readable file and of an error.
    static constexpr TColor DisplayColorOk = static_cast<TColor>(8165509);
    static constexpr TColor DisplayShadowOk = static_cast<TColor>(6190950);
    static constexpr TColor DisplayColorError = static_cast<TColor>(255);
    // The colour of the time labels while a file is being opened.
    static constexpr TColor TimeLabelBusyColor = static_cast<TColor>(4210752);
    // Results of opening besides the reader's status.
    static constexpr int rcScanAborted = 480;
    static constexpr int rcNoData = 512;

    // The main window's side; not owned, may be null (nothing is asked).
    // Also hands the open reader the windows it reports to.
    void SetHost(TimelineHostT* newHost);
    TimelineHostT* GetHost() const { return host; }

    // Play state and the transport bar.
    int GetState() override;
    void SetState(int newState) override;
    HVKInStreamerT* GetStreamer() override { return reader.get(); }
    void UpdateMediaButtons();
    void UpdatePanelVisibility(TTabSheet* page);

    // Opening and closing a recording.
    void OpenFile(const UnicodeString& fileName);
    int OpenRecording(const UnicodeString& fileName);
    int AppendRecordingFile(const UnicodeString& fileName);
    void CloseRecording();
    int RewindAndShowStart();
    bool IsRecordingOpen() const;

    // Messages, file state, time display.
    void ShowMessage(const UnicodeString& text);
    void ShowFileState(int code);
    void ShowReplayTime(double seconds, bool moveCursor);
    bool ShowScanProgress(double dataTime, double fraction) override;
    // The replay position in seconds (the reader's target); 0 without reader.
    double GetPositionSeconds() const;

    // The replay loop's calls.
    void PrepareCycle() override;
    void ContinueCycle() override;
    void SyncReplayDevices() override;
    void FinishCycle(int cyclesPerSecond, bool anyInputActive) override;

    // Moving the replay position.
    void SeekTo(double seconds, bool updateInstruments);
    void SeekToPosition(double seconds);

    WallClockT& GetWallClock() { return wallClock; }
    // A component of this window by its name and kind, or null: the sections
    // reach each other's controls this way.
    template <class T> T* Named(const char* name) const {
        return dynamic_cast<T*>(FindComponent(name));
    }
    void TranslateTexts();
    void RequestRelayout() { relayoutRequested = true; }

    // Handlers.
    void VrMediaButton_OnOffClick(TObject* Sender);
    void VrMediaButton_PlayClick(TObject* Sender);
    void VrMediaButton_StepClick(TObject* Sender);
    void VrDisplay_ReplayControlClick(TObject* Sender);
    void Button_AbortClick(TObject* Sender);
    void Button_ReadNextFileClick(TObject* Sender);

    // Controls.
    TPanel* Panel_TimeLine = nullptr;
    TPanel* Panel_ReplayControl = nullptr;
    VrMediaButton* VrMediaButton_OnOff = nullptr;
    VrMediaButton* VrMediaButton_Prev = nullptr;
    VrMediaButton* VrMediaButton_Play = nullptr;
    VrMediaButton* VrMediaButton_Step = nullptr;
    VrMediaButton* VrMediaButton_Next = nullptr;
    TVrDisplay* VrDisplay_ReplayControl = nullptr;
    TLabel* Label_ReplayControl = nullptr;
    TLabel* Label_ReplayMilliSeconds = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet_Grafik = nullptr;
    TTabSheet* TabSheet_Info = nullptr;
    TTabSheet* TabSheet_Msgs = nullptr;
    TPanel* Panel_ErrorMessage = nullptr;
    TLabel* Label_ErrorMessage = nullptr;
    TCheckBox* CheckBox_ShowTimeLine = nullptr;
    TButton* Button_Abort = nullptr;
    TButton* Button_ReadNextFile = nullptr;
    TOpenDialog* OpenDialog_TimeLine = nullptr;

    // Window state.
    int state = stClosed;
    int savedState = stClosed;
    bool suppressCursorEvents = false;
    bool cursorDragActive = false;
    bool leftClickOnTimeAxis = false;
    bool rightClickOnTimeAxis = false;
    bool relayoutRequested = false;
    bool abortRequested = false;
    UnicodeString openMessage;

    // The navigators of the time axis (bottom) and of the rows (left), with
    // their constraints and data ranges; built by the constructor over the
    // chart's axes, tools and zoom buttons.
    AxisConstraintsT timeConstraints;
    AxisConstraintsT rowConstraints;
    AxisDataRangeT timeDataRange;
    AxisDataRangeT rowDataRange;
    AxisNavigatorT timeNavigator;
    AxisNavigatorT rowNavigator;

    ReplayWallClockT wallClock{*this};

    static constexpr double amplitudeTarget = 0.3;
    static constexpr double amplitudeCap = 0.9;

private:
    // The controls of the transport bar, the pages and the "Info" page.
    void CreateWindowControls();
    // The time and row navigators over the chart's axes (after the chart).
    void CreateNavigators();
    // The pop-up buttons of the graph page in one column left of the chart.
    void ArrangePopupButtons();
    // Enables or disables a control of another section by its name.
    void EnableNamed(const char* name, bool enabled);
    // The opening message of a readable file: its name and recorded span,
    // with the warning text behind it for a warning code; logs the start
    // comment. True when it notes a damaged or early end of the file.
    bool ReportOpened(const UnicodeString& fileName, int code);
    // The file state of a reader status after opening fileName failed; a
    // file that could not be opened is said to be missing, a folder or no
    // regular file when it is.
    void ShowOpenFailure(const UnicodeString& fileName, int status);
    // Brings the "Info" page to the front on the main window's replay page,
    // where a note about the end of the file is read.
    void ShowEndNote();
    // The message of a file that failed: no data, or the error text.
    void ReportFailed(const UnicodeString& fileName, int code);
    // Steps shared by opening and appending: the opening message, the
    // navigation data (or the scan), the status.
    int ReadNavigation(const UnicodeString& fileName);
    // The four comment buttons for the selected grid row (states 1 and 2).
    void RefreshCommentButtons();
    // The recording's comments become comment rows and blanked ranges.
    void TakeRecordedComments();
    // Instruments stopped, devices brought in line, instruments restarted.
    void SyncWithInstruments();
    // The result handling of the two reading calls of a cycle.
    void AfterCycleRead(int result);
    // At normal or maximum speed with "pause at notes" ticked: pauses in the
    // cycle whose end passed a comment's begin.
    void PauseAtComment(double now, int cyclesPerSecond);

    std::unique_ptr<HVKInStreamerT> reader;
    TimelineHostT* host = nullptr;

public:
    // ---- end (TL) ----

    // ---- chart rows, envelopes, navigation, comment marks, blanked ranges (CH) ----
public:
    // Builds the chart, its tools, the row and time navigators' controls and
    // the pop-up menus "Achsen" and "Masken"; called by the constructor.
    void CreateChartControls();

    // The chart and its tools. The time unit of the bottom axis is the day.
    TChart* Chart_TimeLine = nullptr;
    TCursorTool* ChartTool_CursorTimeLine = nullptr;
    TAxisArrowTool* ChartTool_Arrows_t = nullptr;
    TAxisArrowTool* ChartTool_Arrows_y = nullptr;
    TDragMarksTool* ChartTool_DragMarks = nullptr;
    // The band shown while a blanked range is being placed.
    TColorBandTool* ChartTool_ColorBand = nullptr;
    VAzBitmapButton* VrBButton_tZoomIn = nullptr;
    VAzBitmapButton* VrBButton_tZoomOut = nullptr;
    VAzBitmapButton* VrBButton_YZoomIn = nullptr;
    VAzBitmapButton* VrBButton_YZoomOut = nullptr;
    // Wall-clock labels of the time axis, and the comment marks.
    TFastLineSeries* LabelSeries = nullptr;
    TFastLineSeries* CommentSeries = nullptr;

    TBitBtn* BitBtn_Graph = nullptr;
    TPopupMenu* PopupMenu_Graph = nullptr;
    TMenuItem* MenuItem_Graph_Automaximize = nullptr;
    TMenuItem* MenuItem_Graph_Maximize = nullptr;
    TMenuItem* MenuItem_Graph_Normalize = nullptr;
    TMenuItem* MenuItem_Graph_MeasureTime = nullptr;
    TMenuItem* MenuItem_Graph_WallClockTime = nullptr;

    TBitBtn* BitBtn_Masks = nullptr;
    TPopupMenu* PopupMenu_Masks = nullptr;
    TMenuItem* MenuItem_InsertMask = nullptr;
    TMenuItem* MenuItem_FinishMasking = nullptr;
    TMenuItem* MenuItem_AbortMasking = nullptr;
    TMenuItem* MenuItem_ZeroMasks = nullptr;
    TMenuItem* MenuItem_OmitMasks = nullptr;

    // One record per chart row, in row order (the navigators, the mouse
    // flags and the amplitude constants are declared with the window).
    std::vector<std::unique_ptr<SeriesDataT>> rows;
    // The time axis shows wall-clock time; kept over a change of recording.
    bool wallClockAxis = false;
    // The comment row whose mark is shown alone; null for none.
    CommentDataT* shownComment = nullptr;

    // A pop-up button of the page "Navigator" that opens its menu.
    TBitBtn* MakePopupButton(TWinControl* parent, const char* name, const char* caption);

    // Rows: built while a recording is opened (after the time axis is set);
    // true when any row holds a data segment.
    bool BuildRows();
    void FreeRows();
    void LabelRows();
    void UpdateChannelLabel(VAZInput* input);
    void DrawChannelEnvelopes();
    void DrawEnvelopeSegment(SeriesDataT* row, double from, double to, double step);
    static void SetRowPoint(TChartSeries* series, int& count, double x, double y);
    static void SetRowGap(TChartSeries* series, int& count, double x, double y);
    std::uint8_t MaxAmplitudeCode(double from, double to,
                                  const std::vector<AmplitudeArrayT>& amplitudes) const;
    void ScaleAmplitudes(bool maximiseInView);
    // The visible part of the recording on the time axis, in days.
    void VisibleDataSpan(double& left, double& right) const;
    // One arrow click of the row axis moves by one row.
    void SetRowScrollStep();
    // Snaps the row axis so that rows sit between grid lines.
    void SnapRowAxis();
    void Button_ScaleAmplitudeClick(TObject* Sender);
    // "Messzeit anzeigen" / "Uhrzeit anzeigen" of the time axis.
    void SetWallClockAxis(bool wallClock);
    bool IsWallClockAxis() const;

    // Navigation and comment marks.
    void ChartTool_CursorTimeLineChange(TCursorTool* Sender, int x, int y, double XValue,
                                        double YValue, TChartSeries* Series, int ValueIndex);
    void Chart_TimeLineMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y);
    void Chart_TimeLineMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                               int Y);
    void VrBButton_tZoomInClick(TObject* Sender);
    void VrBButton_tZoomOutClick(TObject* Sender);
    void VrBButton_YZoomInClick(TObject* Sender);
    void VrBButton_YZoomOutClick(TObject* Sender);
    void ChartTool_Arrows_tClick(TAxisArrowTool* Sender, bool AtStart);
    void ChartTool_Arrows_yClick(TAxisArrowTool* Sender, bool AtStart);
    void Chart_TimeLineAllowScroll(TChartAxis* Sender, double& AMin, double& AMax,
                                   bool& AllowScroll);
    void Chart_TimeLineScroll(TObject* Sender);
    void Chart_TimeLineZoom(TObject* Sender);
    void Chart_TimeLineDblClick(TObject* Sender);
    void Chart_TimeLineResize(TObject* Sender);
    void Chart_TimeLineAfterDraw(TObject* Sender);
    void VrMediaButton_PrevClick(TObject* Sender);
    void VrMediaButton_NextClick(TObject* Sender);
    // The cursor at the start of a freshly opened recording (active when
    // any row holds data).
    void ResetCursor(bool hasData);
    void AddCommentMark(double seconds, const UnicodeString& text);
    void RebuildCommentMarks();
    void UpdateCommentMarks(bool rebuild);
    void KeepCommentMarksAtBottom();

    // Blanked ranges.
    void Button_BlankRangeClick(TObject* Sender);
    BlankedRangeDataT* AddBlankedRange(double beginSeconds, double endSeconds);
    BlankedRangeDataT* AddRecordedBlankedRange(CommentDataT* item);
    // The band that shows a range on the chart; null for none.
    static TColorBandTool* BandOf(const BlankedRangeDataT* range);
    // ---- end (CH) ----

    // ---- comment rows and the comments page (CM) ----
    // Builds the page "Notizen und Masken" and the menu "Notizen"; called by
    // the constructor.
    void CreateCommentControls();

    // The comment rows, ordered by (begin, end) with a tolerance of 1e-6 s,
    // equal ones in the order they came; grid row r shows element r - 1.
    std::deque<std::unique_ptr<CommentDataT>> comments;
    // The text column is 17 pixels narrower while the grid scrolls.
    bool textColumnNarrowed = false;
    // The grid row whose text cell was typed into and not yet applied.
    int pendingEditRow = 0;
    // Where the mouse was last over the grid (client pixels).
    TPoint commentGridMouse{-1, -1};
    // The text of the cell the editor opened on.
    UnicodeString commentEditOriginal;

    TStringGrid* StringGrid_Comments = nullptr;
    TPanel* Panel_CommentButtons = nullptr;
    TButton* Button_EditComment = nullptr;
    TButton* Button_JumpToComment = nullptr;
    TButton* Button_SaveComments = nullptr;
    TButton* Button_EraseComment = nullptr;
    // "Notizen" on the page "Navigator" and its menu.
    TBitBtn* BitBtn_Comment = nullptr;
    TPopupMenu* PopupMenu_Comments = nullptr;
    TMenuItem* MenuItem_CommentAtCursor = nullptr;
    TMenuItem* MenuItem_CommentShow = nullptr;
    TMenuItem* MenuItem_CommentHide = nullptr;
    TMenuItem* MenuItem_CommentShowAtCursor = nullptr;
    TMenuItem* MenuItem_CommentShowFokus = nullptr;
    TMenuItem* MenuItem_CommentShowHidden = nullptr;
    TMenuItem* MenuItem_AbortPlayAtNotes = nullptr;

    // The grid's tag: 0 while the list is empty (one blank body row), else
    // the grid's row count.
    int RowsInUse() const;
    void SetRowsInUse(int n);

    // Takes the row, puts it into the list, the grid and the chart's marks;
    // returns it.
    CommentDataT* InsertComment(std::unique_ptr<CommentDataT> row);
    // Columns "Anfang" and "Ende" again for the current time display.
    void RefreshCommentTimes();
    // Frees every row and leaves the grid with one blank body row.
    void ClearCommentRows();
    // Column "Typ": "O" from the recording, "M" blanked range, "U" unsaved.
    static AnsiString CommentTypeText(const CommentDataT* row);
    void FitCommentColumns();
    // Applies a text typed into a cell of column "Text".
    void ApplyCommentEdit();
    // Marks an erased row and hands it to the reader (not freed here).
    void HandOverErasedComment(CommentDataT* row);
    // 2 "Maskierungen mit Nullen füllen", 3 "Maskierungen überspringen", else 0.
    int GetBlankedRangeBehavior() const;
    void SetBlankedRangeBehavior(int behaviour);

    void StringGrid_CommentsClick(TObject* Sender);
    void StringGrid_CommentsDrawCell(TObject* Sender, int ACol, int ARow, TRect& Rect,
                                     TGridDrawState State);
    void StringGrid_CommentsMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void StringGrid_CommentsSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void StringGrid_CommentsGetEditText(TObject* Sender, int ACol, int ARow, UnicodeString& Value);
    void StringGrid_CommentsSetEditText(TObject* Sender, int ACol, int ARow,
                                        const UnicodeString& Value);
    void StringGrid_CommentsExit(TObject* Sender);
    void StringGrid_CommentsDblClick(TObject* Sender);
    void StringGrid_CommentsTopLeftChanged(TObject* Sender);
    void Button_EditCommentClick(TObject* Sender);
    void Button_EraseCommentClick(TObject* Sender);
    void Button_SaveCommentsClick(TObject* Sender);
    void Button_JumpToCommentClick(TObject* Sender);
    // The four pop-up buttons of "Navigator": their menu below the button.
    void Button_PopupClick(TObject* Sender);
    void MenuItem_CommentAtCursorClick(TObject* Sender);
    // All six display items of "Notizen".
    void MenuItem_CommentShowFokusClick(TObject* Sender);
    void MenuItem_Graph_MeasureTimeClick(TObject* Sender);
    void MenuItem_Graph_WallClockTimeClick(TObject* Sender);
    // Both behaviour items of "Masken".
    void RadioButton_BlankedRangeBehaviorClick(TObject* Sender);
    void TabSheet_MsgsResize(TObject* Sender);
    void TabSheet_GrafikExit(TObject* Sender);
    void PageControl1Change(TObject* Sender);
    // ---- end (CM) ----

    // ---- export page (EX) ----
public:
    // Builds the export channel choice, the menu "Export" and the save
    // dialog; called by the constructor.
    void CreateExportControls();

    // Opens PopupMenu_Export (on the page "Navigator").
    TBitBtn* BitBtn_Export = nullptr;
    TPopupMenu* PopupMenu_Export = nullptr;
    TMenuItem* MenuItem_ExportHVK = nullptr;
    TMenuItem* MenuItem_ExportText = nullptr;
    TMenuItem* MenuItem_ExportDigText = nullptr;
    TMenuItem* MenuItem_ExportBinary = nullptr;
    // The channel choice, laid over the whole window while shown.
    TGroupBox* GroupBox_ExportChannelChoice = nullptr;
    TCheckListBox* CheckListBox_ExportChannels = nullptr;
    TButton* Button_ExportAllChannels = nullptr;
    TButton* Button_ExportNoChannels = nullptr;
    TButton* Button_StartExport = nullptr;
    TButton* Button_AbortExport = nullptr;
    TSaveDialog* SaveDialog_TimeLine = nullptr;

    // One of the four export items: shows the channel choice (play state 7).
    void Button_ExportClick(TObject* Sender);
    // "Alle markieren" ticks every channel, "Keinen markieren" none.
    void Button_ExportChannelsChoiceClick(TObject* Sender);
    // Leaves the channel choice and returns to the saved play state; also
    // the common end of every export.
    void Button_AbortExportClick(TObject* Sender);
    // Runs the chosen export over the chart's visible time span.
    void Button_StartExportClick(TObject* Sender);

    // The export item chosen, null while no export is being prepared.
    TMenuItem* exportItem = nullptr;
    // The play state to return to after the export.
    int exportSavedState = 0;

    // A written byte count for the export progress: divided by 1024 while
    // above 1024, one decimal, then " B", " kB", " MB" ... " EB".
    static UnicodeString ExportSizeText(std::uint64_t bytes);
    // ---- end (EX) ----

    // ---- workspace section (PG) ----
public:
    // Writes the section "Replay" of a workspace: the file being read (full
    // and relative to the workspace's folder), the replay position in
    // seconds and whether the time axis shows wall-clock time.
    void SaveWorkspace(TMemIniFile* writer, const UnicodeString& workspaceFileName);
    // Reads the section "Replay": opens the recording by its full path, else
    // by its path relative to the workspace, else by asking the user; then
    // restores the position and the time axis mode.
    void LoadWorkspace(TMemIniFile* store, const UnicodeString& workspaceFileName);
    // ---- end (PG) ----
};

// The one timeline window of the running program, or null.
extern TForm_TimeLine* Form_TimeLine;

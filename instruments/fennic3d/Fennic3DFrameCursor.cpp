// The cursor panels of the analyzer with 3D views.
#include "Fennic3DFrameCursor.h"

#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DWaterfallCursors.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Translate.h"
#include "VrExtra.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Shows and switches the two frequency cursors in a 2D and a 3D panel, plus a spectrum cursor in
// the 3D one, and saves and restores their state. Both panels work on CursorDataT records: the 2D
// panel owns its two, the 3D panel borrows the chart frame's lines. The window creates both panels
// first, then initialises them, and links records and panels last. From there a tick travels
// through the click handler to the record, the texts and, when synchronised, the other panel. Two
// flags steer this: toggleGuard stops a tick from echoing back, and updating keeps a view update
// from opening the cursor page.
constexpr int kFrameWidth = 497;
constexpr int kFrameHeight = 162;
constexpr TColor kTeal = clTeal;
constexpr TColor kFuchsia = clFuchsia;

// The cursor a control stands for (its Tag); -1 for none.
int CursorOf(TObject* sender) {
    // The Tag is the index into the cursor arrays, so a Tag outside 0 and 1 must not get through.
    // A sender that is null or no component also gives -1, and the callers then do nothing.
    auto* component = dynamic_cast<TComponent*>(sender);
    if (component == nullptr || component->Tag < 0 || component->Tag > 1)
        return -1;
    return static_cast<int>(component->Tag);
}

// A missing box counts as not ticked, so callers can pass the result of a failed dynamic_cast
// straight in.
bool Ticked(const TCheckBox* box) { return box != nullptr && box->Checked(); }

// Covers a missing record and a record without a tool, so callers need no null checks of their own
// before reading X.
bool ToolActive(const CursorDataT* c) { return c != nullptr && c->tool != nullptr && c->tool->Active(); }

// The box takes the state; its click handler runs once either way (a box
// runs it by itself only when its state changes).
void SetAndRun(TCheckBox* box, bool on, const std::function<void(TObject*)>& handler) {
    if (box == nullptr)
        return;
    // The comparison has to come before SetChecked, which overwrites the old state. A box that is
    // off and stays off gets its handler called here by hand; a box going from off to on has
    // already run it inside SetChecked.
    const bool changed = box->Checked() != on;
    box->SetChecked(on);
    if (!changed)
        handler(box);
}

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                  const char* caption) {
    auto* label = PlaceControl<TLabel>(owner, parent, name, left, top, 150, 16, caption);
    return label;
}

} // namespace

// ---------------------------------------------------------------- 2D panel

TFrame_Cursor_Fyx3D::TFrame_Cursor_Fyx3D(TComponent* AOwner) : TFennicFrame(AOwner) {
    SetBounds(0, 0, kFrameWidth, kFrameHeight);
    // The cast gives null when the owner is not the analyzer's window; the methods that need the
    // window test for that.
    window = dynamic_cast<TForm_Fennic3D*>(AOwner);

    GroupBox_Cursor1 =
        PlaceControl<TGroupBox>(this, this, "GroupBox_Cursor1", 4, 4, 160, 100, "       Cursor 1 ");
    GroupBox_Cursor1->Font().Color = kTeal;
    Label_f1 = MakeLabel(this, GroupBox_Cursor1, "Label_f1", 8, 24, "f   : --");
    Label_Cursor1_1 = MakeLabel(this, GroupBox_Cursor1, "Label_Cursor1_1", 8, 48, "K1: --");
    GroupBox_Cursor2 =
        PlaceControl<TGroupBox>(this, this, "GroupBox_Cursor2", 168, 4, 160, 100, "       Cursor 2 ");
    GroupBox_Cursor2->Font().Color = kFuchsia;
    // The controls of the second cursor carry Tag 1, which CursorOf turns into index 1. Those of
    // the first keep the default 0. A new control that shares these handlers needs the right Tag
    // or it acts on the first cursor.
    GroupBox_Cursor2->Tag = 1;
    Label_f2 = MakeLabel(this, GroupBox_Cursor2, "Label_f2", 8, 24, "f   : --");
    Label_Cursor2_1 = MakeLabel(this, GroupBox_Cursor2, "Label_Cursor2_1", 8, 48, "K1: --");
    GroupBox_CursorDiff = PlaceControl<TGroupBox>(this, this, "GroupBox_CursorDiff", 332, 4, 160,
                                                  100, " Cursor 2 - Cursor 1 ");
    Label_fDiff = MakeLabel(this, GroupBox_CursorDiff, "Label_fDiff", 8, 24, "f   : --");
    Label_CursorDiff_1 = MakeLabel(this, GroupBox_CursorDiff, "Label_CursorDiff_1", 8, 48, "K1: --");
    Label_CursorDiff_1->Font().Color = clBlue;
    // The switches stand on their groups' captions, in the room the
    // captions' leading blanks leave.
    CheckBox_Cursor1_Active =
        PlaceControl<TCheckBox>(this, GroupBox_Cursor1, "CheckBox_Cursor1_Active", 8, 0, 14, 14);
    CheckBox_Cursor2_Active =
        PlaceControl<TCheckBox>(this, GroupBox_Cursor2, "CheckBox_Cursor2_Active", 8, 0, 14, 14);
    CheckBox_Cursor2_Active->Tag = 1;
    VrSpinner_Cursor1 = PlaceControl<TVrSpinner>(this, GroupBox_Cursor1, "VrSpinner_Cursor1", 8,
                                                  72, 40, 18);
    VrSpinner_Cursor2 = PlaceControl<TVrSpinner>(this, GroupBox_Cursor2, "VrSpinner_Cursor2", 8,
                                                  72, 40, 18);
    VrSpinner_Cursor2->Tag = 1;
    for (TVrSpinner* spinner : {VrSpinner_Cursor1, VrSpinner_Cursor2}) {
        spinner->Orientation = voHorizontal;
        spinner->SetVisible(false);
        spinner->OnUpClick = [this](TObject* s) { VrSpinner_fCursorUpClick(s); };
        spinner->OnDownClick = [this](TObject* s) { VrSpinner_fCursorDownClick(s); };
    }
    CheckBox_ShowCursorTab = PlaceControl<TCheckBox>(this, this, "CheckBox_ShowCursorTab", 4, 112,
                                                     300, 17,
                                                     "Bei Cursorbewegung diese Tafel aufklappen");
    CheckBox_ShowCursorTab->SetChecked(true);
    CheckBox_SyncOtherDim = PlaceControl<TCheckBox>(this, this, "CheckBox_SyncOtherDim", 4, 134,
                                                    300, 17, "Synchron zu 3D");
    CheckBox_SyncOtherDim->SetChecked(true);

    for (TCheckBox* box : {CheckBox_Cursor1_Active, CheckBox_Cursor2_Active})
        box->OnClick = [this](TObject* s) { CheckBox_Cursor_ActiveClick(s); };
    for (TGroupBox* group : {GroupBox_Cursor1, GroupBox_Cursor2})
        group->OnClick = [this](TObject* s) { GroupBox_CursorClick(s); };
    CheckBox_ShowCursorTab->OnClick = [this](TObject* s) { CheckBox_ShowCursorTabClick(s); };
    CheckBox_SyncOtherDim->OnClick = [this](TObject* s) { CheckBox_SyncOtherDimClick(s); };
    EndLoading();
}

TFrame_Cursor_Fyx3D::~TFrame_Cursor_Fyx3D() {
    // The partner's link is cleared only if it still points here, so a link already moved to
    // another panel survives. Without this step the partner would keep a dangling pointer and use
    // it on the next synchronised tick.
    if (partnerPanel != nullptr && partnerPanel->partnerPanel == this)
        partnerPanel->partnerPanel = nullptr;
    // Owned records unlink themselves from their partners; borrowed ones
    // (the waterfall's lines) may already be gone and are not touched.
}

void TFrame_Cursor_Fyx3D::Init() {
    // Translation runs before the caption of the synchronisation box is set below, so that the
    // caption set in code is the one that stays.
    TranslateComponent(this, Analyzer3DDomain);
    Fennic3DChannel* channel =
        window != nullptr ? static_cast<Fennic3DChannel*>(window->GetChannel(0)) : nullptr;
    std::array<TCursorTool*, 2> tools{};
    if (window != nullptr)
        tools = {window->ChartTool_Cursor1, window->ChartTool_Cursor2};
    for (std::size_t i = 0; i < 2; ++i) {
        // Replacing the owned record destroys the previous one if Init runs again. Raw pointers to
        // it, such as the partner link in the 3D record, must then be set anew, as
        // InitCursorFrames does after both Init calls.
        owned[i] = std::make_unique<CursorDataT>(window);
        owned[i]->tool = tools[i];
        if (tools[i] != nullptr) {
            tools[i]->Style = cssVertical;
            // Without a channel the tool gets no series.
            tools[i]->Series = channel != nullptr ? channel->SpectrumSeries : nullptr;
        }
        cursor[i] = owned[i].get();
    }
    if (channel != nullptr) {
        // The order is the label index used everywhere else: 0 and 1 for the cursors, 2 for their
        // difference.
        channel->CursorLabels = {Label_Cursor1_1, Label_Cursor2_1, Label_CursorDiff_1};
        for (int i = 0; i < 3; ++i)
            channel->ClearCursorLabel(i);
    }
    CheckBox_SyncOtherDim->SetCaption(fennic3d::T("Synchronisiere 3D"));
    InitCursors();
}

// Brings both cursors to the same start state: switched off, coloured, tied to their controls. The
// cursor array must be filled before this runs, because an empty slot is skipped and its controls
// stay unconnected.
void TFrame_Cursor_Fyx3D::InitCursors() {
    const std::array<TColor, 2> pens{kTeal, kFuchsia};
    const std::array<TLabel*, 2> labels{Label_f1, Label_f2};
    const std::array<TCheckBox*, 2> boxes{CheckBox_Cursor1_Active, CheckBox_Cursor2_Active};
    const std::array<TGroupBox*, 2> groups{GroupBox_Cursor1, GroupBox_Cursor2};
    const std::array<TVrSpinner*, 2> spinners{VrSpinner_Cursor1, VrSpinner_Cursor2};
    for (std::size_t i = 0; i < 2; ++i) {
        CursorDataT* c = cursor[i];
        if (c == nullptr)
            continue;
        if (c->tool != nullptr)
            c->tool->Pen.Color = pens[i];
        c->frequencyLabel = labels[i];
        c->activeBox = boxes[i];
        c->groupBox = groups[i];
        c->spinner = spinners[i];
        c->pixelPos = i == 0 ? 100 : 200;
        // With the guard set, the click handler that unticking may trigger returns at once.
        // Otherwise it would run on a half-connected record and could pass the change to the
        // partner panel. The record is switched off directly below instead.
        toggleGuard = true;
        boxes[i]->SetChecked(false);
        toggleGuard = false;
        c->SetActive(false);
        // The record keeps its own copy of the synchronisation state, so it has to be taken over
        // here and again in SetSync.
        c->sync = Ticked(CheckBox_SyncOtherDim);
        spinners[i]->SetColor(groups[i]->Color());
    }
    GroupBox_CursorDiff->SetVisible(false);
    updating = false;
}

UnicodeString TFrame_Cursor_Fyx3D::EmptyFrequencyText() const {
    if (window == nullptr)
        return "f: -- ";
    // The unit index selects both the symbol and the name and is not checked here, so it must be
    // valid for both lists.
    const auto u = static_cast<std::size_t>(window->unitIndex);
    return window->unitSymbols[u] + ": -- " + window->unitNames[u];
}

// Positions and the difference of two positions both go through here, so they share unit and
// number of decimals. Without a window the plain number with three decimals is returned.
UnicodeString TFrame_Cursor_Fyx3D::FrequencyText(double x) const {
    if (window == nullptr)
        return FloatToStrF(x, ffFixed, 10, 3);
    const auto u = static_cast<std::size_t>(window->unitIndex);
    return window->unitSymbols[u] + ": " + FloatToStrF(x, ffFixed, 10, window->unitDecimals) + " " +
           window->unitNames[u];
}

void TFrame_Cursor_Fyx3D::ClearTexts() {
    for (TLabel* label : {Label_f1, Label_f2, Label_fDiff})
        label->SetCaption(EmptyFrequencyText());
}

void TFrame_Cursor_Fyx3D::Reset() {
    for (CursorDataT* c : cursor)
        if (c != nullptr)
            c->Reset();
    ClearTexts();
}

void TFrame_Cursor_Fyx3D::UpdateChannelLabel(int i) {
    if (window == nullptr)
        return;
    // The static_cast does not check the type: channel 0 of this window has to be a
    // Fennic3DChannel whenever it exists.
    if (auto* channel = static_cast<Fennic3DChannel*>(window->GetChannel(0)))
        channel->UpdateCursorLabel(i);
}

// Refreshes the texts of the cursors whose tool is active and leaves the others alone, so the
// placeholder of a switched-off cursor stays. Nothing is updated while either record is missing.
void TFrame_Cursor_Fyx3D::UpdateTexts() {
    if (cursor[0] == nullptr || cursor[1] == nullptr)
        return;
    for (int i = 0; i < 2; ++i) {
        CursorDataT* c = cursor[static_cast<std::size_t>(i)];
        if (!ToolActive(c))
            continue;
        if (c->frequencyLabel != nullptr)
            c->frequencyLabel->SetCaption(FrequencyText(c->X()));
        UpdateChannelLabel(i);
    }
    // The difference makes sense only with two active cursors, so its group is hidden otherwise.
    const bool both = ToolActive(cursor[0]) && ToolActive(cursor[1]);
    GroupBox_CursorDiff->SetVisible(both);
    if (both) {
        // Second minus first, with sign: cursors at 100 and 250 show 150, and at 250 and 100 they
        // show -150.
        Label_fDiff->SetCaption(FrequencyText(cursor[1]->X() - cursor[0]->X()));
        UpdateChannelLabel(2);
    }
}

// The common path after a cursor has moved: the record is told first, then its position is set
// again from its own X, and the texts are written last so that they show the final position.
void TFrame_Cursor_Fyx3D::CursorMoved(int i) {
    if (i < 0 || i > 1)
        return;
    CursorDataT* c = cursor[static_cast<std::size_t>(i)];
    if (c == nullptr)
        return;
    c->OnMoved();
    c->SetX(c->X(), true);
    UpdateTexts();
    // The page opens only for an active cursor that moves outside a view update. Without the test
    // of updating, restoring a configuration or rescaling could pull the user away from another
    // page.
    if (!updating && Ticked(CheckBox_ShowCursorTab) && ToolActive(c) && window != nullptr)
        window->ShowCursorPage();
}

void TFrame_Cursor_Fyx3D::MoveCursorTo(int i, double x) {
    if (i < 0 || i > 1)
        return;
    CursorDataT* c = cursor[static_cast<std::size_t>(i)];
    // An inactive cursor is not moved, so a request for it is dropped and not remembered.
    if (!ToolActive(c))
        return;
    c->SetX(x, true);
    CursorMoved(i);
}

void TFrame_Cursor_Fyx3D::StoreCursors() {
    // The flag stays set on return. ScaleCursors or KeepCursorsVisible clears it, so a call
    // without one of these afterwards leaves the automatic opening of the page switched off.
    updating = true;
    for (CursorDataT* c : cursor)
        if (c != nullptr)
            c->StoreX();
}

void TFrame_Cursor_Fyx3D::ScaleCursors(double factor) {
    updating = true;
    for (CursorDataT* c : cursor)
        if (c != nullptr)
            c->ScaleX(factor);
    // The texts are refreshed while updating is still set; the flag is cleared only once the
    // positions and their texts agree again.
    UpdateTexts();
    updating = false;
}

void TFrame_Cursor_Fyx3D::StorePixelPositions() {
    // Opens a view update that KeepCursorsVisible ends; the flag stays set in between, so cursor
    // moves caused by the changing view do not open the page.
    updating = true;
    for (CursorDataT* c : cursor)
        if (c != nullptr)
            c->UpdatePixelPos();
}

void TFrame_Cursor_Fyx3D::KeepCursorsVisible() {
    for (CursorDataT* c : cursor)
        if (c != nullptr)
            c->KeepVisible();
    updating = false;
    UpdateTexts();
}

void TFrame_Cursor_Fyx3D::SetSync(bool on) {
    // The box's click handler only reports to the window, so the records get the new state
    // separately below.
    CheckBox_SyncOtherDim->SetChecked(on);
    for (CursorDataT* c : cursor)
        if (c != nullptr)
            c->sync = on;
}

void TFrame_Cursor_Fyx3D::ShowCursorValue(int i, bool on) {
    if (window == nullptr)
        return;
    // As in UpdateChannelLabel, the cast relies on channel 0 being a Fennic3DChannel.
    auto* channel = static_cast<Fennic3DChannel*>(window->GetChannel(0));
    if (channel == nullptr)
        return;
    if (on)
        channel->EnableCursorLabel(i);
    else
        channel->ClearCursorLabel(i);
}

// ---- configuration ----

void TFrame_Cursor_Fyx3D::GetConfiguration(TStringList* lines) {
    if (lines == nullptr)
        return;
    // The suffix goes into every key, and SetConfiguration builds its keys the same way. Both must
    // change together, or stored settings are no longer found.
    const UnicodeString p = KeySuffix();
    const std::array<TCheckBox*, 2> boxes{CheckBox_Cursor1_Active, CheckBox_Cursor2_Active};
    for (std::size_t i = 0; i < 2; ++i) {
        // The cursor number follows a blank and counts from 0, so the first cursor's switch is
        // stored as "CursorOn", suffix, " 0=" and then 1 or 0.
        const UnicodeString n = " " + IntToStr(static_cast<int>(i)) + "=";
        lines->Add("CursorOn" + p + n + (Ticked(boxes[i]) ? "1" : "0"));
        // A missing record is still written, with position 0, so that the set of lines stays the
        // same.
        const double x = cursor[i] != nullptr ? cursor[i]->X() : 0.0;
        lines->Add("Cursor_f" + p + n + FloatToStr(x));
    }
    lines->Add("TabAutoOpen" + p + "=" + (Ticked(CheckBox_ShowCursorTab) ? "1" : "0"));
}

void TFrame_Cursor_Fyx3D::SetConfiguration(ConfigIOT& reader) {
    const UnicodeString p = KeySuffix();
    // The current state is the default, so a missing key leaves the box as it is.
    CheckBox_ShowCursorTab->SetChecked(
        reader.Read("TabAutoOpen" + p, Ticked(CheckBox_ShowCursorTab)));
    // Restoring calls CursorMoved for each cursor that has a tool; the flag keeps those calls from
    // opening the cursor page.
    updating = true;
    const std::array<TCheckBox*, 2> boxes{CheckBox_Cursor1_Active, CheckBox_Cursor2_Active};
    for (std::size_t i = 0; i < 2; ++i) {
        const UnicodeString n = " " + IntToStr(static_cast<int>(i));
        const bool on = reader.Read("CursorOn" + p + n, Ticked(boxes[i]));
        // The box comes before the position, because the texts are written only for an active
        // cursor. SetAndRun also covers a stored state equal to the current one: the handler still
        // runs and brings colours and texts in line.
        SetAndRun(boxes[i], on, [this](TObject* s) { CheckBox_Cursor_ActiveClick(s); });
        CursorDataT* c = cursor[i];
        if (c == nullptr || c->tool == nullptr)
            continue;
        const double x = reader.Read("Cursor_f" + p + n, c->X());
        // A stored value that reads as infinite or not a number is ignored, and the cursor keeps
        // its position.
        if (std::isfinite(x))
            c->SetX(x, false);
        CursorMoved(static_cast<int>(i));
    }
    updating = false;
}

// ---- handlers ----

void TFrame_Cursor_Fyx3D::CheckBox_Cursor_ActiveClick(TObject* Sender) {
    const int i = CursorOf(Sender);
    if (toggleGuard || i < 0)
        return;
    CursorDataT* c = cursor[static_cast<std::size_t>(i)];
    auto* box = dynamic_cast<TCheckBox*>(Sender);
    if (c == nullptr || box == nullptr)
        return;
    const bool on = box->Checked();
    // The record is switched before the texts are written, since these depend on its state.
    c->SetActive(on);
    if (on) {
        if (c->frequencyLabel != nullptr)
            c->frequencyLabel->Font().Color = clBlack;
        ShowCursorValue(i, true);
        UpdateTexts();
    } else {
        if (c->frequencyLabel != nullptr) {
            c->frequencyLabel->Font().Color = clGray;
            // UpdateTexts passes over a cursor that is off, so the placeholder has to be written
            // here or the last frequency would stay in the label.
            c->frequencyLabel->SetCaption(EmptyFrequencyText());
        }
        ShowCursorValue(i, false);
    }
    // The box that was clicked is already reflected in its record here, so both flags are current.
    const bool both = cursor[0] != nullptr && cursor[1] != nullptr && cursor[0]->active &&
                      cursor[1]->active;
    GroupBox_CursorDiff->SetVisible(both);
    if (both)
        ShowCursorValue(2, true);
    if (Ticked(CheckBox_SyncOtherDim) && partnerPanel != nullptr) {
        // Guards this panel and not the partner, whose handler has to run in full to switch its
        // own cursor.
        toggleGuard = true;
        TCheckBox* other =
            i == 0 ? partnerPanel->CheckBox_Cursor1_Active : partnerPanel->CheckBox_Cursor2_Active;
        TFrame_Cursor_Fyx3D* partner = partnerPanel;
        SetAndRun(other, on, [partner](TObject* s) { partner->CheckBox_Cursor_ActiveClick(s); });
        toggleGuard = false;
    }
}

void TFrame_Cursor_Fyx3D::GroupBox_CursorClick(TObject* Sender) {
    const int i = CursorOf(Sender);
    if (i < 0)
        return;
    TCheckBox* box = i == 0 ? CheckBox_Cursor1_Active : CheckBox_Cursor2_Active;
    // The box runs its handler on the change.
    box->SetChecked(!box->Checked());
}

namespace {

// The target index of a step from x over ascending values: down the first
// point above x, up the last point below x; -1 when there is none.
int StepTarget(const TChartValueList& values, int count, double x, bool up) {
    // Values 0, 10, 20, 30, 40 and x = 20: down gives index 3 (30), up gives index 1 (10). The
    // comparisons are strict, so a cursor standing exactly on a point moves off it. An empty list
    // gives -1.
    int target = -1;
    if (up) {
        // Runs through the whole list and keeps the last match; with ascending values that is the
        // nearest point below x.
        for (int k = 0; k < count; ++k)
            if (values.Value(k) < x)
                target = k;
    } else {
        for (int k = 0; k < count; ++k)
            if (values.Value(k) > x) {
                target = k;
                break;
            }
    }
    return target;
}

} // namespace

void TFrame_Cursor_Fyx3D::VrSpinner_fCursorDownClick(TObject* Sender) {
    const int i = CursorOf(Sender);
    if (i < 0)
        return;
    CursorDataT* c = cursor[static_cast<std::size_t>(i)];
    if (c == nullptr || c->tool == nullptr || cursor[0] == nullptr)
        return;
    // A cursor outside the axis range steps from the nearer edge: with an axis of 100 to 200 and a
    // cursor at 50, the step starts at 100. The lower bound is the smaller of the two axis ends,
    // because std::clamp needs a lower bound no greater than the upper one.
    double x = c->X();
    if (TChartAxis* axis = c->FrequencyAxis())
        x = std::clamp(x, std::min(axis->Minimum(), axis->Maximum()), axis->Maximum());
    int count = 0;
    const TChartValueList* values = cursor[0]->GetValueList(count);
    if (values == nullptr)
        return;
    const int target = StepTarget(*values, count, x, false);
    // The first and last points are not taken as targets, and -1 for no target fails the same
    // test. With five points, a step that finds index 4 leaves the cursor where it is.
    if (target > 0 && target < count - 1)
        c->SetX(values->Value(target), true);
    UpdateTexts();
}

void TFrame_Cursor_Fyx3D::VrSpinner_fCursorUpClick(TObject* Sender) {
    const int i = CursorOf(Sender);
    if (i < 0)
        return;
    CursorDataT* c = cursor[static_cast<std::size_t>(i)];
    if (c == nullptr || c->tool == nullptr)
        return;
    // The same clamping to the axis range as for the step down, so a cursor beyond the maximum
    // first counts as standing on it.
    double x = c->X();
    if (TChartAxis* axis = c->FrequencyAxis())
        x = std::clamp(x, std::min(axis->Minimum(), axis->Maximum()), axis->Maximum());
    int count = 0;
    const TChartValueList* values = c->GetValueList(count);
    if (values == nullptr)
        return;
    const int target = StepTarget(*values, count, x, true);
    // Index 0 is refused: with values 0, 10, 20 and the cursor at 10, the step finds index 0 and
    // nothing moves.
    if (target > 0 && target < count - 1)
        c->SetX(values->Value(target), true);
    UpdateTexts();
}

void TFrame_Cursor_Fyx3D::CheckBox_SyncOtherDimClick(TObject* Sender) {
    // The window makes the change, as it concerns both panels. A sender that is no check box
    // counts as off.
    if (window != nullptr)
        window->SetSync3D(Ticked(dynamic_cast<TCheckBox*>(Sender)));
}

void TFrame_Cursor_Fyx3D::CheckBox_ShowCursorTabClick(TObject* /*Sender*/) {
    // The partner's handler sets this box in return, but it already has that state, so no further
    // click follows and the exchange ends.
    if (Ticked(CheckBox_SyncOtherDim) && partnerPanel != nullptr)
        partnerPanel->CheckBox_ShowCursorTab->SetChecked(Ticked(CheckBox_ShowCursorTab));
}

// ---------------------------------------------------------------- 3D panel

TFrame_Cursor3D_Fyx3D::TFrame_Cursor3D_Fyx3D(TComponent* AOwner) : TFrame_Cursor_Fyx3D(AOwner) {
    // Set after the base constructor has run, so code there cannot rely on it.
    is3D = true;
    // The inherited groups move up and shrink to make room for the
    // spectrum cursor's group below them.
    for (TGroupBox* group : {GroupBox_Cursor1, GroupBox_Cursor2, GroupBox_CursorDiff}) {
        // The groups now end at 65 and the spectrum cursor's group takes 68 to 158, which fits the
        // frame height of 162. The spinners move to 40 and end at 58, inside the shorter groups.
        group->SetTop(0);
        group->SetHeight(65);
    }
    for (TVrSpinner* spinner : {VrSpinner_Cursor1, VrSpinner_Cursor2})
        spinner->SetTop(40);
    GroupBox_FFT_Cursor = PlaceControl<TGroupBox>(this, this, "GroupBox_FFT_Cursor", 4, 68, 160,
                                                  90, "       FFT-Cursor ");
    Label_Index = MakeLabel(this, GroupBox_FFT_Cursor, "Label_Index", 8, 20, "Index: --");
    Label_t = MakeLabel(this, GroupBox_FFT_Cursor, "Label_t", 8, 40, "t: --");
    Label_t->Font().Color = clBlue;
    VrSpinner_FFT_Cursor = PlaceControl<TVrSpinner>(this, GroupBox_FFT_Cursor,
                                                     "VrSpinner_FFT_Cursor", 8, 62, 40, 18);
    VrSpinner_FFT_Cursor->Tag = 1;
    VrSpinner_FFT_Cursor->SetVisible(false);
    VrSpinner_FFT_Cursor->OnUpClick = [this](TObject* s) { VrSpinner_CursorUpClick(s); };
    VrSpinner_FFT_Cursor->OnDownClick = [this](TObject* s) { VrSpinner_CursorDownClick(s); };
    CheckBox_FFT_Cursor_Active = PlaceControl<TCheckBox>(
        this, GroupBox_FFT_Cursor, "CheckBox_FFT_Cursor_Active", 8, 0, 14, 14);
    CheckBox_FFT_Cursor_Active->Tag = 1;
    CheckBox_FFT_Cursor_Active->OnClick = [this](TObject* s) { CheckBox_FFTCursor_ActiveClick(s); };
    GroupBox_FFT_Cursor->OnClick = [this](TObject* s) { GroupBox_FFT_CursorClick(s); };
    GroupBox1 = PlaceControl<TGroupBox>(this, this, "GroupBox1", 168, 68, 324, 90, " Optionen ");
    // The two boxes made by the base constructor are reused with their handlers; only parent and
    // place change. Their new bounds count from the options group.
    CheckBox_ShowCursorTab->SetParent(GroupBox1);
    CheckBox_ShowCursorTab->SetBounds(8, 20, 300, 17);
    CheckBox_SyncOtherDim->SetParent(GroupBox1);
    CheckBox_SyncOtherDim->SetBounds(8, 44, 300, 17);
}

TFrame_Cursor3D_Fyx3D::~TFrame_Cursor3D_Fyx3D() = default;

TFrame_Chart* TFrame_Cursor3D_Fyx3D::ChartFrame() const {
    return window != nullptr ? dynamic_cast<TFrame_Chart*>(window->chartFrame) : nullptr;
}

// Does not run the 2D panel's Init: no records are created, and the pointers come from the chart
// frame, which stays their owner. The chart frame and its lines must exist by now, and if it
// replaces them, this has to run again.
void TFrame_Cursor3D_Fyx3D::Init() {
    TranslateComponent(this, Analyzer3DDomain);
    VrSpinner_FFT_Cursor->SetColor(clBtnFace);
    TFrame_Chart* chart = ChartFrame();
    // Filled before InitCursors, which skips empty slots.
    for (std::size_t i = 0; i < 2; ++i)
        cursor[i] = chart != nullptr ? chart->freqLines[i].get() : nullptr;
    CheckBox_SyncOtherDim->SetCaption(fennic3d::T("Synchronisiere 2D"));
    fftCursor = chart != nullptr ? chart->spectrumCursor.get() : nullptr;
    ClearFFTTexts();
    InitCursors();
}

void TFrame_Cursor3D_Fyx3D::ClearFFTTexts() {
    Label_Index->SetCaption("Index: -- ");
    Label_t->SetCaption("t: -- ");
}

void TFrame_Cursor3D_Fyx3D::UpdateFFTTexts() {
    if (fftCursor == nullptr)
        return;
    Label_Index->SetCaption("Index: " + IntToStr(fftCursor->row));
    UnicodeString t;
    // Writes the time in engineering form into t; the unit is added below.
    DoubleToEngineering(fftCursor->time, t);
    Label_t->SetCaption("t: " + t + " s");
}

void TFrame_Cursor3D_Fyx3D::ClearTexts() {
    TFrame_Cursor_Fyx3D::ClearTexts();
    ClearFFTTexts();
}

void TFrame_Cursor3D_Fyx3D::UpdateTexts() {
    TFrame_Cursor_Fyx3D::UpdateTexts();
    // An inactive spectrum cursor is left out, so its placeholders are not overwritten when a
    // frequency cursor moves.
    if (fftCursor != nullptr && fftCursor->active)
        UpdateFFTTexts();
}

void TFrame_Cursor3D_Fyx3D::Reset() {
    if (fftCursor != nullptr)
        fftCursor->Reset();
    TFrame_Cursor_Fyx3D::Reset();
}

void TFrame_Cursor3D_Fyx3D::UpdateChannelLabel(int i) {
    // The values of the 3D cursors are shown by the chart frame, not by channel 0 as in the 2D
    // panel.
    if (TFrame_Chart* chart = ChartFrame())
        chart->ShowCursorValue(i);
}

void TFrame_Cursor3D_Fyx3D::ShowCursorValue(int i, bool on) {
    TFrame_Chart* chart = ChartFrame();
    if (chart == nullptr)
        return;
    if (on)
        chart->ShowCursorValue(i);
    else
        chart->ClearCursorValue(i);
}

void TFrame_Cursor3D_Fyx3D::CheckBox_FFTCursor_ActiveClick(TObject* /*Sender*/) {
    // The state is read from the box itself, so the sender does not matter.
    const bool on = Ticked(CheckBox_FFT_Cursor_Active);
    if (fftCursor != nullptr)
        fftCursor->SetActive(on);
    // The spinner can be used only while the cursor is on.
    VrSpinner_FFT_Cursor->SetVisible(on);
    if (on) {
        Label_Index->Font().Color = clBlack;
        Label_t->Font().Color = clBlack;
        UpdateFFTTexts();
    } else {
        // Clears the labels here, since UpdateTexts does not touch them once the cursor is off.
        ClearFFTTexts();
        Label_Index->Font().Color = clGray;
        Label_t->Font().Color = clGray;
    }
    if (TFrame_Chart* chart = ChartFrame())
        chart->Redraw();
}

void TFrame_Cursor3D_Fyx3D::GroupBox_FFT_CursorClick(TObject* /*Sender*/) {
    // The change of the box runs its click handler, which does the switching.
    CheckBox_FFT_Cursor_Active->SetChecked(!CheckBox_FFT_Cursor_Active->Checked());
}

void TFrame_Cursor3D_Fyx3D::CheckBox_SyncOtherDimClick(TObject* Sender) {
    if (window != nullptr)
        window->SetSync2D(Ticked(dynamic_cast<TCheckBox*>(Sender)));
}

void TFrame_Cursor3D_Fyx3D::VrSpinner_CursorUpClick(TObject* /*Sender*/) {
    if (fftCursor != nullptr)
        fftCursor->StepUp();
}

void TFrame_Cursor3D_Fyx3D::VrSpinner_CursorDownClick(TObject* /*Sender*/) {
    if (fftCursor != nullptr)
        fftCursor->StepDown();
}

// ---------------------------------------------------------------- window

void TForm_Fennic3D::ShowCursorPage() {
    // Reached from CursorMoved; the view is expanded first and the page is chosen afterwards.
    ExpandView();
    if (PageControl_Settings != nullptr && TabSheet_Cursor != nullptr)
        PageControl_Settings->SetActivePage(TabSheet_Cursor);
}

void TForm_Fennic3D::CreateCursorFrames() {
    // The window is passed as owner: it frees the panel, and the panel's constructor finds its
    // window through it.
    cursor2DFrame = new TFrame_Cursor_Fyx3D(this);
    cursor2DFrame->SetName("Frame_Cursor2D");
    cursor2DFrame->SetParent(TabSheet_Cursor);
    cursor2DFrame->SetAlign(alClient);
    cursor3DFrame = new TFrame_Cursor3D_Fyx3D(this);
    cursor3DFrame->SetName("Frame_Cursor3D");
    cursor3DFrame->SetParent(TabSheet_Cursor);
    cursor3DFrame->SetAlign(alClient);
    // Both panels fill the same sheet, so only one may be visible at a time; the 2D panel is the
    // one shown at first.
    cursor3DFrame->SetVisible(false);
}

void TForm_Fennic3D::InitCursorFrames() {
    if (cursor2DFrame == nullptr || cursor3DFrame == nullptr)
        return;
    // The chart frame learns the 3D panel (its spectrum cursor reports there).
    if (auto* chart = dynamic_cast<TFrame_Chart*>(chartFrame))
        chart->cursorFrame = cursor3DFrame;
    // Both Init calls must come before the links below, because they fill the cursor arrays and
    // the 2D one creates new records.
    cursor2DFrame->Init();
    cursor3DFrame->Init();
    for (std::size_t i = 0; i < 2; ++i) {
        // Each 2D cursor is paired with the 3D line of the same index. If one side is missing, the
        // other gets a null partner.
        CursorDataT* flat = cursor2DFrame->cursor[i];
        CursorDataT* line = cursor3DFrame->cursor[i];
        if (flat != nullptr)
            flat->partner = line;
        if (line != nullptr)
            line->partner = flat;
    }
    // Linked last, so on the first run no tick can reach a panel that is not yet initialised.
    cursor2DFrame->partnerPanel = cursor3DFrame;
    cursor3DFrame->partnerPanel = cursor2DFrame;
}

// Channel lifetime, activation, limit frames, input notifications, status
// bar and settings.
#include "FennicBandChannel.h"

#include "FennicBandForm.h"
#include "FennicBandFrameAcoustic.h"
#include "FennicBandFrameCursor.h"
#include "FennicBandFrameLimit.h"
#include "FennicBandFrameLimitUser.h"
#include "FennicBandFrameSignal.h"
#include "FennicBandFrameVCNano.h"

#include "Inihelper.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

namespace {

// Status panels of a channel.
constexpr int StatusPanelCount = 9;
// Data type of the band values and endpoint type of both endpoints.
constexpr unsigned EndpointDataType = VAZ_DT_DOUBLE;
constexpr unsigned EndpointType = 999;
// Quantity of a microphone.
constexpr int SoundPressureQuantity = 6;

// Start values of the Y range per mode.
constexpr std::array<std::array<double, 2>, 5> StartYRange{{
    {0.0, 100.0},
    {10.0, 10000.0},
    {1.0, 1000.0},
    {0.1, 100.0},
    {0.0, 100.0},
}};

} // namespace

FennicBandChannelT::FennicBandChannelT(TForm_FennicBand* form)
    : InstrumentChannelT(form), Form(form) {}

FennicBandChannelT::~FennicBandChannelT() {
    // The navigator points at controls the window frees; it goes first.
    Navigator.reset();
}

void FennicBandChannelT::FlashCallback(bool phase) {
    FlashPhase = phase;
    RepaintStatusBar();
}

// ---- Creation and shape ----

void FennicBandChannelT::Init() {
    Active = false;
    RMSFresh = false;
    PeakFresh = false;
    UnitMultiplier = 1.0;
    if (RMSEndpoint == nullptr) {
        AddEndpoint(RMSEndpoint);
        RMSEndpoint->SetInstrument(Form, EndpointDataType);
        RMSEndpoint->SetType(EndpointType);
        AddEndpoint(PeakEndpoint);
        PeakEndpoint->SetInstrument(Form, EndpointDataType);
        PeakEndpoint->SetType(EndpointType);
    }
    YRange = StartYRange;
    if (Form == nullptr)
        return;
    CreateSeries();
    CreateLimitFrames();
    InitAxis();
    for (TFrame_CursorFyxB* panel : CursorPanels())
        if (panel != nullptr)
            panel->ClearRow(Number);
    if (Form->Frame_Signals != nullptr && SignalFrame == nullptr)
        Form->Frame_Signals->AddChannelPage(this);
    GetInput24()->SetSensorConnected(false);
    Deactivate();
    MarkStatusIdle();
}

void FennicBandChannelT::CreateLimitFrames() {
    if (Form == nullptr || ISOFrame != nullptr)
        return;
    CreateLimitLine();
    LimitPage = Form->TabSheet_Limit[Number];
    if (LimitPage == nullptr && Form->PageControl_Limits != nullptr) {
        if (auto* coloured = dynamic_cast<TColorTabPageControl*>(Form->PageControl_Limits)) {
            LimitPage = coloured->AppendPage(&Color, false, false);
        } else {
            LimitPage = new TTabSheet(Form->PageControl_Limits);
            LimitPage->SetPageControl(Form->PageControl_Limits);
        }
        Form->TabSheet_Limit[Number] = LimitPage;
    }
    const UnicodeString caption = IntToStr(Number + 1);
    if (LimitPage != nullptr)
        LimitPage->SetCaption(caption);
    auto place = [this, &caption](TFrame_LimitBase* frame, const char* name) {
        frame->SetName(UnicodeString(name) + caption);
        if (LimitPage != nullptr) {
            frame->SetParent(LimitPage);
            frame->SetAlign(alClient);
        }
    };
    auto makeUser = [this, &place](const char* name, const char* keyWord) {
        auto* frame = new TFrame_LimitFyxB(Form, this);
        place(frame, name);
        frame->SetKeyWord(keyWord);
        frame->Hide();
        return frame;
    };
    auto make = [this, &place](const char* name, int type) {
        auto* frame = new TFrame_VCNanoLimit(Form, this);
        place(frame, name);
        frame->SetType(type);
        frame->Hide();
        return frame;
    };
    auto* user = makeUser("Frame_LimitFyxB", "Custom");
    UserFrame = user;
    ISOFrame = make("Frame_LimitISO", TFrame_VCNanoLimit::TypeISO);
    VCFrame = make("Frame_LimitVC", TFrame_VCNanoLimit::TypeVC);
    NanoFrame = make("Frame_LimitNano", TFrame_VCNanoLimit::TypeNano);
    AcousticFrame = makeUser("Frame_LimitAcoustic", "Acoustic");
    user->SwitchOff();
    CurrentLimitFrame = VCFrame;
}

TFrame_LimitBase* FennicBandChannelT::GetUserLimitFrame() const {
    if (Form == nullptr)
        return nullptr;
    if (Form->Mode == ModeFree)
        return UserFrame;
    if (Form->Mode == ModeAcoustic)
        return AcousticFrame;
    return nullptr;
}

void FennicBandChannelT::SelectLimitFrame(int mode) {
    TFrame_LimitBase* next = nullptr;
    switch (mode) {
    case ModeFree: next = UserFrame; break;
    case ModeISO: next = ISOFrame; break;
    case ModeVC: next = VCFrame; break;
    case ModeNano: next = NanoFrame; break;
    case ModeAcoustic: next = AcousticFrame; break;
    default:
        // An unknown mode keeps the frame.
        if (CurrentLimitFrame != nullptr)
            CurrentLimitFrame->Show();
        DrawLimitLine();
        return;
    }
    if (CurrentLimitFrame != nullptr)
        CurrentLimitFrame->Hide();
    CurrentLimitFrame = next;
    if (DragTool != nullptr)
        DragTool->SetActive(mode == ModeFree || mode == ModeAcoustic);
    if (CurrentLimitFrame != nullptr)
        CurrentLimitFrame->Show();
    DrawLimitLine();
}

void FennicBandChannelT::Activate() {
    for (TTabSheet* page : {SignalPage, LimitPage}) {
        if (page == nullptr)
            continue;
        page->SetTabVisible(true);
        // Hiding every tab left the pages without an active one.
        if (TPageControl* pages = page->PageControl(); pages != nullptr && pages->ActivePage() == nullptr)
            pages->SetActivePage(page);
    }
    if (StatusBar != nullptr)
        StatusBar->SetVisible(true);
    if (Axis != nullptr)
        Axis->SetVisible(true);
    if (Navigator != nullptr)
        Navigator->set_enabled(true);
    ShowCursorRows();
    Active = true;
    AddGridColumns();
    DrawLimitLine();
    ResetSeries();
}

void FennicBandChannelT::Deactivate() {
    Active = false;
    if (SignalPage != nullptr)
        SignalPage->SetTabVisible(false);
    if (LimitPage != nullptr)
        LimitPage->SetTabVisible(false);
    if (StatusBar != nullptr)
        StatusBar->SetVisible(false);
    if (Axis != nullptr)
        Axis->SetVisible(false);
    if (Navigator != nullptr)
        Navigator->set_enabled(false);
    for (TFrame_CursorFyxB* panel : CursorPanels())
        if (panel != nullptr)
            panel->HideRow(Number);
    if (ArrowTool != nullptr)
        ArrowTool->SetActive(false);
    if (DragTool != nullptr)
        DragTool->SetActive(false);
    if (LimitLine != nullptr) {
        LimitLine->Clear();
        LimitLine->Pointer().Visible = false;
    }
    RemoveGridColumns();
    for (TBarSeries* series : {RMSSeries, PeakSeries})
        if (series != nullptr)
            series->SetActive(false);
}

void FennicBandChannelT::AddGridColumns() {
    if (Form == nullptr || HasGridColumns)
        return;
    const UnicodeString caption =
        SignalFrame != nullptr && SignalFrame->ComboBox_Inputs != nullptr
            ? SignalFrame->ComboBox_Inputs->Text()
            : UnicodeString();
    const UnicodeString unit = SignalFrame != nullptr ? SignalFrame->GetUnitText() : UnicodeString();
    bool added = false;
    for (TPxDataGrid* grid : {Form->PxDataGrid_PeakList, Form->PxDataGrid_AllBands}) {
        if (grid == nullptr || grid->AddChannel(Color, 2) == nullptr)
            continue;
        added = true;
        const auto block = static_cast<unsigned>(grid->ChannelCount() - 1);
        grid->SetChannelCaption(block, caption);
        grid->SetColumnCaption(block, 0, "Hz");
        grid->SetColumnCaption(block, 1, unit);
        if (Number == 0) {
            const bool peaks = grid == Form->PxDataGrid_PeakList;
            grid->SetSortColumn(peaks ? 1 : 0);
            grid->SetSortDirAscending(!peaks);
        }
    }
    HasGridColumns = added;
}

void FennicBandChannelT::RemoveGridColumns() {
    if (Form == nullptr || !HasGridColumns)
        return;
    // Channels leave in reverse order: the last block is this channel's.
    for (TPxDataGrid* grid : {Form->PxDataGrid_PeakList, Form->PxDataGrid_AllBands})
        if (grid != nullptr)
            grid->RemoveLastChannel();
    HasGridColumns = false;
}

// ---- Input notifications ----

VAZInput* FennicBandChannelT::EngineInput() const {
    return GetInput24()->GetCurrentInput();
}

void FennicBandChannelT::UpdateOverload(VAZInput* input) {
    if (input == nullptr || input != EngineInput())
        return;
    if (GetInput24()->SetOverload(input->IsOverload()))
        RepaintStatusBar();
}

void FennicBandChannelT::UpdateUnderload(VAZInput* input) {
    if (input == nullptr || input != EngineInput())
        return;
    if (GetInput24()->SetUnderload(input->IsUnderload()))
        RepaintStatusBar();
}

void FennicBandChannelT::UpdateValidity(VAZInput* input) {
    if (input == nullptr || !IsInputActive(input))
        return;
    if (SetValid(input->IsValid()))
        RepaintStatusBar();
}

void FennicBandChannelT::UpdateSensorStatus() {
    VAZInput* input = EngineInput();
    if (input == nullptr)
        return;
    Sensor* sensor = input->GetSensor();
    const UnicodeString description = sensor != nullptr ? sensor->GetDescription() : UnicodeString();
    GetInput24()->SetSensorConnected(!description.IsEmpty());
    UnicodeString text = description;
    const bool acoustic = Form != nullptr && Form->Mode == ModeAcoustic;
    if (!acoustic && !GetInput24()->IsSensorConnected())
        text = fennicband::T("<kein Sensor>");
    else if (acoustic && (sensor == nullptr || sensor->GetQuantityID() != SoundPressureQuantity))
        text = fennicband::T("<kein Mikrofon>");
    SetStatusText(0, text);
}

void FennicBandChannelT::UpdateInputStatus(VAZInput* input) {
    TComboBox* box = SignalFrame != nullptr ? SignalFrame->ComboBox_Inputs : nullptr;
    GetInput24()->UpdateInputBox(box);
    if (input == nullptr || input != EngineInput() || box == nullptr)
        return;
    const UnicodeString text = box->Text();
    SetStatusText(1, text);
    if (Form == nullptr || !HasGridColumns)
        return;
    for (TPxDataGrid* grid : {Form->PxDataGrid_PeakList, Form->PxDataGrid_AllBands})
        if (grid != nullptr)
            grid->SetChannelCaption(Number, text);
}

// ---- Status bar ----

UnicodeString FennicBandChannelT::GetStatusText(int panel) const {
    if (StatusBar == nullptr)
        return {};
    const TStatusPanel* item = StatusBar->Panels()->Items(panel);
    return item != nullptr ? item->Text() : UnicodeString();
}

void FennicBandChannelT::SetStatusText(int panel, const UnicodeString& text) {
    if (StatusBar == nullptr || panel < 0 || panel >= StatusPanelCount)
        return;
    if (TStatusPanel* item = StatusBar->Panels()->Items(panel))
        item->SetText(text);
}

void FennicBandChannelT::SetRMSStatusText(const UnicodeString& text) {
    SetStatusText(3, text);
}

void FennicBandChannelT::RepaintStatusBar() {
    if (StatusBar != nullptr)
        StatusBar->Invalidate();
}

void FennicBandChannelT::MarkStatusActive() {
    if (StatusBar != nullptr)
        StatusBar->Font().Color = Color;
    RepaintStatusBar();
    for (TFrame_CursorFyxB* panel : CursorPanels()) {
        if (panel == nullptr)
            continue;
        panel->ShowRow(Number);
        if (panel->IsOn())
            panel->SetRowColours(Number);
    }
}

// ---- Band cursors ----

std::array<TFrame_CursorFyxB*, 3> FennicBandChannelT::CursorPanels() const {
    if (Form == nullptr)
        return {};
    return {Form->Frame_Cursor1, Form->Frame_Cursor2, Form->Frame_CursorDiff};
}

void FennicBandChannelT::ShowCursorRows() {
    for (TFrame_CursorFyxB* panel : CursorPanels()) {
        if (panel == nullptr)
            continue;
        panel->ShowRow(Number);
        if (panel->IsOn())
            panel->ShowActive();
        else
            panel->ShowInactive();
    }
}

void FennicBandChannelT::MarkStatusIdle() {
    if (StatusBar != nullptr)
        StatusBar->Font().Color = clGray;
    RepaintStatusBar();
}

// ---- Settings ----

void FennicBandChannelT::GetConfiguration(TStringList* lines, int index) {
    if (lines == nullptr)
        return;
    const int n = index < 0 ? Number : index;
    const UnicodeString suffix = " " + IntToStr(n) + "=";
    if (SignalFrame != nullptr)
        SignalFrame->WriteConfig(lines, suffix);
    if (AcousticsFrame != nullptr)
        AcousticsFrame->WriteConfig(lines, suffix);
    for (TFrame_LimitBase* frame : LimitFrames())
        if (frame != nullptr)
            frame->GetConfiguration(lines, suffix);
    const double yMin = Axis != nullptr ? Axis->Minimum() : YRange[CurrentMode()][0];
    const double yMax = Axis != nullptr ? Axis->Maximum() : YRange[CurrentMode()][1];
    lines->Add("YMin" + suffix + FloatToStr(yMin));
    lines->Add("YMax" + suffix + FloatToStr(yMax));
    lines->Add("Color" + suffix + IntToStr(static_cast<int>(Color)));
}

void FennicBandChannelT::SetConfiguration(ConfigIOT& config) {
    const UnicodeString suffix = " " + IntToStr(Number);
    if (SignalFrame != nullptr)
        SignalFrame->ReadConfig(config, suffix);
    if (Form != nullptr)
        SelectLimitFrame(Form->Mode);
    if (AcousticsFrame != nullptr)
        AcousticsFrame->ReadConfig(config, suffix);
    for (TFrame_LimitBase* frame : LimitFrames())
        if (frame != nullptr)
            frame->SetConfiguration(config, suffix);
    if (CurrentLimitFrame != nullptr)
        CurrentLimitFrame->SetConfiguration(config, suffix);
    if (SignalFrame != nullptr)
        SignalFrame->ReadConfig(config, suffix);
    const double yMin = config.Read("YMin" + suffix, 1.0);
    const double yMax = config.Read("YMax" + suffix, 100.0);
    const int mode = CurrentMode();
    YRange[mode] = {yMin, yMax};
    ApplyYRange(yMin, yMax);
    const auto colour = static_cast<TColor>(config.Read("Color" + suffix, static_cast<int>(Color)));
    auto* page = dynamic_cast<TColorTabSheet*>(SignalPage);
    TColorTabPageControl* pages =
        Form != nullptr && Form->Frame_Signals != nullptr ? Form->Frame_Signals->PageControl_Signal
                                                          : nullptr;
    if (page != nullptr && pages != nullptr && page->PageControl() == pages) {
        // The pages report the change back, which applies the colour.
        pages->SetTabColor(page, colour);
        if (Color != colour) {
            Color = colour;
            ApplyColor();
        }
    } else {
        Color = colour;
        ApplyColor();
    }
    DrawLimitLine();
}

void FennicBandChannelT::CopySettingsTo(FennicBandChannelT* target) {
    if (target == nullptr || target == this || Form == nullptr)
        return;
    TStringList lines;
    Form->TForm_VAZInstrument::GetConfiguration(&lines);
    GetConfiguration(&lines, target->Number);
    const TColor own = target->Color;
    ConfigIOT reader(&lines);
    target->SetConfiguration(reader);
    target->Color = own;
    target->ApplyColor();
}

void FennicBandChannelT::CopySignalSettingsTo(FennicBandChannelT* target) {
    if (target == nullptr || target == this || Form == nullptr || SignalFrame == nullptr ||
        target->SignalFrame == nullptr)
        return;
    TStringList lines;
    Form->TForm_VAZInstrument::GetConfiguration(&lines);
    SignalFrame->WriteConfig(&lines, "=");
    ConfigIOT reader(&lines);
    target->SignalFrame->ReadConfig(reader, UnicodeString());
}

int FennicBandChannelT::CurrentMode() const {
    const int mode = Form != nullptr ? Form->Mode : ModeVC;
    return mode >= 0 && mode < static_cast<int>(YRange.size()) ? mode : ModeFree;
}

std::array<TFrame_LimitBase*, 5> FennicBandChannelT::LimitFrames() const {
    return {UserFrame, ISOFrame, VCFrame, NanoFrame, AcousticFrame};
}

// The controller window: construction, rows, views, switching and the
// base's settings.
#include "HVKControllerForm.h"

#include "Inihelper.h"
#include "InstrumentFormParts.h"
#include "RscPool.h"
#include "SoftwareNumbers.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>
#include <climits>

namespace {

// Asks the window to remove the row in lParam once the click that asked
// for it is over: the row's own button must not be deleted under its click.
constexpr UINT WM_REMOVE_ROW = WM_USER + 60;

// Below the rows: the brand strip and the line above it, as designed.
constexpr int kDesignedStripHeight = 19;

} // namespace

// ---------------------------------------------------------------- channel

HVK_ControllerChannelT::HVK_ControllerChannelT(TForm_HVK_Controller* form)
    : InstrumentChannelT(form), form(form) {}

HVK_ControllerChannelT::~HVK_ControllerChannelT() {
    delete frame;
    frame = nullptr;
}

void HVK_ControllerChannelT::SetUp() {
    AddEndpoint(endpoint);
    endpoint->SetInstrument(form, VAZ_DT_FRAME_DOUBLE);
    frame = new TFrame_Signal(this, form);
    TScrollBox* box = form->ScrollBox_Channels;
    // Below every row there is, so that the aligner stacks the rows in the
    // order added.
    frame->SetBounds(0, TFrame_Signal::RowHeight * (box->ControlCount() + 1),
                     TFrame_Signal::RowWidth, TFrame_Signal::RowHeight);
    frame->SetParent(box);
    frame->SetAlign(alTop);
}

VAZInput* HVK_ControllerChannelT::EngineInput() const {
    return GetInput24() != nullptr ? GetInput24()->GetCurrentInput() : nullptr;
}

// ---------------------------------------------------------------- window

TForm_HVK_Controller::TForm_HVK_Controller(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    CreateControls();
    Localize();
    TypeNumber = HVKControllerType;
    AddRow();
    ExpandView();
    SetMajorVersion(HVKControllerMajorVersion);
    SetMinorVersion(HVKControllerMinorVersion);
    // The base gives rows without an input the input of the row before when
    // the window shows; the boxes then show what the rows have.
    OnShow = [this](TObject* sender) {
        FormShow(sender);
        UpdateRows();
    };
}

TForm_HVK_Controller::~TForm_HVK_Controller() {
    Destroying = true;
    while (!rows.empty())
        RemoveRow(rows.front());
}

void TForm_HVK_Controller::CreateControls() {
    SetUniqueName("Form_HVK_Controller");
    BorderStyle = bsSingle;
    SetCaption("HVK Controller");
    SetBounds(100, 100, TFrame_Signal::RowWidth, 300);

    // Display part.
    Panel_Top = PlaceControl<TPanel>(this, this, "Panel_Top", 0, 0, TFrame_Signal::RowWidth, 113);
    Panel_Top->SetAlign(alTop);
    Panel_Top->BevelOuter = bvNone;
    Label_Mastervolume =
        PlaceControl<TLabel>(this, Panel_Top, "Label_Mastervolume", 8, 8, 120, 13, "Gesamtpegel:");
    const struct {
        TLabel** label;
        TPanel** panel;
        const char* labelName;
        const char* panelName;
        const char* caption;
        TColor colour;
    } counts[] = {
        {&Label_CountUnderloaded, &Panel_Yellow, "Label_CountUnderloaded", "Panel_Yellow",
         "Anzahl untersteuert", clYellow},
        {&Label_CountIO, &Panel_Green, "Label_CountIO", "Panel_Green", "Anzahl ok", clLime},
        {&Label_CountOverloaded, &Panel_Red, "Label_CountOverloaded", "Panel_Red",
         "Anzahl übersteuert", clRed},
    };
    int left = 8;
    for (const auto& c : counts) {
        *c.label = PlaceControl<TLabel>(this, Panel_Top, c.labelName, left, 30, 124, 13, c.caption);
        *c.panel = PlaceControl<TPanel>(this, Panel_Top, c.panelName, left, 48, 124, 24);
        (*c.panel)->BevelOuter = bvLowered;
        (*c.panel)->SetColor(c.colour);
        left += 128;
    }
    Button_Settings =
        PlaceControl<TButton>(this, Panel_Top, "Button_Settings", 8, 78, 110, 22, "Erweitert >>");
    Button_Settings->OnClick = [this](TObject* s) { Button_SettingsClick(s); };
    VrPowerButton1 =
        PlaceControl<TVrPowerButton>(this, Panel_Top, "VrPowerButton1", 436, 8, 78, 28, "Start");
    VrPowerButton1->OnClick = [this](TObject* s) { VrPowerButton1Click(s); };

    // Brand strip at the bottom with its line above.
    Image_Brannok = PlaceBrandPanelOf(*this, this, 300 - kDesignedStripHeight,
                                      TFrame_Signal::RowWidth, "Image_Brannok");
    Panel_Copyright->SetHeight(kDesignedStripHeight);
    Shape_CopyrightLine =
        PlaceControl<TShape>(this, this, "Shape_CopyrightLine", 0, Panel_Copyright->Top() - 1,
                             TFrame_Signal::RowWidth, 1);
    Shape_CopyrightLine->Pen.Color = clGray;
    Shape_CopyrightLine->Brush.Color = clGray;
    Shape_CopyrightLine->SetAlign(alBottom);

    // List part between them.
    Panel_List =
        PlaceControl<TPanel>(this, this, "Panel_List", 0, 113, TFrame_Signal::RowWidth, 100);
    Panel_List->BevelOuter = bvNone;
    Panel_List->SetAlign(alClient);
    Panel1 = PlaceControl<TPanel>(this, Panel_List, "Panel1", 0, 0, TFrame_Signal::RowWidth, 21);
    Panel1->BevelOuter = bvNone;
    Panel1->SetAlign(alTop);
    Label_Number = PlaceControl<TLabel>(this, Panel1, "Label_Number", 6, 4, 30, 13, "Nr.");
    Label_Channel =
        PlaceControl<TLabel>(this, Panel1, "Label_Channel", 40, 4, 150, 13, "Messkanal");
    Label_Level = PlaceControl<TLabel>(this, Panel1, "Label_Level", 196, 4, 150, 13, "Pegel");
    Label_Gain = PlaceControl<TLabel>(this, Panel1, "Label_Gain", 352, 4, 130, 13, "Verstärkung");
    Button_AddPosition =
        PlaceControl<TButton>(this, Panel1, "Button_AddPosition", 494, 0, 24, 20, "+");
    Button_AddPosition->OnClick = [this](TObject* s) { Button_AddPositionClick(s); };
    // One pixel below the header, following the list part's edges.
    ScrollBox_Channels = PlaceControl<TScrollBox>(this, Panel_List, "ScrollBox_Channels", 0, 22,
                                                  Panel_List->ClientWidth(),
                                                  std::max(20, Panel_List->ClientHeight() - 22));
    ScrollBox_Channels->Constraints.MinWidth = 500;
    ScrollBox_Channels->Constraints.MinHeight = 20;
    ScrollBox_Channels->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
}

void TForm_HVK_Controller::Localize() {
    // Designed in German; the table's language decides, and no text domain
    // is switched.
    if (RscPool().IsGerman())
        return;
    Label_Mastervolume->SetCaption("Mastervolume:");
    Label_CountUnderloaded->SetCaption("Number underloaded");
    Label_CountIO->SetCaption("Number ok");
    Label_CountOverloaded->SetCaption("Number overloaded");
    Label_Number->SetCaption("Nb.");
    Label_Channel->SetCaption("Channel");
    Label_Level->SetCaption("Volume");
    Label_Gain->SetCaption("Gain");
    VrWebLabel1->SetCaption(CompanyWebAddress(CompanyBrand::Own, "en", Width()));
    VrWebLabel1->URL = CompanyURL(CompanyBrand::Own, "en");
}

// ---------------------------------------------------------------- rows

bool TForm_HVK_Controller::AddRow() {
    auto* row = new HVK_ControllerChannelT(this);
    if (ActivateInput(row->GetInput24()) != 0) {
        delete row;
        return false;
    }
    // A new row measures where the row before it does, as the base gives
    // rows their inputs when the window shows.
    if (!rows.empty()) {
        const int previous = rows.back()->GetInput24()->GetCurrentIndex();
        if (previous >= 0)
            row->GetInput24()->ChangeInput(previous);
    }
    rows.push_back(row);
    AddChannel(row);
    row->SetUp();
    row->frame->UpdateBoxes();
    expandedHeight = ComputeExpandedHeight();
    if (Expanded)
        SetHeight(expandedHeight);
    return true;
}

bool TForm_HVK_Controller::RemoveRow(HVK_ControllerChannelT* row) {
    auto it = std::find(rows.begin(), rows.end(), row);
    if (it == rows.end())
        return false;
    rows.erase(it);
    // The endpoint leaves its chain with the channel's endpoints.
    RemoveChannel(row);
    row->endpoint = nullptr;
    delete row;
    return true;
}

void TForm_HVK_Controller::RequestRowRemoval(HVK_ControllerChannelT* row) {
    PostMessage(Handle(), WM_REMOVE_ROW, 0, reinterpret_cast<LPARAM>(row));
}

void TForm_HVK_Controller::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == WM_REMOVE_ROW) {
        // A row already gone is not found among the rows, and its pointer is
        // only compared.
        auto* row = reinterpret_cast<HVK_ControllerChannelT*>(lParam);
        if (std::find(rows.begin(), rows.end(), row) != rows.end())
            RemoveRow(row);
        result = 0;
        return;
    }
    TForm_VAZInstrument::Dispatch(msg, wParam, lParam, result);
}

void TForm_HVK_Controller::UpdateRows() {
    for (HVK_ControllerChannelT* row : rows)
        if (row->frame)
            row->frame->UpdateBoxes();
}

int TForm_HVK_Controller::ComputeExpandedHeight() const {
    // The strip may have grown to two rows for a long brand text; the
    // designed one is 20 pixels with its line.
    const int below = Panel_Copyright->Height() + Shape_CopyrightLine->Height();
    const int height = Panel_List->Top() + ScrollBox_Channels->Top() + below +
                       (Height() - ClientHeight()) +
                       TFrame_Signal::RowHeight * static_cast<int>(rows.size());
    return std::min(height, Screen->Height());
}

void TForm_HVK_Controller::Button_AddPositionClick(TObject*) {
    AddRow();
    if (static_cast<int>(rows.size()) >= HVKControllerMaxRows)
        Button_AddPosition->SetEnabled(false);
}

int TForm_HVK_Controller::SetInputList24(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList24(inputs);
    UpdateRows();
    return 0;
}

// ---------------------------------------------------------------- views

int TForm_HVK_Controller::ExpandView() {
    Button_Settings->SetCaption(RscPool().Get(1));
    SetHeight(expandedHeight);
    Expanded = true;
    return 0;
}

int TForm_HVK_Controller::CompressView() {
    Button_Settings->SetCaption(RscPool().Get(0));
    SetClientHeight(Panel_Copyright->Height() + Button_Settings->Top() + Button_Settings->Height() +
                    Shape_CopyrightLine->Height() + 1);
    Expanded = false;
    return 0;
}

void TForm_HVK_Controller::Button_SettingsClick(TObject*) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}

// ---------------------------------------------------------------- on and off

int TForm_HVK_Controller::SwitchOn() {
    if (SwitchedOn)
        SwitchOff();
    SwitchedOn = true;
    SendOnOffNotification();
    VrPowerButton1->SetCaption(RscPool().Get(3));
    VrPowerButton1->SetActive(true);
    for (HVK_ControllerChannelT* row : rows) {
        VAZEndpoint* endpoint = row->endpoint;
        endpoint->DisconnectFromParent();
        // With the endpoint's data type asked for, the input starts its
        // front-end channel.
        if (VAZInput* input = row->EngineInput())
            input->ConnectChildModule(endpoint, VAZDataTypeBit(endpoint->GetNativeInput()), false);
    }
    return 0;
}

int TForm_HVK_Controller::SwitchOff() {
    for (HVK_ControllerChannelT* row : rows) {
        VAZEndpoint* endpoint = row->endpoint;
        endpoint->DisconnectFromParent();
        // Back under the active input with no data type asked for, so that
        // the input does not start its front-end channel for it. The
        // selection's own connect asks for the endpoint's type.
        if (VAZInput* input = row->EngineInput())
            input->ConnectChildModule(endpoint, 0, false);
    }
    SwitchedOn = false;
    SendOnOffNotification();
    VrPowerButton1->SetCaption(RscPool().Get(2));
    VrPowerButton1->SetActive(false);
    return 0;
}

void TForm_HVK_Controller::VrPowerButton1Click(TObject*) {
    if (SwitchedOn)
        SwitchOff();
    else
        SwitchOn();
}

void TForm_HVK_Controller::FormClose(TObject* Sender, TCloseAction& Action) {
    if (SwitchedOn)
        SwitchOff();
    TForm_VAZInstrument::FormClose(Sender, Action);
}

// ---------------------------------------------------------------- type, brand, settings

int TForm_HVK_Controller::ApplyTypeNumber(unsigned typeNumber) {
    if (typeNumber > static_cast<unsigned>(INT_MAX))
        return -100;
    return ActivateInputs(static_cast<int>(typeNumber));
}

int TForm_HVK_Controller::ActivateInputs(int type) {
    if (type != HVKControllerType)
        return -100;
    // The brand strip is aligned again by ApplyCompany.
    Label_Copyright->SetAlign(alNone);
    VrWebLabel1->SetAlign(alNone);
    Image_Brannok->SetAlign(alNone);
    Label_Copyright->SetTop(Label_Copyright->Top() + 1);
    Image_Brannok->SetTop(Image_Brannok->Top() + 1);
    TypeNumber = HVKControllerType;
    if (!rows.empty())
        ActivateInput(rows.front()->GetInput24());
    SetCaption();
    return 0;
}

int TForm_HVK_Controller::ApplyCompany(int brand) {
    const int stripHeight = Panel_Copyright->Height();
    ApplyBrandOf(*this, brand, 2002, Image_Brannok);
    // The link keeps the brand's colour under the mouse too.
    VrWebLabel1->HotFont.Color = GetCompanyColor(static_cast<unsigned>(brand));
    if (Panel_Copyright->Height() != stripHeight) {
        expandedHeight = ComputeExpandedHeight();
        if (Expanded)
            ExpandView();
        else
            CompressView();
    }
    return 0;
}

int TForm_HVK_Controller::GetConfiguration(TStringList* list) {
    TForm_VAZInstrument::GetConfiguration(list);
    return 0;
}

void TForm_HVK_Controller::SetConfiguration(ConfigIOT* config, unsigned mode) {
    TForm_VAZInstrument::SetConfiguration(config, mode);
    if (mode == 2)
        return;
    InitializeCompany();
    Show();
}

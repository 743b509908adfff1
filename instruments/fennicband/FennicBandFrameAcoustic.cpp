#include "FennicBandFrameAcoustic.h"

#include "ColumnTreeList.h"
#include "FennicBandChannel.h"
#include "FennicBandForm.h"
#include "FennicBandFrameSignal.h"
#include "Inihelper.h"
#include "SysUtils.h"
#include "Translate.h"
#include "VAZAcousticLevels.h"

#include <array>

namespace {

using fennicband::T;

// Detector numbers of the band chains.
constexpr int kIntervalRMS = 102;
constexpr int kExponentialRMS = 104;
constexpr int kIntervalPeak = 116;
constexpr int kExponentialPeak = 118;
constexpr double kFastSeconds = 0.125;
constexpr double kSlowSeconds = 1.0;

// Layout: the first column takes the signal frame's input group.
constexpr int kFrameWidth = 366;
constexpr int kFrameHeight = 237;
constexpr int kFirstColumn = 230;
constexpr int kCaptionHeight = 18;

// The painted columns of both lists: name, weighting, time weighting.
const std::vector<TreeListColumnT>& Columns() {
    static const std::vector<TreeListColumnT> columns = {
        {4, 96, false}, {100, 40, true}, {140, 50, true}};
    return columns;
}

std::vector<UnicodeString> RowTexts(TTreeNode* node) {
    const auto* row = node != nullptr ? static_cast<const AcousticCharacteristicT*>(node->Data()) : nullptr;
    if (row == nullptr)
        return {};
    if (row->Kind == AcousticCharacteristicT::KindNone)
        return {row->Name, "--", "--"};
    const char* weighting = VAZWeightingName(row->Weighting);
    const char* time = VAZTimeConstantName(row->TimeWeighting);
    return {row->Name, weighting != nullptr ? weighting : "", time != nullptr ? time : ""};
}

// One list with its column captions above it, on its own panel.
TTreeView* MakeList(TComponent* owner, TWinControl* parent, TPanel*& panel, const char* panelName,
                    const char* listName, const char* firstCaption) {
    panel = PlaceControl<TPanel>(owner, parent, panelName, 0, 0, 200, 100);
    panel->BevelOuter = bvNone;
    auto* captions = PlaceControl<TPanel>(owner, panel, UnicodeString(panelName) + "_Captions", 0, 0,
                                          200, kCaptionHeight);
    captions->BevelOuter = bvNone;
    captions->SetAlign(alTop);
    const char* const texts[] = {firstCaption, "Filter", "Zeitk."};
    const char* const suffixes[] = {"_Name", "_Filter", "_Time"};
    for (std::size_t i = 0; i < 3; ++i) {
        const TreeListColumnT& column = Columns()[i];
        PlaceControl<TLabel>(owner, captions, UnicodeString(listName) + suffixes[i], column.Left + 2,
                             1, column.Width, 16, texts[i]);
    }
    auto* list = PlaceControl<TTreeView>(owner, panel, listName, 0, kCaptionHeight, 200, 80);
    list->SetAlign(alClient);
    SetUpColumnTreeList(list, Columns(), RowTexts);
    return list;
}

} // namespace

// ---------------------------------------------------------- characteristic

unsigned char AcousticCharacteristicT::WeightingFilterType() const {
    return VAZWeightingFilterType(Weighting);
}

int AcousticCharacteristicT::DetectorNumber() const {
    const bool timed = TimeWeighting == TimeFast || TimeWeighting == TimeSlow;
    switch (Kind) {
    case KindAveraged:
        return timed ? kExponentialRMS : (TimeWeighting == TimeNone ? kIntervalRMS : -1);
    case KindPeak:
        return timed ? kExponentialPeak : (TimeWeighting == TimeNone ? kIntervalPeak : -1);
    default:
        return -1;
    }
}

double AcousticCharacteristicT::TimeConstant() const {
    switch (TimeWeighting) {
    case TimeFast: return kFastSeconds;
    case TimeSlow: return kSlowSeconds;
    default: return 0.0;
    }
}

// ------------------------------------------------------------------ frame

TFrame_SignalAcousticsFyxB::TFrame_SignalAcousticsFyxB(TComponent* AOwner, TFrame_SignalsFyxB* pages)
    : TFennicFrame(AOwner), Pages(pages) {
    SetBounds(0, 0, kFrameWidth, kFrameHeight);
    GridPanel1 = PlaceControl<TPanel>(this, this, "GridPanel1", 0, 0, kFrameWidth, kFrameHeight);
    GridPanel1->BevelOuter = bvNone;
    GridPanel1->SetAlign(alClient);
    GroupBox_Characteristics = PlaceControl<TGroupBox>(this, GridPanel1, "GroupBox_Characteristics",
                                                       kFirstColumn, 0, kFrameWidth - kFirstColumn,
                                                       kFrameHeight, " Kennwerte ");
    GridPanel_Characteristics = PlaceControl<TPanel>(this, GroupBox_Characteristics,
                                                     "GridPanel_Characteristics", 0, 0, 120, 200);
    GridPanel_Characteristics->BevelOuter = bvNone;
    GridPanel_Characteristics->SetAlign(alClient);
    cxTreeList_RMS = MakeList(this, GridPanel_Characteristics, Panel_RMS, "Panel_RMS", "cxTreeList_RMS",
                              "Mittelwert");
    cxTreeList_Peak = MakeList(this, GridPanel_Characteristics, Panel_Peak, "Panel_Peak",
                               "cxTreeList_Peak", "Spitzenwert");
    Timer = new TTimer(this);
    Timer->SetName("Timer");
    Timer->SetEnabled(false);
    Timer->SetInterval(10);
    Timer->OnTimer = [this](TObject* s) { TimerTimer(s); };

    GridPanel1->OnResize = [this](TObject*) { ArrangeGrid(); };
    GridPanel_Characteristics->OnResize = [this](TObject*) { PlaceLists(Stacked); };
    OnResize = [this](TObject* s) { FrameResize(s); };
    ArrangeGrid();
    PlaceLists(true);
    EndLoading();
}

TFrame_SignalAcousticsFyxB::~TFrame_SignalAcousticsFyxB() {
    // The nodes point into the table: no handler may run while they go.
    cxTreeList_RMS->OnChange = nullptr;
    cxTreeList_Peak->OnChange = nullptr;
}

void TFrame_SignalAcousticsFyxB::BindChannel(FennicBandChannelT* channel) {
    Channel = channel;
    Form = channel != nullptr ? channel->Form : nullptr;
    Input = channel != nullptr ? channel->GetSelection(InputKind::In24) : nullptr;
}

void TFrame_SignalAcousticsFyxB::FillCharacteristics() {
    TranslateComponent(this, BandDomain);
    cxTreeList_RMS->OnChange = nullptr;
    cxTreeList_Peak->OnChange = nullptr;
    cxTreeList_RMS->Items()->Clear();
    cxTreeList_Peak->Items()->Clear();
    RMSCharacteristic = nullptr;
    PeakCharacteristic = nullptr;

    // The wide-band levels in their order after "aus"; this instrument
    // stores each one above the level's own identifier, "aus" being 0.
    Table.clear();
    Table.push_back({T("aus"), AcousticCharacteristicT::IdOff, VAZAcousticLevelT::kLin,
                     AcousticCharacteristicT::KindNone, AcousticCharacteristicT::TimeNone, nullptr});
    for (const VAZAcousticLevelT& level : VAZWideBandLevels()) {
        const int kind = level.detector == VAZAcousticLevelT::kPeak ? AcousticCharacteristicT::KindPeak
                                                                     : AcousticCharacteristicT::KindAveraged;
        Table.push_back({level.name, level.id + 1, level.weighting, kind, level.timeConstant, nullptr});
    }
    // The table is complete before nodes point into it.
    for (AcousticCharacteristicT& row : Table) {
        TTreeView* list = row.Kind == AcousticCharacteristicT::KindAveraged ? cxTreeList_RMS : cxTreeList_Peak;
        row.Node = list->Items()->AddObject(nullptr, row.Name, &row);
    }
    for (TTreeView* list : {cxTreeList_RMS, cxTreeList_Peak})
        if (TTreeNode* first = list->Items()->GetFirstNode())
            list->SetSelected(first);

    cxTreeList_RMS->OnChange = [this](TObject* s, TTreeNode* n) { cxTreeList_RMSFocusedNodeChanged(s, n); };
    cxTreeList_Peak->OnChange = [this](TObject* s, TTreeNode* n) { cxTreeList_PeakFocusedNodeChanged(s, n); };
    ApplyRMSCharacteristic();
    ApplyPeakCharacteristic();
}

namespace {
const AcousticCharacteristicT* RowOf(TTreeView* list) {
    TTreeNode* node = list->Selected();
    return node != nullptr ? static_cast<const AcousticCharacteristicT*>(node->Data()) : nullptr;
}
} // namespace

bool TFrame_SignalAcousticsFyxB::ApplyRMSCharacteristic() {
    const AcousticCharacteristicT* row = RowOf(cxTreeList_RMS);
    if (row == nullptr)
        return false;
    const bool changed = row != RMSCharacteristic;
    RMSCharacteristic = row;
    if (Channel != nullptr)
        Channel->SetRMSStatusText(row->Name);
    return changed;
}

bool TFrame_SignalAcousticsFyxB::ApplyPeakCharacteristic() {
    const AcousticCharacteristicT* row = RowOf(cxTreeList_Peak);
    if (row == nullptr)
        return false;
    const bool changed = row != PeakCharacteristic;
    PeakCharacteristic = row;
    if (Channel != nullptr)
        Channel->ApplyPeakDetector(row->Name, row->Id != AcousticCharacteristicT::IdOff);
    return changed;
}

void TFrame_SignalAcousticsFyxB::ApplyCharacteristics() {
    ApplyPeakCharacteristic();
    ApplyRMSCharacteristic();
}

bool TFrame_SignalAcousticsFyxB::HasPeakCharacteristic() const {
    return PeakCharacteristic != nullptr && PeakCharacteristic->Id != AcousticCharacteristicT::IdOff;
}

// ----------------------------------------------------------- restart rule

void TFrame_SignalAcousticsFyxB::RestartOrClear(bool changed) {
    RestartOrClearChannel(Form, Channel, changed);
}

void TFrame_SignalAcousticsFyxB::ClearIfStopped() {
    ClearChannelIfStopped(Form, Channel);
}

// --------------------------------------------------------------- settings

void TFrame_SignalAcousticsFyxB::WriteConfig(TStringList* lines, const UnicodeString& suffix) {
    if (lines == nullptr)
        return;
    const int rms = RMSCharacteristic != nullptr ? RMSCharacteristic->Id : AcousticCharacteristicT::IdOff;
    const int peak = PeakCharacteristic != nullptr ? PeakCharacteristic->Id : AcousticCharacteristicT::IdOff;
    lines->Add("AcousticCharacteristicRMS" + suffix + IntToStr(rms));
    lines->Add("AcousticCharacteristicPeak" + suffix + IntToStr(peak));
}

void TFrame_SignalAcousticsFyxB::ReadConfig(ConfigIOT& reader, const UnicodeString& suffix) {
    // Only rows of the key's own list are taken: an identifier of the other
    // list counts as unknown and leaves the choice as it is.
    auto focus = [this](TTreeView* list, int id) {
        if (id < 0)
            return false;
        for (const AcousticCharacteristicT& row : Table) {
            if (row.Id != id || row.Node == nullptr || row.Node->TreeView() != list)
                continue;
            const TTVChangedEvent handler = list->OnChange;
            list->OnChange = nullptr;
            list->SetSelected(row.Node);
            list->OnChange = handler;
            return true;
        }
        return false;
    };
    if (focus(cxTreeList_RMS, reader.Read("AcousticCharacteristicRMS" + suffix, -1)))
        ApplyRMSCharacteristic();
    if (focus(cxTreeList_Peak, reader.Read("AcousticCharacteristicPeak" + suffix, -1)))
        ApplyPeakCharacteristic();
}

// ----------------------------------------------------------------- layout

void TFrame_SignalAcousticsFyxB::TakeInputGroup(TGroupBox* group) {
    InputGroup = group;
    if (group != nullptr)
        group->SetParent(GridPanel1);
    ArrangeGrid();
}

void TFrame_SignalAcousticsFyxB::ArrangeGrid() {
    const int w = GridPanel1->ClientWidth();
    const int h = GridPanel1->ClientHeight();
    const int first = std::min(kFirstColumn, w);
    if (InputGroup != nullptr && InputGroup->Parent() == GridPanel1)
        InputGroup->SetBounds(0, 0, first, h);
    GroupBox_Characteristics->SetBounds(first, 0, w - first, h);
}

void TFrame_SignalAcousticsFyxB::PlaceLists(bool stacked) {
    Stacked = stacked;
    const int w = GridPanel_Characteristics->ClientWidth();
    const int h = GridPanel_Characteristics->ClientHeight();
    if (stacked) {
        Panel_RMS->SetBounds(0, 0, w, h / 2);
        Panel_Peak->SetBounds(0, h / 2, w, h - h / 2);
    } else {
        Panel_RMS->SetBounds(0, 0, w / 2, h);
        Panel_Peak->SetBounds(w / 2, 0, w - w / 2, h);
    }
}

int TFrame_SignalAcousticsFyxB::FirstGridWidth() const {
    if (Pages != nullptr && !Pages->GetChannels().empty())
        if (const TFrame_SignalAcousticsFyxB* first = Pages->GetChannels().front().AcousticsFrame)
            return first->GridPanel_Characteristics->Width();
    return GridPanel_Characteristics->Width();
}

void TFrame_SignalAcousticsFyxB::FrameResize(TObject* /*Sender*/) {
    // The list widths are final only after the first layout: once more then.
    if (!TimerStarted) {
        TimerStarted = true;
        Timer->SetEnabled(true);
    }
    ArrangeGrid();
    const int w = FirstGridWidth();
    const int c = ColumnTreeListWidth(Columns());
    PlaceLists((w - 10) / 2 < c + 20);
    for (TTreeView* list : {cxTreeList_RMS, cxTreeList_Peak})
        if (TTreeNode* node = list->Selected())
            node->MakeVisible();
}

void TFrame_SignalAcousticsFyxB::TimerTimer(TObject* /*Sender*/) {
    Timer->SetEnabled(false);
    FrameResize(this);
}

void TFrame_SignalAcousticsFyxB::cxTreeList_RMSFocusedNodeChanged(TObject* /*Sender*/, TTreeNode* /*Node*/) {
    RestartOrClear(ApplyRMSCharacteristic());
}

void TFrame_SignalAcousticsFyxB::cxTreeList_PeakFocusedNodeChanged(TObject* /*Sender*/, TTreeNode* /*Node*/) {
    ApplyPeakCharacteristic();
}

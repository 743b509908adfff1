#include "FennicFrameBearing.h"

#include "FennicBearingRows.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "ListCtrls.h"
#include "Numinputhelper.h"
#include "StdCtrls.h"
#include "Translate.h"
#include "TreeList.h"
#include "Vr.h"

#include <algorithm>

namespace {

using fennic::T;

// Envelope band defaults and limits in Hz.
constexpr double kEnvelopeLow = 1000.0;
constexpr double kEnvelopeHigh = 40000.0;
// Bearing condition: a fixed lower band limit within its own limits and a
// wide minimum band.
constexpr double kConditionLow = 13000.0;
constexpr double kConditionLowMin = 1000.0;
constexpr double kConditionLowMax = 20000.0;
constexpr double kConditionWidth = 20000.0;

constexpr double kDefaultSpeed = 50.0;
constexpr double kMinSpeed = 0.1;
constexpr double kMaxSpeed = 40000.0;

// Navigation: a span below one resolution step is shown with ten steps on
// each side; a wider one gets 5 % of its width on each side.
constexpr double kNarrowSteps = 10.0;
constexpr double kMargin = 0.05;

struct GeometryRowT {
    const char* name;
    const char* sign;
    double value;
};
constexpr GeometryRowT kGeometry[] = {
    {"Anzahl der Wälzkörper", "z", 10.0},
    {"Wälzkörperdurchmesser", "Dw", 14.29},
    {"Teilkreisdurchmesser", "Dt", 77.5},
    {"Berührungswinkel", "α", 0.0},
};

const char* const kMountings[] = {
    "Standard: feststehender Außenring, rotierender Innenring",
    "Sonderfall: feststehender Innenring, rotierender Außenring",
};

template <class C> C* MakeControl(TComponent* owner, TWinControl* parent, const char* name) {
    auto* control = new C(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

TTabSheet* MakePage(TComponent* owner, TPageControl* pages, const char* name, const char* caption) {
    auto* page = new TTabSheet(owner);
    page->SetName(name);
    page->SetPageControl(pages);
    page->SetCaption(caption);
    return page;
}

TcxTreeListColumn* MakeColumn(TcxTreeList* tree, TcxTreeListBand* band, const char* caption,
                              TcxColumnKind kind, int width) {
    TcxTreeListColumn* column = tree->CreateColumn(band);
    column->Caption = caption;
    column->Kind = kind;
    column->Width = width;
    return column;
}

} // namespace

TFrame_Bearing::TFrame_Bearing(TComponent* AOwner, FennicWindowHost* window,
                               const BearingFrameProfileT& profile)
    : TFennicFrame(AOwner), window(window), profile(profile),
      envelope(std::make_unique<RangeInputT>()) {
    if (this->profile.OwnDomain == nullptr)
        this->profile.OwnDomain = AnalyzerDomain;
    SetName("Frame_Bearing");
    CreateControls();
    EndLoading();
}

TFrame_Bearing::~TFrame_Bearing() = default;

UnicodeString TFrame_Bearing::OwnText(const char* text) const {
    return dgettext(profile.OwnDomain, text);
}

void TFrame_Bearing::CreateControls() {
    SetBounds(0, 0, 520, 300);
    PageControl_BearingDiagnostics =
        MakeControl<TPageControl>(this, this, "PageControl_BearingDiagnostics");
    PageControl_BearingDiagnostics->SetBounds(0, 0, 520, 300);
    // The pages fill the analyzer's settings page that the frame stands on
    // (488 x 136 inside them): what they hold is placed to fit there.
    PageControl_BearingDiagnostics->SetAlign(alClient);
    TPageControl* pages = PageControl_BearingDiagnostics;
    TabSheet_BearingDiagSettings =
        MakePage(this, pages, "TabSheet_BearingDiagSettings", "Einstellungen");
    TabSheet_BearingFreqSettings =
        MakePage(this, pages, "TabSheet_BearingFreqSettings", "Markierung");
    TabSheet_BearingFrequencyCalculation =
        MakePage(this, pages, "TabSheet_BearingFrequencyCalculation", "Frequenzen berechnen");
    TabSheet_BearingTable = MakePage(this, pages, "TabSheet_BearingTable", "Meine Lager");

    // ---- "Einstellungen" ----
    GroupBox_Envelope =
        MakeControl<TGroupBox>(this, TabSheet_BearingDiagSettings, "GroupBox_Envelope");
    GroupBox_Envelope->SetCaption(" Hüllkurvenanalyse  ");
    GroupBox_Envelope->SetBounds(4, 4, 232, 128);
    Label_Band = MakeControl<TLabel>(this, GroupBox_Envelope, "Label_Band");
    Label_Band->SetCaption("Bandbegrenzung [Hz]");
    Label_Band->SetBounds(8, 18, 130, 16);
    VrNumEdit_fEnvelopeMin =
        MakeControl<VAzNumEdit>(this, GroupBox_Envelope, "VrNumEdit_fEnvelopeMin");
    VrNumEdit_fEnvelopeMin->SetBounds(8, 36, 64, 21);
    Label_BandTo = MakeControl<TLabel>(this, GroupBox_Envelope, "Label_BandTo");
    Label_BandTo->SetCaption("...");
    Label_BandTo->SetBounds(76, 38, 16, 16);
    VrNumEdit_fEnvelopeMax =
        MakeControl<VAzNumEdit>(this, GroupBox_Envelope, "VrNumEdit_fEnvelopeMax");
    VrNumEdit_fEnvelopeMax->SetBounds(94, 36, 64, 21);
    RadioButton_Rectify = MakeControl<TRadioButton>(this, GroupBox_Envelope, "RadioButton_Rectify");
    RadioButton_Rectify->SetCaption("Schnellere Hüllkurvenbildung");
    RadioButton_Rectify->SetBounds(8, 62, 220, 17);
    RadioButton_Hilbert = MakeControl<TRadioButton>(this, GroupBox_Envelope, "RadioButton_Hilbert");
    RadioButton_Hilbert->SetCaption("Genauere Hüllkurvenbildung");
    RadioButton_Hilbert->SetBounds(8, 82, 220, 17);
    if (profile.ConditionMethod) {
        RadioButton_Bearing =
            MakeControl<TRadioButton>(this, GroupBox_Envelope, "RadioButton_Bearing");
        RadioButton_Bearing->SetCaption("Wälzlagerzustand");
        RadioButton_Bearing->SetBounds(8, 102, 220, 17);
    }

    GroupBox_SpeedSource =
        MakeControl<TGroupBox>(this, TabSheet_BearingDiagSettings, "GroupBox_SpeedSource");
    GroupBox_SpeedSource->SetCaption(" Quelle für Drehfrequenz fn ");
    GroupBox_SpeedSource->SetBounds(240, 4, 248, 76);
    RadioButton_SpeedSource_Input =
        MakeControl<TRadioButton>(this, GroupBox_SpeedSource, "RadioButton_SpeedSource_Input");
    RadioButton_SpeedSource_Input->SetCaption("Messung");
    RadioButton_SpeedSource_Input->SetBounds(8, 20, 100, 17);
    ComboBox_SpeedInputs =
        MakeControl<TComboBox>(this, GroupBox_SpeedSource, "ComboBox_SpeedInputs");
    ComboBox_SpeedInputs->SetStyle(csDropDownList);
    ComboBox_SpeedInputs->SetBounds(112, 18, 128, 21);
    RadioButton_SpeedSource_manual =
        MakeControl<TRadioButton>(this, GroupBox_SpeedSource, "RadioButton_SpeedSource_manual");
    RadioButton_SpeedSource_manual->SetCaption("Manuelle Eingabe");
    RadioButton_SpeedSource_manual->SetBounds(8, 46, 120, 17);
    VrNumEdit_Speed = MakeControl<VAzNumEdit>(this, GroupBox_SpeedSource, "VrNumEdit_Speed");
    VrNumEdit_Speed->SetDecimals(3);
    VrNumEdit_Speed->SetBounds(130, 44, 80, 21);
    Label_SpeedUnit = MakeControl<TLabel>(this, GroupBox_SpeedSource, "Label_SpeedUnit");
    Label_SpeedUnit->SetCaption("Hz");
    Label_SpeedUnit->SetBounds(214, 46, 26, 16);

    // ---- "Markierung" ----
    cxTreeList_BearingDiagMarkers = MakeControl<TcxTreeList>(this, TabSheet_BearingFreqSettings,
                                                             "cxTreeList_BearingDiagMarkers");
    cxTreeList_BearingDiagMarkers->SetBounds(4, 4, 480, 128);
    TcxTreeList* tree = cxTreeList_BearingDiagMarkers;
    Band_Settings = tree->CreateBand("Einstellungen");
    cxCol_Components = MakeColumn(tree, Band_Settings, "Komponente", ckText, 110);
    cxCol_Components->ReadOnly = true;
    cxCol_FrequencyShort = MakeColumn(tree, Band_Settings, "Kurz", ckText, 50);
    cxCol_FrequencyFactors = MakeColumn(tree, Band_Settings, "x fn", ckSpinFloat, 60);
    cxCol_FrequencyFactors->MinValue = bearing::MinFactor;
    cxCol_FrequencyFactors->MaxValue = bearing::MaxFactor;
    cxCol_FrequencyFactors->DisplayFormat = "0.000";
    cxCol_FrequenzyMarkers = MakeColumn(tree, Band_Settings, "an", ckCheckBox, 30);
    cxCol_FrequencyHarmonics = MakeColumn(tree, Band_Settings, "Hrm.", ckSpinInt, 40);
    cxCol_FrequencyHarmonics->MaxValue = bearing::MaxHarmonics;
    cxCol_FrequencySidebands = MakeColumn(tree, Band_Settings, "SB", ckSpinInt, 40);
    cxCol_FrequencySidebands->MaxValue = bearing::MaxSidebands;
    cxCol_FrequencyForeground = MakeColumn(tree, Band_Settings, "VG", ckColorCombo, 40);
    cxCol_FrequencyBackground = MakeColumn(tree, Band_Settings, "HG", ckColorCombo, 40);
    // The pickers show the swatch alone.
    for (TcxTreeListColumn* column : {cxCol_FrequencyForeground, cxCol_FrequencyBackground}) {
        column->PrepareX11Colors();
        column->OnNamingConvention = [](TObject*, TColor, UnicodeString& name) {
            name = UnicodeString();
        };
    }
    cxCol_FrequencyNav = MakeColumn(tree, Band_Settings, "Navigation", ckButtons, 70);
    cxCol_FrequencyNav->ButtonCount = 3;

    // ---- "Frequenzen berechnen" ----
    Label_BearingMode =
        MakeControl<TLabel>(this, TabSheet_BearingFrequencyCalculation, "Label_BearingMode");
    Label_BearingMode->SetCaption("Betriebsfall: ");
    Label_BearingMode->SetBounds(8, 5, 80, 16);
    ComboBox_BearingMode =
        MakeControl<TComboBox>(this, TabSheet_BearingFrequencyCalculation, "ComboBox_BearingMode");
    ComboBox_BearingMode->SetStyle(csDropDownList);
    ComboBox_BearingMode->SetBounds(92, 2, 392, 21);
    cxTreeList_Kinematics = MakeControl<TcxTreeList>(this, TabSheet_BearingFrequencyCalculation,
                                                     "cxTreeList_Kinematics");
    // As high as its heads and four rows.
    cxTreeList_Kinematics->SetBounds(8, 26, 388, 110);
    TcxTreeListBand* kinematics = cxTreeList_Kinematics->CreateBand();
    cxCol_KinName = MakeColumn(cxTreeList_Kinematics, kinematics, "", ckText, 200);
    cxCol_KinName->ReadOnly = true;
    cxCol_KinSign = MakeColumn(cxTreeList_Kinematics, kinematics, "", ckText, 40);
    cxCol_KinSign->ReadOnly = true;
    cxCol_KinValue = MakeColumn(cxTreeList_Kinematics, kinematics, "Wert", ckSpinFloat, 80);
    cxCol_KinValue->MaxValue = 100000.0;
    cxCol_KinValue->DisplayFormat = "0.000";
    Button_Calc = MakeControl<TButton>(this, TabSheet_BearingFrequencyCalculation, "Button_Calc");
    Button_Calc->SetCaption("Berechnen!");
    Button_Calc->SetBounds(404, 26, 80, 25);
    FillKinematics();

    // ---- Handlers ----
    ComboBox_SpeedInputs->OnChange = [this](TObject* s) { ComboBox_SpeedInputsChange(s); };
    VrNumEdit_fEnvelopeMin->OnExit = [this](TObject* s) { VrNumEdit_fEnvelopeMinExit(s); };
    VrNumEdit_fEnvelopeMax->OnExit = [this](TObject* s) { VrNumEdit_fEnvelopeMaxExit(s); };
    for (TRadioButton* b : {RadioButton_SpeedSource_Input, RadioButton_SpeedSource_manual})
        b->OnClick = [this](TObject* s) { RadioButton_SpeedSourceClick(s); };
    VrNumEdit_Speed->OnExit = [this](TObject* s) { VrNumEdit_SpeedExit(s); };
    for (TRadioButton* b : {RadioButton_Rectify, RadioButton_Hilbert, RadioButton_Bearing})
        if (b)
            b->OnClick = [this](TObject* s) { RadioButton_MethodClick(s); };
    Button_Calc->OnClick = [this](TObject* s) { Button_CalcClick(s); };
    tree->OnEditValueChanged = [this](TcxTreeList* t, TcxTreeListColumn* c) {
        cxTreeList_MarkerTreeValueChanged(t, c);
    };
    cxCol_FrequencyNav->OnButtonClick = [this](TObject* s, int button) {
        cxCol_NavPropertiesButtonClick(s, button);
    };
    // Counts of 0 read "-".
    auto dashForZero = [](TcxTreeListColumn* column, TcxTreeListNode* node, UnicodeString& text) {
        if (node && node->Values(column->ItemIndex()).AsInteger() == 0)
            text = "-";
    };
    cxCol_FrequencyHarmonics->OnGetDisplayText = dashForZero;
    cxCol_FrequencySidebands->OnGetDisplayText = dashForZero;
    cxCol_FrequencySidebands->OnGetEditingProperties =
        [this](TcxTreeListColumn*, TcxTreeListNode* node, TcxEditProperties& properties) {
            if (BearingDiagnosisIOT* row = node ? GetRow(node->Index()) : nullptr)
                row->SetSidebandEditing(properties);
        };
    tree->OnCustomDrawDataCell = [this](TcxTreeList*, TCanvas& canvas, TcxTreeListNode* node,
                                        TcxTreeListColumn* column, const TRect&, bool&) {
        if (column != cxCol_Components || !node)
            return;
        canvas.Font.Color =
            static_cast<TColor>(node->Values(cxCol_FrequencyForeground->ItemIndex()).AsInteger());
        canvas.Brush.Color =
            static_cast<TColor>(node->Values(cxCol_FrequencyBackground->ItemIndex()).AsInteger());
    };

    CreateUserTablePage();
}

void TFrame_Bearing::FillKinematics() {
    cxTreeList_Kinematics->Clear();
    for (const GeometryRowT& g : kGeometry) {
        TcxTreeListNode* node = cxTreeList_Kinematics->Add();
        node->SetValues(0, UnicodeString(g.name));
        node->SetValues(1, UnicodeString(g.sign));
        node->SetValues(BearingGeometry::ValueColumn, g.value);
    }
}

// ---------------------------------------------------------------------------
// Set-up

void TFrame_Bearing::InitTree() {
    fn = kDefaultSpeed;
    VrNumEdit_Speed->SetupValues(kMaxSpeed, fn, kMinSpeed);

    VrNumEdit_fEnvelopeMin->SetupValues(kEnvelopeHigh - MinEnvelopeWidth, kEnvelopeLow,
                                        LowestEnvelopeMin);
    VrNumEdit_fEnvelopeMax->SetupValues(kEnvelopeHigh, kEnvelopeHigh,
                                        kEnvelopeLow + MinEnvelopeWidth);
    envelope->SetValues(VrNumEdit_fEnvelopeMin, VrNumEdit_fEnvelopeMax, MinEnvelopeWidth);

    Updating = true;
    TcxTreeList* tree = cxTreeList_BearingDiagMarkers;
    TChart* chart = window ? window->GetSpectrumChart() : nullptr;
    rows.clear();
    tree->Clear();
    for (int kind = 0; kind < kBearingRows; ++kind) {
        TcxTreeListNode* node = tree->Add();
        rows.push_back(std::make_unique<BearingDiagnosisIOT>(static_cast<unsigned>(kind), node,
                                                             chart, GetUserTableColumn(kind)));
        rows.back()->SetRotationFrequency(fn);
    }
    Updating = false;

    // Checking a button runs its click handler.
    RadioButton_SpeedSource_manual->SetChecked(true);
    BearingCondition = false;
    RadioButton_Hilbert->SetChecked(true);

    ComboBox_BearingMode->Items()->Clear();
    for (const char* mounting : kMountings)
        ComboBox_BearingMode->Items()->Add(OwnText(mounting));
    ComboBox_BearingMode->SetItemIndex(0);
    ShowPage(TabSheet_BearingDiagSettings);
}

void TFrame_Bearing::Localize() {
    TranslateComponent(this, AnalyzerDomain);
    Band_Settings->Caption = T("Einstellungen");
    const std::pair<TcxTreeListColumn*, const char*> captions[] = {
        {cxCol_Components, "Komponente"},   {cxCol_FrequencyShort, "Kurz"},
        {cxCol_FrequencyFactors, "x fn"},   {cxCol_FrequenzyMarkers, "an"},
        {cxCol_FrequencyHarmonics, "Hrm."}, {cxCol_FrequencySidebands, "SB"},
        {cxCol_FrequencyForeground, "VG"},  {cxCol_FrequencyBackground, "HG"},
        {cxCol_FrequencyNav, "Navigation"}, {cxCol_KinValue, "Wert"}};
    for (const auto& [column, caption] : captions)
        column->Caption = T(caption);
    LocalizeUserTable();
    for (int i = 0; i < cxTreeList_Kinematics->Count() && i < 4; ++i)
        cxTreeList_Kinematics->Items(i)->SetValues(0, OwnText(kGeometry[i].name));
    for (int i = 0; i < kBearingRows; ++i)
        if (TcxTreeListNode* node = cxTreeList_BearingDiagMarkers->Items(i))
            node->SetValues(bearing::CellComponent, OwnText(bearing::ComponentName(i)));
    const int mounting = ComboBox_BearingMode->ItemIndex();
    if (ComboBox_BearingMode->Items()->Count() == 2) {
        ComboBox_BearingMode->Items()->Clear();
        for (const char* text : kMountings)
            ComboBox_BearingMode->Items()->Add(OwnText(text));
        ComboBox_BearingMode->SetItemIndex(mounting);
    }
    UpdateBearingLabel();
}

BearingDiagnosisIOT* TFrame_Bearing::GetRow(int kind) const {
    if (kind < 0 || kind >= static_cast<int>(rows.size()))
        return nullptr;
    return rows[static_cast<std::size_t>(kind)].get();
}

void TFrame_Bearing::ShowPage(TTabSheet* page) {
    if (page != TabSheet_BearingTable)
        TabSheet_BearingTableHide(nullptr);
    PageControl_BearingDiagnostics->SetActivePage(page);
    if (page == TabSheet_BearingTable)
        ShowUserTable();
}

// ---------------------------------------------------------------------------
// Mode 2 entry and exit

void TFrame_Bearing::ShowMarkers() {
    markersShown = true;
    for (const auto& row : rows)
        if (row->IsOn())
            row->ShowLabels();
    ShowPage(TabSheet_BearingDiagSettings);
    if (profile.BearingLabel) {
        UpdateBearingLabel();
        if (TLabel* label = window ? window->GetBearingLabel() : nullptr)
            label->SetVisible(true);
    }
    UpdateSpeedSource();
    OpenUserDatabase();
}

void TFrame_Bearing::HideMarkers() {
    markersShown = false;
    TabSheet_BearingTableHide(nullptr);
    for (const auto& row : rows)
        row->HideLabels();
    if (TLabel* label = profile.BearingLabel && window ? window->GetBearingLabel() : nullptr)
        label->SetVisible(false);
}

void TFrame_Bearing::UpdateBearingLabel() {
    if (!profile.BearingLabel)
        return;
    UnicodeString text;
    if (!BearingName.IsEmpty()) {
        text = T("Lager") + ": " + BearingName;
        if (FrequenciesModified)
            text += "*";
    }
    if (TLabel* label = window ? window->GetBearingLabel() : nullptr)
        label->SetCaption(text);
}

void TFrame_Bearing::SetReadOnly(bool readOnly) {
    for (TTabSheet* page : {TabSheet_BearingDiagSettings, TabSheet_BearingFreqSettings,
                            TabSheet_BearingFrequencyCalculation, TabSheet_BearingTable})
        page->SetEnabled(!readOnly);
}

// ---------------------------------------------------------------------------
// Envelope band and method

bool TFrame_Bearing::IsBearingCondition() const {
    return RadioButton_Bearing && RadioButton_Bearing->Checked();
}
bool TFrame_Bearing::IsRectifying() const {
    return RadioButton_Rectify->Checked();
}
double TFrame_Bearing::GetEnvelopeMin() const {
    return VrNumEdit_fEnvelopeMin->Value();
}
double TFrame_Bearing::GetEnvelopeMax() const {
    return VrNumEdit_fEnvelopeMax->Value();
}

void TFrame_Bearing::RefillEnvelopeFields() {
    envelope->FillValues();
}

void TFrame_Bearing::VrNumEdit_fEnvelopeMinExit(TObject* /*Sender*/) {
    if (envelope->ChangeLo() != 1)
        return;
    RefillEnvelopeFields();
    if (window && window->IsRunning())
        window->SwitchOn();
}

void TFrame_Bearing::VrNumEdit_fEnvelopeMaxExit(TObject* /*Sender*/) {
    if (envelope->ChangeHi() == 1)
        ApplyEnvelopeBand();
}

void TFrame_Bearing::ApplyEnvelopeBand() {
    RefillEnvelopeFields();
    if (!window)
        return;
    window->LimitAnalysisRange(envelope->Hi());
    if (window->IsRunning())
        window->SwitchOn();
}

void TFrame_Bearing::SetEnvelopeMax(double fmaxHz) {
    if (!(fmaxHz > 0.0))
        return;
    envelope->ChangeHiMax(fmaxHz);
    RefillEnvelopeFields();
}

void TFrame_Bearing::RadioButton_MethodClick(TObject* Sender) {
    const bool wasCondition = BearingCondition;
    BearingCondition = RadioButton_Bearing && Sender == RadioButton_Bearing;
    VrNumEdit_fEnvelopeMax->SetEnabled(!BearingCondition);
    const double c = window ? window->GetActiveInputCutOff() : 0.0;
    if (!(c > 0.0))
        return;
    if (BearingCondition != wasCondition) {
        // A range the input cannot carry is refused as a whole: the fields
        // and the range keep what they had.
        const RangeInputT before = *envelope;
        const int result =
            BearingCondition
                ? envelope->SetValues(kConditionLow, kConditionLowMin, kConditionLowMax, c, c, c,
                                      kConditionWidth)
                : envelope->SetValues(envelope->Lo(), LowestEnvelopeMin, c - MinEnvelopeWidth, c,
                                      envelope->Lo() + MinEnvelopeWidth, c, MinEnvelopeWidth);
        if (result == 0)
            RefillEnvelopeFields();
        else
            *envelope = before;
    }
    if (window->IsRunning())
        window->SwitchOn();
}

// ---------------------------------------------------------------------------
// Speed source

bool TFrame_Bearing::IsSpeedMeasured() const {
    return RadioButton_SpeedSource_Input->Checked();
}

void TFrame_Bearing::PassSpeed() {
    for (const auto& row : rows)
        row->SetRotationFrequency(fn);
}

void TFrame_Bearing::RepaintChart() {
    if (TChart* chart = window ? window->GetSpectrumChart() : nullptr)
        chart->Repaint();
}

void TFrame_Bearing::UpdateAllMarkers(bool repaint) {
    if (!markersShown)
        return;
    for (const auto& row : rows)
        row->UpdateMarkers(false);
    if (repaint)
        RepaintChart();
}

void TFrame_Bearing::RadioButton_SpeedSourceClick(TObject* /*Sender*/) {
    const bool measured = IsSpeedMeasured();
    ComboBox_SpeedInputs->SetEnabled(measured);
    VrNumEdit_Speed->SetEnabled(!measured);
    Label_SpeedUnit->SetEnabled(!measured);
    fn = measured ? (window ? window->GetMeasuredSpeed() : 0.0) : VrNumEdit_Speed->Value();
    PassSpeed();
    UpdateAllMarkers(true);
    if (window && window->IsRunning())
        window->UpdateSpeedChain();
}

void TFrame_Bearing::VrNumEdit_SpeedExit(TObject* /*Sender*/) {
    if (!VrNumEdit_Speed->Changed())
        return;
    fn = VrNumEdit_Speed->Value();
    PassSpeed();
    UpdateAllMarkers(true);
}

void TFrame_Bearing::ComboBox_SpeedInputsChange(TObject* Sender) {
    if (window)
        window->SelectSpeedInput(ComboBox_SpeedInputs, Sender != nullptr);
}

void TFrame_Bearing::UpdateSpeedSource() {
    if (!profile.SpeedLock)
        return;
    const bool orders = window && window->IsOrderAnalysis();
    const bool forced = orders && window->GetAnalysisMode() == 2;
    if (forced)
        RadioButton_SpeedSource_Input->SetChecked(true);
    RadioButton_SpeedSource_manual->SetEnabled(!forced);
    // The speed field stays with the chosen source: it is only typed into
    // while the manual entry is chosen.
    VrNumEdit_Speed->SetEnabled(!forced && !IsSpeedMeasured());
    Label_SpeedUnit->SetEnabled(!forced && !IsSpeedMeasured());
    for (const auto& row : rows)
        row->SetOrderAxis(orders);
}

void TFrame_Bearing::TakeMeasuredSpeed() {
    if (IsSpeedMeasured() && window)
        fn = window->GetMeasuredSpeed();
    PassSpeed();
    UpdateAllMarkers(true);
}

void TFrame_Bearing::UpdateSpeed() {
    if (!IsSpeedMeasured() || !window)
        return;
    fn = window->GetMeasuredSpeed();
    PassSpeed();
}

// ---------------------------------------------------------------------------
// Calculation and the marker tree

void TFrame_Bearing::Button_CalcClick(TObject* /*Sender*/) {
    double g[4] = {};
    for (int i = 0; i < 4; ++i) {
        TcxTreeListNode* node = cxTreeList_Kinematics->Items(i);
        g[i] = node ? node->Values(BearingGeometry::ValueColumn).AsFloat() : 0.0;
    }
    const int mounting = ComboBox_BearingMode->ItemIndex();
    for (const auto& row : rows)
        ComputeBearingFactor(row.get(), g[BearingGeometry::Count], g[BearingGeometry::Ball],
                             g[BearingGeometry::Pitch], g[BearingGeometry::Angle], mounting);
    UpdateAllMarkers(true);
    BearingName = UnicodeString();
    FrequenciesModified = false;
    UpdateBearingLabel();
    ShowPage(TabSheet_BearingFreqSettings);
}

void TFrame_Bearing::cxTreeList_MarkerTreeValueChanged(TcxTreeList* Sender,
                                                       TcxTreeListColumn* AColumn) {
    if (Updating || !Sender || !AColumn)
        return;
    if (Sender->IsEditing())
        Sender->PostEditValue();
    TcxTreeListNode* node = Sender->FocusedNode();
    BearingDiagnosisIOT* row = node ? GetRow(node->Index()) : nullptr;
    if (!row)
        return;
    const TcxValue value = node->Values(AColumn->ItemIndex());
    const bool shown = markersShown;
    auto redraw = [&] {
        if (shown) {
            row->UpdateMarkers(false);
            RepaintChart();
        }
    };
    if (AColumn == cxCol_FrequencyFactors) {
        row->SetFactorCell(value.AsFloat(), rows);
        redraw();
        if (profile.BearingLabel) {
            FrequenciesModified = true;
            UpdateBearingLabel();
        }
    } else if (AColumn == cxCol_FrequenzyMarkers) {
        if (value.AsInteger() != 0) {
            if (shown)
                row->ShowLabels();
            redraw();
        } else {
            row->HideLabels();
        }
    } else if (AColumn == cxCol_FrequencyForeground) {
        row->SetLabelFontColor(static_cast<TColor>(value.AsInteger()));
        redraw();
    } else if (AColumn == cxCol_FrequencyBackground) {
        row->SetLabelBackColor(static_cast<TColor>(value.AsInteger()));
        redraw();
    } else if (AColumn == cxCol_FrequencyShort || AColumn == cxCol_FrequencyHarmonics ||
               AColumn == cxCol_FrequencySidebands) {
        redraw();
    }
}

void TFrame_Bearing::cxCol_NavPropertiesButtonClick(TObject* /*Sender*/, int AButtonIndex) {
    TcxTreeListNode* node = cxTreeList_BearingDiagMarkers->FocusedNode();
    BearingDiagnosisIOT* row = node ? GetRow(node->Index()) : nullptr;
    if (!row || !window)
        return;
    double viewLo = 0.0, viewHi = 0.0, resolution = 0.0, analysedLo = 0.0, analysedHi = 0.0;
    double factor = 1.0;
    window->GetFrequencyRange(viewLo, viewHi, resolution, analysedLo, analysedHi, factor);
    const double width = viewHi - viewLo;
    double lo = 0.0, hi = 0.0;
    switch (AButtonIndex) {
    case 0:
        row->GetMarkerSpan(lo, hi);
        if (hi - lo < resolution) {
            lo -= kNarrowSteps * resolution;
            hi += kNarrowSteps * resolution;
        } else {
            const double margin = kMargin * (hi - lo);
            lo -= margin;
            hi += margin;
        }
        break;
    case 1:
        lo = std::max({viewLo - row->GetFaultFrequency(), 0.0, analysedLo});
        hi = lo + width;
        break;
    case 2:
        hi = std::min(viewHi + row->GetFaultFrequency(), analysedHi);
        lo = hi - width;
        break;
    default:
        return;
    }
    window->NavigateFrequency(lo * factor, hi * factor);
    window->RedrawAllChannels();
}

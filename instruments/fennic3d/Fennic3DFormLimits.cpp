// The window's limit curve: the analyzers' shared limit table on the page
// "Grenzwerte", with the frequencies in Hz whatever unit the chart shows, the
// last segment ending at the usable frequency limit, files written with the
// window's own type number and read from the FFT analyzer (410) and from type
// 450. The channel draws and checks the rows; ticking "Melden" sends the
// current state to the used reporters at once.
#include "Fennic3DForm.h"

#include "Fennic3DChannel.h"

#include "Buttons.h"
#include "FennicFrameLimit.h"
#include "Inihelper.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "TreeList.h"

namespace {

// What the shared table asks of the window: one curve, drawn by the channel.
class Fennic3DLimitHostT : public FennicLimitHost {
public:
    explicit Fennic3DLimitHostT(TForm_Fennic3D* window) : window(window) {}

    void DrawLimitCurve() override { window->RedrawLimitCurves(); }
    // The curve is not dragged in the chart, so it stays while a cell is
    // edited.
    void HideLimitCurve() override {}
    // The channel draws an empty line while the limits are off.
    void ShowLimitSeries(bool /*visible*/) override {}
    bool IsRunning() const override { return window->SwitchedOn; }
    void ClearOutputStatesSent() override {}
    void UpdateAllLimitCurves() override { window->RedrawLimitCurves(); }
    int GetLimitFileType() const override { return window->GetLimitFileType(); }

private:
    TForm_Fennic3D* window;
};

// Runs f with the box's click handler detached (a box set from the settings
// only takes the value).
template <class F> void WithoutClick(TCheckBox* box, F f) {
    const TNotifyEvent click = box->OnClick;
    box->OnClick = nullptr;
    f();
    box->OnClick = click;
}

} // namespace

void TForm_Fennic3D::CreateLimitAndMarkerFrames() {
    CreateMarkersFrame();

    limitHost = std::make_shared<Fennic3DLimitHostT>(this);
    limitTable = new TFrame_LimitFyx(this, limitHost.get());
    limitTable->SetName("Frame_Limits");
    limitTable->SetParent(TabSheet_Limits);
    limitTable->SetAlign(alClient);
    limitTable->TextDomain = Analyzer3DDomain;
    limitTable->AcceptedFileTypes = {kLimitFileTypeFennic, kLimitFileTypeFennic3D};
    limitTable->Init(false);
    limitTable->MaxAbscissa = frequencyLimit;
    limitTable->BitBtn_SaveLimits->SetCaption(fennic3d::T("Speichern unter ..."));

    CheckBox_LimitsOn = limitTable->CheckBox_LimitsOn;
    CheckBox_CheckLimits = limitTable->CheckBox_CheckLimits;
    CheckBox_LimitsOn->OnClick = [this](TObject* s) { CheckBox_LimitsOnClick(s); };
    CheckBox_CheckLimits->OnClick = [this](TObject* s) { CheckBox_CheckLimitsClick(s); };
    limitTable->BitBtn_NewLimit->OnClick = [this](TObject* s) { BitBtn_NewLimitClick(s); };
    limitTable->BitBtn_SaveLimits->OnClick = [this](TObject* s) { BitBtn_SaveLimitsClick(s); };
    limitTable->BitBtn_OpenLimits->OnClick = [this](TObject* s) { BitBtn_OpenLimitsClick(s); };
    limitTable->Delete_Node->OnClick = [this](TObject* s) { Delete_NodeClick(s); };
    limitTable->cxTreeList_Limits->OnEditValueChanged = [this](TcxTreeList* t,
                                                              TcxTreeListColumn* c) {
        cxTreeList_LimitsEditValueChanged(t, c);
    };
}

void TForm_Fennic3D::RedrawLimitCurves() {
    // The last segment ends at the frequency limit the input allows now.
    if (limitTable != nullptr && frequencyLimit > 0.0 &&
        limitTable->MaxAbscissa != frequencyLimit) {
        limitTable->MaxAbscissa = frequencyLimit;
        limitTable->ChainRows();
    }
    if (Fennic3DChannel* channel = Channel())
        channel->DrawLimitLines();
}

std::vector<LimitRowT> TForm_Fennic3D::LimitRows() const {
    return limitTable != nullptr ? limitTable->GetRows() : std::vector<LimitRowT>{};
}

UnicodeString TForm_Fennic3D::GetLimitFileName() const {
    return limitTable != nullptr ? limitTable->LimitFileName : UnicodeString();
}

void TForm_Fennic3D::SetLimitFileName(const UnicodeString& name) {
    if (limitTable != nullptr)
        limitTable->LimitFileName = name;
}

// ---------------------------------------------------------------- handlers

void TForm_Fennic3D::CheckBox_LimitsOnClick(TObject* Sender) {
    limitsOn = CheckBox_LimitsOn->Checked();
    limitViolated = false;
    if (limitTable != nullptr)
        limitTable->CheckBox_LimitsOnClick(Sender); // edit controls shown, curve drawn
    else
        RedrawLimitCurves();
}

void TForm_Fennic3D::CheckBox_CheckLimitsClick(TObject* /*Sender*/) {
    if (CheckBox_CheckLimits->Checked())
        SendLimitStateToOutputs();
}

void TForm_Fennic3D::BitBtn_NewLimitClick(TObject* Sender) {
    if (limitTable == nullptr)
        return;
    limitTable->MaxAbscissa = frequencyLimit;
    limitTable->BitBtn_NewLimitClick(Sender);
}

void TForm_Fennic3D::cxTreeList_LimitsSorted(TObject* Sender) {
    if (limitTable == nullptr)
        return;
    limitTable->MaxAbscissa = frequencyLimit;
    limitTable->cxTreeList_LimitsSorted(Sender);
}

void TForm_Fennic3D::cxTreeList_LimitsEditValueChanged(TcxTreeList* Sender,
                                                       TcxTreeListColumn* AColumn) {
    if (limitTable == nullptr)
        return;
    limitTable->MaxAbscissa = frequencyLimit;
    limitTable->cxTreeList_LimitsEditValueChanged(Sender, AColumn);
}

// The remaining rows are chained again at once and "Neuer Punkt" comes back
// below the row limit.
void TForm_Fennic3D::Delete_NodeClick(TObject* Sender) {
    if (limitTable == nullptr)
        return;
    limitTable->MaxAbscissa = frequencyLimit;
    limitTable->Delete_NodeClick(Sender);
}

void TForm_Fennic3D::BitBtn_SaveLimitsClick(TObject* Sender) {
    if (limitTable != nullptr)
        limitTable->BitBtn_SaveLimitsClick(Sender);
}

void TForm_Fennic3D::BitBtn_OpenLimitsClick(TObject* Sender) {
    if (limitTable == nullptr)
        return;
    limitTable->MaxAbscissa = frequencyLimit;
    limitTable->BitBtn_OpenLimitsClick(Sender);
}

void TForm_Fennic3D::LoadLimitFile() {
    if (limitTable == nullptr)
        return;
    limitTable->MaxAbscissa = frequencyLimit;
    limitTable->ReadLimitFile();
}

// ---------------------------------------------------------------- settings

void TForm_Fennic3D::WriteLimitConfig(TStringList* list) {
    if (list != nullptr && limitTable != nullptr)
        limitTable->WriteConfig(list, "");
}

// The stored points replace those of the named file when there are any.
void TForm_Fennic3D::ReadLimitConfig(ConfigIOT& config) {
    if (limitTable == nullptr)
        return;
    limitTable->MaxAbscissa = frequencyLimit;
    WithoutClick(CheckBox_CheckLimits, [&] { limitTable->ReadConfig(config, ""); });
    CheckBox_LimitsOnClick(CheckBox_LimitsOn);
}

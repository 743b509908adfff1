/*
 * Turns the digital input's samples into one value per frame and draws the values as a coloured
 * band. ProcessEndpointData stores the latest frame value, Synchronize moves it into the run
 * history and, when visible, into the bins, and RefreshSeries draws from the bins alone. SetUp has
 * to come first, and Start creates the data set that these steps need. The settings frame drives
 * the channel through Enable and Disable, and its handlers stop and restart the window around a
 * user's change.
 */
#include "RivloDChannel.h"

#include "Chart.h"
#include "ColorTabPageControl.h"
#include "Inihelper.h"
#include "RivloForm.h"
#include "Translate.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>

namespace {

// More steps than this are no pixel columns but a broken range or width.
constexpr double kMaxBinsDrawn = 1e6;

// Writes the band's points, one colour each, over the series' old ones.
class BandWriterT {
public:
    explicit BandWriterT(TChartSeries& series) : out_(series) {}
    // The points all have height 1.0; the state shows in the colour alone.
    void Write(double x, int value) { out_.Write(x, 1.0, "", RivloDChannelT::BandColour(value)); }
    void Finish() { out_.Finish(); }

private:
    SeriesRewriterT out_;
};

} // namespace

TColor RivloDChannelT::BandColour(int value) {
    switch (value) {
    case 1:
        return kLowColour;
    case 2:
        return kHighColour;
    // Besides 3 for a mixed frame, this also catches 0, the frame value between Start and the
    // first samples.
    default:
        return kMixedColour;
    }
}

RivloDChannelT::RivloDChannelT(TForm_Rivlo* form) : InstrumentChannelT(form), Form(form) {}

RivloDChannelT::~RivloDChannelT() = default;

void RivloDChannelT::SetUp() {
    AddEndpoint(DataEndpoint);
    if (DataEndpoint != nullptr)
        DataEndpoint->SetInstrument(Form, VAZ_DT_DIGITAL);
    Series = Form->Series6;
    if (Series != nullptr) {
        Series->ColorEachPoint = true;
        Series->Stairs = true;
        // Only the colours tell the state; a line on top would hide the
        // thin band.
        Series->LinePen.Visible = false;
        Series->SetActive(Enabled);
    }
    Colour = 0;
    // Without the page control the channel stays usable but has no page, so Frame remains null and
    // other methods must test it.
    if (Form->PageControl_Signal == nullptr)
        return;
    TabPage = Form->PageControl_Signal->AppendPage(&Colour, false, false);
    TabPage->SetCaption("D");
    Frame = new TDSignalFrame_Rvl(TabPage);
    Frame->SetName("Frame_DSignal");
    Frame->SetParent(TabPage);
    Frame->SetAlign(alClient);
    // SetChannel has to precede Init, whose click handler does nothing without a channel and
    // window. Init leaves the switch unticked, so the channel starts disabled.
    Frame->SetChannel(this);
    Frame->Init();
}

void RivloDChannelT::Enable() {
    Enabled = true;
    if (Frame != nullptr)
        Frame->UpdateVisibility();
    if (Series != nullptr)
        Series->SetActive(true);
}

// The data set is kept; it stays until the next Start with the channel enabled replaces it.
void RivloDChannelT::Disable() {
    Enabled = false;
    if (Frame != nullptr)
        Frame->UpdateVisibility();
    if (Series != nullptr)
        Series->SetActive(false);
}

void RivloDChannelT::Start(double framePeriod) {
    if (!Enabled)
        return;
    DataSet = std::make_unique<DigiDataSetT>(framePeriod);
    // Cleared so that the last value of an earlier recording is not stored as the first of this
    // one.
    FrameValue = 0;
    if (Series != nullptr)
        Series->Clear();
    if (GetInput1() != nullptr && DataEndpoint != nullptr)
        GetInput1()->ConnectToActiveInput(DataEndpoint);
}

// Has to run while the channel is still enabled. After Disable it returns at once, and the
// endpoint would stay connected.
void RivloDChannelT::Stop() {
    if (!Enabled || DataEndpoint == nullptr)
        return;
    DataEndpoint->DisconnectFromParent();
}

int RivloDChannelT::ProcessEndpointData(VAZEndpoint* endpoint) {
    // A foreign endpoint or an empty buffer leaves the previous frame value in force, and the
    // result is 0 in each case.
    if (endpoint == nullptr || endpoint != DataEndpoint)
        return 0;
    unsigned int count = 0;
    const auto* samples = static_cast<const std::int16_t*>(endpoint->GetOutBuffer(VAZ_DT_DIGITAL, count));
    if (samples == nullptr || count == 0)
        return 0;
    // Raised by one, a low line reads 1 and a high one 2; a frame with both
    // ORs to 3.
    unsigned int bits = 0;
    for (unsigned int i = 0; i < count; ++i)
        bits |= static_cast<std::uint16_t>(samples[i] + 1) & 0xFFu;
    FrameValue = static_cast<std::uint8_t>(bits);
    return 0;
}

void RivloDChannelT::AddToBins(int v, double t) {
    if (DataSet != nullptr)
        DataSet->AddToBins(v, t);
}

// A closed run keeps only its start record, and the current run also has a trailing record that
// moves along. Values 1, 1, 1, 2 at times t0 to t3 leave the records 1 at t0, 2 at t3 and 2 at t3.
// The old run is thus taken to last until the new one starts.
void RivloDChannelT::Synchronize() {
    if (!Enabled || DataSet == nullptr || Form == nullptr)
        return;
    const int v = FrameValue;
    const double t = Form->AxisTimeNow;
    const bool visible = Form->TimeAxis != nullptr && Form->TimeAxis->Minimum() <= t &&
                         t <= Form->TimeAxis->Maximum();
    YtValueT<int>* trailing = DataSet->LastSample();
    if (trailing == nullptr) {
        // The run's start and the record of its last frame; the first frame
        // counts twice in its bin.
        DataSet->Append(v, t);
        DataSet->Append(v, t);
        if (visible)
            AddToBins(v, t);
    } else if (trailing->Value == v) {
        trailing->Time = t;
    } else {
        // The old run ends here: the record of its last frame becomes the
        // start of the new one.
        *trailing = YtValueT<int>{v, t};
        DataSet->Append(v, t);
    }
    // The history grows on every cycle, but frames outside the visible range never reach the bins.
    if (visible)
        AddToBins(v, t);
}

void RivloDChannelT::RefreshSeries() {
    if (DataSet == nullptr || Series == nullptr || Form == nullptr || Form->TimeAxis == nullptr)
        return;
    const auto* bins = DataSet->BinSet();
    const double a = Form->TimeAxis->Minimum();
    const double b = Form->TimeAxis->Maximum();
    // A bin is never narrower than a frame, as narrower ones would come out empty between two
    // frames.
    const double w = std::max(Form->TimePerPixel(), Form->FramePeriodDays);
    // The negated comparisons also reject NaN. Together with the limit on the number of bins they
    // keep the cast to long below within range.
    if (bins == nullptr || !(w > 0) || !std::isfinite(a) || !std::isfinite(b) || !(a <= b) ||
        (b - a) / w > kMaxBinsDrawn) {
        Series->Clear();
        return;
    }
    BandWriterT out(*Series);
    OrValueT<int> edge;
    double start = 0.0;
    int c = 0;
    // The last bin before the left edge gives the colour with which the band enters the view.
    if (bins->GetLastBefore(a, edge, start)) {
        c = edge.Bits;
        out.Write(a, c);
    }
    // Counted steps: far from 0 a step of one bin may not change k at all.
    const double k0 = std::floor(a / w);
    const auto steps = static_cast<long>((b - a) / w) + 2;
    for (long i = 0; i <= steps; ++i) {
        const double x = (k0 + static_cast<double>(i)) * w;
        if (x > b)
            break;
        const OrValueT<int> q = bins->GetRange(x, w);
        // An empty bin writes no point, so the colour before it carries on across the gap.
        if (q.Count == 0)
            continue;
        // The previous colour ends where this bin starts.
        if (c > 0)
            out.Write(x, c);
        c = q.Bits;
        out.Write(x, c);
    }
    // Data beyond the right edge carries the band up to b; without any, the last point is the
    // start of the last filled bin.
    if (bins->GetFirstFrom(b, edge, start)) {
        if (c > 0)
            out.Write(b, c);
        out.Write(b, edge.Bits);
    }
    out.Finish();
}

void RivloDChannelT::ForgetBefore(double t) {
    if (DataSet != nullptr)
        DataSet->ForgetBeforeKeepingLast(t);
}

// ---- settings frame ----

namespace {

// The list position of the input named `name`: its shown name, else its
// identifier; -1 when the list offers none such.
int IndexOfInputName(InstrumentInputT& input, const UnicodeString& name) {
    // If several inputs share a shown name, the first one in the list is taken.
    const std::vector<VAZInput*>* list = input.GetInputList();
    if (list != nullptr)
        for (std::size_t i = 0; i < list->size(); ++i)
            if (input.GetInputDescription((*list)[i]) == name)
                return static_cast<int>(i);
    return input.IndexOfInputID(name);
}

} // namespace

TDSignalFrame_Rvl::TDSignalFrame_Rvl(TComponent* owner) : TFrame(owner) {
    SetBounds(0, 0, 320, 120);
    CheckBox_DInput = PlaceControl<TCheckBox>(this, this, "CheckBox_DInput", 8, 8, 200, 17,
                                              "Digitalkanal anzeigen");
    Label_DInput = PlaceControl<TLabel>(this, this, "Label_DInput", 8, 40, 140, 16, "Signalquelle");
    ComboBox_DInputs = PlaceControl<TComboBox>(this, this, "ComboBox_DInputs", 8, 58, 200, 21);
    ComboBox_DInputs->SetStyle(csDropDownList);
    CheckBox_DInput->OnClick = [this](TObject* s) { CheckBox_DInputClick(s); };
    ComboBox_DInputs->OnChange = [this](TObject* s) { ComboBox_DInputsChange(s); };
}

void TDSignalFrame_Rvl::SetChannel(RivloDChannelT* channel) {
    Channel = channel;
    Window = channel != nullptr ? channel->Form : nullptr;
    // The input object is fetched once here, so a channel that gets another one has to be bound
    // again.
    Input = channel != nullptr ? channel->GetInput1() : nullptr;
}

void TDSignalFrame_Rvl::Init() {
    TranslateComponent(this, PlotterDomain);
    SetTickedQuietly(false);
    RefreshInputs();
    CheckBox_DInputClick(nullptr);
}

void TDSignalFrame_Rvl::SetTickedQuietly(bool ticked) {
    // The handler runs afterwards without sender, never as a user's click.
    TNotifyEvent handler = std::move(CheckBox_DInput->OnClick);
    // Moving the handler out does not promise an empty one behind it, so it is cleared before the
    // tick changes.
    CheckBox_DInput->OnClick = nullptr;
    CheckBox_DInput->SetChecked(ticked);
    CheckBox_DInput->OnClick = std::move(handler);
}

void TDSignalFrame_Rvl::RefreshInputs() {
    if (Input != nullptr)
        Input->UpdateInputBox(ComboBox_DInputs);
}

void TDSignalFrame_Rvl::UpdateVisibility() {
    const bool shown = Channel != nullptr && Channel->IsEnabled();
    Label_DInput->SetVisible(shown);
    ComboBox_DInputs->SetVisible(shown);
}

void TDSignalFrame_Rvl::GetConfiguration(TStringList* list) {
    if (list == nullptr)
        return;
    list->Add(UnicodeString("DigitalChannel=") + (CheckBox_DInput->Checked() ? "1" : "0"));
    list->Add("DChInput=" + ComboBox_DInputs->Text());
}

// The input is chosen before the switch is applied, because switching on makes the input selected
// in the box the active one.
void TDSignalFrame_Rvl::SetConfiguration(ConfigIOT& config, unsigned version) {
    if (Input != nullptr) {
        // The channel's own input when it was saved; else the digital input
        // the creation lines name.
        const UnicodeString own = config.Read("DChInput", UnicodeString());
        // A saved name that is not found does not fall back to "DInput 0"; the index is then -1
        // and the present selection stays.
        const int index = !own.IsEmpty() ? IndexOfInputName(*Input, own)
                                         : Input->IndexOfInputID(config.Read("DInput 0", UnicodeString()));
        if (index >= 0) {
            ComboBox_DInputs->SetItemIndex(index);
            ComboBox_DInputsChange(nullptr);
        }
    }
    // Version 107 reads "DigiChannel" and 108 reads "DigitalChannel". Unlike the input, a missing
    // switch is not left alone but turned off.
    const int on = config.Read(version > 107 ? "DigitalChannel" : "DigiChannel", 0);
    SetTickedQuietly(on != 0);
    CheckBox_DInputClick(nullptr);
}

void TDSignalFrame_Rvl::CheckBox_DInputClick(TObject* Sender) {
    if (Channel == nullptr || Window == nullptr)
        return;
    // Remembered before SwitchOff, after which the window can no longer tell that it was running.
    const bool restart = Window->IsRunning() && Sender != nullptr;
    if (restart)
        Window->SwitchOff();
    if (CheckBox_DInput->Checked()) {
        Window->ActivateInput(Input);
        // Passing no sender keeps the nested handler from stopping and restarting the recorder a
        // second time.
        ComboBox_DInputsChange(nullptr);
        Channel->Enable();
    } else {
        Window->DeactivateInput(Input);
        // A running recorder has been stopped by now if a user clicked, so the channel is still
        // enabled during that stop.
        Channel->Disable();
    }
    if (restart)
        Window->SwitchOn();
}

void TDSignalFrame_Rvl::ComboBox_DInputsChange(TObject* Sender) {
    if (Window == nullptr || Input == nullptr)
        return;
    const bool restart = Window->IsRunning() && Sender != nullptr;
    if (restart)
        Window->SwitchOff();
    const int index = ComboBox_DInputs->ItemIndex();
    // With nothing selected the index is -1 and the input object keeps its present input.
    if (index >= 0)
        Input->ChangeInput(index);
    if (restart)
        Window->SwitchOn();
}

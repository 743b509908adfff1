// The scope channel's life cycle, its settings and its evaluation blocks.
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"

#include "ComCtrls.h"
#include "Inihelper.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>

namespace {

// Output-buffer data type of both endpoints: 32-bit float samples.
constexpr unsigned int kFloatSamples = 2;

// Evaluation choices of the window (y-t mode).
constexpr int kEvalNone = 0;
// These values are compared with the item index of ComboBox_Evaluation, so they must keep step
// with the order of its items.
constexpr int kEvalDecay = 1;
constexpr int kEvalHIC = 2;

} // namespace

OskelChannel::OskelChannel(TForm_Oskel* owner) : InstrumentChannelT(owner), window(owner) {}

OskelChannel::~OskelChannel() = default;

UnicodeString OskelChannel::KeySuffix(int index) {
    return " " + IntToStr(index);
}

// A hidden channel never counts as the last one. With channelCount 3 it is the channel with index
// 2, provided it is shown.
bool OskelChannel::IsLastShown() const {
    return window != nullptr && shown && index + 1 == window->channelCount;
}

VAZInput* OskelChannel::ActiveInput() const {
    return GetInput24() != nullptr ? GetInput24()->GetCurrentInput() : nullptr;
}

double OskelChannel::SettleTime(double fmin, int order, int timeIndex) {
    // The negated comparison also catches NaN, so neither a missing band limit nor an undefined
    // one reaches the division.
    if (!(fmin > 0.0))
        return 0.0;
    // For fmin 10 Hz and order 4 this gives 0.4 s without integration, 0.8 s with one and 1.2 s
    // with two.
    return (1.0 / fmin) * order * (timeIndex + 1);
}

void OskelChannel::Init() {
    // Both endpoints are used without a null check, so they must exist before this call.
    AddEndpoint(streamEndpoint);
    AddEndpoint(gatedEndpoint);
    streamEndpoint->SetInstrument(window, kFloatSamples);
    gatedEndpoint->SetInstrument(window, kFloatSamples);
    userColour = colour;

    // Creates the signal panel, the envelope series and the navigator, which the calls further
    // down and the settings methods rely on.
    InitPresentation();

    decay = std::make_unique<DecayT>();
    decay->Init(this);
    hic = std::make_unique<HICT>();
    hic->Init(this);

    if (statusBar != nullptr && statusBar->Panels()->Items(kPanelInput) != nullptr)
        statusBar->Panels()->Items(kPanelInput)->SetText(oskel::T("Mom."));
    GetInput24()->SetSensorConnected(false);
    ClearCursorLabel(kCursor1);
    ClearCursorLabel(kCursor2);

    markerImages = std::make_unique<TriggerBitmapCollectionT>();
    markerImages->DrawDefaultImages();
    markerImages->Colourize(colour);

    // Comes after the evaluations are created, because Hide ends in SwitchEvaluation, which resets
    // them and switches them off.
    Hide();
    ShowInactiveState();
}

void OskelChannel::Detach() {
    LeaveGraph(streamEndpoint);
    LeaveGraph(gatedEndpoint);
    // The modules went with the endpoints when nothing else holds them.
    chainEnd = nullptr;
    gateModule = nullptr;
    ShowInactiveState();
    // Records already completed outlive the chain, so they can still be played back once the
    // channel is detached.
    if (completeRecords > 0 && signalFrame != nullptr)
        signalFrame->EnablePlayback();
    TriggerChannelT::Detach();
}

void OskelChannel::StartCycle() {
    fillAtCycleStart = fillPosition;
    receivedThisCycle = 0;
}

// ---- Evaluation blocks ----

namespace {

RecordStateT StateOf(const OskelChannel& c) {
    // The initialisers are positional, so their order has to match the members of RecordStateT.
    return RecordStateT{c.records,         c.recordCount,   c.recordLength,
                        c.completeRecords, c.currentRecord, c.fillPosition};
}

// The block fits the buffer and starts inside the records.
bool BlockUsable(const OskelChannel& c, int offset) {
    // With recordLength 4096 and evalLength 1000, an offset of 3096 just fits (3096 + 1000 =
    // 4096), while 3097 is refused.
    return c.evalLength > 0 && static_cast<int>(c.evalBuffer.size()) >= c.evalLength &&
           offset >= 0 && offset + c.evalLength <= c.recordLength;
}

int TriggerOffset(const OskelChannel& c) {
    // The samples before the trigger come first in a record, so their number is also the index of
    // the trigger instant.
    return c.window != nullptr ? c.window->pretriggerSamples : 0;
}

} // namespace

void OskelChannel::CopyLastEvaluationBlock() {
    const int offset = TriggerOffset(*this);
    // When the block does not fit, evalBuffer keeps its former contents and the caller gets no
    // sign of it; the mean and extreme variants behave the same way.
    if (BlockUsable(*this, offset))
        RecordsLastBlock(StateOf(*this), evalBuffer.data(), evalLength, offset);
}

void OskelChannel::MeanEvaluationBlock() {
    const int offset = TriggerOffset(*this);
    if (BlockUsable(*this, offset))
        RecordsMeanBlock(StateOf(*this), evalBuffer.data(), evalLength, offset);
}

void OskelChannel::ExtremeEvaluationBlock(bool minimum) {
    const int offset = TriggerOffset(*this);
    if (BlockUsable(*this, offset))
        RecordsExtremeBlock(StateOf(*this), minimum, evalBuffer.data(), evalLength, offset);
}

namespace {

int EvaluationChoice(const TForm_Oskel* window) {
    if (window == nullptr || window->ComboBox_Evaluation == nullptr)
        return kEvalNone;
    // An index of -1, a list with nothing selected, passes through; the callers compare with >
    // kEvalNone or with one exact choice, so it counts as no evaluation.
    return window->ComboBox_Evaluation->ItemIndex();
}

bool OneTriggerPerFrame(const TForm_Oskel* window) {
    return window != nullptr && window->CheckBox_OneTriggerPerFrame != nullptr &&
           window->CheckBox_OneTriggerPerFrame->Checked();
}

// x-y mode: the orbit evaluation's choice is not "Keine Auswertung".
bool OrbitEvaluationChosen(const TForm_Oskel* window) {
    return window->evalOrbitFrame != nullptr && window->evalOrbitFrame->EvaluationChosen();
}

} // namespace

void OskelChannel::PrepareEvaluation() {
    if (window == nullptr)
        return;
    const bool xy = window->displayMode == 1;
    const bool chosen = xy ? OrbitEvaluationChosen(window) : EvaluationChoice(window) > kEvalNone;
    // Recomputed on each call and kept, since SwitchEvaluation later uses it to decide whether to
    // evaluate at once.
    evalReady = shown && displayCount != 0 && chosen && completeRecords > 0;
    if (!evalReady)
        return;
    if (xy) {
        // With one trigger per frame the x-y block is not filled here, although evalReady stays
        // true.
        if (!OneTriggerPerFrame(window))
            CopyLastEvaluationBlock();
        return;
    }
    // The block follows the displayed statistics: 1 is the minimum, 3 the maximum, 2 and 4 the
    // mean. Other modes, 5 among them, use the latest record.
    switch (statisticsMode) {
    case 1:
        ExtremeEvaluationBlock(true);
        break;
    case 2:
    case 4:
        MeanEvaluationBlock();
        break;
    case 3:
        ExtremeEvaluationBlock(false);
        break;
    default:
        CopyLastEvaluationBlock();
        break;
    }
    // The choice between the two is not tested here; SwitchEvaluation is where the one not chosen
    // gets switched off.
    if (decay != nullptr)
        decay->Evaluate();
    if (hic != nullptr)
        hic->Evaluate();
}

namespace {

// An evaluation runs while chosen for a shown channel, and evaluates at once
// when a block is ready; otherwise it is reset and off.
template <class Evaluation> void SwitchOne(Evaluation* evaluation, bool on, bool ready) {
    if (evaluation == nullptr)
        return;
    if (on) {
        evaluation->SwitchOn();
        if (ready)
            evaluation->Evaluate();
    } else {
        evaluation->Reset();
        evaluation->SwitchOff();
    }
}

} // namespace

void OskelChannel::SwitchEvaluation() {
    // Depends on shown and evalReady being up to date, which is why Show and Hide set shown before
    // they call this.
    const int choice = EvaluationChoice(window);
    SwitchOne(decay.get(), choice == kEvalDecay && shown, evalReady);
    SwitchOne(hic.get(), choice == kEvalHIC && shown, evalReady);
}

void OskelChannel::ShowEvaluation() {
    if (decay != nullptr)
        decay->UpdateChart();
    if (hic != nullptr)
        hic->UpdateChart();
}

void OskelChannel::ClearEvaluation() {
    if (decay != nullptr)
        decay->Reset();
    if (hic != nullptr)
        hic->Reset();
    // Keeps a later SwitchEvaluation from evaluating the block of data that has just been
    // discarded.
    evalReady = false;
}

// ---- Settings ----

void OskelChannel::GetConfiguration(TStringList* list, int keyIndex) {
    if (list == nullptr)
        return;
    // A caller may name another channel's index, so that the lines written here can be read by
    // that channel; CopySettingsTo depends on this.
    const UnicodeString suffix = KeySuffix(keyIndex < 0 ? index : keyIndex);
    // The signal panel expects the equals sign within the suffix, whereas the evaluations get the
    // bare suffix.
    if (signalFrame != nullptr)
        signalFrame->GetConfiguration(list, suffix + "=");
    if (window != nullptr && window->variant == 2) {
        if (decay != nullptr)
            decay->GetConfiguration(list, suffix);
        if (hic != nullptr)
            hic->GetConfiguration(list, suffix);
    }
    if (axis != nullptr) {
        list->Add("YMin" + suffix + "=" + FloatToStr(axis->Minimum()));
        list->Add("YMax" + suffix + "=" + FloatToStr(axis->Maximum()));
    }
    list->Add("Color" + suffix + "=" + IntToStr(static_cast<int>(colour)));
    list->Add("UserColor" + suffix + "=" + IntToStr(static_cast<int>(userColour)));
}

void OskelChannel::SetConfiguration(ConfigIOT& config) {
    const UnicodeString suffix = KeySuffix(index);
    if (signalFrame != nullptr)
        signalFrame->SetConfiguration(config, suffix, 1);
    if (window != nullptr && window->variant == 2) {
        if (decay != nullptr)
            decay->SetConfiguration(config, suffix);
        if (hic != nullptr)
            hic->SetConfiguration(config, suffix);
    }
    double lo = -10000.0;
    double hi = 10000.0;
    if (window != nullptr && window->yConstraints != nullptr) {
        lo = window->yConstraints->min;
        hi = window->yConstraints->max;
    }
    // Each limit has its own default. If only YMax = 50 is stored and the bounds are ±10000, the
    // range becomes -10000 to 50.
    const double min = config.Read("YMin" + suffix, lo);
    const double max = config.Read("YMax" + suffix, hi);
    // A stored range that is no range falls back to the bounds.
    if (std::isfinite(min) && std::isfinite(max) && min < max) {
        lo = min;
        hi = max;
    }
    if (navigator != nullptr)
        navigator->auto_scale(lo, hi);
    // The current colours serve as defaults, so settings without these keys leave them unchanged.
    colour = static_cast<TColor>(config.Read("Color" + suffix, static_cast<int>(colour)));
    userColour =
        static_cast<TColor>(config.Read("UserColor" + suffix, static_cast<int>(userColour)));
    ApplyColour();
}

void OskelChannel::CopySettingsTo(OskelChannel* target) {
    if (target == nullptr || target == this)
        return;
    TStringList lines;
    // The keys must carry the target's index, because SetConfiguration looks up only keys with the
    // suffix of its own channel.
    GetConfiguration(&lines, target->index);
    ConfigIOT reader(&lines);
    // Saved before the read, which overwrites the target's colour with the one from this channel.
    const TColor ownColour = target->colour;
    target->SetConfiguration(reader);
    target->colour = ownColour;
    target->userColour = ownColour;
    // SetConfiguration has already painted the target in the copied colour, so its elements have
    // to be coloured once more.
    target->ApplyColour();
}

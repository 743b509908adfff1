// Head injury criterion: the window search, the per-channel evaluation and
// its panel.
#include "OskelHIC.h"

#include "OskelChannel.h"
#include "OskelForm.h"

#include "Chart.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "TreeList.h"
#include "VAZEndpoint.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>

using oskel::T;

// ---- The search ----

namespace oskel {

int HICRunningSums(const float* x, int count, bool untilZeroCrossing, double* sums) {
    if (x == nullptr || sums == nullptr || count <= 0)
        return 0;
    const double sign = x[0] < 0.0f ? -1.0 : 1.0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const double v = x[i];
        if (untilZeroCrossing && !(sign * v > 0.0))
            return i;
        sum += std::fabs(v);
        sums[i] = sum;
    }
    return count;
}

HICWindowT HICSearch(const double* sums, int n, int maxWidth) {
    HICWindowT result;
    if (sums == nullptr || n < 2)
        return result;
    const int widest = std::min(maxWidth, n - 1);
    for (int j = 1; j <= widest; ++j) {
        double bestSum = sums[j] - sums[0];
        int bestEnd = j;
        for (int k = j + 1; k < n; ++k) {
            const double s = sums[k] - sums[k - j];
            if (s > bestSum) {
                bestSum = s;
                bestEnd = k;
            }
        }
        if (!(bestSum > 0.0))
            continue;
        const double e = j * std::pow(bestSum / j, 2.5);
        if (e > result.best) {
            result.best = e;
            result.start = bestEnd - j;
            result.end = bestEnd;
        }
    }
    return result;
}

double HICValue(double best, double dtMs, double siMultiplier) {
    return best * std::pow(siMultiplier * kInverseGravity, 2.5) * dtMs * 0.001;
}

} // namespace oskel

// ---- HICT ----

namespace {

constexpr int kRows = 4;

// A time in ms: seconds from 1000 ms on; "--" at or below the lower bound
// (t1 shows 0, the end and duration do not).
UnicodeString TimeText(double ms, bool zeroIsTime) {
    if (ms >= 1000.0)
        return DoubleToAmp(ms * 0.001) + " s";
    if (ms > 0.0 || (zeroIsTime && ms == 0.0))
        return DoubleToAmp(ms) + " ms";
    return "--";
}

TFrame_HIC* PanelOf(const TForm_Oskel* window) {
    return window != nullptr ? window->hicFrame : nullptr;
}

} // namespace

void HICT::Init(OskelChannel* owner) {
    channel = owner;
    window = owner != nullptr ? owner->window : nullptr;
    TFrame_HIC* panel = PanelOf(window);
    if (panel != nullptr && panel->cxTreeList_HIC != nullptr && owner != nullptr) {
        row = panel->cxTreeList_HIC->Items(owner->index);
        beginColumn = panel->cxCol_Begin;
        endColumn = panel->cxCol_End;
        durationColumn = panel->cxCol_Duration;
        valueColumn = panel->cxCol_HIC;
        showColumn = panel->cxCol_Show;
        if (row != nullptr)
            row->SetValues(kColShow, 1);
    }
    TChart* chart = owner != nullptr && owner->mainSeries != nullptr
                        ? owner->mainSeries->ParentChart()
                        : (window != nullptr ? window->Chart1 : nullptr);
    if (chart != nullptr) {
        timeAxis = chart->BottomAxis();
        windowBand = new TColorBandTool(chart);
        windowBand->SetParentChart(chart);
        windowBand->SetAxis(timeAxis);
        windowBand->Color =
            owner->mainSeries != nullptr ? owner->mainSeries->SeriesColor() : owner->colour;
        windowBand->Transparency = 50;
        windowBand->StartLine.Visible = false;
        windowBand->EndLine.Visible = false;
        windowBand->SetActive(false);
    }
}

void HICT::SwitchOn() {
    active = true;
    AllocateBuffer();
    if (TFrame_HIC* panel = PanelOf(window); panel != nullptr && channel != nullptr)
        panel->SetRowVisible(channel->index, true);
}

void HICT::SwitchOff() {
    FreeBuffer();
    active = false;
    if (TFrame_HIC* panel = PanelOf(window); panel != nullptr && channel != nullptr)
        panel->SetRowVisible(channel->index, false);
    valid = false;
}

void HICT::Reset() {
    valid = false;
    if (row != nullptr)
        for (int column : {kColBegin, kColEnd, kColDuration, kColHIC})
            SetCell(column, "--");
    if (windowBand != nullptr)
        windowBand->SetActive(false);
}

void HICT::Evaluate() {
    if (!active || channel == nullptr || window == nullptr || !channel->evalReady)
        return;
    TFrame_HIC* panel = PanelOf(window);
    const double dt = window->sampleIntervalMs;
    const int count = static_cast<int>(std::min<std::size_t>(
        {sumLength, runningSum.size(), channel->evalBuffer.size(),
         static_cast<std::size_t>(std::max(channel->evalLength, 0))}));
    const int range = panel != nullptr && panel->ComboBox_HICRange != nullptr
                          ? panel->ComboBox_HICRange->ItemIndex()
                          : 0;

    valid = false;
    int n = oskel::HICRunningSums(channel->evalBuffer.data(), count, range <= 0,
                                  runningSum.data());
    oskel::HICWindowT found;
    if (dt > 0.0) {
        if (range > 0)
            n = std::min(n, static_cast<int>(std::floor(range * 100.0 / dt + 0.5)));
        const double w = panel != nullptr ? panel->MaximumDurationMs() : 15.0;
        int widest = n - 1;
        if (w > 0.0)
            widest = static_cast<int>(std::min(std::floor(w / dt + 0.5), double(n)));
        found = oskel::HICSearch(runningSum.data(), n, widest);
    }
    evaluatedLength = static_cast<unsigned>(std::max(n, 0));
    if (found.best > 0.0) {
        t1 = found.start * dt;
        t2 = found.end * dt;
        duration = t2 - t1;
        const double q =
            channel->streamEndpoint != nullptr ? channel->streamEndpoint->GetSIMultiplier() : 1.0;
        hic = oskel::HICValue(found.best, dt, q);
        valid = true;
    }
    ShowResults();
}

void HICT::ShowResults() {
    if (!valid)
        t1 = t2 = duration = hic = -1.0;
    SetCell(kColBegin, TimeText(t1, true));
    SetCell(kColEnd, TimeText(t2, false));
    SetCell(kColDuration, TimeText(duration, false));
    SetCell(kColHIC, hic > 0.0 ? DoubleToAmp(hic) : UnicodeString("--"));
}

void HICT::UpdateChart() {
    if (windowBand == nullptr)
        return;
    if (valid && ShowState() != 0) {
        windowBand->StartValue = t1;
        windowBand->EndValue = t2;
        windowBand->SetActive(true);
    } else {
        windowBand->SetActive(false);
    }
}

void HICT::AllocateBuffer() {
    if (!active)
        return;
    std::vector<double>().swap(runningSum);
    const int length = channel != nullptr ? std::max(channel->evalLength, 0) : 0;
    sumLength = static_cast<unsigned>(length);
    if (length > 0)
        runningSum.assign(static_cast<std::size_t>(length), 0.0);
}

void HICT::FreeBuffer() {
    std::vector<double>().swap(runningSum);
    sumLength = 0;
}

UnicodeString HICT::GetReportText() const {
    const TFrame_HIC* panel = PanelOf(window);
    return "HIC= " + CellText(kColHIC) + "  t1=" + CellText(kColBegin) +
           "  t2=" + CellText(kColEnd) + "  dt=" + CellText(kColDuration) + " (max=" +
           (panel != nullptr ? panel->TypeText() : UnicodeString()) + " ms)";
}

void HICT::GetConfiguration(TStringList* list, const UnicodeString& suffix) const {
    if (list != nullptr)
        list->Add("HICShowLimits" + suffix + "=" + IntToStr(ShowState()));
}

void HICT::SetConfiguration(ConfigIOT& config, const UnicodeString& suffix) {
    const int show = config.Read("HICShowLimits" + suffix, ShowState());
    // Only the three states of the check cell are taken.
    if (row != nullptr && show >= -1 && show <= 1)
        row->SetValues(kColShow, show);
}

int HICT::ShowState() const {
    if (row == nullptr)
        return 1;
    const TcxValue value = row->Values(kColShow);
    return value.IsNumber() ? value.AsInteger() : 1;
}

UnicodeString HICT::CellText(int column) const {
    const TFrame_HIC* panel = PanelOf(window);
    return panel != nullptr && channel != nullptr ? panel->CellText(channel->index, column)
                                                  : UnicodeString();
}

void HICT::SetCell(int column, const UnicodeString& text) {
    if (row != nullptr)
        row->SetValues(column, text);
}

// ---- TFrame_HIC ----

TFrame_HIC::TFrame_HIC(TComponent* AOwner) : OskelPanelFrame(AOwner) {
    SetName("Frame_HIC");
    SetBounds(0, 0, 520, 150);
    Label_HICRange =
        PlaceControl<TLabel>(this, this, "Label_HICRange", 8, 8, 130, 14, "Bewerteter Zeitraum:");
    ComboBox_HICRange = PlaceControl<TComboBox>(this, this, "ComboBox_HICRange", 140, 4, 120, 21);
    ComboBox_HICRange->SetStyle(csDropDownList);
    Label_HICType =
        PlaceControl<TLabel>(this, this, "Label_HICType", 276, 8, 90, 14, "Maximale Dauer:");
    ComboBox_HICType = PlaceControl<TComboBox>(this, this, "ComboBox_HICType", 370, 4, 100, 21);
    ComboBox_HICType->SetStyle(csDropDownList);
    VrNumEdit_HICTime = PlaceControl<VAzNumEdit>(this, this, "VrNumEdit_HICTime", 370, 30, 80, 21);
    VrNumEdit_HICTime->SetDecimals(3);
    VrNumEdit_HICTime->SetMinValue(0.1);
    VrNumEdit_HICTime->SetMaxValue(1000.0);
    VrNumEdit_HICTime->SetValue(1.0);
    Label_HICTimeUnit =
        PlaceControl<TLabel>(this, this, "Label_HICTimeUnit", 454, 34, 20, 14, "ms");

    cxTreeList_HIC = PlaceControl<TcxTreeList>(this, this, "cxTreeList_HIC", 8, 56, 504, 90);
    const char* captions[] = {"Beginn [ms]", "Ende [ms]", "Dauer [ms]", "HIC-Wert", "Zeigen"};
    TcxTreeListColumn* columns[5] = {};
    for (int c = 0; c < 5; ++c) {
        columns[c] = cxTreeList_HIC->CreateColumn();
        columns[c]->Caption = captions[c];
        columns[c]->ReadOnly = c != HICT::kColShow;
    }
    cxCol_Begin = columns[HICT::kColBegin];
    cxCol_End = columns[HICT::kColEnd];
    cxCol_Duration = columns[HICT::kColDuration];
    cxCol_HIC = columns[HICT::kColHIC];
    cxCol_Show = columns[HICT::kColShow];
    cxCol_Show->Kind = ckCheckBox;
    cxCol_Show->AllowGrayed = true;
    for (int r = 0; r < kRows; ++r) {
        TcxTreeListNode* node = cxTreeList_HIC->Add();
        for (int c = HICT::kColBegin; c <= HICT::kColHIC; ++c)
            node->SetValues(c, "--");
        node->SetValues(HICT::kColShow, 1);
        node->Visible = false;
    }

    ComboBox_HICRange->OnChange = [this](TObject* s) { ComboBox_HICRangeChange(s); };
    ComboBox_HICType->OnChange = [this](TObject* s) { ComboBox_HICTypeChange(s); };
    VrNumEdit_HICTime->OnExit = [this](TObject* s) { VrNumEdit_HICTimeExit(s); };
    cxCol_Show->OnEditValueChanged = [this](TObject* s) {
        cxCol_ShowPropertiesEditValueChanged(s);
    };
    cxTreeList_HIC->OnCustomDrawDataCell = [this](TcxTreeList* sender, TCanvas& canvas,
                                                  TcxTreeListNode* node,
                                                  TcxTreeListColumn* column, const TRect& rect,
                                                  bool& done) {
        cxTreeList_HICCustomDrawDataCell(sender, canvas, node, column, rect, done);
    };

    Localize();
    ComboBox_HICRange->SetItemIndex(0);
    ComboBox_HICType->SetItemIndex(0);
    VrNumEdit_HICTime->SetVisible(false);
    Label_HICTimeUnit->SetVisible(false);
}

void TFrame_HIC::Localize() {
    Label_HICRange->SetCaption(T("Bewerteter Zeitraum:"));
    Label_HICType->SetCaption(T("Maximale Dauer:"));
    cxCol_Begin->Caption = T("Beginn [ms]");
    cxCol_End->Caption = T("Ende [ms]");
    cxCol_Duration->Caption = T("Dauer [ms]");
    cxCol_HIC->Caption = T("HIC-Wert");
    cxCol_Show->Caption = T("Zeigen");

    const int range = ComboBox_HICRange->ItemIndex();
    ComboBox_HICRange->Items()->Clear();
    ComboBox_HICRange->Items()->Add(T("bis 1.Nullstelle"));
    for (int r = 1; r <= kRangeSteps; ++r)
        ComboBox_HICRange->Items()->Add(IntToStr(r * 100) + " ms");
    ComboBox_HICRange->SetItemIndex(range);

    const int type = ComboBox_HICType->ItemIndex();
    ComboBox_HICType->Items()->Clear();
    ComboBox_HICType->Items()->Add("HIC 15");
    ComboBox_HICType->Items()->Add("HIC 36");
    ComboBox_HICType->Items()->Add(T("Zeit vorgeben"));
    ComboBox_HICType->Items()->Add(T("gesamte Zeit"));
    ComboBox_HICType->SetItemIndex(type);
}

void TFrame_HIC::EvaluateAll() {
    if (window == nullptr)
        return;
    for (int i = 0; i < kRows; ++i)
        if (OskelChannel* c = window->GetChannel(i); c != nullptr && c->hic != nullptr)
            c->hic->Evaluate();
}

void TFrame_HIC::ComboBox_HICRangeChange(TObject* /*Sender*/) {
    EvaluateAll();
}

void TFrame_HIC::ComboBox_HICTypeChange(TObject* /*Sender*/) {
    VrNumEdit_HICTime->SetVisible(ComboBox_HICType->ItemIndex() == kTypeUserTime);
    Label_HICTimeUnit->SetVisible(VrNumEdit_HICTime->Visible());
    EvaluateAll();
}

void TFrame_HIC::VrNumEdit_HICTimeExit(TObject* /*Sender*/) {
    if (VrNumEdit_HICTime->Changed())
        EvaluateAll();
}

void TFrame_HIC::cxCol_ShowPropertiesEditValueChanged(TObject* /*Sender*/) {
    // The handler runs while the editor is open: the cell takes the new
    // state first, which the band then reads.
    if (cxTreeList_HIC->IsEditing())
        cxTreeList_HIC->PostEditValue();
    TcxTreeListNode* node = cxTreeList_HIC->FocusedNode();
    if (window == nullptr || node == nullptr)
        return;
    if (OskelChannel* c = window->GetChannel(node->Index()); c != nullptr && c->hic != nullptr)
        c->hic->UpdateChart();
}

void TFrame_HIC::cxTreeList_HICCustomDrawDataCell(TcxTreeList* /*Sender*/, TCanvas& ACanvas,
                                                  TcxTreeListNode* ANode,
                                                  TcxTreeListColumn* /*AColumn*/,
                                                  const TRect& /*ARect*/, bool& /*ADone*/) {
    if (window == nullptr || ANode == nullptr)
        return;
    if (const OskelChannel* c = window->GetChannel(ANode->Index())) {
        ACanvas.Font.Color = c->colour;
        ACanvas.Brush.Color = clWhite;
    }
}

void TFrame_HIC::GetConfiguration(TStringList* list) const {
    if (list == nullptr)
        return;
    list->Add("HICType=" + IntToStr(ComboBox_HICType->ItemIndex()));
    list->Add("HICRange=" + IntToStr(ComboBox_HICRange->ItemIndex()));
    list->Add("HICTime=" + VrNumEdit_HICTime->Text());
}

void TFrame_HIC::SetConfiguration(ConfigIOT& config) {
    // An index outside the lists keeps the current choice.
    const int type = config.Read("HICType", ComboBox_HICType->ItemIndex());
    if (type >= 0 && type < ComboBox_HICType->Items()->Count())
        ComboBox_HICType->SetItemIndex(type);
    ComboBox_HICTypeChange(nullptr);
    VrNumEdit_HICTime->SetValue(config.Read("HICTime", VrNumEdit_HICTime->Value()));
    const int range = config.Read("HICRange", ComboBox_HICRange->ItemIndex());
    if (range >= 0 && range < ComboBox_HICRange->Items()->Count())
        ComboBox_HICRange->SetItemIndex(range);
    ComboBox_HICRangeChange(nullptr);
}

double TFrame_HIC::MaximumDurationMs() const {
    switch (ComboBox_HICType->ItemIndex()) {
    case kTypeHIC15:
        return 15.0;
    case kTypeHIC36:
        return 36.0;
    case kTypeUserTime:
        return VrNumEdit_HICTime->Value();
    default:
        return 0.0;
    }
}

UnicodeString TFrame_HIC::RangeText() const {
    const int range = ComboBox_HICRange->ItemIndex();
    return range >= 0 && range < ComboBox_HICRange->Items()->Count()
               ? ComboBox_HICRange->Items()->Strings(range)
               : UnicodeString();
}

UnicodeString TFrame_HIC::CellText(int row, int column) const {
    if (row < 0 || row >= cxTreeList_HIC->Count() || column < HICT::kColBegin ||
        column > HICT::kColHIC)
        return UnicodeString();
    return cxTreeList_HIC->Items(row)->Values(column).AsString();
}

UnicodeString TFrame_HIC::TypeText() const {
    switch (ComboBox_HICType->ItemIndex()) {
    case kTypeHIC15:
        return "15";
    case kTypeHIC36:
        return "36";
    case kTypeUserTime:
        return VrNumEdit_HICTime->Text();
    case kTypeWholeTime:
        return window != nullptr && window->VrNumEdit_Posttrigger != nullptr
                   ? window->VrNumEdit_Posttrigger->Text()
                   : UnicodeString();
    default:
        return UnicodeString();
    }
}

void TFrame_HIC::SetRowVisible(int index, bool visible) {
    if (index >= 0 && index < cxTreeList_HIC->Count())
        cxTreeList_HIC->Items(index)->Visible = visible;
}

bool TFrame_HIC::RowVisible(int index) const {
    return index >= 0 && index < cxTreeList_HIC->Count() && cxTreeList_HIC->Items(index)->Visible;
}

#include "ChartCursor.h"

#include "Chart.h"
#include "Inihelper.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <cmath>

ChartCursorT::ChartCursorT(TCursorTool* tool, TLabel* timeLabel, TCheckBox* activeBox,
                           TGroupBox* groupBox, TVrSpinner* spinner)
    : Tool(tool), TimeLabel(timeLabel), ActiveBox(activeBox), GroupBox(groupBox),
      Spinner(spinner) {}

double ChartCursorT::XValue() const { return Tool ? Tool->XValue() : 0.0; }

void ChartCursorT::SetXValue(double x) {
    if (Tool)
        Tool->SetXValue(x);
}

bool ChartCursorT::IsOn() const { return ActiveBox && ActiveBox->Checked(); }

void ChartCursorT::GetConfiguration(TStringList* list, const UnicodeString& suffix) const {
    if (!list)
        return;
    list->Add("CursorOn" + suffix + UnicodeString(IsOn() ? "1" : "0"));
    list->Add("Cursor_t" + suffix + FloatToStr(XValue()));
}

void ChartCursorT::SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix) {
    double x = reader.Read("Cursor_t" + suffix, XValue());
    // A damaged value must not put the cursor nowhere.
    if (std::isfinite(x))
        SetXValue(x);
    bool on = reader.Read("CursorOn" + suffix, IsOn());
    if (ActiveBox)
        ActiveBox->SetChecked(on);
}

// The window's own controls beside the overview and the Analyse page, and
// the per-axis controls that the channels are handed by name.
#include "Pellam4150Form.h"

#include "Frame_Config_MemoChoice.h"

#include <string>

void TForm_Pellam4150::BindAxisControls(int axis) {
    Pellam4150Channel& c = *axis_channels[axis];
    const std::string k = "_K" + std::to_string(axis + 1);
    auto bind = [this, &k](auto*& member, const char* prefix) {
        using ControlT = std::remove_reference_t<decltype(*member)>;
        member = dynamic_cast<ControlT*>(FindComponent(UnicodeString((prefix + k).c_str())));
    };
    bind(c.Chart1_Time, "Chart1_Time");
    bind(c.Chart2_Frequenz, "Chart2_Frequenz");
    bind(c.Chart3_Frequenz, "Chart3_Frequenz");
    bind(c.Series_t1, "Series_t1");
    bind(c.Series_BadAss_t1, "Series_BadAss_t1");
    bind(c.Series_f2, "Series_f2");
    bind(c.Series_BadAss_f2, "Series_BadAss_f2");
    bind(c.Series_BadAss_f3, "Series_BadAss_f3");
    bind(c.Series_WarnLevel_f3, "Series_WarnLevel_f3");
    bind(c.Series_Critical_f3, "Series_Critical_f3");
    bind(c.LabelSeries_t1, "LabelSeries_t1");
    bind(c.Label_Y1Axis, "Label_Y1Axis");
    bind(c.Label_Y2Axis, "Label_Y2Axis");
    bind(c.Label_Y3Axis, "Label_Y3Axis");
    bind(c.ChartTool_t1Arrows, "ChartTool_t1Arrows");
    bind(c.VrBButton_t1ZoomIn, "VrBButton_t1ZoomIn");
    bind(c.VrBButton_t1ZoomOut, "VrBButton_t1ZoomOut");
    bind(c.ChartTool_Y1Arrows, "ChartTool_Y1Arrows");
    bind(c.VrBButton_Y1ZoomIn, "VrBButton_Y1ZoomIn");
    bind(c.VrBButton_Y1ZoomOut, "VrBButton_Y1ZoomOut");
    bind(c.ChartTool_f2Arrows, "ChartTool_f2Arrows");
    bind(c.VrBButton_f2ZoomIn, "VrBButton_f2ZoomIn");
    bind(c.VrBButton_f2ZoomOut, "VrBButton_f2ZoomOut");
    bind(c.ChartTool_Y2Arrows, "ChartTool_Y2Arrows");
    bind(c.VrBButton_Y2ZoomIn, "VrBButton_Y2ZoomIn");
    bind(c.VrBButton_Y2ZoomOut, "VrBButton_Y2ZoomOut");
    bind(c.ChartTool_f3Arrows, "ChartTool_f3Arrows");
    bind(c.VrBButton_f3ZoomIn, "VrBButton_f3ZoomIn");
    bind(c.VrBButton_f3ZoomOut, "VrBButton_f3ZoomOut");
    bind(c.ChartTool_Y3Arrows, "ChartTool_Y3Arrows");
    bind(c.VrBButton_Y3ZoomIn, "VrBButton_Y3ZoomIn");
    bind(c.VrBButton_Y3ZoomOut, "VrBButton_Y3ZoomOut");
    bind(c.StringGrid_Analyze, "StringGrid_Analyze");
    bind(c.Panel_Analyze, "Panel_Analyze");
    bind(c.Label_NoData, "Label_NoData");
    bind(c.Label_NoMaximum, "Label_NoMaximum");
    bind(c.ChartTool_t1ColorBand_1, "ChartTool_t1ColorBand_1");
    bind(c.ChartTool_t1ColorBand_2, "ChartTool_t1ColorBand_2");
    bind(c.ChartTool_f1ColorLine, "ChartTool_f1ColorLine");
    c.TabSheet_Signal =
        FindNamed<TTabSheet>(("TabSheet_Signal_" + std::to_string(axis + 1)).c_str());
    c.CheckBox_Limit = nullptr;
    if (Frame_Config_MemoChoice) {
        const char letter[] = {"XYZ"[axis], 0};
        c.CheckBox_Limit = dynamic_cast<TCheckBox*>(
            Frame_Config_MemoChoice->FindComponent(UnicodeString("CheckBox_Limit") + letter));
    }
}

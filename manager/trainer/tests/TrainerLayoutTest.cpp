// Every window of the training demo as a user sees it while it runs: the
// program started as scripts/run starts it, with all instrument plug-ins
// beside it, and each window that is showing shortly before the program
// closes itself walked by the layout check, and each brand footer drawn as
// the program draws it.
#include "trainerprogram.h"

#include "BrandFooterCheck.h"
#include "ProgramRunFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace program_run_test;

class TrainerLayoutTest : public ProgramRunFixtureT {
protected:
    TrainerLayoutTest()
        : ProgramRunFixtureT("trainerlayout", "ConfigTrainer", PX_TRAINER_DEMO_DIR,
                             {"Pexaro.ini", "Sensors.Template.ini", "TrainerDemo.pws"}) {}
    void SetUp() override {
        ProgramRunFixtureT::SetUp();
        AddAllPlugins(PX_PLUGIN_DIR);
    }
};

// Findings not fixed yet, each with why; the test fails when one is gone,
// so the list only shrinks.
const std::set<std::string> Allowed = {
    // Wind-turbine window, mode page: the place list and the plant part's pages
    // stand at fixed places over rows of the description that move down when
    // its first line wraps; the plant part's settings are taller than its pages,
    // "spez. Anlagenwert" and "hh:mm:ss" wider than their boxes.
    "outside "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.PageControl_WindEnergiePlant.TabSheet_FirstMeasurement.Frame_Config_WindEnergy1",
    "outside "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.PageControl_WindEnergiePlant.TabSheet_ThirdMeasurement.Frame_Config_WindEnergy3",
    "overlap "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.Memo_Choice / "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.ComboBox_Place",
    "overlap "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.Memo_Choice / "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.PageControl_WindEnergiePlant",
    "text "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.PageControl_WindEnergiePlant.TabSheet_FirstMeasurement.Frame_Config_WindEnergy1."
    "Label1",
    "text "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.PageControl_WindEnergiePlant.TabSheet_FirstMeasurement.Frame_Config_WindEnergy1."
    "Label_SpecificValue",
    "text "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.PageControl_WindEnergiePlant.TabSheet_ThirdMeasurement.Frame_Config_WindEnergy3."
    "Label1",
    "text "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.PageControl_WindEnergiePlant.TabSheet_ThirdMeasurement.Frame_Config_WindEnergy3."
    "Label_SpecificValue",
    "texts overlap "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.Memo_Choice / "
    "Form_PellamMulti_2.PageControl1.TabSheet_Choice.Frame_Config_MemoChoice.Panel_Config_"
    "MemoChoice.ComboBox_Place",
    // Balancer: walked page by page, its setup categories lie over one another,
    // the history buttons are stacked on one another, and captions of the
    // correction pages are wider than their boxes.
    "outside Form_Equon.PageControl_Main.TabSheet_Setup.CategoryPanelGroup_Setup.CategoryPanel_Aim",
    "outside "
    "Form_Equon.PageControl_Main.TabSheet_Setup.CategoryPanelGroup_Setup.CategoryPanel_Misc."
    "TBlockingPanel",
    "outside "
    "Form_Equon.PageControl_Main.TabSheet_Setup.CategoryPanelGroup_Setup.CategoryPanel_Rotor",
    "outside "
    "Form_Equon.PageControl_Main.TabSheet_Setup.CategoryPanelGroup_Setup.CategoryPanel_Rotorlist."
    "TBlockingPanel",
    "outside "
    "Form_Equon.PageControl_Main.TabSheet_Setup.CategoryPanelGroup_Setup.CategoryPanel_Units."
    "TBlockingPanel",
    "outside "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_Q / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_U",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_Q / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_a",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_Q / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_m",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_Q / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_v",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_Q / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_x",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_U / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_a",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_U / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_m",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_U / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_v",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_U / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_x",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_m / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_a",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_m / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_v",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_m / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_x",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_v / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_a",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_x / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_a",
    "overlap "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_x / "
    "Form_Equon.PageControl_Main.TabSheet_Tools.PageControl_Tools.TabSheet_Journey.Panel_Journey."
    "Panel_JourneyButtons.Panel_HistoryButtons.SpeedButton_v",
    "text "
    "Form_Equon.PageControl_Main.TabSheet_Setup.CategoryPanelGroup_Setup.CategoryPanel_MassChange."
    "Frame_CorrectionPreset_1.Panel_Border.Frame_CorrectionSetup.PageControl_Measures.TabSheet_"
    "MassList.Label_MasslistMountingMass",
    "text "
    "Form_Equon.PageControl_Main.TabSheet_Setup.CategoryPanelGroup_Setup.CategoryPanel_MassChange."
    "Frame_CorrectionPreset_1.Panel_Border.Frame_CorrectionSetup.PageControl_Measures.TabSheet_"
    "MassList.Label_MaxMasslistLength",
    "text "
    "Form_Equon.PageControl_Main.TabSheet_Setup.CategoryPanelGroup_Setup.CategoryPanel_MassChange."
    "Frame_CorrectionPreset_1.Panel_Border.Frame_CorrectionSetup.PageControl_Measures.TabSheet_"
    "RadialDrilling.Label_MaxNumDrills",
    "text "
    "Form_Equon.PageControl_Main.TabSheet_Setup.CategoryPanelGroup_Setup.CategoryPanel_MassChange."
    "Frame_CorrectionPreset_2.Panel_Border.Frame_CorrectionSetup.PageControl_Measures.TabSheet_"
    "MassList.Label_MasslistMountingMass",
    "text "
    "Form_Equon.PageControl_Main.TabSheet_Setup.CategoryPanelGroup_Setup.CategoryPanel_MassChange."
    "Frame_CorrectionPreset_2.Panel_Border.Frame_CorrectionSetup.PageControl_Measures.TabSheet_"
    "MassList.Label_MaxMasslistLength",
    "text "
    "Form_Equon.PageControl_Main.TabSheet_Setup.CategoryPanelGroup_Setup.CategoryPanel_MassChange."
    "Frame_CorrectionPreset_2.Panel_Border.Frame_CorrectionSetup.PageControl_Measures.TabSheet_"
    "RadialDrilling.Label_MaxNumDrills",
    // FFT analyzer: the display page's speed buttons and the copy button
    // without picture, the mode combo's text drawn twice (another change's),
    // settings pages with controls outside their pages, overlapping or cut.
    "blank "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_SplitZoomMax",
    "blank "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_"
    "SplitZoomOneScale",
    "blank TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_ZoomMax",
    "blank "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_ZoomOneScale",
    "blank TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_fScale",
    "blank "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Peak.PageControl_Peak.TabSheet_"
    "PeakList.BitBtn_CopyPeaks",
    "outside "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_BearingDiagnostics.Frame_Bearing."
    "PageControl_BearingDiagnostics",
    "outside "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_ExtendedFFT.Frame_FFT.Label_"
    "fresUnit",
    "outside "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Markers.Frame_Marker_f.ComboBox_"
    "SpeedInputs",
    "outside "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Markers.Frame_Marker_f.Label_"
    "SpeedInputs",
    "outside "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Markers.Frame_Marker_f.cxTreeList_"
    "Markers",
    "outside "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Peak.PageControl_Peak.TabSheet_"
    "PeakSettings.Panel_PeakListDrawSettings",
    "outside "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Peak.PageControl_Peak.TabSheet_"
    "PeakSettings.Panel_PeakListSeaLevel",
    "outside "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Signal.Frame_Signals.PageControl_"
    "Signal.ColorTabSheet_1.Frame_Signal_1.GroupBox_Measuring",
    "overlap "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_YLockAutoscale / "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_Display.VrSpinner_Y",
    "text "
    "TForm_Fennic.Panel_Controls.PageControl_Settings.TabSheet_DataTransfer.Frame_Export.GroupBox_"
    "Format.RadioButton_EMF",
    // 3D analyzer (another change's): speed and bit buttons without picture,
    // the frequency zoom buttons outside the chart, the mode combo outside its
    // page and drawn twice, the display page's old controls under its chart
    // settings frame.
    "blank TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_fScale",
    "blank "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox1."
    "BitBtn_Less3D",
    "blank "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox1."
    "BitBtn_More3D",
    "blank "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox2."
    "BitBtn_ZoomIn",
    "blank "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox2."
    "BitBtn_ZoomOut",
    "cut "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Trigger.ComboBoxWithIndex_Trigger",
    "outside "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Signal.Frame_Signals.PageControl_"
    "Signal.ColorTabSheet_1.Frame_Signal_1.GroupBox_Measuring",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor3D.GroupBox_"
    "Cursor1 / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor3D.CheckBox_"
    "Cursor1_Active",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor3D.GroupBox_"
    "Cursor2 / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor3D.CheckBox_"
    "Cursor2_Active",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor3D.GroupBox_"
    "FFT_Cursor / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor3D.CheckBox_"
    "FFT_Cursor_Active",
    "overlap TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.BitBtn_YZoomIn / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.BitBtn_YZoomOut / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.BitBtn_fZoomIn / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.BitBtn_fZoomOut / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_Sync3D / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_YGridFine / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_YLockAutoscale / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_fGridFine / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_fLockAutoscale / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_yLogAxis "
    "/ TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.ComboBox_PhaseSize / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.ComboBox_YDiff / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.ComboBox_fDiff / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.ComboBox_fUnit / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Label_YHeader / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_fScale / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings",
    "overlap TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.CheckBox_Sync2D / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.CheckBox_SyncOtherDim / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox_"
    "Pos.Panel1.VrSpinner_MoveHor / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox_"
    "Pos.Panel1.VrNumEdit_HorTrans",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox_"
    "Pos.Panel2.VrSpinner_MoveVert / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox_"
    "Pos.Panel2.VrNumEdit_VertTrans",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox_"
    "Pos.Shape_RotHor / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox_"
    "Pos.VrSpinner_RotHor",
    "overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox_"
    "Pos.Shape_RotVert / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_View3D.Frame_ChartView.GroupBox_"
    "Pos.VrSpinner_RotVert",
    "text "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_DataTransfer.Frame_Export."
    "GroupBox_Format.RadioButton_EMF",
    "texts overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.BitBtn_YZoomOut / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings."
    "GroupBox2.CheckBox_BottomWall",
    "texts overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_YLockAutoscale / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings."
    "BitBtn_YZoomOut",
    "texts overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_fLockAutoscale / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings."
    "CheckBox_yLogAxis",
    "texts overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_yLogAxis / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings."
    "VrNumEdit_yHeight",
    "texts overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.ComboBox_PhaseSize / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings.Label_"
    "Time",
    "texts overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.ComboBox_fDiff / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings."
    "CheckBox_YLockAutoscale",
    "texts overlap "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Label_YHeader / "
    "TForm_Fennic3D.Panel_Controls.PageControl_Settings.TabSheet_Display.Frame_ChartSettings.Label_"
    "Time",
    // Band analyzer: speed and copy buttons without picture, settings pages
    // with controls outside or cut, the mode combo outside its page and
    // drawn twice (another change's).
    "blank "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Display.GroupBox_YAxes."
    "SpeedButton_SplitZoomMax",
    "blank "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Display.GroupBox_YAxes."
    "SpeedButton_SplitZoomOneScale",
    "blank "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Display.GroupBox_fAxis."
    "SpeedButton_fScale",
    "blank "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Peak.PageControl_Peak.TabSheet_"
    "Bands.BitBtn_CopyAllBands",
    "blank "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Peak.PageControl_Peak.TabSheet_"
    "PeakList.BitBtn_CopyPeaks",
    "outside Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Display.GroupBox_fAxis",
    "outside Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Output.Label_OutputEmail",
    "outside Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Output.Label_OutputState",
    "outside "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Peak.PageControl_Peak.TabSheet_"
    "PeakSettings.Panel_PeakSettings",
    "outside Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Report.GroupBox_Print",
    "overlap Form_FennicBand.Panel_ChartExt.Chart1 / Form_FennicBand.Panel_ChartExt.TimerPanel",
    "overlap Form_FennicBand.Panel_ChartExt.Chart1 / "
    "Form_FennicBand.Panel_ChartExt.VrBButton_YZoomIn_1",
    "overlap Form_FennicBand.Panel_ChartExt.Chart1 / "
    "Form_FennicBand.Panel_ChartExt.VrBButton_YZoomOut_1",
    "overlap Form_FennicBand.Panel_ChartExt.Chart1 / "
    "Form_FennicBand.Panel_ChartExt.VrBButton_fZoomIn",
    "overlap Form_FennicBand.Panel_ChartExt.Chart1 / "
    "Form_FennicBand.Panel_ChartExt.VrBButton_fZoomOut",
    "overlap "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor1.GroupBox / "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor1.CheckBox_"
    "Active",
    "overlap "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor2.GroupBox / "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor2.CheckBox_"
    "Active",
    "text "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor1.GroupBox."
    "GridPanel.Label_Unit",
    "text "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_Cursor.Frame_Cursor2.GroupBox."
    "GridPanel.Label_Unit",
    "text "
    "Form_FennicBand.Panel_Controls.PageControl_Settings.TabSheet_DataTransfer.Frame_Export."
    "GroupBox_Format.RadioButton_EMF",
    // Order analyzer (another change's): the display page's speed buttons
    // without picture, the splitter on the chart's labels, settings pages
    // with overlapping or cut controls.
    "blank "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_"
    "SplitZoomMax",
    "blank "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_"
    "SplitZoomOneScale",
    "blank "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_ZoomMax",
    "blank "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_"
    "ZoomOneScale",
    "blank "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_fOriginal",
    "blank "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_fScale",
    "blank "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_fSpeed",
    "outside "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Run.PageControl_Run.TabSheet_"
    "Advice.Label_RampAvgFast",
    "outside "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl1.TabSheet2.RadioButton_Sum",
    "overlap Form_FennicSpeed.Panel_Charts.Chart1 / "
    "Form_FennicSpeed.Panel_Charts.Panel_PhaseSplitter",
    "overlap Form_FennicSpeed.Panel_Charts.Chart1 / "
    "Form_FennicSpeed.Panel_Charts.VrBButton_YZoomIn_1",
    "overlap Form_FennicSpeed.Panel_Charts.Chart1 / "
    "Form_FennicSpeed.Panel_Charts.VrBButton_YZoomOut_1",
    "overlap Form_FennicSpeed.Panel_Charts.Chart1 / "
    "Form_FennicSpeed.Panel_Charts.VrBButton_fZoomOut",
    "overlap Form_FennicSpeed.Panel_Charts.Chart_Time / "
    "Form_FennicSpeed.Panel_Charts.Label_TimeAxis",
    "overlap Form_FennicSpeed.Panel_Charts.VrBButton_YZoomIn_1 / "
    "Form_FennicSpeed.Panel_Charts.Panel_PhaseSplitter",
    "overlap "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_YLockAutoscale "
    "/ Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Display.CheckBox_YGridFine",
    "overlap "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Run.PageControl_Run.TabSheet_"
    "Advice.Label_RampAvgSlow / "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Run.PageControl_Run.TabSheet_"
    "Advice.Label_RampAvgFast",
    "overlap "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Run.PageControl_Run.TabSheet_"
    "Advice.Label_RampDurationValue / "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Run.PageControl_Run.TabSheet_"
    "Advice.Label_RampAvgSlow",
    "overlap "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Run.PageControl_Run.TabSheet_"
    "Advice.Label_RampValues / "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Run.PageControl_Run.TabSheet_"
    "Advice.Label_RampDurationValue",
    "text "
    "Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_DataTransfer.RadioButton_"
    "ToClipboard",
    "text Form_FennicSpeed.Panel_Controls.PageControl_Settings.TabSheet_Run.PageControl_Run tab \" "
    "Vorschlag für Drehzahlrampe \" right edge",
    // Chart recorder: the display page's speed buttons without picture, the
    // time axis' last label at the window's edge (the right margin is
    // narrower than half the label), settings pages with controls outside
    // (the signal page's filter group and those below it reach past the
    // page), overlapping or cut.
    "blank TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_AutoScroll",
    "blank "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_SplitZoomMax",
    "blank "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_"
    "SplitZoomOneScale",
    "blank TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_ZoomMax",
    "blank "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_ZoomOneScale",
    "blank TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Display.SpeedButton_tScale",
    "cut "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Alarm.PageControl_Alarm."
    "ColorTabSheet_1.Frame_Alarm_1.Label_AlarmLineStyle",
    "cut "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Alarm.PageControl_Alarm."
    "ColorTabSheet_2.Frame_Alarm_2.Label_AlarmLineStyle",
    "cut TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Statistics.cxTreeList_Statistics",
    "edge TForm_Rivlo.Panel_ChartExt.Chart1",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Overall.GroupBox_Filter",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Speed.GroupBox_SpeedMeasurement",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Speed.GroupBox_SpeedMeasurement."
    "Label_Offset",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Speed.GroupBox_SpeedMeasurement."
    "VrNumEdit_Offset",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_fs.GroupBox_Input",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_fs.GroupBox_fs",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_fs.GroupBox_fs.ComboBox_BW",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Overall.GroupBox_Filter",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Speed.GroupBox_SpeedMeasurement",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Speed.GroupBox_SpeedMeasurement."
    "Label_Offset",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Speed.GroupBox_SpeedMeasurement."
    "VrNumEdit_Offset",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_fs.GroupBox_Input",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_fs.GroupBox_fs",
    "outside "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_fs.GroupBox_fs.ComboBox_BW",
    "overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Acoustic.Frame_Acoustic / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Acoustic.GroupBox_Input",
    "overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Speed.GroupBox_SpeedMeasurement."
    "ComboBox_SpeedParameter / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Speed.GroupBox_SpeedMeasurement."
    "VrNumEdit_MinSpeed",
    "overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_fs.GroupBox_fs / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_fs.GroupBox_Input",
    "overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_fs.GroupBox_fs.Label_BW / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_fs.GroupBox_fs.ComboBox_BW",
    "overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Acoustic.Frame_Acoustic / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Acoustic.GroupBox_Input",
    "overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Speed.GroupBox_SpeedMeasurement."
    "ComboBox_SpeedParameter / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Speed.GroupBox_SpeedMeasurement."
    "VrNumEdit_MinSpeed",
    "overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_fs.GroupBox_fs / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_fs.GroupBox_Input",
    "overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_fs.GroupBox_fs.Label_BW / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_fs.GroupBox_fs.ComboBox_BW",
    "text "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_DataTransfer.Frame_Export.GroupBox_"
    "Format.RadioButton_EMF",
    "texts overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Acoustic.Frame_Acoustic.cxTreeList_"
    "Params / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Acoustic.GroupBox_Input.ComboBox_"
    "Inputs",
    "texts overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Acoustic.Frame_Acoustic.cxTreeList_"
    "Params / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Acoustic.GroupBox_Input.Label_Gain",
    "texts overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Acoustic.Frame_Acoustic.cxTreeList_"
    "Params / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.PageControl_Signal.TabSheet_Acoustic.GroupBox_Input.Label_"
    "Inputs",
    "texts overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Acoustic.Frame_Acoustic.cxTreeList_"
    "Params / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Acoustic.GroupBox_Input.ComboBox_"
    "Inputs",
    "texts overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Acoustic.Frame_Acoustic.cxTreeList_"
    "Params / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Acoustic.GroupBox_Input.Label_Gain",
    "texts overlap "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Acoustic.Frame_Acoustic.cxTreeList_"
    "Params / "
    "TForm_Rivlo.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.PageControl_Signal.TabSheet_Acoustic.GroupBox_Input.Label_"
    "Inputs",
    // Oscilloscope: the signal frames' filter group partly below their view
    // (the frames scroll to it, the check counts only scroll boxes as
    // scrolling).
    "blank "
    "Form_Oskel.Panel_Controls.PageControl_Settings.TabSheet_Display.Panel_DisplaySettingsYT."
    "SpeedButton_SplitZoomMax",
    "blank "
    "Form_Oskel.Panel_Controls.PageControl_Settings.TabSheet_Display.Panel_DisplaySettingsYT."
    "SpeedButton_SplitZoomOneScale",
    "blank "
    "Form_Oskel.Panel_Controls.PageControl_Settings.TabSheet_Display.Panel_DisplaySettingsYT."
    "SpeedButton_ZoomMax",
    "blank "
    "Form_Oskel.Panel_Controls.PageControl_Settings.TabSheet_Display.Panel_DisplaySettingsYT."
    "SpeedButton_ZoomOneScale",
    "blank "
    "Form_Oskel.Panel_Controls.PageControl_Settings.TabSheet_MemDepth.MemSizeFrame_yt.cxButton_"
    "MemoryDepthEdit",
    "outside "
    "Form_Oskel.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_1.Frame_Signal_1.GroupBox_Filter",
    "outside "
    "Form_Oskel.Panel_Controls.PageControl_Settings.TabSheet_Signal.PageControl_Signal."
    "ColorTabSheet_2.Frame_Signal_2.GroupBox_Filter",
};

TEST_F(TrainerLayoutTest, NoWindowOfTheDemoHasOverlappingCutOrStrayControls) {
    const std::set<std::string> walked = RunWalkingLayouts(RunKorvelTrainer, Allowed);
    // The plug-ins were loaded, the analyzers' with their database library:
    // every instrument window of the demo was walked.
    for (const char* name :
         {"Form_Korvel_RT", "Form_Oskel", "Form_Tabrin", "Form_PellamMulti", "Form_Equon",
          "Form_FennicSpeed", "Form_FennicBand", "Form_HVK_Controller", "TForm_Pellam",
          "TForm_Fennic", "TForm_Fennic3D", "TForm_Rivlo", "TForm_Calibrator"})
        EXPECT_TRUE(walked.count(name)) << name << " in " << Listed(walked);
}

// The real-time build on a PC without a front end, as KorvelRT starts there:
// its main window and the manager windows it shows.
class RealTimeLayoutTest : public ProgramRunFixtureT {
protected:
    RealTimeLayoutTest() : ProgramRunFixtureT("rtlayout", "ConfigRT", PX_TRAINER_DEMO_DIR, {}) {}
};

// Findings not fixed yet, each with why (the list only shrinks).
const std::set<std::string> AllowedRealTime = {};

TEST_F(RealTimeLayoutTest, NoWindowOfTheRealTimeBuildHasOverlappingCutOrStrayControls) {
    const std::set<std::string> walked = RunWalkingLayouts(RunKorvelProgram, AllowedRealTime);
    EXPECT_TRUE(walked.count("Form_Korvel_RT")) << Listed(walked);
}

// The footer's logo: the first picture showing in it, none when none shows.
TImage* FooterLogo(TWinControl* footer) {
    for (int i = 0; i < footer->ControlCount(); ++i)
        if (auto* image = dynamic_cast<TImage*>(footer->Controls(i)); image && image->Visible())
            return image;
    return nullptr;
}

TEST_F(TrainerLayoutTest, EveryBrandFooterOfTheDemoShowsItsTextsWhole) {
    std::set<std::string> checked;
    EXPECT_EQ(
        RunLooking(
            RunKorvelTrainer,
            [&] {
                for (int i = 0; i < Screen->FormCount(); ++i) {
                    TForm* form = Screen->Forms(i);
                    auto* footer = dynamic_cast<TPanel*>(form->FindComponent("Panel_Copyright"));
                    auto* web = dynamic_cast<TControl*>(form->FindComponent("VrWebLabel1"));
                    auto* notice = dynamic_cast<TControl*>(form->FindComponent("Label_Copyright"));
                    if (!form->Showing() || !footer || !footer->Showing() || !web || !notice)
                        continue;
                    const std::string name = form->Name().ToUtf8();
                    checked.insert(name);
                    ExpectReadableBrandFooter(form, footer, FooterLogo(footer), web, notice, name);
                }
            }),
        0);
    // The data logger's footer shares the window with status bars that
    // draw centred texts.
    for (const char* name : {"Form_Tabrin", "Form_Oskel"})
        EXPECT_TRUE(checked.count(name)) << name;
}

} // namespace

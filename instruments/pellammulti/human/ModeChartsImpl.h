// Spectrum series drawing, chart navigation and the peak tables of the
// human and ship windows; included by the mode window template.
#pragma once

template <class ChannelT> void TForm_PellamModeT<ChannelT>::TrackBar_PeakCutProzChange(TObject*) {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::TrackBar_PeakLowLimitChange(TObject*) {}
template <class ChannelT>
void TForm_PellamModeT<ChannelT>::Chart_AllowScroll(TChartAxis*, double&, double&, bool&) {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::Chart_Scroll(TObject*) {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::Chart_Zoom(TObject*) {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::Chart_DblClick(TObject*) {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::VrBButton_ZoomIn_Click(TObject*) {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::VrBButton_ZoomOut_Click(TObject*) {}
template <class ChannelT>
void TForm_PellamModeT<ChannelT>::ChartTool_Arrows_Click(TAxisArrowTool*, bool) {}
template <class ChannelT>
void TForm_PellamModeT<ChannelT>::PeakTableDrawCell(TObject*, int, int, const TRect&,
                                                    TGridDrawState) {}
template <class ChannelT>
void TForm_PellamModeT<ChannelT>::PeakTableMouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
template <class ChannelT>
void TForm_PellamModeT<ChannelT>::PeakTableArrows_MouseUp(TObject*, TMouseButton, TShiftState, int,
                                                          int) {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::SeriesBeforeDrawValues(TObject*) {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::SeriesAfterDrawValues(TObject*) {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::ResetAnalyseCharts() {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::ClearPeakTables() {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::SetSpectrumFrequencyLimits() {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::AutoScaleChart1Amplitude(int) {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::AutoScaleChart2Amplitude(int) {}

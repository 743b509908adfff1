// Event spectrum files of the human and ship windows and the Analyse page
// that shows a stored measurement's spectra; included by the mode window
// template.
#pragma once

template <class ChannelT> void TForm_PellamModeT<ChannelT>::PageControl_AnalyzeChange(TObject*) {}
template <class ChannelT>
void TForm_PellamModeT<ChannelT>::PageControl_AnalyzeDrawTab(TPageControl*, int, const TRect&,
                                                             bool) {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::MakeEventSpectrumPath() {}
template <class ChannelT> void TForm_PellamModeT<ChannelT>::WriteEventSpectrumFile() {}

// The members of WindowExportLink; included where the window type is
// complete, followed by `template class WindowExportLink<Window>;`.
#pragma once

#include "FennicFrameExport.h"

template <class Window> void WindowExportLink<Window>::ExportChartImage(int destination, bool png) {
    if (window_)
        window_->ExportBitmap(destination, png);
}

template <class Window> void WindowExportLink<Window>::ExportChartMetafile(int destination) {
    if (window_)
        window_->ExportMetafile(destination);
}

template <class Window> void WindowExportLink<Window>::ExportSpectrumText(int destination) {
    if (window_)
        window_->ExportText(destination);
}

template <class Window>
void WindowExportLink<Window>::SendFileToMailOutputs(const UnicodeString& fileName) {
    if (window_)
        window_->SendFileToMailOutputs(fileName);
}

template <class Window> bool WindowExportLink<Window>::IsRunning() const {
    return window_ != nullptr && window_->SwitchedOn;
}

template <class Window> int WindowExportLink<Window>::ParseExportFilename(UnicodeString& name) {
    return window_ ? window_->ParseFilename(name) : -1;
}

template <class Window> TForm* WindowExportLink<Window>::GetForm() {
    return window_;
}

template <class Window> TBitBtn* WindowExportLink<Window>::GetCopyButton() {
    return window_ ? window_->BitBtn_Copy : nullptr;
}

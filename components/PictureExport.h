// An exported chart picture on its way out: through the clipboard or into a
// file, as PNG or as bitmap.
#pragma once

#include "Chart.h"
#include "Clipboard.h"
#include "Graphics.h"
#include "UnicodeString.h"

#include <memory>

// Hands the clipboard to put once the window holds it. Another program
// keeping the clipboard past the window's retries leaves it as it is:
// assigning then would raise in the middle of a store.
template <class Window, class Put> void WithClipboard(Window& window, Put put) {
    if (window.GatherClipboard() != 0)
        return;
    put(*Clipboard());
    Clipboard()->Close();
}

inline void AssignPicture(TClipboard& clipboard, const TBitmap& picture, bool png) {
    if (!png) {
        clipboard.Assign(picture);
        return;
    }
    TPngImage image;
    image.Assign(picture);
    clipboard.Assign(image);
}

// Raises when the file cannot be written.
inline void SavePicture(const TBitmap& picture, const UnicodeString& path, bool png) {
    if (!png) {
        picture.SaveToFile(path);
        return;
    }
    TPngImage image;
    image.Assign(picture);
    image.SaveToFile(path);
}

// Fills picture with the chart drawn into area and a band of bandHeight
// below it, on which drawBand(canvas, chartHeight) paints the captions.
// False, with the picture left alone, when the chart makes no picture.
template <class DrawBand>
bool ChartMetafileWithBand(TChart& chart, const TRect& area, int bandHeight, DrawBand drawBand,
                           TMetafile& picture) {
    std::unique_ptr<TMetafile> drawn = chart.TeeCreateMetafile(area);
    if (!drawn)
        return false;
    const int chartHeight = drawn->Height();
    picture.SetWidth(drawn->Width());
    picture.SetMMWidth(drawn->MMWidth());
    picture.SetHeight(chartHeight + bandHeight);
    TMetafileCanvas canvas(picture);
    canvas.Draw(0, 0, *drawn);
    drawn.reset();
    drawBand(static_cast<TCanvas&>(canvas), chartHeight);
    return true; // the picture is complete once its canvas is gone
}

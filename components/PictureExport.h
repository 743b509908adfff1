// An exported chart picture on its way out: through the clipboard or into a
// file, as PNG or as bitmap.
#pragma once

#include "Clipboard.h"
#include "Graphics.h"
#include "UnicodeString.h"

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

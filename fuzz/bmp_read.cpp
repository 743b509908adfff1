// BMP files through the bitmap reader; a bitmap it accepts is drawn on and
// saved again, so that the size it took is one the canvas can hold.
#include "FuzzFiles.h"

#include "Exceptions.h"
#include "Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const UnicodeString path = fuzz::WriteFile("in.bmp", data, size);
    TBitmap bitmap;
    try {
        bitmap.LoadFromFile(path);
    } catch (const Exception&) {
        if (bitmap.Width() != 0 || bitmap.Height() != 0) {
            __builtin_trap(); // a refused file leaves the bitmap unchanged
        }
        return 0;
    }
    if (bitmap.Width() < 0 || bitmap.Height() < 0 ||
        bitmap.Data().size() != static_cast<std::size_t>(bitmap.Width()) * bitmap.Height()) {
        __builtin_trap();
    }
    bitmap.Pixel(bitmap.Width() - 1, bitmap.Height() - 1);
    bitmap.Canvas().MoveTo(0, 0);
    bitmap.Canvas().LineTo(bitmap.Width(), bitmap.Height());
    bitmap.SaveToFile(UnicodeString::FromUtf8(fuzz::Folder().file("out.bmp")));
    return 0;
}

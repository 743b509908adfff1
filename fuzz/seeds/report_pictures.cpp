// Writes the seeds of report_pictures into a folder: pictures the graphics
// layer's own writers made (PNG files of a few sizes, a bitmap file), behind
// the byte that chooses zoom and place (run the program on
// fuzz/corpus/report_pictures after a change of the writers).
//   fuzz_seeds_report_pictures FOLDER
#include "Graphics.h"
#include "SeedFolder.h"
#include "TempDir.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

bool failed = false;

// A gradient over the bitmap's pixels.
void Paint(TBitmap& bitmap) {
    const int w = bitmap.Width(), h = bitmap.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.SetPixel(x, y,
                            static_cast<TColor>((x * 255 / w) | (y * 255 / h) << 8 | 0x400000));
}

void Seed(const std::string& folder, const std::string& name, std::uint8_t choice,
          const std::string& file) {
    const std::string bytes = ReadFileBytes(file);
    if (bytes.empty()) {
        std::fprintf(stderr, "%s not written\n", name.c_str());
        failed = true;
        return;
    }
    WriteFileBytes(folder + "/" + name, std::string(1, static_cast<char>(choice)) + bytes);
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<std::string> made = seeds::SeedFolder(argc, argv);
    if (!made)
        return 2;
    TempDirT work("pxseedpics");
    const struct {
        const char* name;
        int w, h;
        std::uint8_t choice;
    } pngs[] = {{"png_16x16", 16, 16, 3}, {"png_1x1", 1, 1, 0}, {"png_40x3", 40, 3, 7 | 2 << 3}};
    for (const auto& p : pngs) {
        const std::string file = work.file(std::string(p.name) + ".png");
        TBitmap bitmap(p.w, p.h);
        Paint(bitmap);
        if (!SaveBitmapToPng(bitmap, UnicodeString::FromUtf8(file)))
            failed = true;
        Seed(*made, p.name, p.choice, file);
    }
    const std::string bmp = work.file("bitmap.bmp");
    TBitmap bitmap(12, 5);
    Paint(bitmap);
    bitmap.SaveToFile(UnicodeString::FromUtf8(bmp));
    Seed(*made, "bmp_12x5", 1, bmp);
    return failed ? 1 : 0;
}

// Checks of drawn pictures: the size a PNG file states, how many pixels of a
// bitmap have one colour, and where a text line's ink begins.
#pragma once

#include "Graphics.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>

// Width and height from a PNG file's header; zeros when it is no PNG.
inline std::pair<int, int> PngFileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!in || !std::equal(kSignature, kSignature + 8, header))
        return {0, 0};
    auto be = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {be(16), be(20)};
}

// How many pixels of r have the colour.
inline int CountPixelsOfColour(const TBitmap& bitmap, TColor colour, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += bitmap.Pixel(x, y) == colour ? 1 : 0;
    return n;
}

// Whether anything is drawn on the pixel (it is not white).
inline bool Ink(const TBitmap& b, int x, int y) {
    return b.Pixel(x, y) != clWhite;
}

// The leftmost inked column of the text line in rows [top, top + 15) within
// [from, to); -1 if none.
inline int FirstInk(const TBitmap& b, int top, int from, int to) {
    for (int x = std::max(from, 0); x < std::min(to, b.Width()); ++x)
        for (int y = top; y < top + 15 && y < b.Height(); ++y)
            if (Ink(b, x, y))
                return x;
    return -1;
}

// The pictures of the instruments' copy buttons, drawn in code: a clipboard
// for a copy to the clipboard, a written page for a file, and a clipboard
// with a plus for adding to what the clipboard holds.
#pragma once

#include "Graphics.h"
#include "ImgList.h"

enum TransferGlyphT { tgClipboard, tgFile, tgAddToClipboard };

// Draws the picture, 16 x 16 on white, into glyph.
void DrawTransferGlyph(TBitmap& glyph, TransferGlyphT kind);

// Adds the clipboard (index 0) and the file picture (index 1).
void AddTransferImages(TCustomImageList& images);

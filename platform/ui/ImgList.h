// Image lists: pictures of one size, drawn by their index. The size decides
// where trees put their item texts also when a list holds no pictures.
#pragma once

#include "Controls.h"
#include "Graphics.h"

#include <memory>
#include <vector>

class TCustomImageList : public TComponent {
public:
    using TComponent::TComponent;
    UnicodeString ClassName() const override { return "TCustomImageList"; }

    int Width = 16;
    int Height = 16;

    // The pictures kept, in the order added.
    int Count() const { return static_cast<int>(images_.size()); }
    // Keeps a copy of a picture of Width x Height pixels; its index, or -1
    // (nothing kept) for a picture of another size.
    int Add(const TBitmap& image);
    void Clear() { images_.clear(); }
    // Draws picture index with its top-left corner at (x, y); a disabled
    // one in grey, lighter than its own colours. Nothing for an index
    // outside the list.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
    // Copies picture index into image; false (image unchanged) for an index
    // outside the list.
    bool GetBitmap(int index, TBitmap& image) const;

private:
    std::vector<std::unique_ptr<TBitmap>> images_;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
    UnicodeString ClassName() const override { return "TImageList"; }
};

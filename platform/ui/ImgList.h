// Image lists: here only the size of their pictures, which decides where
// trees put their item texts. The pictures themselves are not kept.
#pragma once

#include "Controls.h"

class TCustomImageList : public TComponent {
public:
    using TComponent::TComponent;
    UnicodeString ClassName() const override { return "TCustomImageList"; }

    int Width = 16;
    int Height = 16;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
    UnicodeString ClassName() const override { return "TImageList"; }
};

// Settings frames are built in their constructors; while that runs their
// window must be created under the owner's window, or a frame made for a
// window that is not yet shown would end up as a window of its own.
#pragma once

#include "Controls.h"

// The parent window of a frame's window: while loading, the owner's window
// (when the owner is a windowed control); otherwise the parameters stay as
// they are.
void ApplyFrameParentRule(TWinControl* frame, bool loading, TCreateParams& params);
// The same for frames that take the owner's window whenever no parent window
// is set.
void ApplyOwnerWindowWhenUnset(TWinControl* frame, TCreateParams& params);

// A frame that follows the parent rule: it counts as loading from its
// construction until EndLoading.
class TFennicFrame : public TFrame {
public:
    explicit TFennicFrame(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFennicFrame"; }

    void CreateParams(TCreateParams& params) override;
    bool Loading() const { return loading_; }
    // Called at the end of the derived constructor.
    void EndLoading() { loading_ = false; }

private:
    bool loading_ = true;
};

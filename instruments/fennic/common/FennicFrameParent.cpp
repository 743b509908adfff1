/*
 * Gives a frame's window the handle of its owner as parent window, either while the frame loads or
 * when none is set; an owner that is null or no windowed control leaves the parameters unchanged.
 */
#include "FennicFrameParent.h"

namespace {

TWinControl* OwnerControl(TWinControl* frame) {
    return frame == nullptr ? nullptr : dynamic_cast<TWinControl*>(frame->Owner());
}

} // namespace

void ApplyFrameParentRule(TWinControl* frame, bool loading, TCreateParams& params) {
    if (!loading)
        return;
    if (TWinControl* owner = OwnerControl(frame))
        params.WndParent = owner->Handle();
}

void ApplyOwnerWindowWhenUnset(TWinControl* frame, TCreateParams& params) {
    if (params.WndParent != 0)
        return;
    if (TWinControl* owner = OwnerControl(frame))
        params.WndParent = owner->Handle();
}

TFennicFrame::TFennicFrame(TComponent* AOwner) : TFrame(AOwner) {}

void TFennicFrame::CreateParams(TCreateParams& params) {
    TFrame::CreateParams(params);
    // Applied after the base class, so that the owner's handle prevails.
    ApplyFrameParentRule(this, loading_, params);
}

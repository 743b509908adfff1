// A canvas watch that is also told which control paints while a control
// draws itself with its children (TControl::PaintTo, TForm::PaintTo).
#pragma once

#include "CanvasWatch.h"

class TControl;

class TControlPaintWatch : public TCanvasWatch {
public:
    // Before the control's own painting; its children's follow before it
    // ends.
    virtual void ControlBegins(const TControl& control) = 0;
    virtual void ControlEnds(const TControl& control) = 0;
};

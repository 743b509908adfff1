// Building blocks of the settings frames' constructors: a named control
// under its parent, and a typed column of a tree list.
#pragma once

#include "Controls.h"
#include "TreeList.h"

namespace fennic {

// A control owned by owner, named and placed in parent.
template <class C> C* MakeControl(TComponent* owner, TWinControl* parent, const char* name) {
    auto* control = new C(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

// A column of the band with its caption, kind and width.
inline TcxTreeListColumn* MakeColumn(TcxTreeList* tree, TcxTreeListBand* band, const char* caption,
                                     TcxColumnKind kind, int width) {
    TcxTreeListColumn* column = tree->CreateColumn(band);
    column->Caption = caption;
    column->Kind = kind;
    column->Width = width;
    return column;
}

} // namespace fennic

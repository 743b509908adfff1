/*
 * Casts each panel's owner to its window and keeps the two channel pointers.
 */
#include "OskelPanelBase.h"

#include "OskelForm.h"

OskelPanelFrame::OskelPanelFrame(TComponent* AOwner)
    : TFrame(AOwner), window(dynamic_cast<TForm_Oskel*>(AOwner)) {}

void OskelOrbitFrame::SetChannels(OskelChannel* x, OskelChannel* y) {
    xChannel = x;
    yChannel = y;
}

/*
 * Passes both kinds of click through one gate that needs a shown icon, a handler and no
 * destruction under way.
 */
#include "TrayIcon.h"

TTrayIcon::TTrayIcon(TComponent* AOwner) : TComponent(AOwner) {}

void TTrayIcon::Click() {
    Fire(OnClick);
}

void TTrayIcon::DblClick() {
    Fire(OnDblClick);
}

void TTrayIcon::Fire(const TNotifyEvent& handler) {
    if (visible_ && handler && !Destroying())
        handler(this);
}

// Speed buttons and bitmap buttons.
#pragma once

#include "StdCtrls.h"

// A flat button that can stay down. Buttons of one parent with the same
// GroupIndex (not 0) are exclusive; AllowAllUp lets the last one come up
// again. Setting Down runs no handler; a user's click toggles Down (within
// those rules) and runs OnClick.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TSpeedButton"; }

    bool Down() const { return down_; }
    // With GroupIndex 0 the button never stays down; raising the down button
    // of a group without AllowAllUp is refused.
    void SetDown(bool down);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    // Shared by the whole group.
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow);

    bool Flat = false;
    TBitmap Glyph;
    int NumGlyphs = 1;

    void Click() override;
    bool ClicksOnEveryPress() const override { return true; }
    void Paint(TCanvas& canvas) override;

private:
    // Raises the other down buttons of the group and shares AllowAllUp.
    void UpdateExclusive();

    bool down_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
};

enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

// A push button with a glyph. Kind sets the caption and the modal result;
// a bkClose button closes its form when clicked.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TBitBtn"; }

    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    TBitmap Glyph;
    int NumGlyphs = 1;

    void Click() override;
    void Paint(TCanvas& canvas) override;

private:
    TBitBtnKind kind_ = bkCustom;
};

// Locked: the buttons form group 1 and one of them stays down (the one of
// index downIndex, when in range); unlocked: all may be up and are released.
void LockButtonGroup(TSpeedButton* const* buttons, int count, bool locked, int downIndex);

/*
 * Sets up the ship vibration window with its own mode table, pictures and storage layout. The tree
 * and page setup is left to InitShipMode, which the common window provides.
 */
#include "Pellam6954Form.h"

#include "PellamModeWindowImpl.h"

template class TForm_PellamModeT<Pellam6954Channel>;

namespace {

const ModeWindowTraitsT kShip6954Traits{
    152, 400.0, 0.7, 9.0, 2007, "Schiffsmessung %d-%M-%J %h-%m-%s", false, false};

const ModeTreeRowT kShip6954Modes[] = {
    {0, 3, 12, 0},  {1, 4, 11, 0},  {1, 8, 11, 0},  {1, 7, 11, 0},  {0, 9, 12, 0},  {1, 80, 12, 0},
    {2, 81, 12, 0}, {3, 83, 21, 0}, {3, 84, 22, 0}, {3, 85, 23, 0}, {2, 82, 12, 0}, {3, 86, 21, 0},
    {3, 87, 22, 0}, {3, 88, 23, 0}, {1, 99, 2, 0},  {0, 0, 0, 0},
};

} // namespace

TForm_Pellam6954::TForm_Pellam6954(TComponent* AOwner, int type)
    : TForm_PellamModeT<Pellam6954Channel>(AOwner, type, kShip6954Traits) {
    // Both pictures must be placed before a mode is selected, because SelectShipModePictures is
    // handed these two pointers.
    ImageBuilding = PlaceModePicture("ImageBuilding");
    ImageAxesOnly = PlaceModePicture("ImageAxesOnly");
}

TForm_Pellam6954::~TForm_Pellam6954() {
    CloseModeWindow();
}

// The type number is ignored, so types 151 and 152 are given the same mode table.
int TForm_Pellam6954::InitMode(int) {
    InitShipMode(kShip6954Modes);
    return 0;
}

bool TForm_Pellam6954::BuildCsvLayout(CSVFormatT& layout, int variant) {
    return CSVFormatT::BuildLayoutShip(layout, variant);
}

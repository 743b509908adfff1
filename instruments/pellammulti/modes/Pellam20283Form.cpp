/*
 * Sets up the ship vibration window on top of the shared window template. The constructor passes
 * the traits to the base and then places the two pictures, InitMode hands over the table of modes,
 * and the CSV layout comes from the ship variant.
 */
#include "Pellam20283Form.h"

#include "PellamModeWindowImpl.h"

template class TForm_PellamModeT<Pellam20283Channel>;

namespace {

const ModeWindowTraitsT kShip20283Traits{
    154, 400.0, 0.7, 9.0, 2007, "Schiffsmessung %d-%M-%J %h-%m-%s", false, false};

const ModeTreeRowT kShip20283Modes[] = {
    {0, 3, 12, 0},   {1, 4, 11, 0},   {1, 8, 11, 0},   {1, 7, 11, 0},   {0, 9, 12, 0},
    {1, 251, 12, 0}, {2, 252, 12, 0}, {3, 254, 12, 0}, {4, 258, 22, 0}, {4, 259, 23, 0},
    {4, 260, 36, 0}, {4, 261, 37, 0}, {4, 262, 38, 0}, {3, 255, 12, 0}, {4, 263, 39, 0},
    {4, 264, 40, 0}, {2, 253, 12, 0}, {3, 256, 12, 0}, {4, 265, 22, 0}, {4, 266, 23, 0},
    {4, 267, 36, 0}, {4, 268, 37, 0}, {4, 269, 38, 0}, {3, 257, 12, 0}, {4, 270, 39, 0},
    {4, 271, 40, 0}, {1, 272, 2, 0},  {0, 0, 0, 0},
};

} // namespace

TForm_Pellam20283::TForm_Pellam20283(TComponent* AOwner, int type)
    : TForm_PellamModeT<Pellam20283Channel>(AOwner, type, kShip20283Traits) {
    ImageBuilding = PlaceModePicture("ImageBuilding");
    ImageAxesOnly = PlaceModePicture("ImageAxesOnly");
}

// Closing starts here because once the base destructor runs, the overrides of this class can no
// longer be reached.
TForm_Pellam20283::~TForm_Pellam20283() {
    CloseModeWindow();
}

// The type is ignored, so both window types offer the same modes.
int TForm_Pellam20283::InitMode(int) {
    InitShipMode(kShip20283Modes);
    return 0;
}

bool TForm_Pellam20283::BuildCsvLayout(CSVFormatT& layout, int variant) {
    return CSVFormatT::BuildLayoutShipVariant(layout, variant);
}

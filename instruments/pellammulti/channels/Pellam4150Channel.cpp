#include "Pellam4150Channel.h"

Pellam4150Channel::Pellam4150Channel(TForm_PellamMulti* owner) : PellamMultiChannel(owner) {}

Pellam4150Channel::~Pellam4150Channel() {
    delete[] eventTimeValues;
    delete[] eventSpectrum;
}

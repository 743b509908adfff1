#include "SeriesData.h"

SeriesDataT::~SeriesDataT() {
    delete series;
}

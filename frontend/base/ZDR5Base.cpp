#include "ZDR5Base.h"

ZDR5Base::ZDR5Base() = default;
ZDR5Base::~ZDR5Base() = default;

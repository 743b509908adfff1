#include "InstrumentFormSize.h"

#include "Controls.h"
#include "Formhelper.h"
#include "Inihelper.h"

void ReadStoredClientSize(TForm& form, ConfigIOT& config) {
    const int width = config.Read("SizeW", form.ClientWidth());
    const int height = config.Read("SizeH", form.ClientHeight());
    SetStoredClientSize(&form, width, height);
}

#include "InstrumentFormSize.h"

#include "Controls.h"
#include "Inihelper.h"

void ReadStoredClientSize(TForm& form, ConfigIOT& config) {
    const int width = config.Read("SizeW", form.ClientWidth());
    const int height = config.Read("SizeH", form.ClientHeight());
    if (width > 0)
        form.SetClientWidth(width);
    if (height > 0)
        form.SetClientHeight(height);
}

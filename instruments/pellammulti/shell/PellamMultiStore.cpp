// The name of the file the measurement storage goes to, and the common
// window's report templates.
#include "PellamMultiForm.h"

#include "Dirhelper.h"
#include "SysUtils.h"

int TForm_PellamMulti::NextStorageFileName() {
    UnicodeString folder = storageFolder;
    if (folder.IsEmpty()) {
        folder = GetDefaultDataDir();
        if (folder.IsEmpty())
            return -105;
        folder = IncludeTrailingPathDelimiter(folder);
    }
    if (!ForceDirectories(folder))
        return -105;
    UnicodeString stem = "Messung_%J%M%d_%h%m%s";
    if (ParseFilename(stem) != 0)
        return -105;
    UnicodeString name = folder + stem + ".csv";
    for (int n = 2; FileExists(name); ++n) {
        if (n > 9999)
            return -105;
        name = folder + stem + "_" + IntToStr(n) + ".csv";
    }
    storageFolder = folder;
    currentStorageFile = name;
    return 0;
}

void TForm_PellamMulti::AddReportTemplates() {
    InitReportTree();
}

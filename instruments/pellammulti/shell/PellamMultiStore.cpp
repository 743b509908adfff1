// The name of the file the measurement storage goes to, and the common
// window's report templates.
#include "PellamMultiForm.h"

#include "Dirhelper.h"
#include "SysUtils.h"

void TForm_PellamMulti::AddReportTemplates() {
    InitReportTree();
}

#include "Pellam4150Form.h"

int TForm_Pellam4150::PrepareEventFolder() {
    event_folder_created = false;
    return 0;
}

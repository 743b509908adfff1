// Stand-ins for operations of the event files and the overview whose bodies
// land with those parts of the window.
#include "Pellam4150Form.h"

int TForm_Pellam4150::OpenTimeDataFile(const UnicodeString& /*name*/) {
    return -105;
}

int TForm_Pellam4150::AppendTimeData(int /*which*/, int /*mode*/) {
    return -105;
}

int TForm_Pellam4150::CloseTimeDataFile(int which) {
    RawDataFileStateT*& file = which ? previous_time_file : current_time_file;
    if (!file)
        return -105;
    file = nullptr;
    return 0;
}

int TForm_Pellam4150::DiscardTimeDataFile() {
    if (!current_time_file)
        return -105;
    current_time_file = nullptr;
    return 0;
}

int TForm_Pellam4150::OpenSpectrumFile() {
    return -105;
}

int TForm_Pellam4150::WriteSpectrumData(int /*which*/) {
    return -105;
}

int TForm_Pellam4150::CloseSpectrumFile(int /*which*/) {
    return -105;
}

int TForm_Pellam4150::DiscardSpectrumFile() {
    return -105;
}

int TForm_Pellam4150::DeleteUnkeptEventFiles(const UnicodeString& /*name*/, unsigned /*flags*/) {
    return 0;
}

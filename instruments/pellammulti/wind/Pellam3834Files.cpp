#include "Pellam3834Form.h"

int TForm_Pellam3834::PrepareSpectrumFileNames() {
    return 0;
}
int TForm_Pellam3834::PrepareTimeFileNames() {
    return 0;
}
int TForm_Pellam3834::OpenBandTimeFile(const UnicodeString&, int) {
    return 0;
}
int TForm_Pellam3834::AppendTimeData() {
    return 0;
}
int TForm_Pellam3834::AppendBandTimeBlock(int, int, int) {
    return 0;
}
int TForm_Pellam3834::CloseBandTimeFile(int) {
    return 0;
}
int TForm_Pellam3834::DeleteBandTimeFile(int) {
    return 0;
}
int TForm_Pellam3834::WriteBandSpectrumFile(const UnicodeString&, int) {
    return 0;
}
int TForm_Pellam3834::OpenBandSpectrumFile(const UnicodeString&, int) {
    return 0;
}
int TForm_Pellam3834::WriteBandSpectrumLines(int) {
    return 0;
}
int TForm_Pellam3834::CloseSpectrumFile() {
    return 0;
}
int TForm_Pellam3834::CloseTruncatedFile(std::FILE*&, long) {
    return 0;
}
int TForm_Pellam3834::EraseMeasurementSpectrumFiles(TObject*) {
    return 0;
}
int TForm_Pellam3834::EraseMeasurementTimeFiles(TObject*) {
    return 0;
}
int TForm_Pellam3834::EraseAllSpectrumFiles(TObject*) {
    return 0;
}
int TForm_Pellam3834::EraseAllTimeFiles(TObject*) {
    return 0;
}
int TForm_Pellam3834::ReadTimeDataFile(const UnicodeString&, float, float, bool, int) {
    return 0;
}
int TForm_Pellam3834::ReadTimeDataRange(double, double, int) {
    return 1;
}
int TForm_Pellam3834::ReadSpectrumFile(const UnicodeString&, int) {
    return 0;
}

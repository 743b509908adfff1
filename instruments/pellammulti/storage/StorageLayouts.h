// The storage layouts of the mode windows beyond CSVFormatT's own builders:
// what the building-vibration and wind-turbine windows' BuildCsvLayout do,
// by the window's instrument type.
#pragma once

class CSVFormatT;
class TForm_PellamMulti;

// DIN 4150-3 types (131..134): BuildLayout4150Part3; DIN 4150-2 types (129,
// 130): BuildLayout4150; any other type: false and no column.
bool BuildDin4150CsvLayout(const TForm_PellamMulti& window, CSVFormatT& layout, int version);
// BuildLayout3834 with edition 2015 for types 172 and 173, else 2009.
bool BuildVdi3834CsvLayout(const TForm_PellamMulti& window, CSVFormatT& layout, int version);

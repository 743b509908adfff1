/*
 * Turns the text of an event spectrum file into six float columns with a sample rate and a line
 * spacing, and builds and checks the names of such files. ReadEventSpectrumData loads the bytes
 * and ParseEventSpectrumBytes walks them once: the columns are sized from the byte count, a line
 * starting with "Ab" or "Sa" gives the rate, and after it lines starting with "+" give the values.
 * Lines that do not fit are passed over without an error, so a caller learns of an empty result
 * from lines being 0.
 */
#include "EventSpectrumFile.h"

#include "StorageExport.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// One number of a field that is nothing but the number, with "." or "," as
// decimal mark; p is left behind the field.
bool ReadNumber(std::string_view line, std::size_t& p, float& value) {
    while (p < line.size() && IsBlank(line[p]))
        ++p;
    const std::size_t start = p;
    while (p < line.size() && !IsBlank(line[p]))
        ++p;
    const std::size_t length = p - start;
    // The limit of 63 leaves room for the terminator, which strtof needs and a string_view does
    // not have.
    if (length == 0 || length > 63)
        return false;
    char field[64];
    for (std::size_t i = 0; i < length; ++i)
        field[i] = line[start + i] == ',' ? '.' : line[start + i];
    field[length] = '\0';
    char* end = nullptr;
    // The C library's locale stays "C", so "." is the mark it reads.
    value = std::strtof(field, &end);
    // A field such as "12x" stops strtof before the terminator and is refused.
    return end == field + length;
}

// "Abtastrate = 8000.000000 Werte pro Sekunde": the number behind "=". A
// line without "=" gives its third field, as the German line has it.
double ReadRate(std::string_view line) {
    std::size_t p = 0;
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
        p = equals + 1;
    } else {
        for (int field = 0; field < 2; ++field) {
            while (p < line.size() && IsBlank(line[p]))
                ++p;
            while (p < line.size() && !IsBlank(line[p]))
                ++p;
        }
    }
    float rate = 0;
    // strtof also reads "inf" and "nan", hence the finite test. A rate of 0 does not stop the
    // spectrum from being read.
    if (!ReadNumber(line, p, rate) || !std::isfinite(rate) || rate < 0)
        return 0;
    return rate;
}

} // namespace

int EventSpectrumCapacity(long long fileBytes) {
    if (fileBytes <= 0)
        return 0;
    // 870 bytes give 870 / 87 * 1.1 = 11 lines; below 80 bytes the result is 0 and no data line is
    // kept.
    const double lines = std::trunc(static_cast<double>(fileBytes) / 87.0 * 1.1);
    return lines >= INT_MAX ? INT_MAX : static_cast<int>(lines);
}

int ReadEventSpectrumData(const UnicodeString& path, EventSpectrumDataT& data) {
    std::string bytes;
    try {
        bytes = LoadFileBytes(path);
    } catch (const Exception&) {
        return 4;
    }
    return ParseEventSpectrumBytes(bytes, data);
}

int ParseEventSpectrumBytes(const std::string& bytes, EventSpectrumDataT& data) {
    data = EventSpectrumDataT();
    data.capacity = EventSpectrumCapacity(static_cast<long long>(bytes.size()));
    for (std::vector<float>& column : data.columns)
        column.assign(static_cast<std::size_t>(data.capacity), 0.0f);

    std::size_t pos = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    bool inData = false;
    int j = 0;
    float first = 0, latest = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > static_cast<std::size_t>(EventSpectrumLineLimit))
            continue;
        if (!inData) {
            if (line.size() >= 2 && (line.substr(0, 2) == "Ab" || line.substr(0, 2) == "Sa")) {
                data.sampleRate = ReadRate(line);
                inData = true;
            }
            continue;
        }
        // The test of j keeps the writes below inside the columns, which do not grow.
        if (line.empty() || line[0] != '+' || j >= data.capacity)
            continue;
        float values[7];
        std::size_t p = 0;
        bool whole = true;
        // After the first bad field nothing more is read; the rest of values stays unset, so the
        // line must be dropped before they are used.
        for (float& value : values)
            whole = whole && ReadNumber(line, p, value);
        // Seven numbers and nothing else make a data line.
        while (whole && p < line.size())
            whole = IsBlank(line[p++]);
        if (!whole)
            continue;
        for (int c = 0; c < 6; ++c)
            data.columns[c][static_cast<std::size_t>(j)] = values[c + 1];
        if (j == 0)
            first = values[0];
        latest = values[0];
        ++j;
    }
    // The frequencies 0, 0.5, 1 and 1.5 give j = 4, a spacing of 1.5 / 3 = 0.5 and 3 lines. A
    // single data line leaves lines at 0.
    if (j >= 2) {
        const double spacing = (static_cast<double>(latest) - first) / (j - 1);
        // Frequencies that do not rise give no usable spectrum.
        if (std::isfinite(spacing) && spacing > 0) {
            data.lines = j - 1;
            data.lineSpacing = spacing;
        }
    }
    return 0;
}

UnicodeString EventSpectrumColumnHeads(const UnicodeString& unit) {
    UnicodeString heads = "\n%s f (Hz)";
    for (const char* column : {"X1", "Y1", "Z1", "X2", "Y2", "Z2"})
        heads += UnicodeString("\t%s ") + column + " (" + unit + ")";
    return heads + "\n";
}

UnicodeString EventSpectrumFileName(const UnicodeString& folder, int n) {
    return folder + "Event_" + IntToStr(n) + "_fft.dat";
}

bool IsEventSpectrumFileIn(const UnicodeString& folder, const UnicodeString& path) {
    if (folder.IsEmpty() || path.IsEmpty())
        return false;
    // The folder parts must be equal as a whole, so a file in a subfolder of folder is refused.
    return SlashPath(ExtractFilePath(path)) == SlashPath(IncludeTrailingPathDelimiter(folder)) &&
           IsStoredEventFileName(ExtractFileName(path), true);
}

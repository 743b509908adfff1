// The storage files' column machinery: how each kind of column writes,
// skips and reads its value, the field reader's quoting and trimming, the
// record reader's results, and the number and date settings each call gets.
#include "CommandOutput.h"
#include "CsvFormat.h"
#include "DateUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every kind of column once, in the order the tests' expected lines follow.
void BuildEveryColumnKind(CSVFormatT& layout) {
    // The member's type picks the column kind: eventNumber becomes an Integer column, mode a Mode
    // column, time a DateTime column. The tests address columns by position, such as Field(5),
    // Field(11) or table[1][8], so a column inserted here shifts those indices, the kinds table
    // and the expected lines together.
    layout.AddField(&ResultT::eventNumber, "Nr.");
    layout.AddField(&ResultT::mode, "Messverfahren");
    layout.AddField(&ResultT::time, "Zeit");
    layout.AddField(&ResultT::total, "Gesamtwert");
    // The duration is a plain number like the total, so it needs its own call to become a Seconds
    // column, written as hours, minutes and seconds.
    layout.AddSecondsField(&ResultT::duration, "Messdauer");
    layout.AddArrayField(&ResultT::value, 0, "X-Wert (m/s²)");
    layout.AddArrayField(&ResultT::sensor, 1, "Sensor Y");
    layout.AddField(&ResultT::hidden, "Ausgeblendet");
    layout.AddField(&ResultT::remarks, "Bemerkungen");
    // The two indirect columns reach through ResultT::mode into the mode object. Tests that write
    // or read whole lines with this layout therefore point mode at an object of their own first.
    layout.AddIndirectArrayField(&ResultT::mode, &MeasurementModeT::kFactor, 2, "k-Faktor Z");
    layout.AddIndirectArrayField(&ResultT::mode, &MeasurementModeT::weightType, 0, "Bewertung X");
    // Given a getter alone, the column can be written but not read back: reading consumes its
    // field and leaves the result as it was. The function columns below also name a setter.
    layout.AddFuncField(RatingText, "Bewertung");
    layout.AddFuncField(IsOverloaded, SetOverloadFromText, "Uebersteuert");
    layout.AddFuncField(OverloadFlagsText, SetOverloadFlagsFromText, "Bereich");
    layout.AddFuncField(ValueListText, SetValueListFromText, "Werteverlauf");
    layout.AddField(&ResultT::clocksRest, "Takte");
}

// A result with a telling value for each column. Its mode pointer refers to the member beside it,
// so the fixture has to stay alive as long as the result or a copy of it is written.
struct CsvResultFixture {
    MeasurementModeT mode{9};
    ResultT result;
    CsvResultFixture() {
        // Index 2 here and index 0 on the next line are the elements that the layout's indirect
        // columns show.
        mode.kFactor[2] = 1.4;
        mode.weightType[0] = fwWd;
        result.mode = &mode;
        // Number 0 marks a measurement's own line, the case in which the mode column carries the
        // mode's name.
        result.eventNumber = 0;
        result.time = EncodeDateTime(2024, 2, 3, 13, 4, 5, 0);
        result.total = 1234.56;
        // 1 h 2 min 5.9 s: written as 01:02:05, so the fraction is lost and 3725 comes back.
        result.duration = 3725.9;
        result.value[0] = 0.1234;
        // The quotes inside must be doubled in the file. The remark below adds a comma, a line
        // break and trailing blanks, which survive only inside quotes.
        result.sensor[1] = "S-12 \"b\"";
        result.hidden = true;
        result.remarks = "a, b\nc  ";
        // The rating and the overload bits share one word. Column 11 shows the rating and column
        // 13 the two range flags, as "uo".
        result.flags = static_cast<std::uint32_t>(ratingGood) | resultOverload | resultUnderload;
        result.valueList = std::make_unique<ValueListT>(0.0, 0.5);
        result.valueList->AddValue(1.25, 0.4, 0.0, 0.5);
        result.clocksRest = -7;
    }
};

// Returns the line with its closing newline. WriteFullRecord fills every column from the result,
// whereas WriteRecord leaves out values that are not set. The tests pass their number guard
// directly as the settings.
std::string CsvFullLine(const CSVFormatT& layout, const ResultT& r, const TFormatSettings& fs) {
    std::ostringstream out;
    layout.WriteFullRecord(out, r, fs);
    return out.str();
}

TEST(CsvFormatWrite, FullLineHasEveryColumnInItsTextUnderGermanSettings) {
    CSVFormatT layout;
    BuildEveryColumnKind(layout);
    ASSERT_EQ(layout.Count(), 16);
    CsvResultFixture f;
    const TransientNumFormatT numbers(TFormatSettings::German());
    // Texts, numbers and durations stand in quotes; integers, bools and dates do not. The total
    // 1234.56 is rounded to 1234.6 and the X value 0.1234 to 0.123.
    const std::string expected = "0,\"" + f.mode.GetShortName().ToUtf8() +
                                 "\",03.02.2024 13:04:05,\"1234.6\",\"01:02:05\",\"0.123\","
                                 "\"S-12 \"\"b\"\"\",1,\"a, b\nc  \",\"1.400\",\"Wd\",\"" +
                                 RatingText(f.result).ToUtf8() + "\",1,\"uo\",\"" +
                                 f.result.valueList->ToText(numbers).ToUtf8() + "\",-7\n";
    EXPECT_EQ(CsvFullLine(layout, f.result, numbers), expected);
    // The value list carries the guard's decimal point, not the user's comma.
    EXPECT_EQ(f.result.valueList->ToText(numbers).Pos(","), 0);

    // Titles go out without quotes, in the order in which the columns were added.
    std::ostringstream header;
    layout.WriteHeaderNames(header);
    EXPECT_EQ(header.str(), "Nr.,Messverfahren,Zeit,Gesamtwert,Messdauer,X-Wert (m/s²),Sensor "
                            "Y,Ausgeblendet,Bemerkungen,k-Faktor Z,Bewertung "
                            "X,Bewertung,Uebersteuert,Bereich,Werteverlauf,Takte\n");
}

TEST(CsvFormatWrite, DateColumnCarriesTheWritersDateFormatAndDropsMidnight) {
    CSVFormatT layout;
    layout.AddField(&ResultT::time, "Zeit");
    ResultT r;
    r.time = EncodeDate(2024, 12, 31);
    TFormatSettings us = TFormatSettings::English();
    us.ShortDateFormat = "M/d/yyyy";
    us.LongTimeFormat = "h:nn:ss AMPM";
    EXPECT_EQ(CsvFullLine(layout, r, TransientNumFormatT(us)), "12/31/2024\n");
    // Date values count days, so 13.5 / 24 adds 13 hours and 30 minutes, and the time part appears
    // behind the date.
    r.time += 13.5 / 24;
    EXPECT_EQ(CsvFullLine(layout, r, TransientNumFormatT(us)), "12/31/2024 1:30:00 PM\n");
    EXPECT_EQ(CsvFullLine(layout, r, TransientNumFormatT(TFormatSettings::German())),
              "31.12.2024 13:30:00\n");
}

TEST(CsvFormatWrite, NumberTextsFollowTheMagnitudeRule) {
    std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/csv_number_oracle.txt");
    ASSERT_TRUE(in);
    const TransientNumFormatT numbers(TFormatSettings::German());
    CSVFormatT layout;
    layout.AddField(&ResultT::total, "Gesamtwert");
    std::string value, text;
    int count = 0;
    // Each line of the data file holds a value, a tab and the expected text; the first getline
    // stops at the tab, the second at the line end.
    while (std::getline(in, value, '\t') && std::getline(in, text)) {
        ResultT r;
        r.total = std::strtod(value.c_str(), nullptr);
        EXPECT_EQ(CsvNumberText(r.total, numbers).ToUtf8(), text) << value;
        EXPECT_EQ(CsvFullLine(layout, r, numbers), "\"" + text + "\"\n") << value;
        ++count;
    }
    // An empty or cut-off data file would end the loop early with nothing compared, so a minimum
    // number of cases is required.
    EXPECT_GT(count, 100);
}

// An update line: the first column always, "update" for the mode, every
// bool column, and only the set values elsewhere.
TEST(CsvFormatWrite, UpdateLineCarriesOnlyTheSetValues) {
    CSVFormatT layout;
    BuildEveryColumnKind(layout);
    MeasurementModeT mode(9);
    // An axis that is off and a factor of 0 are the unset values of the two indirect columns; they
    // are set here so that the line does not depend on what mode 9 brings along.
    mode.weightType[0] = fwAxisOff;
    mode.kFactor[2] = 0;
    ResultT r;
    r.mode = &mode;
    r.eventNumber = 12;
    r.value[0] = 4.5;
    const TransientNumFormatT numbers(TFormatSettings::German());
    std::ostringstream out;
    layout.WriteRecord(out, r, numbers);
    // An unset weighting leaves a pair of quotes where other unset columns leave nothing. The
    // function columns stay empty too, including the bool one at index 12; only the plain bool
    // column writes its 0.
    EXPECT_EQ(out.str(), "12,update,,,,\"4.500\",,0,,,\"\",,,,,\n");

    // Values at the thresholds count as not set.
    r.value[0] = 1e-16;
    // Just above the limit: 2e-16 counts as set and prints as 0.000, while the 1e-16 above leaves
    // its field empty. The time of 1e-9 days also counts as set and prints as the zero date,
    // 30.12.1899, without a time of day.
    r.total = 2e-16;
    r.duration = 1e-6;
    r.time = 1e-9;
    r.clocksRest = 1;
    std::ostringstream edge;
    layout.WriteRecord(edge, r, numbers);
    EXPECT_EQ(edge.str(), "12,update,30.12.1899,\"0.000\",,,,0,,,\"\",,,,,1\n");
}

TEST(CsvFormatWrite, ModeColumnNamesTheModeOnlyOnAMeasurementsLine) {
    CSVFormatT layout;
    layout.AddField(&ResultT::mode, "Messverfahren");
    MeasurementModeT mode(9);
    ResultT r;
    r.mode = &mode;
    const TransientNumFormatT numbers;
    EXPECT_EQ(CsvFullLine(layout, r, numbers), "\"" + mode.GetShortName().ToUtf8() + "\"\n");
    r.eventNumber = 3;
    EXPECT_EQ(CsvFullLine(layout, r, numbers), "\n");
    // Without a mode object the column writes the bare word update, even in a full line; with one
    // and a number other than 0 it stays empty.
    r.mode = nullptr;
    EXPECT_EQ(CsvFullLine(layout, r, numbers), "update\n");
}

// Python's csv module reads what the writer wrote: texts with quotes,
// commas, line breaks and non-ASCII letters come back as they were.
TEST(CsvFormatWrite, PythonCsvReadsTheFieldsBack) {
    CSVFormatT layout;
    BuildEveryColumnKind(layout);
    CsvResultFixture f;
    ResultT second(f.result);
    // A number other than 0 makes this an ordinary event line, so its mode field must come back
    // empty.
    second.eventNumber = 5;
    second.remarks = "\"quoted\" Grüße, ½";
    second.sensor[1] = "";
    // Five significant digits are kept, so this comes back as -123460.
    second.total = -123456.0;
    const TransientNumFormatT numbers(TFormatSettings::German());
    TempDirT dir;
    const std::string file = dir.path() + "/layout.csv";
    {
        // Binary mode keeps the line ends as written, and the enclosing block closes the stream so
        // that the whole file is on disk before Python opens it.
        std::ofstream out(file, std::ios::binary);
        layout.WriteHeaderNames(out);
        layout.WriteFullRecord(out, f.result, numbers);
        layout.WriteFullRecord(out, second, numbers);
    }
    // Error output is merged in, so a failing script shows up as rows that do not fit the table.
    std::istringstream rows(CommandOutput(
        "/usr/bin/python3 " PX_TEST_DATA_DIR "/csv_fields_reader.py '" + file + "' 2>&1"));
    std::vector<std::vector<std::string>> table;
    std::string line;
    while (std::getline(rows, line)) {
        std::vector<std::string> fields;
        std::istringstream words(line);
        std::string hex;
        // Each output line is one record, with its fields in hex separated by blanks, so that
        // blanks and line breaks inside a field cannot split it.
        while (words >> hex) {
            std::string bytes;
            // A lone "-" stands for an empty field, which blank-separated words could not show
            // otherwise. Two hex digits give one byte, so 35 becomes the character 5.
            for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
                bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            fields.push_back(bytes);
        }
        table.push_back(fields);
    }
    // The header and two records: the line break in the first remark must not start a new row.
    ASSERT_EQ(table.size(), 3u) << line;
    for (const auto& row : table)
        EXPECT_EQ(row.size(), 16u);
    EXPECT_EQ(table[0][5], "X-Wert (m/s²)");
    EXPECT_EQ(table[1][6], "S-12 \"b\"");
    EXPECT_EQ(table[1][8], "a, b\nc  ");
    EXPECT_EQ(std::stod(table[1][3]), 1234.6);
    EXPECT_EQ(table[2][0], "5");
    EXPECT_EQ(table[2][1], "");
    EXPECT_EQ(table[2][8], "\"quoted\" Grüße, ½");
    EXPECT_EQ(table[2][6], "");
    EXPECT_EQ(std::stod(table[2][3]), -123460.0);
    EXPECT_EQ(table[2][15], "-7");
}

// ---------------------------------------------------------------- reading

TEST(CsvFieldReader, TrimsAroundFieldsAndResolvesQuotes) {
    // Blanks are trimmed outside quotes only. Quotes may open in the middle of a field, and text
    // behind a closing quote is joined on: "a" "b" gives a b, with the blank between kept. An
    // unclosed quote runs to the end of the input.
    const struct {
        const char* input;
        const char* field;
        int next; // what is left in the input, -1 the end
    } cases[] = {
        {" \"x\" ,", "x", ','},
        {"  12.5  \n", "12.5", '\n'},
        {"\"  a  \"", "  a  ", -1},
        {"\"a\"\"b\",", "a\"b", ','},
        {"\"a,b\nc\"\n", "a,b\nc", '\n'},
        {"\"x\"y z ,", "xy z", ','},
        {"ab\"c,d\"e,", "abc,de", ','},
        {"\t a \t b \t,", "a \t b", ','},
        {"\"\",", "", ','},
        {",", "", ','},
        {"", "", -1},
        {"\"open", "open", -1},
        {"\"a\" \"b\",", "a b", ','},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        EXPECT_EQ(ReadCsvField(in), c.field) << c.input;
        // The separator stays in the input; whoever calls the reader has to take it and can tell
        // from it whether the line goes on.
        EXPECT_EQ(in.peek(), c.next < 0 ? std::char_traits<char>::eof() : c.next) << c.input;
    }
}

TEST(CsvFormatRead, WrittenLinesReadBackUnderTheGuards) {
    CSVFormatT layout;
    BuildEveryColumnKind(layout);
    CsvResultFixture f;
    const TFormatSettings german = TFormatSettings::German();
    const TransientNumFormatT numbers(german);
    std::stringstream file;
    // Written twice, so that the second pass shows that reading can go on from where the first
    // record ended.
    layout.WriteFullRecord(file, f.result, numbers);
    layout.WriteFullRecord(file, f.result, numbers);

    // Built from the number guard, so the decimal point stays in force while dates are read.
    const TransientDateTimeFormatT dates(numbers);
    for (int line = 0; line < 2; ++line) {
        // Reading stores into the object behind the mode pointer. An object of its own for each
        // pass keeps the fixture's mode unchanged for the comparisons.
        MeasurementModeT scratch(0);
        ResultT back;
        back.mode = &scratch;
        ASSERT_EQ(layout.ReadRecord(file, back, 1, dates), storageOk);
        // The record reader stops in front of the line end. Left there, the newline would make the
        // next call see a blank line and return storageBadInput.
        EXPECT_EQ(file.get(), '\n');
        EXPECT_EQ(back.eventNumber, 0);
        // The mode's name is only stored as text in placeText; reading does not look up a mode by
        // it.
        EXPECT_EQ(scratch.placeText, f.mode.GetShortName());
        EXPECT_EQ(back.time.Val, f.result.time.Val);
        EXPECT_EQ(back.total, 1234.6);
        EXPECT_EQ(back.duration, 3725.0); // whole seconds
        EXPECT_EQ(back.value[0], 0.123);
        EXPECT_EQ(back.sensor[1], f.result.sensor[1]);
        EXPECT_TRUE(back.hidden);
        EXPECT_EQ(back.remarks, f.result.remarks);
        EXPECT_EQ(scratch.kFactor[2], 1.4);
        EXPECT_EQ(scratch.weightType[0], fwWd);
        EXPECT_EQ(back.flags, resultOverload | resultUnderload) << "the rating is not read";
        ASSERT_TRUE(back.valueList);
        EXPECT_EQ(back.valueList->ToText(numbers), f.result.valueList->ToText(numbers));
        EXPECT_EQ(back.clocksRest, -7);
    }
    MeasurementModeT scratch(0);
    ResultT end;
    end.mode = &scratch;
    // With the last newline taken, nothing is left, which is reported differently from a blank
    // line.
    EXPECT_EQ(layout.ReadRecord(file, end, 1, dates), storageEndOfInput);
}

TEST(CsvFormatRead, TextsInTheSystemCodePageAndInUtf8) {
    CSVFormatT layout;
    layout.AddField(&ResultT::mode, "Messverfahren");
    layout.AddField(&ResultT::remarks, "Bemerkungen");
    const TransientNumFormatT numbers;
    for (int encoding : {0, 1}) {
        // The literal is split behind \xDF because a hex escape takes in all hex digits that
        // follow, and the e would be one of them.
        std::istringstream in(encoding == 0 ? "\"Gr\xFC\xDF"
                                              "e\",\"m/s\xB2\"\n"
                                            : "\"Grüße\",\"m/s²\"\n");
        MeasurementModeT scratch(0);
        ResultT r;
        r.mode = &scratch;
        ASSERT_EQ(layout.ReadRecord(in, r, encoding, numbers), storageOk) << encoding;
        EXPECT_EQ(scratch.placeText, UnicodeString::FromUtf8("Grüße")) << encoding;
        EXPECT_EQ(r.remarks, UnicodeString::FromUtf8("m/s²")) << encoding;
    }
}

TEST(CsvFormatRead, EmptyFieldsGiveZerosAndTrueAndTheEmptyText) {
    CSVFormatT layout;
    BuildEveryColumnKind(layout);
    MeasurementModeT scratch(0);
    ResultT r;
    r.mode = &scratch;
    // The values set from here on differ from what an empty field gives, so a column that skipped
    // storing would be noticed.
    r.eventNumber = 9;
    r.total = 5;
    r.time = 3;
    r.duration = 4;
    r.remarks = "x";
    // Bare commas give each of the sixteen columns an empty field.
    std::istringstream in(",,,,,,,,,,,,,,,\n");
    const TransientNumFormatT numbers;
    ASSERT_EQ(layout.ReadRecord(in, r, 1, numbers), storageOk);
    EXPECT_EQ(r.eventNumber, 0);
    EXPECT_EQ(r.total, 0.0);
    EXPECT_EQ(r.time.Val, 0.0);
    EXPECT_EQ(r.duration, 0.0);
    EXPECT_TRUE(r.hidden) << "only \"0\" is false";
    EXPECT_TRUE(r.remarks.IsEmpty());
    EXPECT_EQ(scratch.weightType[0], fwAxisOff);
    // An empty field creates no list object, so users of the value list have to allow for a null
    // pointer.
    EXPECT_FALSE(r.valueList);
}

// What a line gives the record reader, and where it leaves the input.
TEST(CsvFormatRead, RecordResults) {
    CSVFormatT layout;
    layout.AddField(&ResultT::eventNumber, "Nr.");
    layout.AddField(&ResultT::time, "Zeit");
    layout.AddField(&ResultT::total, "Gesamtwert");
    layout.AddField(&ResultT::hidden, "Ausgeblendet");
    TFormatSettings us = TFormatSettings::English();
    us.ShortDateFormat = "M/d/yyyy";
    const TransientNumFormatT numbers(TFormatSettings::German());
    // Missing fields are bad input, but a surplus one is accepted and left unread behind its
    // comma. A quoted 1,5 is one field that fails as a number, since the guard sets a decimal
    // point. The line with semicolons is a single field that is no integer. Dates that do not fit
    // the format or the calendar have a result of their own.
    const struct {
        const char* input;
        bool usDates;
        int result;
        // Unlike in the field reader's table, -1 here means that the position is not checked.
        int next;
    } cases[] = {
        {"1,03.02.2024 13:04:05,\"1.5\",0\n", false, storageOk, '\n'},
        {"1,03.02.2024 13:04:05,\"1.5\",0", false, storageOk, -1},
        {"1,03.02.2024,\"1.5\"\n", false, storageBadInput, -1},      // a field short
        {"\n", false, storageBadInput, -1},                          // blank line
        {"", false, storageEndOfInput, -1},                          // end of input
        {"1,03.02.2024,\"1.5\",0,extra\n", false, storageOk, ','},   // a field more
        {"1,03.02.2024,\"1,5\",0\n", false, storageBadInput, -1},    // decimal comma
        {"1,03.02.2024,\"1.5x\",0\n", false, storageBadInput, -1},   // no number
        {"x1,03.02.2024,\"1.5\",0\n", false, storageBadInput, -1},   // no integer
        {"0x10,03.02.2024,\"1.5\",0\n", false, storageBadInput, -1}, // decimal only
        {"1,03.02.2024 13:04:05,\"1.5\",0\n", true, storageBadDateTime, -1},
        {"1,2/3/2024 1:04:05,\"1.5\",0\n", true, storageOk, '\n'},
        {"1,31.02.2024,\"1.5\",0\n", false, storageBadDateTime, -1},
        {"1;03.02.2024;1.5;0\n", false, storageBadInput, -1},
    };
    for (const auto& c : cases) {
        // A new guard for each case, so that an installed US format does not carry over to the
        // next one.
        TransientDateTimeFormatT dates(numbers);
        if (c.usDates)
            dates.Install(us.ShortDateFormat, "h:nn:ss AMPM", u'/', u':');
        std::istringstream in(c.input);
        MeasurementModeT scratch(0);
        ResultT r;
        r.mode = &scratch;
        EXPECT_EQ(layout.ReadRecord(in, r, 1, dates), c.result) << c.input;
        if (c.next != -1) {
            EXPECT_EQ(in.peek(), c.next) << c.input;
        }
    }
}

TEST(CsvFormatRead, IntegerThatDoesNotReadStoresZero) {
    CSVFormatT layout;
    layout.AddField(&ResultT::total, "Gesamtwert");
    layout.AddField(&ResultT::clocksRest, "Takte");
    ResultT r;
    r.clocksRest = 4;
    std::istringstream in("\"2\",4.5\n");
    // A failed record is not undone: the total read before the error keeps its 2, and the failing
    // column, preset to 4, is overwritten with 0. A caller must not use the result's old values
    // after an error.
    EXPECT_EQ(layout.ReadRecord(in, r, 1, TransientNumFormatT()), storageBadInput);
    EXPECT_EQ(r.clocksRest, 0);
    EXPECT_EQ(r.total, 2.0);
}

TEST(CsvFormatRead, ADateThatDoesNotFitRaisesTheStorageDateError) {
    CSVFormatT layout;
    layout.AddField(&ResultT::time, "Zeit");
    TFormatSettings us = TFormatSettings::English();
    us.ShortDateFormat = "M/d/yyyy";
    std::istringstream in("13.02.2024 10:00:00\n");
    ResultT r;
    try {
        // Called on the column itself, the date error arrives as an exception; ReadRecord turns
        // the same failure into storageBadDateTime.
        layout.Field(0).ReadValue(in, r, 1, us);
        FAIL() << "no error";
    } catch (const EDateTimeFormatError& e) {
        EXPECT_EQ(e.Message, "'13.02.2024 10:00:00' is not a valid date and time");
    }
}

// ---------------------------------------------------------------- guards

TEST(CsvFormatGuards, SettingsArePassedAndNothingProcessWideChanges) {
    // The user's settings are process-wide, so they are kept here and put back at the end for the
    // tests that follow.
    const TFormatSettings before = UserFormatSettings();
    SetUserFormatSettings(TFormatSettings::German());
    {
        // The default guard starts from the user's settings: it remembers their separators and
        // hands out a copy with a decimal point and no digit grouping.
        TransientNumFormatT numbers;
        EXPECT_EQ(numbers.savedDecimalSeparator, u',');
        EXPECT_EQ(numbers.savedThousandSeparator, u'.');
        EXPECT_EQ(numbers.Settings().DecimalSeparator, u'.');
        EXPECT_EQ(numbers.Settings().ThousandSeparator, 0);
        // The user's date format stays: a written file carries it.
        EXPECT_EQ(numbers.Settings().ShortDateFormat, TFormatSettings::German().ShortDateFormat);

        TransientDateTimeFormatT dates(numbers);
        dates.Install("M/d/yyyy", "h:mm:ss AMPM", u'/', u':');
        EXPECT_EQ(dates.Settings().ShortDateFormat, "M/d/yyyy");
        EXPECT_EQ(dates.Settings().DateSeparator, u'/');
        EXPECT_EQ(dates.Settings().DecimalSeparator, u'.');
        EXPECT_EQ(dates.trialLongTimeFormat, "h:mm:ss AMPM");
        EXPECT_EQ(dates.savedShortDateFormat, TFormatSettings::German().ShortDateFormat);
        EXPECT_EQ(dates.savedDateSeparator, u'.');
        // Brings back the date format from before Install, so the line written below under the
        // number guard can be read with it.
        dates.Restore();
        EXPECT_EQ(dates.Settings().ShortDateFormat, TFormatSettings::German().ShortDateFormat);
        EXPECT_EQ(dates.Settings().DateSeparator, u'.');

        // Writing and reading under the guards leaves the user's settings.
        CSVFormatT layout;
        BuildEveryColumnKind(layout);
        CsvResultFixture f;
        std::stringstream file;
        layout.WriteFullRecord(file, f.result, numbers);
        ResultT back;
        back.mode = &f.mode;
        EXPECT_EQ(layout.ReadRecord(file, back, 1, dates), storageOk);
        EXPECT_EQ(UserFormatSettings().DecimalSeparator, u',');
        EXPECT_EQ(UserFormatSettings().ShortDateFormat, TFormatSettings::German().ShortDateFormat);
        // Called without settings, the conversion uses the process-wide ones, which must still
        // have the German comma.
        EXPECT_EQ(FloatToStr(1.5), "1,5");
    }
    // Reached even when a check fails, because the checks above are all EXPECT; an ASSERT would
    // return early and leave the German settings to later tests.
    SetUserFormatSettings(before);
}

TEST(CsvFormatLayout, ColumnsKeepTheirKindsAndTitlesInOrder) {
    CSVFormatT layout;
    BuildEveryColumnKind(layout);
    // Kinds follow both the call and the type: total and duration are Number and Seconds, and the
    // two array columns are Number and Text.
    const CSVFieldKindT kinds[] = {
        CSVFieldKindT::Integer,    CSVFieldKindT::Mode,          CSVFieldKindT::DateTime,
        CSVFieldKindT::Number,     CSVFieldKindT::Seconds,       CSVFieldKindT::Number,
        CSVFieldKindT::Text,       CSVFieldKindT::Bool,          CSVFieldKindT::Text,
        CSVFieldKindT::ModeNumber, CSVFieldKindT::ModeWeighting, CSVFieldKindT::FuncText,
        CSVFieldKindT::FuncBool,   CSVFieldKindT::FuncText,      CSVFieldKindT::FuncText,
        CSVFieldKindT::Integer};
    ASSERT_EQ(layout.Count(), 16);
    for (int i = 0; i < layout.Count(); ++i)
        EXPECT_EQ(layout.Field(i).Kind(), kinds[i]) << i;
    EXPECT_EQ(layout.Field(5).Title(), "X-Wert (m/s²)");
    // A read-only column reads its field and changes nothing.
    std::istringstream in("\"schlecht\"\n");
    ResultT r;
    r.flags = ratingGood;
    // Column 11 is the rating, which has no setter. Its field must still be consumed up to the
    // separator, or the following column would read it.
    EXPECT_EQ(layout.Field(11).ReadValue(in, r, 1, TransientNumFormatT()), 0);
    EXPECT_EQ(r.flags, static_cast<std::uint32_t>(ratingGood));
    EXPECT_EQ(in.peek(), '\n');
}

} // namespace

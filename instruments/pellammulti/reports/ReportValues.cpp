// What the report variables print: every call reads the report context
// (result, evaluation row, alarm and warning counts, listed results), the
// storage and the site frame afresh, so a report is consistent only while the
// print operation keeps that context unchanged.
#include "PellamMultiForm.h"

#include "DateUtils.h"
#include "EvalProtocol.h"
#include "ExampleReport.h"
#include "Formathelper.h"
#include "Frame_Config_SiteName.h"
#include "ReportCatalogue.h"
#include "ReportVariables.h"
#include "Timehelper.h"

#include <memory>

namespace {

// Printing date and time and the program version read like every
// instrument's; the measuring date and time have indexes of their own here.
constexpr CommonReportVariables kCommonVariables{39, 38, 75, -1, -1};

// The units begin with a space because they are appended directly to the number.
const char16_t* const kMillimetresPerSecond = u" mm/s";
const char16_t* const kMetresPerSecondSquared = u" m/s\u00B2";
const char16_t* const kVdvUnit = u" m/s^1.75";

UnicodeString Eng(double value) {
    return TForm_PellamMulti::EngineeringText(value);
}

// With precision 5 and 3 digits, 0.1 reads 0.100, so the compared values in the assessment text
// have a fixed number of decimals.
UnicodeString Fixed(double value, int precision, int digits) {
    return FloatToStrF(value, ffFixed, precision, digits);
}

UnicodeString AxisLetter(int axis) {
    return UnicodeString(axis == 0 ? "X" : axis == 1 ? "Y" : "Z");
}

// An axis outside 0 to 2, such as -1, becomes 0. This keeps the array accesses of the callers in
// range, and the text then shows the values of X.
int ClampAxis(int axis) {
    return axis >= 0 && axis <= 2 ? axis : 0;
}

// Bit 0 stands for X, bit 1 for Y and bit 2 for Z, so a mask of 5 means X and Z. A result without
// a mode has no measured axis, and the lists then leave out its lines for the single axes.
bool AxisMeasured(const ResultT& result, int axis) {
    return result.mode != nullptr && (result.mode->axisMask & (1u << axis)) != 0;
}

// The remark under a list block, one line per line of the remark.
void AddRemarkLines(TStringList& block, const UnicodeString& remark) {
    if (remark.IsEmpty())
        return;
    block.Add(UnicodeString("   ") + MultiTr("Bemerkungen") + ":");
    UnicodeString rest = remark;
    // Strings count from 1, so the line is the at - 1 characters before the break, and Delete
    // removes the break with it. "a\r\nb" gives the lines "a" and "b"; a remark that ends in a
    // break gives an empty last line.
    for (int at = rest.Pos("\n"); at > 0; at = rest.Pos("\n")) {
        UnicodeString line = rest.SubString(1, at - 1);
        if (line.Length() > 0 && line[line.Length()] == u'\r')
            line.SetLength(line.Length() - 1);
        block.Add(line);
        rest.Delete(1, at);
    }
    if (rest.Length() > 0 && rest[rest.Length()] == u'\r')
        rest.SetLength(rest.Length() - 1);
    block.Add(rest);
}

// The axis value, the maximum of the event and its share of the limit, as
// the event lists write it.
UnicodeString EventMaximumText(const ResultT& event) {
    // The axis is the one with the decisive share of the limit, which need not be the one with the
    // largest value. A ratio of 0.85 is written as 85%.
    const int c = ClampAxis(event.ratioAxis);
    return Eng(event.mtvv[c]) + kMillimetresPerSecond + MultiTr(" bei ") + Eng(event.vdv[c]) +
           " Hz (" + Eng(100 * event.ratio) + "% " + MultiTr("des Grenzwertes") + ")";
}

} // namespace

// Hands the tree a newly built variable for text and list indexes, or what GetReportPicture
// returns for pictures. The event and clock lists leave variable at nullptr when they have no
// entry, so the caller must accept nullptr.
void TForm_PellamMulti::ReportTreesPrintVariable(TObject* /*Sender*/, int index,
                                                 PrintableReportVariable*& variable) {
    variable = nullptr;
    switch (ReportVariableKindOf(index)) {
    case ReportVariableKind::picture:
        variable = GetReportPicture(index);
        return;
    case ReportVariableKind::list:
        if (index == 40 || index == 41) {
            variable = ReportEventList(index == 41);
        } else if (index == 84) {
            variable = ReportClockList();
        } else if (index == 69) {
            variable = ReportMeasurementList();
        } else {
            // Only index 47 is left of the list kind. The node may be null here, and the protocol
            // is still requested. The filled lines pass to the new variable with release().
            auto lines = std::make_unique<TStringList>();
            WriteDailyExposureProtocol(TypeNumber, reportNode ? reportNode->node.get() : nullptr,
                                       *lines);
            variable = new StringListReportVariable(lines.release());
        }
        return;
    case ReportVariableKind::text:
        variable = new StringReportVariable(ReportVariableText(index));
        return;
    }
}

// Works in three stages: the variables common to all instruments, then those that can do without a
// result, then the values of reportResult. A new case that must print without a result belongs in
// the first switch, because the second is not reached then.
UnicodeString TForm_PellamMulti::ReportVariableText(int index) {
    // Neither switch below has a case for 38, 39 or 75, so printing time, printing date and
    // program version depend on this call.
    if (auto common = CommonReportVariableText(index, kCommonVariables, Caption(), nullptr))
        return *common;
    const EvalNodeT* node = reportNode ? reportNode->node.get() : nullptr;
    // What needs neither result nor node.
    switch (index) {
    case 35:
        // Element 0 counts the alarms and element 1 the warnings, as the two cases below show; 2
        // alarms and 3 warnings print 5.
        return IntToStr(reportNumbers[0] + reportNumbers[1]);
    case 36:
        return IntToStr(reportNumbers[1]);
    case 37:
        return IntToStr(reportNumbers[0]);
    case 48:
        return node ? node->name : UnicodeString();
    case 100:
    case 101:
    case 102:
    case 103: {
        if (!Frame_Config_SiteName)
            return UnicodeString();
        TEdit* const edits[] = {
            Frame_Config_SiteName->Edit_SiteName, Frame_Config_SiteName->Edit_TestPointName,
            Frame_Config_SiteName->Edit_TestPointNr, Frame_Config_SiteName->Edit_TestPointID};
        // The array must keep the order of the indexes: 102 picks edits[2], the test point's
        // number.
        TEdit* edit = edits[index - 100];
        return edit ? edit->Text() : UnicodeString();
    }
    case 80:
    case 83: {
        if (measurementStorage.empty())
            return UnicodeString();
        // The overall assessment and the number of clocks come from the last stored result, not
        // from the one the report names, so they print even when reportResult is null.
        ResultT& last = *measurementStorage.back();
        if (index == 83)
            return IntToStr(last.eventNumber);
        double au = 0, ar = 0, ao = 0, kbfMax = 0, kbfTr = 0;
        // The limits are returned in the order au, ar, ao, with ar before ao. All five are
        // doubles, so the compiler would not notice a swap.
        last.GetDin4150Part2Values(au, ar, ao, kbfMax, kbfTr);
        UnicodeString text = last.part2Passed ? MultiTr("Anhaltswerte eingehalten")
                                              : MultiTr("Anhaltswerte ueberschritten");
        text += UnicodeString("\nKBFmax = ") + Fixed(kbfMax, 7, 5);
        // The text grows with each comparison that is needed. With Au 0.1 and Ao 3, a KBFmax of
        // 0.08 ends here; 0.5 adds the comparison with Ao and then KBFTr against Ar; 4 stops after
        // Ao. The verdict in the first line is the stored part2Passed and is not derived from
        // these comparisons.
        if (kbfMax <= au)
            return text + " <= Au = " + Fixed(au, 5, 3);
        text += UnicodeString("  >  Au = ") + Fixed(au, 5, 3);
        text += UnicodeString("\nKBFmax = ") + Fixed(kbfMax, 7, 5) +
                (kbfMax <= ao ? " <= Ao = " : "  >  Ao = ") + Fixed(ao, 5, 3);
        // Above Ao the comparison with Ar can no longer change the outcome, so KBFTr is left out;
        // assessment 16 leaves it out in any case.
        if (kbfMax > ao || (last.mode && last.mode->assessment == 16))
            return text;
        return text + "\nKBFTr    = " + Fixed(kbfTr, 7, 5) +
               (kbfTr <= ar ? " <= Ar  = " : "  >  Ar  = ") + Fixed(ar, 5, 3);
    }
    case 46:
        // A whole-body daily exposure prints its own A(8), not that of the
        // measurement the report names.
        if (node && IsWholeBodyType())
            return EvalNodeText(*node);
        // A result without a mode also takes this branch and prints its total. Only assessment 15
        // goes on to the node and, without a node, to the result's ratio.
        if (reportResult && !(reportResult->mode && reportResult->mode->assessment == 15))
            return Eng(reportResult->total) + kMetresPerSecondSquared;
        if (node)
            return EvalNodeText(*node);
        if (reportResult)
            return Eng(reportResult->ratio) + kMetresPerSecondSquared;
        return UnicodeString();
    // Hand-arm types are rated by the node alone and print nothing without one. Whole-body types
    // without a node fall back to the rating of the result.
    case 50:
        // A daily exposure is rated as its protocol rates it.
        if (IsHandArmType() || (IsWholeBodyType() && node)) {
            if (!node)
                return UnicodeString();
            return MultiTr(DailyExposureRatingKey(TypeNumber, *node));
        }
        return reportResult ? RatingText(*reportResult) : UnicodeString();
    default:
        break;
    }

    // Everything else is a value of the result; nothing without one.
    const ResultT* r = reportResult;
    // From here on r is used without further tests, while mode may still be null and is checked in
    // each case that reads it.
    if (r == nullptr)
        return UnicodeString();
    const MeasurementModeT* mode = r->mode;
    const UnicodeString unit = UnicodeString(" ") + r->unitText;
    if (index >= 0 && index <= 5) {
        // An event prints the sensors of its measurement's record.
        const ResultT* base = r;
        // The storage's first entry is tried first, then the row computed from the event's grid
        // row. With gridRow 6 and eventNumber 3 the position is 6 - 3 - 1 = 2. An entry counts
        // only if it has the same measurement number and eventNumber 0; if neither fits, the
        // event's own sensors are printed.
        if (r->eventNumber > 0) {
            const auto isRecord = [r](const ResultT& s) {
                return s.number == r->number && s.eventNumber == 0;
            };
            // The position is signed so that a value below 0 can be caught before the cast to
            // size_t.
            const long position = static_cast<long>(r->gridRow) - r->eventNumber - 1;
            if (!measurementStorage.empty() && isRecord(*measurementStorage.front()))
                base = measurementStorage.front().get();
            else if (position >= 0 && position < static_cast<long>(measurementStorage.size()) &&
                     isRecord(*measurementStorage[static_cast<std::size_t>(position)]))
                base = measurementStorage[static_cast<std::size_t>(position)].get();
        }
        // Indexes 0 to 2 are the sensors and 3 to 5 the signal sources of X, Y and Z; index 4
        // reads channel[1].
        return index < 3 ? base->sensor[index] : base->channel[index - 3];
    }
    // A TDateTime counts in days, so a duration of 43200 s adds 0.5. The end can fall on a later
    // date than the start, which is why index 10 has its own date.
    const TDateTime end = r->time.Val + r->duration / 86400.0;
    switch (index) {
    case 6:
        return mode ? mode->GetShortName() : UnicodeString();
    case 7:
    case 43:
        return TimeToStr(r->time);
    case 8:
    case 44:
        return DateToStr(r->time);
    case 9:
        return TimeToStr(end);
    case 10:
        return DateToStr(end);
    case 11:
    case 45:
        // Standard 10 writes the duration in words, all others as a number of seconds.
        if (mode && mode->standard == 10)
            return DurationWords(r->duration, true);
        return Eng(r->duration) + " s";
    case 12:
        return Eng(r->timeConstant) + " s";
    case 76:
        return Eng(r->clockConstant) + " s";
    case 13:
        return Eng(100 * r->warningThreshold) + "%";
    case 14:
    // In the groups of three, the index minus the group's first index is the axis: 15 reads
    // mtvv[1], the value of Y.
    case 15:
    case 16:
        return Eng(r->mtvv[index - 14]) + kMillimetresPerSecond;
    case 17:
    case 18:
    case 19:
        // The same fields serve several modes. vdv is printed here as a frequency and at 72 to 74
        // as a vibration dose; crestFactor is a frequency at 23 to 25 and a plain factor at 57 to
        // 59. The index therefore has to suit the mode that filled the result.
        return Eng(r->vdv[index - 17]) + " Hz";
    case 20:
    case 21:
    case 22:
        return Eng(r->value[index - 20]) + kMillimetresPerSecond;
    case 23:
    case 24:
    case 25:
        return Eng(r->crestFactor[index - 23]) + " Hz";
    case 26:
    case 27:
    case 28:
        return Eng(r->guideValue[index - 26]) + kMillimetresPerSecond;
    case 29:
        // 29 and 30 follow totalAxis, 31 and 32 follow ratioAxis. With totalAxis 2 and ratioAxis 0
        // the report shows the maximum of Z beside the critical value of X.
        return Eng(r->mtvv[ClampAxis(r->totalAxis)]) + kMillimetresPerSecond;
    case 30:
        return Eng(r->vdv[ClampAxis(r->totalAxis)]) + " Hz";
    case 31:
        return Eng(r->value[ClampAxis(r->ratioAxis)]) + kMillimetresPerSecond;
    case 32:
        return Eng(r->crestFactor[ClampAxis(r->ratioAxis)]) + " Hz";
    case 33:
        return Eng(100 * r->ratio) + "%";
    case 34:
        return r->remarks;
    case 49:
        return Eng(r->mtvvTime) + " s";
    case 51:
        return r->ratingText;
    case 52:
        return DurationWords(r->exposureTime, false);
    case 53:
    case 54:
    case 55:
        return Eng(r->value[index - 53]) + kMetresPerSecondSquared;
    case 56:
        return Eng(r->total) + kMetresPerSecondSquared;
    case 57:
    case 58:
    case 59:
        return Eng(r->crestFactor[index - 57]);
    case 60:
    case 61:
    case 62:
        return Eng(r->mtvv[index - 60]) + kMetresPerSecondSquared;
    case 63:
    case 64:
    case 65:
        return mode ? WeightTypeText(mode->weightType[index - 63]) : UnicodeString();
    case 66:
    case 67:
    case 68:
        return mode ? Eng(mode->kFactor[index - 66]) : UnicodeString();
    case 70:
        // For 70 and 71 the first two guide values are times in seconds, whereas 26 to 28 print
        // the same array as limits in mm/s.
        return SecondsToTimeString(r->guideValue[0]);
    case 71:
        return SecondsToTimeString(r->guideValue[1]);
    case 72:
    case 73:
    case 74:
        return Eng(r->vdv[index - 72]) + kVdvUnit;
    case 81:
        if (mode && mode->assessment == 16)
            return MultiTr("entfaellt");
        return FloatToStr(r->exposureHours);
    case 82:
        // Assessment 21 prints a range of days chosen by the mode's category, for example 18 gives
        // "2 bis 6 Tage", and a category not listed prints nothing. Other assessments print the
        // computed time in words, except 16, to which it does not apply.
        if (mode && mode->assessment == 21) {
            switch (mode->category) {
            case 17:
                return MultiTr("<= 1 Tag");
            case 18:
                return MultiTr("2 bis 6 Tage");
            case 19:
                return MultiTr("7 bis 26 Tage");
            case 20:
                return MultiTr("27 bis 78 Tage");
            default:
                return UnicodeString();
            }
        }
        if (mode && mode->assessment == 16)
            return MultiTr("entfaellt");
        return DurationWords(r->allowedExposure, true);
    case 89:
        // Index 89 shares its name with 29 but prints the total in the result's own unit. In the
        // same way 97 to 99 repeat the names of 60 to 62 with that unit in place of m/s².
        return Eng(r->total) + unit;
    case 90:
        return Eng(r->highPass) + " Hz";
    case 91:
        return Eng(r->lowPass) + " Hz";
    case 92:
        return Eng(r->zoneLimit1) + unit;
    case 93:
        return Eng(r->zoneLimit2) + unit;
    case 94:
    case 95:
    case 96:
        return Eng(r->value[index - 94]) + unit;
    case 97:
    case 98:
    case 99:
        return Eng(r->mtvv[index - 97]) + unit;
    case 108:
        return mode ? mode->GetTurbinePositionText(r->place) : UnicodeString();
    case 109:
        return mode ? mode->GetSensorPlaceText() : UnicodeString();
    default:
        return UnicodeString();
    }
}

// Builds one text block for each warning or alarm in reportResults, either a single line or, when
// detailed, a full description. Each finished block is released into the list, and the caller
// takes over the list itself.
PrintableReportVariable* TForm_PellamMulti::ReportEventList(bool detailed) {
    auto list = std::make_unique<StringListReportVariable>();
    int n = 0;
    for (const ResultT* event : reportResults) {
        if (event == nullptr)
            continue;
        // Bit 0x20 marks an alarm and 0x10 a warning. With both set, flags 0x30, the event is
        // listed once, as an alarm.
        const bool alarm = (event->flags & 0x20) != 0;
        if (!alarm && (event->flags & 0x10) == 0)
            continue;
        // Counting after the filter keeps the printed numbers free of gaps: if the second of three
        // results is neither warning nor alarm, the other two are 1 and 2.
        ++n;
        auto block = std::make_unique<TStringList>();
        if (!detailed) {
            block->Add(IntToStr(n) + "." + " " +
                       (alarm ? MultiTr("Alarm") + ":   " : MultiTr("Warnung") + ": ") +
                       DateTimeToStr(event->time) + ", " + MultiTr("Dauer") + ": " +
                       SecondsToTimeString(event->duration) + ",  " + EventMaximumText(*event));
            list->add(block.release());
            continue;
        }
        UnicodeString head =
            MultiTr("Ereignis") + " " + IntToStr(n) + ": " +
            (alarm ? MultiTr("Grenzwert ueberschritten") : MultiTr("Warnschwelle ueberschritten"));
        // Hidden events stay in the list and in the numbering; they are only marked, and only in
        // the detailed form.
        if (event->hidden)
            head += UnicodeString(" (") + MultiTr("ausgeblendet") + ")";
        block->Add(head);
        block->Add(UnicodeString("   ") + MultiTr("aufgetreten am: ") + DateTimeToStr(event->time));
        block->Add(UnicodeString("   ") + MultiTr("Dauer") + ": " +
                   SecondsToTimeString(event->duration));
        block->Add(UnicodeString("   ") + MultiTr("Gesamtwert") + ": " + EventMaximumText(*event));
        block->Add(UnicodeString("   ") + MultiTr("Werte in den Einzelrichtungen") + ":");
        for (int i = 0; i < 3; ++i) {
            if (!AxisMeasured(*event, i))
                continue;
            UnicodeString line = UnicodeString("      ") + MultiTr("Bedenklichster Messwert") +
                                 " " + AxisLetter(i) + ": " + Eng(event->mtvv[i]) +
                                 kMillimetresPerSecond + " " + MultiTr("bei Frequenz") + " " +
                                 Eng(event->vdv[i]) + " Hz";
            // A guide value of 0 or less means that the axis has no limit, and the line says so in
            // place of a number.
            if (event->guideValue[i] > 0)
                line += UnicodeString(" (") + MultiTr("Grenzwert") + " " +
                        Eng(event->guideValue[i]) + kMillimetresPerSecond + ")";
            else
                line += UnicodeString(" (") + MultiTr("kein Grenzwert") + ")";
            block->Add(line);
        }
        // A second loop groups these lines below those of the first, so that each group runs
        // through the axes from X to Z.
        for (int i = 0; i < 3; ++i)
            if (AxisMeasured(*event, i))
                block->Add(UnicodeString("      ") + MultiTr("Maximalwert") + " " + AxisLetter(i) +
                           ": " + Eng(event->value[i]) + kMillimetresPerSecond + " " +
                           MultiTr("bei Frequenz") + " " + Eng(event->crestFactor[i]) + " Hz");
        AddRemarkLines(*block, event->remarks);
        list->add(block.release());
    }
    // Without an entry the list object is destroyed on return and the tree gets nullptr.
    return n == 0 ? nullptr : list.release();
}

// Takes every result in reportResults that is not null as a clock, without looking at the flags,
// so the context must hold clocks when index 84 is printed.
PrintableReportVariable* TForm_PellamMulti::ReportClockList() {
    auto list = std::make_unique<StringListReportVariable>();
    int n = 0;
    for (const ResultT* clock : reportResults) {
        if (clock == nullptr)
            continue;
        ++n;
        // DIN 4150-2 values carry no unit of their own.
        const UnicodeString unit = clock->mode && clock->mode->standard == 10
                                       ? UnicodeString()
                                       : UnicodeString(kMillimetresPerSecond);
        auto block = std::make_unique<TStringList>();
        UnicodeString head = MultiTr("Takt") + " " + IntToStr(n) + ": " +
                             (clock->part2Passed ? MultiTr("Anhaltswerte bisher eingehalten")
                                                 : MultiTr("Anhaltswerte ueberschritten"));
        if (clock->hidden)
            head += UnicodeString(" (") + MultiTr("ausgeblendet") + ")";
        block->Add(head);
        block->Add(UnicodeString("   ") + MultiTr("gemessen am: ") + DateTimeToStr(clock->time));
        // Day, night and rest period are judged by the clock's stored time alone; one that runs
        // into the next period keeps the label of that time.
        UnicodeString period = IsDayTime(clock->time) ? MultiTr("Tag") : MultiTr("Nacht");
        if (IsRestPeriod(clock->time))
            period += UnicodeString(" / ") + MultiTr("Ruhezeit");
        block->Add(UnicodeString("   ") + MultiTr("Dauer") + ": " +
                   SecondsToTimeString(clock->duration) + " (" + period + ")");
        // The measured axis with the largest value above 0 (the first on
        // ties); X when none.
        int m = -1;
        // The test for m < 0 must come first, as it keeps mtvv[-1] from being read. With X 0.2, Y
        // 0.5 and Z 0.5, m goes from 0 to 1 and stays there, because Z is not larger.
        for (int i = 0; i < 3; ++i)
            if (AxisMeasured(*clock, i) && clock->mtvv[i] > 0 &&
                (m < 0 || clock->mtvv[i] > clock->mtvv[m]))
                m = i;
        if (m < 0)
            m = 0;
        // The frequency is read at the same axis as the maximum, so the two belong together.
        block->Add(UnicodeString("   ") + MultiTr("Taktmaximalwert") + ": " + Eng(clock->mtvv[m]) +
                   unit + MultiTr(" bei ") + Eng(clock->vdv[m]) + " Hz");
        block->Add(UnicodeString("   ") + MultiTr("Werte in den Einzelrichtungen") + ":");
        for (int i = 0; i < 3; ++i)
            if (AxisMeasured(*clock, i))
                block->Add(UnicodeString("      ") + MultiTr("Taktmaximalwert") + " " +
                           AxisLetter(i) + ": " + Eng(clock->mtvv[i]) + unit + " " +
                           MultiTr("bei Frequenz") + " " + Eng(clock->vdv[i]) + " Hz");
        AddRemarkLines(*block, clock->remarks);
        list->add(block.release());
    }
    return n == 0 ? nullptr : list.release();
}

// Lists the whole storage, not reportResults, and applies no filter. Unlike the other two lists it
// returns an empty list object for an empty storage, not nullptr. The pointers in the storage must
// not be null, since they are dereferenced untested.
PrintableReportVariable* TForm_PellamMulti::ReportMeasurementList() {
    auto list = std::make_unique<StringListReportVariable>();
    int n = 0;
    for (const auto& stored : measurementStorage) {
        const ResultT& r = *stored;
        // Every entry is written in its own unit, so results of different modes can stand in one
        // list.
        const UnicodeString unit = UnicodeString(" ") + r.unitText;
        auto block = std::make_unique<TStringList>();
        block->Add(IntToStr(++n) + ". " + MultiTr("Messung2") + ": " + DateTimeToStr(r.time));
        block->Add(UnicodeString("    ") + MultiTr("Messmethode:") + " " +
                   (r.mode ? r.mode->GetShortName() : UnicodeString()));
        block->Add(UnicodeString("    ") + MultiTr("Ergebnis:") + " " + Eng(r.total) + unit);
        block->Add(UnicodeString("    ") + MultiTr("Bewertung") + ": " + r.ratingText);
        block->Add(UnicodeString("    ") + MultiTr("Messdauer") + ": " +
                   SecondsToTimeString(r.duration));
        // All three axes are written, whatever the mode's axis mask says.
        block->Add(UnicodeString("    ") + MultiTr("Messwert") + " " + "X: " + Eng(r.value[0]) +
                   unit + "     " + "Y: " + Eng(r.value[1]) + unit + "     " +
                   "Z: " + Eng(r.value[2]) + unit);
        AddRemarkLines(*block, r.remarks);
        list->add(block.release());
    }
    return list.release();
}

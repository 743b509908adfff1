/*
 * Turns the daily exposures of an evaluation tree into indented text and saves them as a protocol
 * file. WriteEvaluationProtocol picks the days, has WriteDailyExposureProtocol list each one into
 * a fresh TStringList and joins the lines into one text. The listing follows the tree downwards
 * from the day through activities and measurements to the axes, and skips rows without a node.
 * Ratings and permissible times are worked out on the way from the node values, with the
 * whole-body limit taken per axis or from the axis that governs the measurements below a node. The
 * tree itself is only read.
 */
#include "EvalProtocol.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "MultiText.h"
#include "TextFile.h"
#include "Timehelper.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double EvpDaySeconds = 86400;

// Indents by tree depth: EvpI1 under an activity, EvpI2 for the rows below it, EvpI3 for
// measurements, EvpI4 for their axes.
const char* const EvpI1 = "   ";
const char* const EvpI2 = "      ";
const char* const EvpI3 = "         ";
const char* const EvpI4 = "            ";

// Largest-valued axis of every valued whole-body measurement below row;
// known stays true only while they all agree.
void EvpCollectAxes(const EvalRowT& row, int& axis, bool& known, bool& found) {
    for (const auto& child : row.children) {
        const auto* measurement = dynamic_cast<const EvalMeasurement2631T*>(child->node.get());
        if (measurement && measurement->value > 0) {
            // Stays -1 when no axis row has a value above 0; such a measurement makes the
            // governing axis unknown.
            int largest = -1;
            double largestValue = 0;
            for (const auto& axisRow : child->children) {
                const auto* axisNode = dynamic_cast<const EvalUniAxialT*>(axisRow->node.get());
                if (axisNode && axisNode->value > largestValue) {
                    largestValue = axisNode->value;
                    largest = axisNode->axis;
                }
            }
            // Before the first valued measurement axis has no meaning, hence the test of found.
            // Once false, known is not set back, so overwriting axis below does no harm:
            // measurements led by X, Z and Z end with axis 2 but known false.
            if (largest < 0 || (found && largest != axis))
                known = false;
            axis = largest;
            found = true;
        }
        // Also runs for rows without a node or value, so measurements at any depth are reached.
        EvpCollectAxes(*child, axis, known, found);
    }
}

double EvpCapped(double seconds) {
    return std::min(seconds, EvpDaySeconds);
}

// Bit n of axisMask stands for axis n: a mask of 5 means that X and Z were measured.
bool EvpMeasured(const EvalNodeT& node, int axis) {
    return (node.axisMask & (1 << axis)) != 0;
}

// Each axis of a per-axis daily exposure against its own limit.
const char* EvpRatePerAxis(const EvalNodeT& day) {
    bool aboveAction = false;
    bool aboveLimit = false;
    for (int axis = 0; axis < 3; ++axis) {
        if (!EvpMeasured(day, axis))
            continue;
        // A value equal to a bound has not exceeded it. With X and Z both at 0.9 m/s², both are
        // above the action value 0.5, but only Z passes its limit (0.8 against 1.15 for X), and
        // that alone makes the day "schlecht".
        aboveAction = aboveAction || day.axisValues[axis] > WholeBodyActionValue;
        aboveLimit = aboveLimit || day.axisValues[axis] > WholeBodyAxisLimitValue(axis);
    }
    return aboveLimit ? "schlecht" : aboveAction ? "akzeptabel" : "gut";
}

// The value of each measured axis of a per-axis day or activity, below its
// value line.
void EvpAddAxisLines(TStringList& lines, const UnicodeString& indent, const EvalNodeT& node,
                     const TFormatSettings& fs) {
    if (!node.IsPerAxis() || !(node.value > 0))
        return;
    static const char* const names[3] = {"X-Wert", "Y-Wert", "Z-Wert"};
    for (int axis = 0; axis < 3; ++axis)
        if (EvpMeasured(node, axis))
            lines.Add(indent + MultiTr(names[axis]) + ": " +
                      FormatValueCapped(node.axisValues[axis], fs) + node.unit);
}

// Splits the remarks so that each of their lines becomes an entry of its own and gets its own line
// end in the file. Only the heading is indented; the remark text starts at the left margin.
void EvpAddRemarks(TStringList& lines, const UnicodeString& indent, const UnicodeString& remarks) {
    lines.Add(indent + MultiTr("Bemerkungen") + ": ");
    TStringList remarkLines;
    remarkLines.SetText(remarks);
    for (int i = 0; i < remarkLines.Count(); ++i)
        lines.Add(remarkLines[i]);
}

// Borrowed pointer, null when the node has no source row or that row carries no result.
// EvpWriteMeasurement takes null as the sign of a measurement put together from separate axes.
const ResultT* EvpResultOf(const EvalNodeT& node) {
    const EvalRowT* source = node.GetSourceNode();
    return source ? source->result : nullptr;
}

// Uses one of two layouts. With a result of its own, the measurement states time, duration and
// value once and its axes follow as plain values. Without one, each axis states its own time,
// duration and remarks, as far as it has a result.
void EvpWriteMeasurement(TStringList& lines, const EvalNodeT& m, const TFormatSettings& fs) {
    lines.Add(" ");
    const EvalRowT& row = m.treeNode;
    if (const ResultT* result = EvpResultOf(m)) {
        lines.Add(EvpI3 + MultiTr("Messung2") + ": " + m.description);
        lines.Add(EvpI3 + MultiTr("Messzeitpunkt") + ": " + DateTimeToStr(result->time, fs));
        lines.Add(EvpI3 + MultiTr("Messdauer") + ": " + EvalNodeDurationText(m));
        lines.Add(EvpI3 + MultiTr("Messwert") + ": " + EvalNodeText(m, fs));
        for (const auto& axisRow : row.children)
            if (const EvalNodeT* x = axisRow->node.get())
                lines.Add(EvpI4 + x->name + ": " + EvalNodeText(*x, fs));
        if (!result->remarks.IsEmpty())
            EvpAddRemarks(lines, EvpI3, result->remarks);
        return;
    }
    lines.Add(EvpI3 + m.name + ": " + EvalNodeText(m, fs));
    lines.Add(EvpI3 + MultiTr("zusammengesetzt aus:"));
    for (const auto& axisRow : row.children) {
        const EvalNodeT* x = axisRow->node.get();
        if (!x)
            continue;
        lines.Add(" ");
        if (const ResultT* result = EvpResultOf(*x)) {
            lines.Add(EvpI4 + MultiTr("Messung2") + ": " + x->description);
            if (!result->remarks.IsEmpty())
                EvpAddRemarks(lines, EvpI4, result->remarks);
            lines.Add(EvpI4 + MultiTr("Messzeitpunkt") + ": " + DateTimeToStr(result->time, fs));
            lines.Add(EvpI4 + MultiTr("Messdauer") + ": " + EvalNodeDurationText(*x));
            lines.Add(EvpI4 + MultiTr("Messwert") + ": " + EvalNodeText(*x, fs));
        } else {
            // An axis without a result has no time or duration to show, so its description goes
            // into a sentence about its contribution.
            lines.Add(EvpI4 + MultiTr("Beitrag ") + x->name + ": " + x->description +
                      MultiTr(" der gemessenen Achsen."));
        }
    }
}

} // namespace

bool IsWholeBodyType(int instrumentType) {
    return instrumentType >= 160 && instrumentType <= 162;
}

bool IsHandArmType(int instrumentType) {
    return instrumentType == 140 || instrumentType == 141;
}

int GoverningAxis(const EvalNodeT& node) {
    int axis = -1;
    bool known = true;
    bool found = false;
    EvpCollectAxes(node.treeNode, axis, known, found);
    // After a disagreement axis still holds the axis of the last measurement, so known decides
    // whether it may be used.
    return found && known ? axis : -1;
}

double WholeBodyLimitValue(const EvalNodeT& node) {
    return WholeBodyAxisLimitValue(GoverningAxis(node));
}

// Everything except 0 and 1, including the -1 from GoverningAxis, gets the lower limit, so an
// undecided axis is rated more strictly.
double WholeBodyAxisLimitValue(int axis) {
    return axis == 0 || axis == 1 ? WholeBodyLimitValueXY : WholeBodyLimitValueZ;
}

// The key is returned untranslated; the caller passes it through MultiTr. Types that are not
// whole-body are held against the hand-arm values.
const char* DailyExposureRatingKey(int instrumentType, const EvalNodeT& day) {
    const bool wholeBody = IsWholeBodyType(instrumentType);
    // Comes first so that a total of mixed kinds is not compared with any bound.
    if (wholeBody && day.totalKind == EvalMixedTotalKinds)
        return "unbewertet";
    if (wholeBody && day.IsPerAxis() && day.value > 0)
        return EvpRatePerAxis(day);
    const double limit = wholeBody ? WholeBodyLimitValue(day) : HandArmLimitValue;
    const double action = wholeBody ? WholeBodyActionValue : HandArmActionValue;
    // The limit has to be tested before the action value, because a value above the limit is above
    // both. A hand-arm day of 3.1 m/s² stays below 5.0 but exceeds 2.5 and is "akzeptabel".
    if (day.value > limit)
        return "schlecht";
    if (day.value > action)
        return "akzeptabel";
    return "gut";
}

bool PermissibleExposureTimes(int instrumentType, const EvalNodeT& activity, double& good,
                              double& acceptable) {
    const bool wholeBody = IsWholeBodyType(instrumentType);
    if (wholeBody && activity.totalKind == EvalMixedTotalKinds) {
        good = 0;
        acceptable = 0;
        return false;
    }
    const double a = activity.value;
    const double seconds = activity.duration;
    // 24 h is the answer for an activity without exposure and also the starting point of the
    // per-axis minimum, so axes without a value restrict nothing.
    good = EvpDaySeconds;
    acceptable = EvpDaySeconds;
    if (!(a > 0))
        return true;
    // The time at which a partial exposure v over T reaches the bound b.
    auto reaches = [seconds](double b, double v) { return EvpCapped(seconds * (b / v) * (b / v)); };
    if (wholeBody && activity.IsPerAxis()) {
        // The first axis to reach its bound sets the time.
        for (int axis = 0; axis < 3; ++axis) {
            const double v = activity.axisValues[axis];
            // Leaving out values of 0 also keeps the division in reaches valid.
            if (!EvpMeasured(activity, axis) || !(v > 0))
                continue;
            // Time falls with the square of the value. For 7200 s with X at 1.0 m/s² the action
            // value gives 7200 * 0.5² = 1800 s and the limit 7200 * 1.15² = 9522 s; Z at 1.0 as
            // well would lower the latter to 7200 * 0.8² = 4608 s.
            good = std::min(good, reaches(WholeBodyActionValue, v));
            acceptable = std::min(acceptable, reaches(WholeBodyAxisLimitValue(axis), v));
        }
        return true;
    }
    if (wholeBody) {
        good = reaches(WholeBodyActionValue, a);
        acceptable = reaches(WholeBodyLimitValue(activity), a);
        return true;
    }
    // 6.25 = (2.5 m/s²)², 4 = (5.0 / 2.5)².
    good = EvpCapped(6.25 * seconds / (a * a));
    // Starting from the capped time loses nothing: if good was cut to 24 h, four times as much is
    // cut to 24 h too. One hour at 5 m/s² gives 900 s and 3600 s.
    acceptable = EvpCapped(4 * good);
    return true;
}

void WriteDailyExposureProtocol(int instrumentType, const EvalNodeT* node, TStringList& lines,
                                const TFormatSettings& fs) {
    if (!node || !node->IsDailyExposure())
        return;
    // Other instrument types still get value, rating and activities, but no heading and no
    // introductory line.
    const bool evaluationWindow = IsWholeBodyType(instrumentType) || IsHandArmType(instrumentType);
    if (evaluationWindow)
        lines.Add(MultiTr("Berechnung der Tagesbelastung"));
    lines.Add(" ");
    lines.Add(MultiTr("Tagesbelastung") + ": " + node->description);
    lines.Add(MultiTr("Wert") + ": " + EvalNodeText(*node, fs));
    EvpAddAxisLines(lines, UnicodeString(), *node, fs);
    lines.Add(MultiTr("Bewertung") + ": " + MultiTr(DailyExposureRatingKey(instrumentType, *node)));
    if (evaluationWindow)
        lines.Add(MultiTr("Die Tagesbelastung setzt sich zusammen aus den Taetigkeiten:"));

    int i = 0;
    for (const auto& activityRow : node->treeNode.children) {
        const EvalNodeT* activity = activityRow->node.get();
        if (!activity)
            continue;
        double good = 0;
        double acceptable = 0;
        const bool timed = PermissibleExposureTimes(instrumentType, *activity, good, acceptable);
        lines.Add(" ");
        // The counter moves only for rows with a node, so skipped rows leave no gap in the
        // numbering.
        lines.Add(UnicodeString(++i) + ". " + MultiTr("Taetigkeit") + ": " + activity->description);
        lines.Add(EvpI1 + MultiTr("Dauer") + ": " + EvalNodeDurationText(*activity));
        lines.Add(EvpI1 + MultiTr("Wert") + ": " + EvalNodeText(*activity, fs));
        EvpAddAxisLines(lines, EvpI1, *activity, fs);
        // Mixed total kinds give no times to state.
        if (timed) {
            lines.Add(EvpI1 + MultiTr("Zulaessige taegliche Belastung") + ": " +
                      SecondsToTimeString(good) + "   (" + MultiTr("gut") + ")");
            lines.Add(EvpI1 + MultiTr("Zulaessige taegliche Belastung") + ": " +
                      SecondsToTimeString(acceptable) + "   (" + MultiTr("akzeptabel") + ")");
        }
        lines.Add(EvpI1 + MultiTr("Dieser Teilwert ergibt sich aus den Messungen:"));

        int j = 0;
        for (const auto& handleRow : activityRow->children) {
            const EvalNodeT* h = handleRow->node.get();
            if (!h)
                continue;
            lines.Add(" ");
            lines.Add(EvpI2 + UnicodeString(++j) + ". " + h->name + ": " + h->description);
            lines.Add(EvpI2 + MultiTr("Gesamtwert") + ": " + EvalNodeText(*h, fs));
            lines.Add(EvpI2 + MultiTr("Kumulative Messdauer") + ": " + EvalNodeDurationText(*h));
            for (const auto& measurementRow : handleRow->children)
                if (const EvalNodeT* m = measurementRow->node.get())
                    EvpWriteMeasurement(lines, *m, fs);
        }
    }
}

int WriteEvaluationProtocol(const EvalTreeT& tree, const EvalRowT* focused, UnicodeString& fileName,
                            const TFormatSettings& fs) {
    const UnicodeString folder = ExtractFileDir(fileName);
    if (!folder.IsEmpty() && !ForceDirectories(folder))
        return -102;
    // Changes the caller's string, so that the caller knows the name really used.
    if (ExtractFileExt(fileName).IsEmpty())
        fileName += ".txt";

    UnicodeString title;
    if (IsWholeBodyType(tree.instrumentType))
        title = MultiTr("Auswertungs-Protokoll fuer Messungen nach ISO 2631");
    else if (IsHandArmType(tree.instrumentType))
        title = MultiTr("Auswertungs-Protokoll fuer Messungen nach ISO 5349");
    // For a type in neither window the title is empty and the file starts with two blank lines.
    UnicodeString text = title + "\r\n\r\n";

    // Borrowed from the tree, which must stay unchanged until the last day is written.
    std::vector<const EvalNodeT*> days;
    if (focused) {
        // The marked row may be the day itself or anything below it, so the search goes up to the
        // nearest day. If there is none, days stays empty and a file with just the title is
        // written, with 0 as the result.
        for (const EvalRowT* row = focused; row; row = row->parent)
            if (row->node && row->node->IsDailyExposure()) {
                days.push_back(row->node.get());
                break;
            }
    } else {
        for (const auto& row : tree.evalList.children) {
            // Counts on the daily exposures standing at the front of the top-level rows: the first
            // row of another kind ends the search, and a day behind it would be left out.
            if (!row->node || !row->node->IsDailyExposure())
                break;
            days.push_back(row->node.get());
        }
    }
    for (const EvalNodeT* day : days) {
        TStringList lines;
        WriteDailyExposureProtocol(tree.instrumentType, day, lines, fs);
        for (int i = 0; i < lines.Count(); ++i)
            text += lines[i] + "\r\n";
        text += "\r\n\r\n";
    }

    // Exception and the types derived from it become -102; anything else thrown goes on to the
    // caller.
    try {
        SaveTextFile(fileName, text, TextEncoding::Utf8, true);
    } catch (const Exception&) {
        return -102;
    }
    return 0;
}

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
            int largest = -1;
            double largestValue = 0;
            for (const auto& axisRow : child->children) {
                const auto* axisNode = dynamic_cast<const EvalUniAxialT*>(axisRow->node.get());
                if (axisNode && axisNode->value > largestValue) {
                    largestValue = axisNode->value;
                    largest = axisNode->axis;
                }
            }
            if (largest < 0 || (found && largest != axis))
                known = false;
            axis = largest;
            found = true;
        }
        EvpCollectAxes(*child, axis, known, found);
    }
}

double EvpCapped(double seconds) {
    return std::min(seconds, EvpDaySeconds);
}

void EvpAddRemarks(TStringList& lines, const UnicodeString& indent, const UnicodeString& remarks) {
    lines.Add(indent + MultiTr("Bemerkungen") + ": ");
    TStringList remarkLines;
    remarkLines.SetText(remarks);
    for (int i = 0; i < remarkLines.Count(); ++i)
        lines.Add(remarkLines[i]);
}

const ResultT* EvpResultOf(const EvalNodeT& node) {
    const EvalRowT* source = node.GetSourceNode();
    return source ? source->result : nullptr;
}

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
    return found && known ? axis : -1;
}

double WholeBodyLimitValue(const EvalNodeT& node) {
    const int axis = GoverningAxis(node);
    return axis == 0 || axis == 1 ? WholeBodyLimitValueXY : WholeBodyLimitValueZ;
}

const char* DailyExposureRatingKey(int instrumentType, const EvalNodeT& day) {
    const bool wholeBody = IsWholeBodyType(instrumentType);
    const double limit = wholeBody ? WholeBodyLimitValue(day) : HandArmLimitValue;
    const double action = wholeBody ? WholeBodyActionValue : HandArmActionValue;
    if (day.value > limit)
        return "schlecht";
    if (day.value > action)
        return "akzeptabel";
    return "gut";
}

void PermissibleExposureTimes(int instrumentType, const EvalNodeT& activity, double& good,
                              double& acceptable) {
    const double a = activity.value;
    const double seconds = activity.duration;
    if (!(a > 0)) {
        good = EvpDaySeconds;
        acceptable = EvpDaySeconds;
        return;
    }
    if (IsWholeBodyType(instrumentType)) {
        const double limit = WholeBodyLimitValue(activity);
        good = EvpCapped(seconds * (WholeBodyActionValue / a) * (WholeBodyActionValue / a));
        acceptable = EvpCapped(seconds * (limit / a) * (limit / a));
        return;
    }
    // 6.25 = (2.5 m/s²)², 4 = (5.0 / 2.5)².
    good = EvpCapped(6.25 * seconds / (a * a));
    acceptable = EvpCapped(4 * good);
}

void WriteDailyExposureProtocol(int instrumentType, const EvalNodeT* node, TStringList& lines,
                                const TFormatSettings& fs) {
    if (!node || !node->IsDailyExposure())
        return;
    const bool evaluationWindow = IsWholeBodyType(instrumentType) || IsHandArmType(instrumentType);
    if (evaluationWindow)
        lines.Add(MultiTr("Berechnung der Tagesbelastung"));
    lines.Add(" ");
    lines.Add(MultiTr("Tagesbelastung") + ": " + node->description);
    lines.Add(MultiTr("Wert") + ": " + EvalNodeText(*node, fs));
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
        PermissibleExposureTimes(instrumentType, *activity, good, acceptable);
        lines.Add(" ");
        lines.Add(UnicodeString(++i) + ". " + MultiTr("Taetigkeit") + ": " + activity->description);
        lines.Add(EvpI1 + MultiTr("Dauer") + ": " + EvalNodeDurationText(*activity));
        lines.Add(EvpI1 + MultiTr("Wert") + ": " + EvalNodeText(*activity, fs));
        lines.Add(EvpI1 + MultiTr("Zulaessige taegliche Belastung") + ": " +
                  SecondsToTimeString(good) + "   (" + MultiTr("gut") + ")");
        lines.Add(EvpI1 + MultiTr("Zulaessige taegliche Belastung") + ": " +
                  SecondsToTimeString(acceptable) + "   (" + MultiTr("akzeptabel") + ")");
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
    if (ExtractFileExt(fileName).IsEmpty())
        fileName += ".txt";

    UnicodeString title;
    if (IsWholeBodyType(tree.instrumentType))
        title = MultiTr("Auswertungs-Protokoll fuer Messungen nach ISO 2631");
    else if (IsHandArmType(tree.instrumentType))
        title = MultiTr("Auswertungs-Protokoll fuer Messungen nach ISO 5349");
    UnicodeString text = title + "\r\n\r\n";

    std::vector<const EvalNodeT*> days;
    if (focused) {
        for (const EvalRowT* row = focused; row; row = row->parent)
            if (row->node && row->node->IsDailyExposure()) {
                days.push_back(row->node.get());
                break;
            }
    } else {
        for (const auto& row : tree.evalList.children) {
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

    try {
        SaveTextFile(fileName, text, TextEncoding::Utf8, true);
    } catch (const Exception&) {
        return -102;
    }
    return 0;
}

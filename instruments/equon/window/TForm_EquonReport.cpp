// The balancing window's side of the report tree: the 83 variable names and
// which of them are offered, the text or picture each prints, the two
// example reports of a new window, and the printer.
#include "TForm_Equon.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "ExampleReport.h"
#include "Formathelper.h"
#include "Printers.h"
#include "ReportPrinting.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "TFrame_Rotor.h"
#include "TFrame_Speed.h"
#include "TFrame_Tolerance.h"
#include "Translate.h"
#include "VAZInput.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>

namespace {

// German names of the variables; 22 to 27 have none.
constexpr const char* kVariableNames[TForm_Equon::ReportVariableCount] = {
    "Sensor A",
    "Sensor B",
    "Signalquelle A",
    "Signalquelle B",
    "Rotor",
    "Messmethode",
    "Minimale Laufruhe",
    "Minimale Laufruhedauer",
    "Umdrehungen für Messlauf",
    "Meldung bei Restunwucht ab",
    "Toleranz A",
    "Toleranz B",
    "Radius A",
    "Radius B",
    "Materialdichte A",
    "Materialdichte B",
    "Gleichmäßige Festortverteilung A",
    "Gleichmäßige Festortverteilung B",
    "Anzahl Festorte A",
    "Anzahl Festorte B",
    "Startwinkel Festorte A",
    "Startwinkel Festorte B",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Ergebnis A vor Ausgleich",
    "Ergebnis B vor Ausgleich",
    "Ergebnis A nach Ausgleich",
    "Ergebnis B nach Ausgleich",
    "In Toleranz A vor Ausgleich",
    "In Toleranz B vor Ausgleich",
    "In Toleranz vor Ausgleich",
    "In Toleranz A nach Ausgleich",
    "In Toleranz B nach Ausgleich",
    "In Toleranz nach Ausgleich",
    "Unwuchtreduktion [%] A",
    "Unwuchtreduktion [%] B",
    "Aktuelles Datum",
    "Aktuelle Zeit",
    "Programmversion",
    "Unwuchtgrafik A vor Ausgleich",
    "Unwuchtgrafik B vor Ausgleich",
    "Unwuchtgrafik A nach Ausgleich",
    "Unwuchtgrafik B nach Ausgleich",
    "Messdrehzahl",
    "Auswuchtgüte",
    "Drehzahlabweichung",
    "Auswuchtverlauf",
    "Auswuchtgüte A vor Ausgleich",
    "Auswuchtgüte B vor Ausgleich",
    "Auswuchtgüte A nach Ausgleich",
    "Auswuchtgüte B nach Ausgleich",
    "Unwucht A vor Ausgleich",
    "Unwucht B vor Ausgleich",
    "Unwucht A nach Ausgleich",
    "Unwucht B nach Ausgleich",
    "Unwuchtmasse A vor Ausgleich",
    "Unwuchtmasse B vor Ausgleich",
    "Unwuchtmasse A nach Ausgleich",
    "Unwuchtmasse B nach Ausgleich",
    "Schwingweg A vor Ausgleich",
    "Schwingweg B vor Ausgleich",
    "Schwingweg A nach Ausgleich",
    "Schwingweg B nach Ausgleich",
    "Schwinggeschw. A vor Ausgleich",
    "Schwinggeschw. B vor Ausgleich",
    "Schwinggeschw. A nach Ausgleich",
    "Schwinggeschw. B nach Ausgleich",
    "Schwingbeschl. A vor Ausgleich",
    "Schwingbeschl. B vor Ausgleich",
    "Schwingbeschl. A nach Ausgleich",
    "Schwingbeschl. B nach Ausgleich",
    "Bewertung A vor Ausgleich",
    "Bewertung B vor Ausgleich",
    "Bewertung vor Ausgleich",
    "Bewertung A nach Ausgleich",
    "Bewertung B nach Ausgleich",
    "Bewertung nach Ausgleich",
    "Speicherdatum des Verlaufs",
    "Speicherzeit des Verlaufs",
};

// German source texts, not display texts: Localize passes each through BalancerTr into
// ToleranceCaptions at the same position, so the order here is the order of that member array.
constexpr const char* kToleranceCaptions[TForm_Equon::ToleranceCaptionCount] = {
    "Zulässige Wuchtguete",  "Zulässiger Unwuchtbetrag",    "Zulässige Unwuchtmasse",
    "Zulässiger Schwingweg", "Zulässige Schwinggeschwind.", "Zulässige Schwingbeschl.",
};

// The variables offered when an item is added, in the order offered.
constexpr int kOffered[] = {0,  1,  2,  3,  4,  5,  47, 49, 8,  9,  10, 11, 12, 13, 16, 17, 18, 19,
                            20, 21, 28, 29, 30, 31, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62,
                            71, 72, 73, 74, 67, 68, 69, 70, 63, 64, 65, 66, 32, 33, 34, 35, 36, 37,
                            75, 76, 77, 78, 79, 80, 38, 39, 43, 44, 45, 46, 50, 40, 41, 81, 82, 42};
// SetReportInstrument names these five as graphics, and ReportTree1PrintVariable answers the same
// five with a picture instead of text. The two places have to agree: a number added only here
// would still reach the text branch.
constexpr int kGraphic[] = {43, 44, 45, 46, 50};

// Variable numbers are positions in kVariableNames. A name inserted in the middle shifts every
// later one, and with it these constants, kOffered, kGraphic, the example reports, the plane rules
// and the case labels of ReportVariableText.
constexpr int kDate = 40;
constexpr int kTime = 41;
constexpr int kProgramVersion = 42;
constexpr int kJourneyPicture = 50;

// Display-unit rows of the aims and kinds 0 to 5, of the angle and of the
// speed.
constexpr int kAngleRow = 4;
// Rows 4 and 5 are used directly as row numbers of Frame_Unit. The row of a vector kind is never
// taken from the kind number itself but goes through AimUnitRow.
constexpr int kSpeedRow = 5;

// Printed wherever a variable has no value: no run, plane not measured, control missing, or a
// number that ReportVariableText does not handle.
const char* const kNone = "--";
// In place of the initial state's result while the job cannot have one
// (an unbalance needs the test runs).
const char* const kNoResultYet = "Noch kein Auswuchtergebnis";

// ---- example reports ----

enum class ItemKind { Text, Untranslated, Picture, Variable, TimeVariable, PictureVariable };

struct ItemFont {
    int size;
    bool bold;
    TColor color;
};

constexpr ItemFont kTitle{24, true, clNavy};
constexpr ItemFont kBold{10, true, clBlack};
constexpr ItemFont kPlain{10, false, clBlack};
constexpr ItemFont kLarge{14, false, clBlack};

// One row of an example report, shared by all item kinds, so some fields hold fillers: number is
// -1 for texts and pictures, text is null for variables. AddExampleReport reads only the fields
// that the item's kind uses.
struct ExampleItem {
    ItemKind kind;
    const char* text; // text or picture file
    int number;       // variable number
    int x;
    int y;
    ItemFont font;
    int zoom;
    // For a TimeVariable this is no width: it carries the designed x of the date the time stands
    // beside, and AddExampleReport reads it back as a position.
    int width;
    int height;
};

// Zoom 100 and the size 1000 by 1000 only fill the struct here; AddText is given neither.
constexpr ExampleItem Text(const char* text, int x, int y, ItemFont font) {
    return {ItemKind::Text, text, -1, x, y, font, 100, 1000, 1000};
}
// For text that must read the same in every language. ColumnPlaces does not take such an item as a
// label, so it never pushes a neighbour to the right, though it can itself be moved as the right
// neighbour of a label.
constexpr ExampleItem Untranslated(const char* text, int x, int y, ItemFont font) {
    return {ItemKind::Untranslated, text, -1, x, y, font, 100, 1000, 1000};
}
// The file name is appended directly to the resources directory, which is why the names in the
// tables start with a backslash.
constexpr ExampleItem Picture(const char* file, int x, int y, int zoom, int size) {
    return {ItemKind::Picture, file, -1, x, y, kPlain, zoom, size, size};
}
constexpr ExampleItem Variable(int number, int x, int y, ItemFont font) {
    return {ItemKind::Variable, nullptr, number, x, y, font, 100, 1000, 1000};
}
// A time right of the date at dateX: at x, or further right when the widest
// date of the user's format needs the room.
constexpr ExampleItem TimeVariable(int number, int dateX, int x, int y, ItemFont font) {
    // dateX goes into the width field; height stays a filler.
    return {ItemKind::TimeVariable, nullptr, number, x, y, font, 100, dateX, 1000};
}
// kPlain is a filler, since the AddVariable call for pictures takes zoom and size but no font.
constexpr ExampleItem PictureVariable(int number, int x, int y, int zoom, int size) {
    return {ItemKind::PictureVariable, nullptr, number, x, y, kPlain, zoom, size, size};
}

// Uses only variables of plane A or of no plane. A single plane B variable added here would make
// PrintsPlaneB return true, and SelectReportForPlanes would stop choosing this report for a
// one-channel measurement. Items meant to share a row need exactly equal y values, and items of
// one column exactly equal x values, because ColumnPlaces compares them for equality.
const ExampleItem kOnePlaneReport[] = {
    Picture("\\Background_Equon_Report.png", 25, 10, 100, 400),
    Text("Auswuchtbericht", 75, 13, kTitle),
    Text("Auswuchten durchgeführt von:", 27, 29, kBold),
    Text("Dienstleister Name 1", 27, 35, kPlain),
    Text("Dienstleister Name 2", 27, 40, kPlain),
    Text("Dienstleister Straße", 27, 45, kPlain),
    Text("Dienstleister PLZ Ort", 27, 52, kPlain),
    Text("Dienstleister Tel.", 27, 60, kPlain),
    Picture("\\Company_Logo.PNG", 82, 35, 15, 100),
    Text("Auswuchten durchgeführt für:", 118, 29, kBold),
    Text("Kunde Name 1", 118, 35, kPlain),
    Text("Kunde Name 2", 118, 40, kPlain),
    Text("Kunde Straße", 118, 45, kPlain),
    Text("Kunde PLZ / Ort", 118, 52, kPlain),
    Text("Messobjekt:", 27, 89, kBold),
    Text("Propeller", 70, 89, kBold),
    Text("Messmethode:", 27, 95, kPlain),
    Variable(5, 70, 95, kPlain),
    Text("Messzeit:", 118, 95, kPlain),
    Variable(40, 135, 95, kPlain),
    TimeVariable(41, 135, 155, 95, kPlain),
    Text("Auswuchtebene A:", 27, 100, kPlain),
    Variable(2, 70, 100, kPlain),
    Text("Auswuchtradius:", 27, 105, kPlain),
    Variable(12, 70, 105, kPlain),
    Text("Urzustand", 27, 129, kBold),
    Text("Auswuchtebene A:", 27, 135, kPlain),
    Variable(28, 70, 135, kPlain),
    Text("Ergebnis", 27, 140, kPlain),
    Variable(32, 70, 140, kPlain),
    PictureVariable(43, 130, 128, 80, 200),
    Text("Ausgewuchteter Zustand", 27, 199, kBold),
    Text("Auswuchtebene A:", 27, 205, kPlain),
    Variable(30, 70, 205, kPlain),
    Text("Ergebnis", 27, 215, kLarge),
    Variable(35, 70, 215, kLarge),
    Text("Unwuchtreduktion", 27, 230, kPlain),
    Variable(38, 70, 230, kPlain),
    PictureVariable(45, 130, 198, 80, 200),
    Text("Mess-System:", 27, 270, kPlain),
    Untranslated("Pexaro", 70, 270, kPlain),
    Text("Messprogramm:", 27, 275, kPlain),
    Variable(42, 70, 275, kPlain),
    Text("Sensor:", 27, 280, kPlain),
    Variable(0, 70, 280, kPlain),
    Picture("\\Pexaro_Logo.PNG", 180, 268, 9, 100),
};

// Contains plane B variables such as 3, 13 and 29, and these alone mark it as the two-plane
// report; the report name plays no part in the choice.
const ExampleItem kTwoPlaneReport[] = {
    Picture("\\Background_Equon_Report.png", 25, 10, 100, 400),
    Text("Auswuchtbericht", 75, 13, kTitle),
    Text("Auswuchten durchgeführt von:", 27, 29, kBold),
    Text("Dienstleister Name 1", 27, 35, kPlain),
    Text("Dienstleister Name 2", 27, 40, kPlain),
    Text("Dienstleister Strasse", 27, 45, kPlain),
    Text("Dienstleister PLZ Ort", 27, 52, kPlain),
    Text("Dienstleister Tel.", 27, 60, kPlain),
    Picture("\\Company_Logo.PNG", 82, 35, 15, 100),
    Text("Auswuchten durchgeführt für:", 118, 29, kBold),
    Text("Kunde Name 1", 118, 35, kPlain),
    Text("Kunde Name 2", 118, 40, kPlain),
    Text("Kunde Strasse", 118, 45, kPlain),
    Text("Kunde PLZ / Ort", 118, 52, kPlain),
    Text("Messobjekt:", 27, 89, kBold),
    Text("Ventilator", 60, 89, kBold),
    Text("Messmethode:", 27, 95, kPlain),
    Variable(5, 60, 95, kPlain),
    Text("Messzeit:", 115, 95, kPlain),
    Variable(40, 135, 95, kPlain),
    TimeVariable(41, 135, 150, 95, kPlain),
    Text("Auswuchtebene A:", 27, 105, kPlain),
    Variable(2, 60, 105, kPlain),
    Text("Auswuchtebene B:", 115, 105, kPlain),
    Variable(3, 150, 105, kPlain),
    Text("Auswuchtradius:", 27, 110, kPlain),
    Variable(12, 60, 110, kPlain),
    Variable(13, 115, 110, kPlain),
    Text("Urzustand", 27, 129, kBold),
    Text("Auswuchtebene A:", 27, 135, kPlain),
    Variable(28, 60, 135, kPlain),
    Text("Auswuchtebene B:", 115, 135, kPlain),
    Variable(29, 150, 135, kPlain),
    Text("Ergebnis", 27, 140, kPlain),
    Variable(32, 60, 140, kPlain),
    Variable(33, 150, 140, kPlain),
    PictureVariable(43, 60, 145, 60, 100),
    PictureVariable(44, 150, 145, 60, 100),
    Text("Ausgewuchteter Zustand", 27, 199, kBold),
    Text("Auswuchtebene A:", 27, 205, kPlain),
    Variable(30, 60, 205, kPlain),
    Text("Auswuchtebene B:", 115, 205, kPlain),
    Variable(31, 150, 205, kPlain),
    Text("Ergebnis", 27, 210, kPlain),
    Variable(35, 60, 210, kBold),
    Variable(36, 150, 210, kBold),
    Text("Unwuchtreduktion", 27, 215, kPlain),
    Variable(38, 60, 215, kPlain),
    Variable(39, 150, 215, kPlain),
    PictureVariable(45, 60, 220, 55, 100),
    PictureVariable(46, 150, 220, 55, 100),
    Text("Mess-System:", 27, 270, kPlain),
    Untranslated("Pexaro", 60, 270, kPlain),
    Text("Messprogramm:", 27, 275, kPlain),
    Variable(42, 60, 275, kPlain),
    Text("Sensoren:", 27, 280, kPlain),
    Variable(0, 60, 280, kPlain),
    Variable(1, 115, 280, kPlain),
    Picture("\\Pexaro_Logo.PNG", 180, 268, 9, 100),
};

TFont FontOf(const ItemFont& item) {
    TFont font;
    font.Name = "Arial";
    font.Size = item.size;
    font.Color = item.color;
    font.Style = item.bold ? TFontStyles{fsBold} : TFontStyles{};
    return font;
}

// Where each column of a table stands: the column right of a label on the
// same row moves right as far as the label needs, translated and in its own
// font, and every item of that column with it.
template <std::size_t N> std::map<int, int> ColumnPlaces(const ExampleItem (&items)[N]) {
    std::map<int, int> places;
    for (const ExampleItem& label : items) {
        // Only translated texts are labels, as their length changes with the language. Values
        // printed by variables are not measured here; the time beside a date has its own rule in
        // AddExampleReport.
        if (label.kind != ItemKind::Text)
            continue;
        // Finds the nearest item to the right on the label's row. Fixed pictures are passed over,
        // so a logo or background neither counts as a column nor hides the real one. For
        // "Messmethode:" at x 27, y 95 of the one-plane report this is the variable at x 70, not
        // the "Messzeit:" text at 118.
        const ExampleItem* next = nullptr;
        for (const ExampleItem& item : items)
            if (item.kind != ItemKind::Picture && item.y == label.y && item.x > label.x &&
                (next == nullptr || item.x < next->x))
                next = &item;
        // Headings that stand alone on their row, such as "Urzustand", push nothing.
        if (next == nullptr)
            continue;
        // Keyed by the designed x, starting at that same x. Several labels may share a column: if
        // one needs x 74 and another x 78 beside the column at 70, the entry ends at 78. The
        // maximum also means that a column never moves left of its design.
        int& place = places.try_emplace(next->x, next->x).first->second;
        place = std::max(place, ReportXAfterTexts(label.x, next->x, {BalancerTr(label.text)},
                                                  FontOf(label.font)));
    }
    return places;
}

template <std::size_t N>
void AddExampleReport(TReportTree* tree, const char* name, const ExampleItem (&items)[N]) {
    TTreeNode* report = tree->AddReport(BalancerTr(name));
    const UnicodeString resources = GetDefaultResourcesDir();
    const std::map<int, int> places = ColumnPlaces(items);
    // Translates a designed x into the moved one. A column that no label stands beside has no
    // entry and keeps its designed x.
    const auto place = [&places](int x) {
        const auto it = places.find(x);
        return it == places.end() ? x : it->second;
    };
    for (const ExampleItem& item : items) {
        const TFont font = FontOf(item.font);
        // The lookup goes by x alone, whatever the row: in the two-plane report the charts
        // designed at x 60 move together with the values at x 60 above them, though no label
        // stands on the row of the charts.
        const int x = place(item.x);
        switch (item.kind) {
        case ItemKind::Text:
            tree->AddText(report, BalancerTr(item.text), x, item.y, &font);
            break;
        case ItemKind::Untranslated:
            tree->AddText(report, item.text, x, item.y, &font);
            break;
        case ItemKind::Picture:
            // Fixed pictures take item.x, not the moved x: background and logos belong to the
            // page, not to a column.
            tree->AddPicture(report, resources + item.text, item.x, item.y, item.zoom, item.width,
                             item.height);
            break;
        case ItemKind::Variable:
            tree->AddVariable(report, item.number, x, item.y, &font);
            break;
        case ItemKind::TimeVariable:
            // Both the date's column and the time's own column may have moved, so each is looked
            // up before the room for the date is worked out. Passing item.width without the lookup
            // would measure from where the date was designed, not from where it is printed.
            tree->AddVariable(report, item.number, ReportXAfterDate(place(item.width), x, font),
                              item.y, &font);
            break;
        case ItemKind::PictureVariable:
            tree->AddVariable(report, item.number, x, item.y, item.zoom, item.width, item.height);
            break;
        }
    }
}

// A control of the window found by its name; the page that holds it may
// not be built (then null).
template <class C> C* NamedControl(const TForm_Equon* window, const char* name) {
    // The cast also gives null when a component of that name exists but has another type, so
    // callers need just one null test.
    return dynamic_cast<C*>(window->FindComponent(name));
}

// A missing control gives an empty text, not "--". Callers that want the dashes test for null
// themselves.
template <class C> UnicodeString TextOf(const C* control) {
    return control ? control->Text() : UnicodeString();
}
template <class C> UnicodeString CaptionOf(const C* control) {
    return control ? control->Caption() : UnicodeString();
}

// Whether the variable prints a value of plane B: the second of each pair,
// and among the kind vectors every other one from 52 on.
bool IsPlaneBVariable(int index) {
    // The kind vectors run A, B, A, B from 51: 52 is 1 past the start and so plane B, 55 is 4 past
    // it and so plane A.
    if (index >= 51 && index <= 74)
        return (index - 51) % 2 == 1;
    // Outside that range the numbering has no single rule, so the plane B numbers are listed. The
    // verdicts over all planes, 34, 37, 77 and 80, are not among them: a report that uses only
    // those counts as a one-plane report.
    for (const int b : {1, 3, 11, 13, 15, 17, 19, 21, 29, 31, 33, 36, 39, 44, 46, 76, 79})
        if (index == b)
            return true;
    return false;
}

// One plane B variable is enough. A report without variables, with texts and pictures only, counts
// as a one-plane report.
bool PrintsPlaneB(const ReportNodeInfo& report) {
    return std::any_of(
        report.variables.begin(), report.variables.end(),
        [](const ReportVariable& item) { return IsPlaneBVariable(item.variableIndex); });
}

// Per-plane variables come in pairs, plane A first; the pairs from 35, 43,
// 45, 75 and 78 start at an odd number.
int PlaneOfVariable(int index) {
    // For these pairs the parity is reversed: 35 is plane A and 36 plane B, while 32 and 33 follow
    // the plain rule below.
    for (const int first : {35, 43, 45, 75, 78})
        if (index == first || index == first + 1)
            return index - first;
    // Not valid for the kind vectors: 51 is odd but plane A. ReportVariableText works out their
    // plane from the distance to 51 instead. For variables without a plane the result means
    // nothing and is not used.
    return index % 2;
}

} // namespace

// ---------------------------------------------------------------- set-up

void TForm_Equon::Localize() {
    // The base switches to the manager's language when one is set.
    TForm_VAZInstrument::Localize();
    TranslateComponent(this, "Balancer");
    // The unit table has no owner, so the window's translation misses it.
    TranslateComponent(&Frame_Unit, "Balancer");
    Frame_Unit.SetRowNames();
    // The numbers without a German name get an empty string, so BalancerTr is never called with
    // null. The array is refilled before ReportTree1 is localized at the end, so that the tree
    // finds the new names by then.
    for (int i = 0; i < ReportVariableCount; ++i)
        ReportVariableNames[i] =
            kVariableNames[i] ? BalancerTr(kVariableNames[i]) : UnicodeString();
    for (int i = 0; i < ToleranceCaptionCount; ++i)
        ToleranceCaptions[i] = BalancerTr(kToleranceCaptions[i]);
    // Localizing again (a new language) refills the lists rather than
    // appending a second set; the choice stays.
    const auto fill = [](TComboBox* box, std::initializer_list<const char*> items) {
        if (box == nullptr)
            return;
        // Clearing a combo box also drops its selection, so the index is saved first and set again
        // once the items are back. An index of -1, nothing chosen, is restored as such.
        const int chosen = box->ItemIndex();
        box->Items()->Clear();
        for (const char* item : items)
            box->Items()->Add(BalancerTr(item));
        box->SetItemIndex(chosen);
    };
    fill(ComboBox_VibQuantity, {"Beschleunigung", "Geschwindigkeit", "Weg"});
    fill(NamedControl<TComboBox>(this, "ComboBox_VibParameter"),
         {"Effektivwert", "Spitzenwert", "Spitze-Spitze-Wert"});
    // Localize may run before InitReportsAndPrinter has created the tree.
    if (ReportTree1)
        ReportTree1->Localize();
}

void TForm_Equon::InitReportsAndPrinter() {
    if (TabSheet_Report == nullptr) {
        TabSheet_Report = new TTabSheet(this);
        TabSheet_Report->SetName("TabSheet_Report");
        TabSheet_Report->SetCaption(BalancerTr("Berichtsdruck"));
    }
    // The controls, their captions and their handlers are set up only once; a later call goes
    // straight to the steps after this block.
    if (ReportTree1 == nullptr) {
        TWinControl* page = TabSheet_Report;
        ReportTree1 = PlaceControl<TReportTree>(this, page, "ReportTree1", 4, 4, 300, 300);
        // The tree takes the page's height, whenever the page gets its
        // size; the chooser and the buttons stand beside it.
        ReportTree1->SetAlign(alLeft);
        ComboBox_Reports = PlaceControl<TComboBox>(this, page, "ComboBox_Reports", 312, 4, 180, 22);
        ComboBox_Reports->SetStyle(csDropDownList);
        Label_Printer = PlaceControl<TLabel>(this, page, "Label_Printer", 312, 30, 180, 16);
        Button_PrinterSettings = PlaceControl<TButton>(this, page, "Button_PrinterSettings", 312,
                                                       50, 180, 24, "Drucker einstellen");
        Button_Print =
            PlaceControl<TButton>(this, page, "Button_Print", 312, 78, 180, 24, "Bericht drucken");
        PrinterSetupDialog1 = new TPrinterSetupDialog(this);
        PrinterSetupDialog1->SetName("PrinterSetupDialog1");
        // The controls above are created with German captions. A Localize that ran before they
        // existed could not reach them, so they are translated here.
        for (TComponent* control : {static_cast<TComponent*>(TabSheet_Report),
                                    static_cast<TComponent*>(Button_PrinterSettings),
                                    static_cast<TComponent*>(Button_Print)})
            TranslateComponent(control, "Balancer");
        // The handlers are set before the chooser is attached and the example reports are added
        // below, so a list update caused by those steps already reaches SelectReportForPlanes.
        ReportTree1->OnPrintVariable = [this](TObject* s, int index, PrintableReportVariable*& v) {
            ReportTree1PrintVariable(s, index, v);
        };
        // A refilled box selects its first report, which need not fit.
        ReportTree1->OnUpdateReportList = [this](TObject*) { SelectReportForPlanes(); };
        Button_Print->OnClick = [this](TObject* s) { Button_PrintClick(s); };
        Button_PrinterSettings->OnClick = [this](TObject* s) { Button_PrinterSettingsClick(s); };
    }
    ReportTree1->SetReportComboBox(ComboBox_Reports);
    ReportTree1->SetVariableNameArray(ReportVariableNames, ReportVariableCount);
    ReportTree1->SetConfigName("");
    AddExampleReports();
    // The platform's printer prints to PDF already: no driver needs its
    // set-up confirmed, and no key presses are sent to any window.
    ReportPrinter = ChooseReportPrinter(Caption(), Label_Printer);
    // Without a printer the whole report page is hidden, not just the print button.
    TabSheet_Report->SetTabVisible(ReportPrinter != nullptr);
}

void TForm_Equon::AddExampleReports() {
    if (ReportTree1 == nullptr)
        return;
    AddExampleReport(ReportTree1, "Beispielbericht 1 Ebene", kOnePlaneReport);
    AddExampleReport(ReportTree1, "Beispielbericht 2 Ebenen", kTwoPlaneReport);
    ReportTree1->ExpandReports();
}

void TForm_Equon::SetReportInstrument(int typeNumber) {
    if (ReportTree1 == nullptr)
        return;
    // Members rather than locals, because the tree is handed bare pointers to their data: these
    // stay good after this method returns, until the vectors are assigned again. Numbers 6, 7, 14,
    // 15, 22 to 27 and 48 are not offered.
    ReportVariableIndexes.assign(std::begin(kOffered), std::end(kOffered));
    ReportGraphicIndexes.assign(std::begin(kGraphic), std::end(kGraphic));
    ReportTree1->SetVariableIndexArray(ReportVariableIndexes.data(),
                                       static_cast<int>(ReportVariableIndexes.size()));
    ReportTree1->SetGraphicVariablesIndexArray(ReportGraphicIndexes.data(),
                                               static_cast<int>(ReportGraphicIndexes.size()));
    ReportTree1->InstrumentID = typeNumber;
    ReportTree1->PrintJobTitle = Caption();
}

// Brings the chosen report in line with the number of measured planes. It depends on the current
// channel count and the current entries of the box, so its result holds only until one of them
// changes.
void TForm_Equon::SelectReportForPlanes() {
    if (ReportTree1 == nullptr || ComboBox_Reports == nullptr)
        return;
    const bool twoPlanes = GetVibChannelCount() == 2;
    const auto& reports = ReportTree1->Reports();
    // The order of Reports() need not be the order in the box, so a report is found by its
    // listPosition and not by indexing.
    const auto reportAt = [&](int position) -> const ReportNodeInfo* {
        for (const ReportNodeInfo& report : reports)
            if (report.listPosition == position)
                return &report;
        return nullptr;
    };
    // A chosen report that already fits is kept, even if another fitting one stands above it in
    // the list.
    if (const ReportNodeInfo* chosen = reportAt(ComboBox_Reports->ItemIndex());
        chosen && PrintsPlaneB(*chosen) == twoPlanes)
        return;
    // Takes the first fitting report from the top. If none fits, the selection stays as it was.
    for (int i = 0; i < ComboBox_Reports->Items()->Count(); ++i)
        if (const ReportNodeInfo* report = reportAt(i);
            report && PrintsPlaneB(*report) == twoPlanes) {
            ComboBox_Reports->SetItemIndex(i);
            return;
        }
}

// ---------------------------------------------------------------- values

UnicodeString TForm_Equon::ReportVariableText(int index) {
    // Asked first, with the numbers for date, time and program version; only when it gives no
    // answer does the code below run.
    if (const auto common = CommonReportVariableText(
            index, CommonReportVariables{kDate, kTime, kProgramVersion}, Caption(), nullptr))
        return *common;
    const int plane = PlaneOfVariable(index);
    TFrame_Rotor* rotor = plane == 0 ? Frame_Rotor_1 : Frame_Rotor_2;
    TFrame_Tolerance* tolerance = plane == 0 ? Frame_Tolerance_1 : Frame_Tolerance_2;
    // Each link of the chain from plane to channel to input may be missing; any gap gives null,
    // which prints as "--".
    const auto input = [this](int p) -> VAZInput* {
        const EquonChannel* channel = ChannelOfPlane(p);
        return channel && channel->GetInput24() ? channel->GetInput24()->GetCurrentInput()
                                                : nullptr;
    };
    const auto gut = [](bool good) { return BalancerTr(good ? "gut" : "schlecht"); };
    // A result whose planes cannot be told apart is never printed as a
    // plain one: its values are marked, and no verdict is given on it.
    const auto marked = [](const BalanceRunT& run, const UnicodeString& text) {
        return run.IsCalculationUncertain() ? MarkedUncertain(text) : text;
    };
    const auto uncertain = [] { return BalancerTr("Ebenen nicht unterscheidbar"); };
    const int aim = MainParams.BalanceAim;
    // Availability belongs to the chosen aim as a whole, not to one run or plane, so the result
    // cases below test it in addition to the run and the measured plane.
    const bool available = IsAimResultAvailable();
    BalanceRunT* before = nullptr;
    BalanceRunT* after = nullptr;
    if (Frame_RunManager) {
        // Run 0 is the initial state. The cast leaves null if that run is no balance run, and
        // every use below has to allow for it.
        before = dynamic_cast<BalanceRunT*>(Frame_RunManager->GetRun(0));
        after = Frame_RunManager->FindCurrentBalanceRun();
    }
    // Amplitude and unit of a vector in a row, " / ", angle in the angle
    // row's chosen unit and that unit.
    const auto vectorText = [this](const BalanceRunT& run, int p, int kind) {
        double magnitude = 0.0;
        double angle = 0.0;
        run.GetAimPolar(p, kind, magnitude, angle);
        // Magnitude and angle come in internal units and are converted by their own rows of the
        // unit table. Number and unit name must use the same row, or the printed value would carry
        // the wrong unit.
        const int row = AimUnitRow(kind);
        return DoubleToAmp(Frame_Unit.ToDisplayUnit(row, magnitude)) + " " +
               Frame_Unit.GetUnitName(row) + " / " +
               DoubleToDeg(Frame_Unit.ToDisplayUnit(kAngleRow, angle)) + " " +
               Frame_Unit.GetUnitName(kAngleRow);
    };
    // The aim serves as an index into UAim and as a vector kind, so a value outside 0 to 5 must be
    // stopped before either use.
    const bool aimValid = aim >= 0 && aim <= 5;

    switch (index) {
    case 0:
    case 1:
        return input(plane) ? input(plane)->GetSensorDescr() : UnicodeString(kNone);
    case 2:
    case 3:
        return input(plane) ? input(plane)->GetChannelDescr() : UnicodeString(kNone);
    case 4:
        return CaptionOf(NamedControl<TLabel>(this, "Label_LastRDS"));
    case 5:
        return BalancerTr(GetVibChannelCount() == 2 ? "Zwei-Ebenen-Auswuchten"
                                                    : "Ein-Ebenen-Auswuchten");
    case 8:
        // The editor shows whole revolutions.
        return IntToStr(static_cast<int>(std::lround(VrNumEdit_Rounds->Value())));
    case 10:
    case 11:
        if (tolerance == nullptr)
            return kNone;
        return TextOf(tolerance->VrNumEdit_Tolerance) + " " +
               CaptionOf(tolerance->Label_ToleranceUnit);
    case 12:
    case 13:
        if (rotor == nullptr)
            return kNone;
        return TextOf(rotor->VrNumEdit_RotorRadius) + " " + CaptionOf(rotor->Label_RotorRadiusUnit);
    case 18:
    case 19:
        return rotor ? TextOf(rotor->VrNumEdit_NumFixed) : UnicodeString(kNone);
    case 20:
    case 21:
        if (rotor == nullptr)
            return kNone;
        return TextOf(rotor->VrNumEdit_FixedStartPos) + CaptionOf(rotor->Label_FixedStartPosUnit);
    case 28:
    case 29:
    case 30:
    case 31: {
        const BalanceRunT* run = index < 30 ? before : after;
        // The order of the tests matters: a missing run or an unmeasured plane prints "--", and
        // only a measured plane whose result is not available yet gets the explaining text. That
        // text is for the initial state; the state after balancing prints "--".
        if (!aimValid || run == nullptr || !run->IsPlaneMeasured(plane))
            return kNone;
        // The report says why the initial state shows no result yet.
        if (!available)
            return index < 30 ? BalancerTr(kNoResultYet) : UnicodeString(kNone);
        return marked(*run, vectorText(*run, plane, aim));
    }
    case 32:
    case 33:
    case 35:
    case 36: {
        const BalanceRunT* run = index < 34 ? before : after;
        if (!available || run == nullptr || !run->IsPlaneMeasured(plane))
            return kNone;
        if (run->IsCalculationUncertain())
            return uncertain();
        return gut(run->IsPlaneInTolerance(plane));
    }
    case 34:
    case 37: {
        const BalanceRunT* run = index == 34 ? before : after;
        // Covers all planes of the run, so no single plane is tested for having been measured.
        if (!available || run == nullptr)
            return kNone;
        if (run->IsCalculationUncertain())
            return uncertain();
        return gut(run->AllPlanesInTolerance());
    }
    case 38:
    case 39: {
        if (!available || !aimValid || before == nullptr || after == nullptr ||
            !after->IsPlaneMeasured(plane))
            return kNone;
        const double b = std::abs(before->UAim[aim][plane]);
        // Guards the division below: without an initial unbalance there is no reduction to state.
        if (b == 0.0)
            return kNone;
        const double a = std::abs(after->UAim[aim][plane]);
        // From 20 down to 5 gives (1 - 5/20) * 100, printed as 75.0 %. If the unbalance grew, say
        // from 20 to 30, the result is negative, -50.0 %, and is printed as such.
        const UnicodeString reduction = FloatToStrF((1.0 - a / b) * 100.0, ffFixed, 4, 1) + " %";
        // The figure rests on both runs, so uncertainty in either one marks it: the initial run is
        // passed on if it is uncertain, otherwise the later one decides.
        return marked(before->IsCalculationUncertain() ? *before : *after, reduction);
    }
    case 47:
        return DoubleToAmp(
                   Frame_Unit.ToDisplayUnit(kSpeedRow, Frame_Speed ? Frame_Speed->RefSpeed : 0.0)) +
               " " + Frame_Unit.GetUnitName(kSpeedRow);
    case 49: {
        const auto* deviation = NamedControl<VrNumEdit>(this, "VrNumEdit_SpeedDeviation");
        return deviation ? deviation->Text() + " %" : UnicodeString(kNone);
    }
    case 75:
    case 76:
    case 78:
    case 79: {
        const BalanceRunT* run = index < 77 ? before : after;
        if (!available || run == nullptr || !run->IsPlaneMeasured(plane))
            return kNone;
        if (run->IsCalculationUncertain())
            return uncertain();
        return run->AssessmentText(plane);
    }
    case 77:
    case 80: {
        const BalanceRunT* run = index == 77 ? before : after;
        if (!available || run == nullptr)
            return kNone;
        if (run->IsCalculationUncertain())
            return uncertain();
        return run->WorstAssessmentText();
    }
    case 81:
        return HistoryDate;
    case 82:
        return HistoryTime;
    default:
        break;
    }
    if (index >= 51 && index <= 74) {
        // These do not ask whether the run measures the plane.
        const int d = index - 51;
        const BalanceRunT* run = d % 4 < 2 ? before : after;
        if (!available || run == nullptr)
            return kNone;
        return marked(*run, vectorText(*run, d % 2, d / 4));
    }
    return kNone;
}

void TForm_Equon::ReportTree1PrintVariable(TObject* /*Sender*/, int index,
                                           PrintableReportVariable*& variable) {
    // Cleared first, so every early return below leaves null, meaning there is nothing to print.
    // Otherwise a newly allocated object goes out through the reference, and this window keeps no
    // pointer to it.
    variable = nullptr;
    if (index < 0 || index >= ReportVariableCount)
        return;
    if (index == kJourneyPicture) {
        if (auto* journey = NamedControl<TControl>(this, "Panel_Journey")) {
            auto bitmap = std::make_unique<TBitmap>();
            journey->PaintTo(*bitmap);
            // The panel's drawing kept as vectors is what prints.
            auto drawing = std::make_unique<TVectorPicture>(bitmap->Width(), bitmap->Height());
            journey->PaintOn(drawing->Canvas());
            variable = new ChartReportVariable(bitmap.release(), std::move(drawing));
        }
        return;
    }
    if (index >= 43 && index <= 46) {
        const int plane = PlaneOfVariable(index);
        const bool afterRun = index >= 45;
        // Without a result no chart is made and the variable stays null; no substitute text is
        // given for a picture.
        if (!IsAimResultAvailable() || !Frame_RunManager)
            return;
        std::unique_ptr<TBitmap> picture;
        std::unique_ptr<TVectorPicture> drawing;
        if (afterRun) {
            // The two states get their charts differently: the current run supplies its own, while
            // the initial run is shown in a temporary panel first.
            BalanceRunT* run = Frame_RunManager->FindCurrentBalanceRun();
            if (run && run->IsPlaneMeasured(plane))
                picture = run->GetResultChart(plane, &drawing);
        } else if (auto* run = dynamic_cast<BalanceRunT*>(Frame_RunManager->GetRun(0));
                   run && run->IsPlaneMeasured(plane)) {
            // A result panel of its own for the picture, gone afterwards.
            RunStageT stage(this, run);
            // The null owner leaves deletion to the unique_ptr alone. The parent is still needed:
            // alClient takes the panel's size from it.
            auto panel = std::make_unique<TFrame_MainPanelBalanceResult>(nullptr, this);
            panel->SetName("Panel_Result_Print");
            panel->SetParent(CategoryPanel_Result.get());
            panel->SetAlign(alClient);
            panel->SetVisible(true);
            panel->SetStage(&stage);
            TranslateComponent(panel.get(), "Balancer");
            // Called only once the stage is set, since the panel takes the run it shows from
            // there; the chart is fetched after that.
            panel->StateChanged();
            picture = GetPlaneChart(panel.get(), plane, &drawing);
            panel.reset();
        }
        // The bitmap and its vector drawing are passed on together. If no chart came back, nothing
        // is allocated and the variable stays null.
        if (picture)
            variable = new ChartReportVariable(picture.release(), std::move(drawing));
        return;
    }
    // Every number that is not a graphic ends here, including those without a value, which print
    // as "--".
    variable = new StringReportVariable(ReportVariableText(index));
}

// ---------------------------------------------------------------- buttons

void TForm_Equon::Button_PrintClick(TObject* /*Sender*/) {
    // Both may be null: the tree before InitReportsAndPrinter has run, the printer when none was
    // found.
    if (ReportTree1 && ReportPrinter)
        PrintReportTree(ReportTree1, ReportPrinter);
}

void TForm_Equon::Button_PrinterSettingsClick(TObject* /*Sender*/) {
    ChooseReportPrinter(PrinterSetupDialog1, ReportPrinter, Label_Printer);
}

// Report templates as key=value lines: inside an instrument's settings, and
// as ".pxr" template files of one report.
#include "Dialogs.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "ReportTree.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <algorithm>

namespace {

UnicodeString Tr(const char* text) {
    return dgettext("PXC", text);
}

// Numbers in the class library's general format (15 digits, the user's
// decimal separator); the reader takes either separator back.
UnicodeString Num(double value) {
    return FloatToStr(value);
}

// One line per value: a line break passed in by an instrument would split
// the line, so it becomes a blank.
UnicodeString OneLine(const UnicodeString& text) {
    std::u16string s = text.u16();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
            s.erase(i + 1, 1);
        if (s[i] == u'\r' || s[i] == u'\n')
            s[i] = u' ';
    }
    return UnicodeString(std::move(s));
}

int StyleBits(const TFont& font) {
    return (font.Style.Contains(fsBold) ? 1 : 0) | (font.Style.Contains(fsItalic) ? 2 : 0) |
           (font.Style.Contains(fsUnderline) ? 4 : 0) | (font.Style.Contains(fsStrikeOut) ? 8 : 0);
}

void AddFontLines(TStringList* list, const UnicodeString& prefix, const TFont& font) {
    list->Add(prefix + "Font=" + OneLine(font.Name));
    list->Add(prefix + "FontSize=" + IntToStr(font.Size));
    list->Add(prefix + "FontColor=" + IntToStr(font.Color));
    list->Add(prefix + "FontStyle=" + IntToStr(StyleBits(font)));
}

TFont ReadFont(ConfigIOT& reader, const UnicodeString& prefix) {
    TFont font;
    font.Name = reader.Read(prefix + "Font", UnicodeString("Arial"));
    font.Size = reader.Read(prefix + "FontSize", 12);
    // A size no font has would come from a damaged file.
    if (font.Size < 1 || font.Size > 1000)
        font.Size = 12;
    font.Color = reader.Read(prefix + "FontColor", 0);
    const int style = reader.Read(prefix + "FontStyle", 0);
    if (style & 1)
        font.Style << fsBold;
    if (style & 2)
        font.Style << fsItalic;
    if (style & 4)
        font.Style << fsUnderline;
    if (style & 8)
        font.Style << fsStrikeOut;
    return font;
}

int ReadCount(ConfigIOT& reader, const UnicodeString& key) {
    return std::max(0, reader.Read(key, 0));
}

// Whether any of an item's keys is there; reading stops at an item that has
// none, so a damaged count cannot make items without end.
bool AnyKey(ConfigIOT& reader, const UnicodeString& prefix,
            std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (reader.Contains(prefix + key))
            return true;
    return false;
}

// A version text as a number with "." as decimal separator; 0 when it is
// missing or no number.
double VersionNumber(const UnicodeString& text) {
    double value = 0.0;
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DecimalSeparator = u'.';
    return TryStrToFloat(Trim(text), value, fs) ? value : 0.0;
}

// Nodes read in one go are sorted once, when the reading ends: a sorting
// tree would sort all its nodes again for each one added. The order is the
// same, as the tree's sort is stable.
class SortAtEndT {
public:
    explicit SortAtEndT(TTreeView& tree) : tree_(tree), kept_(tree.SortType()) {
        tree_.SetSortType(stNone);
    }
    ~SortAtEndT() { tree_.SetSortType(kept_); }
    SortAtEndT(const SortAtEndT&) = delete;
    SortAtEndT& operator=(const SortAtEndT&) = delete;

private:
    TTreeView& tree_;
    const TSortType kept_;
};

} // namespace

int TReportTree::GetReportConfig(TStringList* list) {
    if (!list)
        return 0;
    list->Add("SortItems" + configName + "=" + (SortItems() ? "1" : "0"));
    list->Add("NumReports" + configName + "=" +
              IntToStr(static_cast<long long>(reportList.size())));
    int i = 0;
    for (TTreeNode* node = Items()->GetFirstNode(); node; node = node->getNextSibling()) {
        if (const ReportNodeInfo* report = FindReport(node))
            GetReportConfig(list, i++, report);
    }
    return 0;
}

void TReportTree::GetReportConfig(TStringList* list, int i, const ReportNodeInfo* report) {
    if (!list || !report)
        return;
    const UnicodeString p = i >= 0 ? "Report" + configName + IntToStr(i) + "_" : UnicodeString();
    list->Add(p + "Name=" + OneLine(report->reportName));
    list->Add(p + "NumTexts=" + IntToStr(static_cast<long long>(report->texts.size())));
    list->Add(p + "NumPicts=" + IntToStr(static_cast<long long>(report->pictures.size())));
    list->Add(p + "NumVars=" + IntToStr(static_cast<long long>(report->variables.size())));
    if (!report->node)
        return;
    // Items are numbered in display order, per kind.
    int jText = 0, jPict = 0, jVar = 0;
    for (int c = 0; c < report->node->Count(); ++c) {
        TTreeNode* child = report->node->Item(c);
        switch (child->ImageIndex()) {
        case rnkText: {
            auto* item = static_cast<const ReportText*>(child->Data());
            const UnicodeString q = p + "Text" + IntToStr(jText++) + "_";
            list->Add(q + "Text=" + OneLine(item->itemText));
            list->Add(q + "XPos=" + Num(item->xPos));
            list->Add(q + "YPos=" + Num(item->yPos));
            if (item->font)
                AddFontLines(list, q, *item->font);
            break;
        }
        case rnkPicture: {
            auto* item = static_cast<const ReportPicture*>(child->Data());
            const UnicodeString q = p + "Pict" + IntToStr(jPict++) + "_";
            list->Add(q + "File=" + OneLine(item->fileName));
            list->Add(q + "XPos=" + Num(item->xPos));
            list->Add(q + "YPos=" + Num(item->yPos));
            list->Add(q + "MaxW=" + Num(item->maxW));
            list->Add(q + "MaxH=" + Num(item->maxH));
            list->Add(q + "Zoom=" + Num(item->zoom));
            break;
        }
        case rnkVariable: {
            auto* item = static_cast<const ReportVariable*>(child->Data());
            const UnicodeString q = p + "Var" + IntToStr(jVar++) + "_";
            list->Add(q + "Index=" + IntToStr(item->variableIndex));
            list->Add(q + "XPos=" + Num(item->xPos));
            list->Add(q + "YPos=" + Num(item->yPos));
            list->Add(q + "MaxW=" + Num(item->maxW));
            list->Add(q + "MaxH=" + Num(item->maxH));
            list->Add(q + "Zoom=" + Num(item->zoom));
            if (item->font)
                AddFontLines(list, q, *item->font);
            break;
        }
        default:
            break;
        }
    }
}

void TReportTree::SetReportConfig(ConfigIOT& reader) {
    const bool sortItems = reader.Read("SortItems" + configName, true);
    if (sortItems != SortItems())
        MenuItem_SortItemsClick(this);
    const int numReports = ReadCount(reader, "NumReports" + configName);
    // A count without the first report's keys names no report: the reports
    // held stay.
    const UnicodeString first = "Report" + configName + "0_";
    if (numReports > 0 && AnyKey(reader, first, {"Name", "NumTexts", "NumPicts", "NumVars"})) {
        const SortAtEndT sortAtEnd(*this);
        DeleteReports();
        for (int i = 0; i < numReports; ++i) {
            const UnicodeString p = "Report" + configName + IntToStr(i) + "_";
            // A count beyond the reports stored would only add empty ones.
            if (!AnyKey(reader, p, {"Name", "NumTexts", "NumPicts", "NumVars"}))
                break;
            AddReportConfig(reader, i);
        }
    }
    UpdateReportList();
}

TTreeNode* TReportTree::AddReportConfig(ConfigIOT& reader, int i) {
    const UnicodeString p = i >= 0 ? "Report" + configName + IntToStr(i) + "_" : UnicodeString();
    const SortAtEndT sortAtEnd(*this);
    TTreeNode* report = nullptr;
    SetReport(reader.Read(p + "Name", "[" + Tr("Bericht") + "]"), report);

    const int numTexts = ReadCount(reader, p + "NumTexts");
    for (int j = 0; j < numTexts; ++j) {
        const UnicodeString q = p + "Text" + IntToStr(j) + "_";
        if (!AnyKey(reader, q,
                    {"Text", "XPos", "YPos", "Font", "FontSize", "FontColor", "FontStyle"}))
            break;
        const UnicodeString text = reader.Read(q + "Text", UnicodeString());
        const double x = reader.Read(q + "XPos", 0.0);
        const double y = reader.Read(q + "YPos", 0.0);
        const TFont font = ReadFont(reader, q);
        TTreeNode* node = nullptr;
        SetText(report, text, x, y, &font, node);
    }

    const int numPicts = ReadCount(reader, p + "NumPicts");
    for (int j = 0; j < numPicts; ++j) {
        const UnicodeString q = p + "Pict" + IntToStr(j) + "_";
        if (!AnyKey(reader, q, {"File", "XPos", "YPos", "MaxW", "MaxH", "Zoom", "Zoom "}))
            break;
        const UnicodeString file = reader.Read(q + "File", UnicodeString());
        const double x = reader.Read(q + "XPos", 0.0);
        const double y = reader.Read(q + "YPos", 0.0);
        double zoom = reader.Read(q + "Zoom", -1.0);
        const double maxW = reader.Read(q + "MaxW", 1000.0);
        const double maxH = reader.Read(q + "MaxH", 1000.0);
        // Older templates wrote the key with a trailing blank.
        if (zoom == -1.0)
            zoom = reader.Read(q + "Zoom ", 100.0);
        TTreeNode* node = nullptr;
        SetPicture(report, file, x, y, zoom, maxW, maxH, node);
    }

    const int numVars = ReadCount(reader, p + "NumVars");
    for (int j = 0; j < numVars; ++j) {
        const UnicodeString q = p + "Var" + IntToStr(j) + "_";
        if (!AnyKey(reader, q,
                    {"Index", "XPos", "YPos", "Zoom", "MaxW", "MaxH", "Font", "FontSize",
                     "FontColor", "FontStyle"}))
            break;
        const int index = reader.Read(q + "Index", 0);
        const double x = reader.Read(q + "XPos", 0.0);
        const double y = reader.Read(q + "YPos", 0.0);
        const double zoom = reader.Read(q + "Zoom", 100.0);
        const double maxW = reader.Read(q + "MaxW", 1000.0);
        const double maxH = reader.Read(q + "MaxH", 1000.0);
        // A variable read back always has a font.
        const TFont font = ReadFont(reader, q);
        TTreeNode* node = nullptr;
        SetVariable(report, index, x, y, zoom, maxW, maxH, &font, node);
    }
    return report;
}

int TReportTree::VerifyReportConfig() {
    const int* list = nullptr;
    int count = 0;
    GetVariableIndexList(list, count);
    if (!OnPrintVariable)
        return 0;
    for (const ReportNodeInfo& report : reportList) {
        for (const ReportVariable& item : report.variables) {
            const bool valid = list ? std::find(list, list + std::max(0, count),
                                                item.variableIndex) != list + std::max(0, count)
                                    : item.variableIndex < count;
            if (!valid)
                return -119;
        }
    }
    return 0;
}

void TReportTree::MenuItem_ExportReportClick(TObject*) {
    if (!SaveDialog_Report->Execute())
        return;
    TTreeNode* selected = Selected();
    ReportNodeInfo* report = selected && selected->Level() == 0 ? FindReport(selected) : nullptr;
    if (!report)
        return;
    TStringList lines;
    lines.Add("Instrument= " + IntToStr(InstrumentID));
    lines.Add("Version= " + VersionID);
    GetReportConfig(&lines, -1, report);
    // UTF-8 with a byte-order mark; older files in the code page still read.
    // The file is replaced only once the new one is complete.
    SaveTextFile(SaveDialog_Report->FileName, lines.Text(), TextEncoding::Utf8, true);
}

void TReportTree::MenuItem_ImportReportClick(TObject*) {
    if (!OpenDialog_Report->Execute())
        return;
    ConfigIOT reader(OpenDialog_Report->FileName);
    if (reader.Read("Instrument", 0) != InstrumentID) {
        MessageBox(0, Tr("Diese Berichtsvorlage stimmt nicht mit dem Instrumententyp überein."),
                   Tr("Info"), MB_OK);
        return;
    }
    if (VersionNumber(reader.Read("Version", UnicodeString())) > VersionNumber(VersionID)) {
        MessageBox(0,
                   Tr("Diese Berichtsvorlage ist neueren Typs und kann nicht eingelesen werden."),
                   Tr("Info"), MB_OK);
        return;
    }
    AddReportConfig(reader, -1);
    UpdateReportList();
}

// Report templates as key=value lines: inside an instrument's settings, and
// as ".pxr" template files of one report.
#include "Dialogs.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "ReportTree.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <algorithm>
#include <string_view>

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

// The keys of one item ("<prefix>Text3_XPos"): one text, cut back to the
// item's prefix for each key, so that the many keys of a template's items do
// not each make texts of their own.
class ItemKeysT {
public:
    explicit ItemKeysT(const UnicodeString& prefix)
        : key_(prefix), prefix_(prefix.Length()), item_(prefix_) {}
    // The keys that follow are those of item j of a kind ("Text", j).
    void Item(std::u16string_view kind, int j) {
        key_.SetLength(prefix_);
        key_.Append(kind);
        key_ += IntToStr(j);
        key_ += u'_';
        item_ = key_.Length();
    }
    // The keys that follow are the prefix's own again.
    void Top() { item_ = prefix_; }
    // Valid until the next key or line.
    const UnicodeString& Key(std::u16string_view name) {
        key_.SetLength(item_);
        key_.Append(name);
        return key_;
    }
    void AddLine(TStringList* list, std::u16string_view name, const UnicodeString& value) {
        Key(name);
        key_ += u'=';
        key_ += value;
        list->Add(key_);
    }

private:
    UnicodeString key_;
    const int prefix_;
    int item_;
};

void AddFontLines(TStringList* list, ItemKeysT& keys, const TFont& font) {
    keys.AddLine(list, u"Font", OneLine(font.Name));
    keys.AddLine(list, u"FontSize", IntToStr(font.Size));
    keys.AddLine(list, u"FontColor", IntToStr(font.Color));
    keys.AddLine(list, u"FontStyle", IntToStr(StyleBits(font)));
}

TFont ReadFont(ConfigIOT& reader, ItemKeysT& keys) {
    TFont font;
    font.Name = reader.Read(keys.Key(u"Font"), UnicodeString("Arial"));
    font.Size = reader.Read(keys.Key(u"FontSize"), 12);
    // A size no font has would come from a damaged file.
    if (font.Size < 1 || font.Size > 1000)
        font.Size = 12;
    font.Color = reader.Read(keys.Key(u"FontColor"), 0);
    const int style = reader.Read(keys.Key(u"FontStyle"), 0);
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
bool AnyKey(ConfigIOT& reader, ItemKeysT& keys, std::initializer_list<std::u16string_view> names) {
    for (std::u16string_view name : names)
        if (reader.Contains(keys.Key(name)))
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
    ItemKeysT keys(i >= 0 ? "Report" + configName + IntToStr(i) + "_" : UnicodeString());
    keys.AddLine(list, u"Name", OneLine(report->reportName));
    keys.AddLine(list, u"NumTexts", IntToStr(static_cast<long long>(report->texts.size())));
    keys.AddLine(list, u"NumPicts", IntToStr(static_cast<long long>(report->pictures.size())));
    keys.AddLine(list, u"NumVars", IntToStr(static_cast<long long>(report->variables.size())));
    if (!report->node)
        return;
    // Items are numbered in display order, per kind.
    int jText = 0, jPict = 0, jVar = 0;
    for (int c = 0; c < report->node->Count(); ++c) {
        TTreeNode* child = report->node->Item(c);
        switch (child->ImageIndex()) {
        case rnkText: {
            auto* item = static_cast<const ReportText*>(child->Data());
            keys.Item(u"Text", jText++);
            keys.AddLine(list, u"Text", OneLine(item->itemText));
            keys.AddLine(list, u"XPos", Num(item->xPos));
            keys.AddLine(list, u"YPos", Num(item->yPos));
            if (item->font)
                AddFontLines(list, keys, *item->font);
            break;
        }
        case rnkPicture: {
            auto* item = static_cast<const ReportPicture*>(child->Data());
            keys.Item(u"Pict", jPict++);
            keys.AddLine(list, u"File", OneLine(item->fileName));
            keys.AddLine(list, u"XPos", Num(item->xPos));
            keys.AddLine(list, u"YPos", Num(item->yPos));
            keys.AddLine(list, u"MaxW", Num(item->maxW));
            keys.AddLine(list, u"MaxH", Num(item->maxH));
            keys.AddLine(list, u"Zoom", Num(item->zoom));
            break;
        }
        case rnkVariable: {
            auto* item = static_cast<const ReportVariable*>(child->Data());
            keys.Item(u"Var", jVar++);
            keys.AddLine(list, u"Index", IntToStr(item->variableIndex));
            keys.AddLine(list, u"XPos", Num(item->xPos));
            keys.AddLine(list, u"YPos", Num(item->yPos));
            keys.AddLine(list, u"MaxW", Num(item->maxW));
            keys.AddLine(list, u"MaxH", Num(item->maxH));
            keys.AddLine(list, u"Zoom", Num(item->zoom));
            if (item->font)
                AddFontLines(list, keys, *item->font);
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
    ItemKeysT reports("Report" + configName);
    reports.Item(u"", 0);
    if (numReports > 0 &&
        AnyKey(reader, reports, {u"Name", u"NumTexts", u"NumPicts", u"NumVars"})) {
        const SortAtEndT sortAtEnd(*this);
        DeleteReports();
        for (int i = 0; i < numReports; ++i) {
            reports.Item(u"", i);
            // A count beyond the reports stored would only add empty ones.
            if (!AnyKey(reader, reports, {u"Name", u"NumTexts", u"NumPicts", u"NumVars"}))
                break;
            AddReportConfig(reader, i);
        }
    }
    UpdateReportList();
}

TTreeNode* TReportTree::AddReportConfig(ConfigIOT& reader, int i) {
    ItemKeysT keys(i >= 0 ? "Report" + configName + IntToStr(i) + "_" : UnicodeString());
    const SortAtEndT sortAtEnd(*this);
    TTreeNode* report = nullptr;
    SetReport(reader.Read(keys.Key(u"Name"), "[" + Tr("Bericht") + "]"), report);

    const int numTexts = ReadCount(reader, keys.Key(u"NumTexts"));
    for (int j = 0; j < numTexts; ++j) {
        keys.Item(u"Text", j);
        if (!AnyKey(reader, keys,
                    {u"Text", u"XPos", u"YPos", u"Font", u"FontSize", u"FontColor", u"FontStyle"}))
            break;
        const UnicodeString text = reader.Read(keys.Key(u"Text"), UnicodeString());
        const double x = reader.Read(keys.Key(u"XPos"), 0.0);
        const double y = reader.Read(keys.Key(u"YPos"), 0.0);
        const TFont font = ReadFont(reader, keys);
        TTreeNode* node = nullptr;
        SetText(report, text, x, y, &font, node);
    }

    keys.Top();
    const int numPicts = ReadCount(reader, keys.Key(u"NumPicts"));
    for (int j = 0; j < numPicts; ++j) {
        keys.Item(u"Pict", j);
        if (!AnyKey(reader, keys, {u"File", u"XPos", u"YPos", u"MaxW", u"MaxH", u"Zoom", u"Zoom "}))
            break;
        const UnicodeString file = reader.Read(keys.Key(u"File"), UnicodeString());
        const double x = reader.Read(keys.Key(u"XPos"), 0.0);
        const double y = reader.Read(keys.Key(u"YPos"), 0.0);
        double zoom = reader.Read(keys.Key(u"Zoom"), -1.0);
        const double maxW = reader.Read(keys.Key(u"MaxW"), 1000.0);
        const double maxH = reader.Read(keys.Key(u"MaxH"), 1000.0);
        // Older templates wrote the key with a trailing blank.
        if (zoom == -1.0)
            zoom = reader.Read(keys.Key(u"Zoom "), 100.0);
        TTreeNode* node = nullptr;
        SetPicture(report, file, x, y, zoom, maxW, maxH, node);
    }

    keys.Top();
    const int numVars = ReadCount(reader, keys.Key(u"NumVars"));
    for (int j = 0; j < numVars; ++j) {
        keys.Item(u"Var", j);
        if (!AnyKey(reader, keys,
                    {u"Index", u"XPos", u"YPos", u"Zoom", u"MaxW", u"MaxH", u"Font", u"FontSize",
                     u"FontColor", u"FontStyle"}))
            break;
        const int index = reader.Read(keys.Key(u"Index"), 0);
        const double x = reader.Read(keys.Key(u"XPos"), 0.0);
        const double y = reader.Read(keys.Key(u"YPos"), 0.0);
        const double zoom = reader.Read(keys.Key(u"Zoom"), 100.0);
        const double maxW = reader.Read(keys.Key(u"MaxW"), 1000.0);
        const double maxH = reader.Read(keys.Key(u"MaxH"), 1000.0);
        // A variable read back always has a font.
        const TFont font = ReadFont(reader, keys);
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

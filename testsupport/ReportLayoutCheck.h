// A check of a printed report as a reader sees it, read back with poppler's
// pdftotext -bbox: every text and text variable of the template is a field,
// found on the page as its own words near the place the template gives it.
// The check fails on
// - a field whose words are not all there as words of their own: text cut
//   off, or run together with a neighbour into one word;
// - two fields whose boxes overlap, or stand less than 1 mm apart on a line;
// - a box beyond the page.
// Matching a field's words against the text the test fed in (or the window
// printed) checks the printed values at the same time.
#pragma once

#include "Clock.h"
#include "CommandOutput.h"
#include "Printers.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace report_layout {

// A word of the PDF and its box in points from the page's top left corner.
struct PdfBoxT {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};

struct PdfPageT {
    double width = 0, height = 0;
};

struct PdfTextT {
    std::vector<PdfPageT> pages;
    std::vector<PdfBoxT> words;
};

inline std::string XmlUnescape(const std::string& s) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        bool replaced = false;
        if (s[i] == '&')
            for (const auto& [entity, plain] : entities) {
                const std::size_t n = std::char_traits<char>::length(entity);
                if (s.compare(i, n, entity) == 0) {
                    out += plain;
                    i += n;
                    replaced = true;
                    break;
                }
            }
        if (!replaced)
            out += s[i++];
    }
    return out;
}

inline PdfTextT ReadPdfText(const UnicodeString& file) {
    const std::string html = CommandOutput("pdftotext -bbox '" + file.ToUtf8() + "' - 2>/dev/null");
    PdfTextT result;
    static const std::regex pageRe(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const std::regex wordRe(
        R"re(<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="(-?[\d.]+)" yMax="(-?[\d.]+)">([^<]*)</word>)re");
    std::istringstream in(html);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, pageRe))
            result.pages.push_back({std::stod(m[1]), std::stod(m[2])});
        else if (std::regex_search(line, m, wordRe) && !result.pages.empty())
            result.words.push_back({static_cast<int>(result.pages.size()), std::stod(m[1]),
                                    std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                                    XmlUnescape(m[5])});
    }
    return result;
}

// One text of the template as it should stand on a page: its text and its
// place in mm from the top left corner of the printable area.
struct FieldT {
    std::string text;
    double xMm = 0, yMm = 0;
    int page = 1;
};

// The value a text variable prints; nothing for a variable that prints no
// text on the first page (pictures, lists, values not offered).
using ValueOfT = std::function<std::optional<std::string>(int index)>;

// The fields of a template's first page: its texts and its text variables,
// each with what valueOf gives for it.
inline std::vector<FieldT> FirstPageFields(const ReportNodeInfo& report, const ValueOfT& valueOf) {
    std::vector<FieldT> fields;
    for (const ReportText& text : report.texts)
        fields.push_back({text.itemText.ToUtf8(), text.xPos, text.yPos, 1});
    for (const ReportVariable& variable : report.variables)
        if (const auto value = valueOf(variable.variableIndex))
            fields.push_back({*value, variable.xPos, variable.yPos, 1});
    return fields;
}

// The report chosen in the tree's combo box, the one it prints.
inline const ReportNodeInfo* ChosenReport(TReportTree* tree, TComboBox* combo) {
    const int index = combo ? combo->ItemIndex() : -1;
    if (index < 0 || index >= static_cast<int>(tree->Reports().size()))
        return nullptr;
    return &*std::next(tree->Reports().begin(), index);
}

// What the tree's own print handler gives for index as text; nothing for a
// picture, a list or no object.
inline std::optional<std::string> HandlerText(TReportTree* tree, int index) {
    PrintableReportVariable* raw = nullptr;
    if (tree->OnPrintVariable)
        tree->OnPrintVariable(tree, index, raw);
    std::unique_ptr<PrintableReportVariable> variable(raw);
    auto* text = dynamic_cast<StringReportVariable*>(variable.get());
    if (text == nullptr || text->IsSeparatePage())
        return std::nullopt;
    return text->text.ToUtf8();
}

// The texts the tree's print handler hands over while this lives, by
// variable index: what the window printed, in the report context of the
// print.
class PrintedTexts {
public:
    explicit PrintedTexts(TReportTree* tree) : tree_(tree), inner_(tree->OnPrintVariable) {
        tree_->OnPrintVariable = [this](TObject* sender, int index,
                                        PrintableReportVariable*& variable) {
            if (inner_)
                inner_(sender, index, variable);
            auto* text = dynamic_cast<StringReportVariable*>(variable);
            if (text != nullptr && !text->IsSeparatePage())
                texts_.emplace_back(index, text->text.ToUtf8());
        };
    }
    ~PrintedTexts() { tree_->OnPrintVariable = inner_; }
    PrintedTexts(const PrintedTexts&) = delete;
    PrintedTexts& operator=(const PrintedTexts&) = delete;

    // The last text printed for index.
    std::optional<std::string> operator()(int index) const {
        for (auto it = texts_.rbegin(); it != texts_.rend(); ++it)
            if (it->first == index)
                return it->second;
        return std::nullopt;
    }
    void Clear() { texts_.clear(); }

private:
    TReportTree* tree_;
    decltype(TReportTree::OnPrintVariable) inner_;
    std::vector<std::pair<int, std::string>> texts_;
};

inline std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::istringstream in(text);
    for (std::string token; in >> token;)
        tokens.push_back(token);
    return tokens;
}

inline std::string BoxText(const PdfBoxT& b) {
    std::ostringstream out;
    out.precision(1);
    out << std::fixed << "[" << b.xMin << "," << b.yMin << " - " << b.xMax << "," << b.yMax << "]";
    return out.str();
}

// Millimetres from the printable area's corner as PDF points (the printer
// has no unprintable margin).
inline double MmToPoints(double mm) {
    return mm * 72.0 / 25.4;
}

// Every fault of the printed fields, one line each; empty when the page
// reads cleanly.
inline std::vector<std::string> Problems(const PdfTextT& pdf, const std::vector<FieldT>& fields) {
    std::vector<std::string> problems;
    std::vector<bool> used(pdf.words.size(), false);
    struct PlacedT {
        const FieldT* field;
        PdfBoxT box;
    };
    std::vector<PlacedT> placed;
    for (const FieldT& field : fields) {
        const std::vector<std::string> tokens = Tokens(field.text);
        if (tokens.empty())
            continue;
        const double x = MmToPoints(field.xMm);
        const double y = MmToPoints(field.yMm);
        std::vector<std::size_t> mine;
        std::string missing;
        for (const std::string& token : tokens) {
            std::optional<std::size_t> best;
            double bestScore = 0;
            for (std::size_t i = 0; i < pdf.words.size(); ++i) {
                const PdfBoxT& w = pdf.words[i];
                if (used[i] || w.page != field.page || w.text != token)
                    continue;
                double score = 0;
                if (mine.empty()) {
                    // The first word starts where the field does.
                    if (std::abs(w.xMin - x) > 6 || std::abs(w.yMin - y) > 8)
                        continue;
                    score = std::abs(w.xMin - x) + std::abs(w.yMin - y);
                } else {
                    // The next one follows on the line or starts a lower one.
                    const PdfBoxT& prev = pdf.words[mine.back()];
                    if (std::abs(w.yMin - prev.yMin) < 2 && w.xMin >= prev.xMax - 0.5)
                        score = w.xMin - prev.xMax;
                    else if (w.yMin > prev.yMin + 2 && w.yMin < prev.yMin + 40 &&
                             std::abs(w.xMin - x) < 400)
                        score = 1000 + (w.yMin - prev.yMin) + std::abs(w.xMin - x);
                    else
                        continue;
                }
                if (!best || score < bestScore) {
                    best = i;
                    bestScore = score;
                }
            }
            if (!best) {
                missing = token;
                break;
            }
            used[*best] = true;
            mine.push_back(*best);
        }
        if (!missing.empty()) {
            std::string near;
            for (const PdfBoxT& w : pdf.words)
                if (w.page == field.page && std::abs(w.yMin - y) < 8 && w.xMax > x - 2 &&
                    w.xMin < x + 200)
                    near += " \"" + w.text + "\"";
            problems.push_back("\"" + field.text + "\" at " + std::to_string(field.xMm) + "/" +
                               std::to_string(field.yMm) + " mm: word \"" + missing +
                               "\" not printed as a word of its own; there:" + near);
            continue;
        }
        PdfBoxT box = pdf.words[mine.front()];
        for (std::size_t i : mine) {
            const PdfBoxT& w = pdf.words[i];
            box.xMin = std::min(box.xMin, w.xMin);
            box.yMin = std::min(box.yMin, w.yMin);
            box.xMax = std::max(box.xMax, w.xMax);
            box.yMax = std::max(box.yMax, w.yMax);
        }
        const PdfPageT page = pdf.pages.at(static_cast<std::size_t>(field.page - 1));
        if (box.xMin < 0 || box.yMin < 0 || box.xMax > page.width || box.yMax > page.height)
            problems.push_back("\"" + field.text + "\" " + BoxText(box) + " beyond the page");
        placed.push_back({&field, box});
    }
    // Boxes that share more than a hair cover one another; side by side on
    // a line, less than 1 mm apart, they read as one.
    constexpr double hair = 0.3;
    const double gap = MmToPoints(1.0);
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const PdfBoxT& a = placed[i].box;
            const PdfBoxT& b = placed[j].box;
            if (a.page != b.page)
                continue;
            const double w = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
            const double h = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
            if (w > hair && h > hair)
                problems.push_back("\"" + placed[i].field->text + "\" " + BoxText(a) +
                                   " overlaps \"" + placed[j].field->text + "\" " + BoxText(b));
            else if (w > -gap && h > hair)
                problems.push_back("\"" + placed[i].field->text + "\" " + BoxText(a) +
                                   " less than 1 mm from \"" + placed[j].field->text + "\" " +
                                   BoxText(b));
        }
    return problems;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// The user's date form for a scope, restored afterwards.
class DateFormScope {
public:
    explicit DateFormScope(const TFormatSettings& settings) { SetUserFormatSettings(settings); }
    ~DateFormScope() { SetUserFormatSettings(saved_); }
    DateFormScope(const DateFormScope&) = delete;
    DateFormScope& operator=(const DateFormScope&) = delete;

private:
    const TFormatSettings saved_ = TFormatSettings::Create();
};

// The two date forms a report is printed in, with the long date of the
// tests' clock in each.
struct DateFormT {
    const char* name;
    TFormatSettings settings;
    const char* date;
};

inline std::vector<DateFormT> DateForms() {
    return {{"German", TFormatSettings::German(), "28.12.2026"},
            {"English", TFormatSettings::English(), "28/12/2026"}};
}

// 28.12.2026 23:59:59 local time as the clock counts it.
inline std::int64_t LateMicroseconds() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 28;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 59;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t)) * 1000000;
}

// One job printed and read back: what the handler gave and the faults of
// its first page.
struct PrintedReportT {
    UnicodeString job;
    std::string problems;
    std::vector<std::pair<int, std::string>> texts;

    std::optional<std::string> Text(int index) const {
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->first == index)
                return it->second;
        return std::nullopt;
    }
};

// Prints the report chosen in combo through print (the window's own print
// button) into a folder of its own, at 28.12.2026 23:59:59 on the clock,
// and checks its first page.
inline PrintedReportT PrintAndCheck(TReportTree* tree, TComboBox* combo, TPrinter* printer,
                                    const std::function<void()>& print) {
    PrintedReportT result;
    if (tree == nullptr || printer == nullptr) {
        result.problems = "no tree or no printer";
        return result;
    }
    TempDirT dir("reportlayout");
    printer->SetSpoolFolder(dir.upath());
    {
        ScopedManualClock clock(LateMicroseconds());
        PrintedTexts printed(tree);
        print();
        result.job = printer->LastJobFile();
        const ReportNodeInfo* report = ChosenReport(tree, combo);
        if (result.job.IsEmpty() || report == nullptr) {
            result.problems = "nothing printed";
        } else {
            const auto fields = FirstPageFields(*report, [&](int index) { return printed(index); });
            result.problems = Joined(Problems(ReadPdfText(result.job), fields));
        }
        for (int i = 0; i < 200; ++i)
            if (const auto text = printed(i))
                result.texts.emplace_back(i, *text);
    }
    printer->SetSpoolFolder(UnicodeString());
    return result;
}

} // namespace report_layout

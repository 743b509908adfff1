// Shared set-up of the report tests: a form holding a report tree and its
// combo box, scripted dialogs, a printer spooling into a temp folder, and
// readers of the PDF files it writes (poppler's command-line tools).
#pragma once

#include "Clock.h"
#include "CommandOutput.h"
#include "Dialogs.h"
#include "Gettext.h"
#include "Printers.h"
#include "ReportProperties.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace reporttest {

namespace fs = std::filesystem;

inline std::string RunCommand(const std::string& command) {
    return CommandOutput(command);
}

inline std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

inline int PdfPages(const UnicodeString& file) {
    const std::string info = RunCommand("pdfinfo " + Quote(file.ToUtf8()) + " 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// A word on a page with its box in points.
struct PdfWord {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};

// The words of every page; pages (optional) receives the page count, so
// that one run of the tool answers both.
inline std::vector<PdfWord> PdfWords(const UnicodeString& file, int* pages = nullptr) {
    const std::string html =
        RunCommand("pdftotext -bbox " + Quote(file.ToUtf8()) + " - 2>/dev/null");
    std::vector<PdfWord> words;
    int page = 0;
    static const std::regex wordRe(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    size_t pos = 0;
    while (pos < html.size()) {
        const size_t pageAt = html.find("<page", pos);
        const size_t wordAt = html.find("<word", pos);
        if (wordAt == std::string::npos)
            break;
        if (pageAt != std::string::npos && pageAt < wordAt) {
            ++page;
            pos = pageAt + 5;
            continue;
        }
        const size_t end = html.find("</word>", wordAt);
        std::smatch m;
        const std::string one = html.substr(wordAt, end + 7 - wordAt);
        if (std::regex_match(one, m, wordRe))
            words.push_back(
                {page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
        pos = end + 7;
    }
    if (pages) {
        *pages = 0;
        for (size_t at = html.find("<page"); at != std::string::npos;
             at = html.find("<page", at + 5))
            ++*pages;
    }
    return words;
}

inline const PdfWord* FindWord(const std::vector<PdfWord>& words, const std::string& text) {
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// Printer device pixels (600 dpi) as PDF points.
inline double Points(double pixels) {
    return pixels * 72.0 / 600.0;
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogService().Reset();
        DialogService().OnUnanswered = [this](const UnicodeString& line) {
            unanswered.push_back(line);
        };
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("pxreports_" + std::to_string(::getpid()) + "_" +
                                           info->test_suite_name() + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        printer.SetSpoolFolder(UnicodeString(dir.string()) + "/Spool");
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 400, 400);
        tree = new TReportTree(form);
        tree->SetParent(form);
        tree->SetBounds(0, 0, 300, 300);
        combo = new TComboBox(form);
        combo->SetParent(form);
        combo->SetStyle(csDropDownList);
        tree->SetReportComboBox(combo);
    }
    void TearDown() override {
        delete form;
        ::ProcessMessages();
        DialogService().OnUnanswered = nullptr;
        DialogService().Reset();
        fs::remove_all(dir);
    }

    UnicodeString Path(const std::string& name) const {
        return UnicodeString((dir / name).string());
    }

    static TFont MakeFont(const char* name = "Arial", int size = 10, TColor color = clBlack,
                          TFontStyles style = TFontStyles()) {
        TFont font;
        font.Name = name;
        font.Size = size;
        font.Color = color;
        font.Style = style;
        return font;
    }

    // Texts of a node's children, in display order.
    static std::vector<std::string> Children(TTreeNode* node) {
        std::vector<std::string> texts;
        for (int i = 0; node && i < node->Count(); ++i)
            texts.push_back(node->Item(i)->Text().ToUtf8());
        return texts;
    }

    std::vector<std::string> TopLevel() const {
        std::vector<std::string> texts;
        for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->getNextSibling())
            texts.push_back(n->Text().ToUtf8());
        return texts;
    }

    std::vector<std::string> ComboItems() const {
        std::vector<std::string> texts;
        for (const UnicodeString& s : *combo->Items())
            texts.push_back(s.ToUtf8());
        return texts;
    }

    // The centre of a node's text, in tree client coordinates.
    static TPoint OnText(TTreeNode* node) {
        const TRect r = node->DisplayRect(true);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }

    ScopedManualClock clock;
    fs::path dir;
    TPrinter printer;
    TForm* form = nullptr;
    TReportTree* tree = nullptr;
    TComboBox* combo = nullptr;
    std::vector<UnicodeString> unanswered;
};

} // namespace reporttest

// The picture files of report templates: a report holding one picture of
// the input is printed (one PDF job), as the report tree prints its chosen
// report; the file's first bytes tell a PNG from a bitmap.
//
// Input: byte 0 chooses the zoom (bits 0-2: 25 to 200 %) and the place on
// the page (bits 3-5); the rest is the picture file.
// Whatever the file holds, the report prints, with the picture or without
// it; a PNG the reader takes has a size the canvas holds.
#include "FuzzFiles.h"

#include "ComCtrls.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Controls.h"
#include "Graphics.h"
#include "Printers.h"
#include "ReportTree.h"
#include "StdCtrls.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// A report tree and its report box on a form, and a printer spooling into
// the process's folder; built once.
struct ReportsT {
    ReportsT() {
        printer.SetSpoolFolder(fuzz::Folder().ufile("Spool"));
        form.SetBounds(0, 0, 400, 400);
        tree = new TReportTree(&form);
        tree->SetParent(&form);
        tree->SetBounds(0, 0, 300, 300);
        combo = new TComboBox(&form);
        combo->SetParent(&form);
        combo->SetStyle(csDropDownList);
        tree->SetReportComboBox(combo);
    }
    TForm form{nullptr};
    TReportTree* tree = nullptr;
    TComboBox* combo = nullptr;
    TPrinter printer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static ReportsT* reports = new ReportsT;
    DialogService().Reset();
    DialogService().OnUnanswered = [](const UnicodeString&) {};
    const UnicodeString path = fuzz::WriteFile("picture", data + 1, size - 1);

    // The reader the report takes a PNG with.
    if (size >= 3 && data[1] == 0x89 && data[2] == 'P') {
        TPngImage png;
        try {
            png.LoadFromFile(path);
            Check(png.Width() > 0 && png.Height() > 0);
            Check(png.Bitmap().Data().size() ==
                  static_cast<std::size_t>(png.Width()) * png.Height());
        } catch (const Exception&) {
        }
    }

    TReportTree& tree = *reports->tree;
    tree.DeleteReports();
    TTreeNode* report = tree.AddReport("Bilder");
    const double zoom = 25.0 * (1 + (data[0] & 7));
    const int at = 10 + 20 * ((data[0] >> 3) & 7);
    tree.AddPicture(report, path, at, at, zoom, 1000, 1000);
    reports->combo->SetItemIndex(0);
    tree.Print(&reports->printer);
    const std::string job = reports->printer.LastJobFile().ToUtf8();
    Check(!job.empty() && std::filesystem::file_size(job) > 0);
    std::filesystem::remove_all(fuzz::Folder().file("Spool"));
    DialogService().Reset();
    return 0;
}

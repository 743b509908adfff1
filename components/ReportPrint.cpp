// Printing one report template: pictures, texts, then the instrument's
// variables, on one print job.
#include "Dialogs.h"
#include "Dirhelper.h"
#include "Gettext.h"
#include "Heartbeat.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "SysUtils.h"
#include "UTFStreams.h"

#include <algorithm>
#include <fstream>

namespace {

// The canvas font in the canvas's own resolution, so that its Height is
// that of the printed characters.
void UseFont(TCanvas* canvas, const TFont& font) {
    canvas->Font.Assign(font);
    canvas->Font.PixelsPerInch = canvas->PixelsPerInch();
}

// A picture file's name as a path here: "\" read as "/", a relative name
// taken beside the program (the current directory is left alone).
UnicodeString PicturePath(const UnicodeString& fileName) {
    const UnicodeString name = SlashPath(fileName);
    if (name.IsEmpty() || name[1] == u'/')
        return name;
    return GetExeDir() + "/" + name;
}

enum class PictureKind { None, Bitmap, Png };

PictureKind KindOfFile(const UnicodeString& path) {
    // Regular files only: a FIFO or device would block or never end.
    UTF::ifstream file(path, std::ios::binary);
    char head[2] = {};
    if (!file || !file.read(head, 2))
        return PictureKind::None;
    // The first bytes decide, not the extension.
    if (head[0] == 'B' && head[1] == 'M')
        return PictureKind::Bitmap;
    if (static_cast<unsigned char>(head[0]) == 0x89 && head[1] == 'P')
        return PictureKind::Png;
    return PictureKind::None;
}

// A variable whose printing waits until every first-page item is done: a
// separate-page variable, or the rest of a text that did not fit.
struct Deferred {
    std::unique_ptr<PrintableReportVariable> var;
    ReportVariable* item = nullptr;
    bool continuation = false;
    TFont font; // the canvas font it was obtained with
};

bool Offered(int index, const int* list, int count) {
    if (list)
        return std::find(list, list + std::max(0, count), index) != list + std::max(0, count);
    return index < count;
}

} // namespace

int TReportTree::StretchBltBitmap(TCanvas* canvas, int x, int y, int width, int height,
                                  TBitmap* bitmap) {
    // Nothing to copy from an empty bitmap.
    if (canvas && bitmap && bitmap->Width() > 0 && bitmap->Height() > 0)
        canvas->StretchDraw(Bounds(x, y, width, height), *bitmap);
    return 0;
}

void TReportTree::PrintPictures(const ReportNodeInfo& report, TCanvas* canvas) {
    for (const ReportPicture& item : report.pictures) {
        const int x = ReportMmToPixels(PrinterDpiXF, item.xPos);
        const int y = ReportMmToPixels(PrinterDpiYF, item.yPos);
        const UnicodeString path = PicturePath(item.fileName);
        try {
            switch (KindOfFile(path)) {
            case PictureKind::Bitmap: {
                TBitmap bitmap;
                bitmap.LoadFromFile(path);
                const int w = ReportTruncPixels(bitmap.Width() * PrinterDpiXF / ScreenDpiX *
                                                item.zoom * 0.01);
                const int h = ReportTruncPixels(bitmap.Height() * PrinterDpiYF / ScreenDpiY *
                                                item.zoom * 0.01);
                bitmap.Canvas().Lock();
                StretchBltBitmap(canvas, x, y, w, h, &bitmap);
                bitmap.Canvas().Unlock();
                break;
            }
            case PictureKind::Png: {
                TPngImage png;
                png.LoadFromFile(path);
                const int w =
                    ReportTruncPixels(png.Width() * PrinterDpiXF / ScreenDpiX * item.zoom * 0.01);
                const int h =
                    ReportTruncPixels(png.Height() * PrinterDpiYF / ScreenDpiY * item.zoom * 0.01);
                if (png.Width() > 0 && png.Height() > 0)
                    canvas->StretchDraw(Rect(x, y, x + w, y + h), png.Bitmap());
                break;
            }
            case PictureKind::None:
                break;
            }
        } catch (const std::exception&) {
            // An unreadable picture is left out; the rest of the report prints.
        }
    }
}

void TReportTree::Print(TPrinter* printer) {
    if (!printer)
        return;
    if (AnsiLowerCase(printer->DeviceName()) == "microsoft xps document writer" &&
        GetWinVersion() == 8)
        return;
    ReportNodeInfo* report = SelectedReport();
    if (!report) {
        MessageBox(0, dgettext("PXC", "Es ist kein Bericht zum Drucken ausgewählt."),
                   dgettext("PXC", "Info"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    TCanvas* canvas = printer->Canvas();

    PhysicalOffsetX = printer->GetDeviceCaps(PHYSICALOFFSETX);
    PhysicalOffsetY = printer->GetDeviceCaps(PHYSICALOFFSETY);
    PrinterDpiX = printer->GetDeviceCaps(LOGPIXELSX);
    PrinterDpiY = printer->GetDeviceCaps(LOGPIXELSY);
    PrinterDpiXF = PrinterDpiX;
    PrinterDpiYF = PrinterDpiY;
    ScreenDpiX = Canvas().PixelsPerInch();
    ScreenDpiY = Canvas().PixelsPerInch();
    if (!PrintJobTitle.IsEmpty())
        printer->Title = PrintJobTitle;

    printer->BeginDoc();
    std::vector<Deferred> deferred;
    PrintingReport = report;
    try {
        PhysicalWidth = printer->GetDeviceCaps(PHYSICALWIDTH);
        PhysicalHeight = printer->GetDeviceCaps(PHYSICALHEIGHT);

        PrintPictures(*report, canvas);

        for (const ReportText& item : report->texts) {
            if (item.font)
                UseFont(canvas, *item.font);
            canvas->TextOut(ReportMmToPixels(PrinterDpiXF, item.xPos),
                            ReportMmToPixels(PrinterDpiYF, item.yPos), item.itemText);
        }

        const int* list = nullptr;
        int count = 0;
        GetVariableIndexList(list, count);
        if (OnPrintVariable) {
            for (ReportVariable& item : report->variables) {
                if (!Offered(item.variableIndex, list, count))
                    continue;
                if (item.font)
                    UseFont(canvas, *item.font);
                PrintableReportVariable* raw = nullptr;
                OnPrintVariable(this, item.variableIndex, raw);
                if (!raw)
                    continue;
                std::unique_ptr<PrintableReportVariable> var(raw);
                var->item = &item;
                if (var->IsSeparatePage()) {
                    deferred.push_back({std::move(var), &item, false, canvas->Font});
                    continue;
                }
                var->Print(this, printer, canvas, ReportMmToPixels(PrinterDpiXF, item.xPos),
                           ReportMmToPixels(PrinterDpiYF, item.yPos));
                auto* text = dynamic_cast<StringReportVariable*>(var.get());
                if (text && !text->RemainingLines().empty())
                    deferred.push_back({std::move(var), &item, true, canvas->Font});
            }
            // After the first page, in item order.
            for (Deferred& d : deferred) {
                canvas->Font = d.font;
                const int x = ReportMmToPixels(PrinterDpiXF, d.item->xPos);
                if (d.continuation)
                    static_cast<StringReportVariable*>(d.var.get())
                        ->PrintRemaining(this, printer, canvas, x);
                else
                    d.var->Print(this, printer, canvas, x,
                                 ReportMmToPixels(PrinterDpiYF, d.item->yPos));
                d.var.reset();
            }
        }
        PrintingReport = nullptr;
        printer->EndDoc();
    } catch (...) {
        PrintingReport = nullptr;
        // No half-printed job is left behind; the caller hears of the error.
        printer->Abort();
        throw;
    }
}

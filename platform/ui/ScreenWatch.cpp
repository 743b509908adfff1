/*
 * Lets a running program be observed and steered through environment variables: it writes PNG
 * pictures of the visible forms once a second, presses one named control, and ends the program
 * after a set time. The constructor reads the variables and creates a timer only for a feature
 * that is asked for. The timer callbacks hold a pointer to this object, so it must stay in place
 * while they run. Picture names and reported failures are remembered from one drawing pass to the
 * next.
 */
#include "ScreenWatch.h"

#include "ComCtrls.h"
#include "SysUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

UnicodeString SafeScreenFileName(const UnicodeString& caption) {
    UnicodeString out;
    bool gap = false;
    for (int i = 1; i <= caption.Length(); ++i) {
        char16_t c = caption[i];
        bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                    (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        if (keep) {
            // A run of dropped characters becomes one underscore, written when the next kept
            // character arrives, so none appears at either end. "Datei: Öffnen..." gives
            // "Datei_ffnen..." here and "Datei_ffnen" after the trimming below.
            if (gap && !out.IsEmpty())
                out += u'_';
            gap = false;
            out += c;
        } else {
            gap = true;
        }
    }
    int first = 1;
    while (first <= out.Length() && (out[first] == u'_' || out[first] == u'.'))
        ++first;
    out = out.SubString(first, out.Length());
    // Cut before the end is trimmed, since the cut itself can leave a dot or underscore last.
    if (out.Length() > 64)
        out = out.SubString(1, 64);
    int last = out.Length();
    while (last > 0 && (out[last] == u'_' || out[last] == u'.'))
        --last;
    out = out.SubString(1, last);
    return out.IsEmpty() ? UnicodeString("window") : out;
}

TScreenWatch::TScreenWatch() {
    if (const char* dir = std::getenv("PX_SCREEN_DIR"); dir && *dir) {
        screenDir_ = ExcludeTrailingPathDelimiter(UnicodeString(dir));
        ForceDirectories(screenDir_);
        drawTimer_ = std::make_unique<TWindowTimer>();
        drawTimer_->SetInterval(1000);
        drawTimer_->OnTimer = [this](TWindowTimer*) { DrawForms(); };
        drawTimer_->SetEnabled(true);
        // A comma-separated list of forms whose pages are drawn too. Entries are compared with the
        // picture name, not the caption: a form titled "My Form" is listed as My_Form. Empty
        // entries are skipped.
        if (const char* pages = std::getenv("PX_SCREEN_PAGES"); pages && *pages) {
            UnicodeString rest = UnicodeString(pages);
            while (!rest.IsEmpty()) {
                const int comma = rest.Pos(",");
                const UnicodeString one = (comma > 0 ? rest.SubString(1, comma - 1) : rest).Trim();
                if (!one.IsEmpty())
                    pageForms_.insert(one);
                rest =
                    comma > 0 ? rest.SubString(comma + 1, rest.Length() - comma) : UnicodeString();
            }
        }
    }
    if (const char* after = std::getenv("PX_EXIT_AFTER"); after && *after) {
        double seconds = 0;
        // The invariant settings make the number's format independent of the user's locale. The
        // upper limit keeps the milliseconds below 4.0e9, which a 32-bit unsigned holds, and
        // rounding up turns 0.0004 seconds into 1 ms instead of 0, which would mean no exit timer.
        if (TryStrToFloat(UnicodeString(after).Trim(), seconds, TFormatSettings::Invariant()) &&
            std::isfinite(seconds) && seconds > 0 && seconds < 4.0e6)
            exitAfterMs_ = static_cast<unsigned>(std::ceil(seconds * 1000.0));
    }
    if (exitAfterMs_ > 0) {
        exitTimer_ = std::make_unique<TWindowTimer>();
        exitTimer_->SetInterval(exitAfterMs_);
        exitTimer_->OnTimer = [this](TWindowTimer* timer) {
            // Switched off first so that it fires once, even if closing takes longer than the
            // interval. A last drawing pass then records the final state before the exit.
            timer->SetEnabled(false);
            if (drawTimer_)
                DrawForms();
            if (Application->OnExitAfter)
                Application->OnExitAfter(Application);
            else if (TForm* main = Application->MainForm())
                main->Close();
        };
        exitTimer_->SetEnabled(true);
    }
    if (const char* target = std::getenv("PX_CLICK"); target && *target) {
        const UnicodeString text = UnicodeString(target).Trim();
        const int dot = text.Pos(".");
        // Split at the first dot, with text needed on both sides: "Main.OK" means control OK on
        // form Main, while ".OK" and "Main." set up no click.
        if (dot > 1 && dot < text.Length()) {
            clickForm_ = text.SubString(1, dot - 1);
            clickControl_ = text.SubString(dot + 1, text.Length() - dot);
            // Looked for often enough to press it soon after it can be.
            clickTimer_ = std::make_unique<TWindowTimer>();
            clickTimer_->SetInterval(100);
            clickTimer_->OnTimer = [this](TWindowTimer* timer) {
                if (TryClick())
                    timer->SetEnabled(false);
            };
            clickTimer_->SetEnabled(true);
        }
    }
}

bool TScreenWatch::TryClick() {
    if (clicked_ || clickControl_.IsEmpty())
        return false;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* form = Screen->Forms(i);
        if (!form || form->Name() != clickForm_)
            continue;
        auto* control = dynamic_cast<TControl*>(form->FindComponent(clickControl_));
        // Not ready yet: false keeps the timer running, and the next tick tries again.
        if (!control || !control->Showing() || !control->Enabled())
            return false;
        // Set before Click, because a handler that runs its own message loop can let the timer
        // fire again while Click is still under way.
        clicked_ = true;
        control->Click();
        return true;
    }
    return false;
}

TScreenWatch::~TScreenWatch() = default;

UnicodeString TScreenWatch::NameFor(TForm* form) {
    auto it = names_.find(form);
    if (it != names_.end())
        return it->second;
    // The name is fixed at the first drawing, so a later caption change keeps the same file. Two
    // forms titled "Log" become Log and Log_2.
    UnicodeString base = SafeScreenFileName(form->Caption());
    UnicodeString name = base;
    for (int n = 2; used_.count(name); ++n)
        name = base + "_" + IntToStr(n);
    used_.insert(name);
    names_[form] = name;
    return name;
}

int TScreenWatch::DrawForms() {
    if (screenDir_.IsEmpty())
        return 0;
    // Forms that are gone give their entry up (a new form may get the same
    // address); their names stay taken.
    std::set<const TForm*> alive;
    for (int i = 0; i < Screen->FormCount(); ++i)
        alive.insert(Screen->Forms(i));
    for (auto it = names_.begin(); it != names_.end();)
        it = alive.count(it->first) ? std::next(it) : names_.erase(it);
    for (auto it = failed_.begin(); it != failed_.end();)
        it = alive.count(*it) ? std::next(it) : failed_.erase(it);
    int written = 0;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* form = Screen->Forms(i);
        if (!form || !form->Visible() || form->Width() <= 0 || form->Height() <= 0)
            continue;
        const UnicodeString name = NameFor(form);
        // A window that cannot be drawn (a bitmap too large for its size)
        // loses its pictures only; the others are drawn, the program goes
        // on, and the failure is said once until the window draws again.
        try {
            if (form->DrawToPng(screenDir_ + "/" + name + ".png"))
                ++written;
            if (pageForms_.count(name))
                written += DrawPages(form, name);
            // Reached only when nothing was thrown, so a later failure of this form is reported
            // afresh.
            failed_.erase(form);
        } catch (const std::exception& e) {
            if (failed_.insert(form).second)
                std::fprintf(stderr, "Fenster \"%s\" nicht gezeichnet: %s\n",
                             form->Caption().ToUtf8().c_str(), e.what());
        }
    }
    return written;
}

int TScreenWatch::DrawPages(TForm* form, const UnicodeString& name) {
    TPageControl* pages = nullptr;
    // Takes the first page control directly on the form; one nested inside another control is not
    // found.
    for (int i = 0; i < form->ControlCount() && !pages; ++i)
        pages = dynamic_cast<TPageControl*>(form->Controls(i));
    if (!pages || !pages->ActivePage())
        return 0;
    TTabSheet* chosen = pages->ActivePage();
    int written = 0;
    try {
        for (int i = 0; i < pages->PageCount(); ++i) {
            TTabSheet* page = pages->Pages(i);
            // The active page is skipped because the form's own picture already shows it.
            if (!page || page == chosen || !page->TabVisible() || !page->Enabled())
                continue;
            pages->SetActivePage(page);
            if (form->DrawToPng(screenDir_ + "/" + name + "-" +
                                SafeScreenFileName(page->Caption()) + ".png"))
                ++written;
        }
    } catch (...) {
        // The page chosen before is put back on failure as well; the exception then goes on to
        // DrawForms, which reports it.
        pages->SetActivePage(chosen);
        throw;
    }
    pages->SetActivePage(chosen);
    return written;
}

// The file, folder and colour dialogs as windows of our own controls on a
// real X server, operated from outside with xdotool while the dialog's loop
// runs; a scripted answer of the dialog service still comes first.
#include "DesktopFixture.h"
#include "Dialogs.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The dialog form on screen, once its window holds a picture (or, when
// drawn is false, as soon as it is shown).
TForm* ShownDialog(bool drawn = true) {
    // Pos counts from 1, so a result of 1 means the form's name begins with "Desktop". The first
    // visible match in the screen's order is returned.
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* f = Screen->Forms(i);
        if (f && f->Visible() && f->Name().Pos("Desktop") == 1 &&
            (!drawn || TDesktop::DrawCount(f) > 0))
            return f;
    }
    return nullptr;
}

// Steps run one after another by a timer while the dialog's own loop runs:
// each gets the dialog and says whether it is done (false: again on the next
// tick). After about six seconds the dialog is cancelled, so a fault fails
// the test instead of hanging it.
class DialogDriverT {
public:
    using StepT = std::function<bool(TForm&)>;
    // Create the driver before calling Execute: Execute blocks in the dialog's loop, and the timer
    // started here is what runs the steps during it. The handler captures this, so the driver has
    // to stay in scope until Execute returns.
    explicit DialogDriverT(std::vector<StepT> steps) : steps_(std::move(steps)) {
        timer_.OnTimer = [this](TWindowTimer*) { Tick(); };
        timer_.SetInterval(60);
        timer_.SetEnabled(true);
    }
    // With an empty list of steps this holds from the start.
    bool Done() const { return next_ == steps_.size(); }
    int DialogsSeen() const { return seen_; }

private:
    // Order matters here: a new dialog is counted first, then the time limit is checked, and a
    // step runs last. Dialogs are therefore still counted when there are no steps to run.
    void Tick() {
        TForm* dialog = ShownDialog();
        if (dialog && dialog != last_) {
            last_ = dialog;
            ++seen_;
        }
        // The count starts with the driver, not with the dialog: 100 ticks of 60 ms make the six
        // seconds. From tick 101 on no step runs, and each tick cancels whatever dialog is up,
        // even one that has not drawn yet.
        if (++ticks_ > 100) {
            if (TForm* shown = ShownDialog(false))
                shown->SetModalResult(mrCancel);
            return;
        }
        // After the last step the driver leaves the dialog alone, so the input sent by the steps
        // must be what closes it.
        if (!dialog || Done())
            return;
        // A step that returns false runs again from its beginning. Steps therefore test their
        // condition first and send clicks or keys after it, or the input would be sent twice.
        if (steps_[next_](*dialog))
            ++next_;
    }

    TWindowTimer timer_;
    std::vector<StepT> steps_;
    size_t next_ = 0;
    int ticks_ = 0;
    int seen_ = 0;
    // Kept for comparison only and never dereferenced, as the form may be gone by then.
    TForm* last_ = nullptr;
};

std::string Id(TForm& f) {
    return WindowIdOf(&f);
}

// A missing name or a component of another class gives null and a failed expectation that shows
// the name. The test itself runs on after that.
template <class C> C* Part(TForm& f, const char* name) {
    auto* c = dynamic_cast<C*>(f.FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// x and y are relative to the control c, not to the window.
void ClickAt(TForm& f, TControl* c, int x, int y, int times = 1) {
    ClickInWindow(&f, c, x, y, times, 40);
}

// A click on a list's row.
void ClickRow(TForm& f, const char* list, int row, int times = 1) {
    auto* l = Part<TListBox>(f, list);
    // Aims at the middle of the row. With an ItemHeight of 16, row 2 gives y = 1 + 32 + 8 = 41.
    // Rows count from 0 at the top of the list, with no allowance for scrolling.
    ClickAt(f, l, 30, 1 + row * l->ItemHeight + l->ItemHeight / 2, times);
}

void ClickCentre(TForm& f, const char* name) {
    auto* c = Part<TControl>(f, name);
    ClickAt(f, c, c->Width() / 2, c->Height() / 2);
}

// Gives the window the focus and types the text into it, then the keys.
void Type(TForm& f, const std::string& text, const std::string& keys = "") {
    // Focus and typing go in one xdotool call, and --sync waits for the focus before the first
    // character is sent. The text stands in single quotes for the shell, so it must not contain
    // one. With empty text the window just gets the focus.
    RunXCommand("xdotool windowfocus --sync " + Id(f) +
                (text.empty() ? "" : " type --delay 10 '" + text + "'"));
    if (!keys.empty())
        RunXCommand("xdotool key " + keys);
}

// A step that waits: the pointer's next click would count as part of a
// double click before that.
DialogDriverT::StepT Pause() {
    // The counter is shared because std::function copies its target when the list of steps is
    // built. The step is done on its 11th call, about 660 ms at the driver's tick, and it does not
    // start over, so take a new Pause() for each wait.
    auto ticks = std::make_shared<int>(0);
    return [ticks](TForm&) { return ++*ticks > 10; };
}

std::vector<std::string> Rows(TForm& f) {
    std::vector<std::string> rows;
    auto* l = Part<TListBox>(f, "EntryList");
    for (int i = 0; l && i < l->Items()->Count(); ++i)
        rows.push_back((*l->Items())[i].ToUtf8());
    return rows;
}

std::string Folder(TForm& f) {
    auto* label = Part<TLabel>(f, "FolderLabel");
    return label ? label->Caption().ToUtf8() : std::string();
}

class DesktopDialogsTest : public DesktopSuiteT {
protected:
    void SetUp() override {
        DesktopSuiteT::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here.
        if (HasFatalFailure())
            return;
        // The tests count the entries of Asked() and the pending answers, so they must not inherit
        // any from an earlier test.
        DialogService().Reset();
    }
    void TearDown() override {
        DesktopSuiteT::TearDown();
        DialogService().Reset();
    }
    // The path may contain folders, which are created as needed. The tests look at names only, so
    // the content does not matter.
    void MakeFile(const std::string& rel) {
        std::filesystem::create_directories(std::filesystem::path(dir_.file(rel)).parent_path());
        WriteFileBytes(dir_.file(rel), "1;2\n");
    }

    TempDirT dir_{"pxdlg"};
};

TEST_F(DesktopDialogsTest, ATypedPathAndEnterEnterAFolderAndChooseAFileOfTheFilter) {
    MakeFile("daten/messung.csv");
    MakeFile("daten/notiz.txt");
    MakeFile("daten/alt/x.csv");
    TOpenDialog dialog(nullptr);
    dialog.Filter = "Messdaten (*.csv)|*.csv|Alle Dateien (*.*)|*.*";
    dialog.DefaultExt = "csv";
    dialog.InitialDir = dir_.upath();
    std::vector<std::string> inFolder;
    DialogDriverT driver({[&](TForm& f) {
                              EXPECT_EQ(Folder(f), dir_.path());
                              Type(f, "daten", "Return");
                              return true;
                          },
                          [&](TForm& f) {
                              // The folder label shows when the Return of the first step has taken
                              // effect. Until then the step is repeated without typing anything.
                              if (Folder(f) != dir_.file("daten"))
                                  return false;
                              inFolder = Rows(f);
                              // Without an extension: the default one.
                              Type(f, "messung", "Return");
                              return true;
                          }});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(driver.Done());
    // Entering a folder stays in the same window, so it does not count as a second dialog.
    EXPECT_EQ(driver.DialogsSeen(), 1);
    EXPECT_EQ(dialog.FileName, dir_.ufile("daten/messung.csv"));
    // Folders first, then the files the filter lets through.
    EXPECT_EQ(inFolder, (std::vector<std::string>{"..", "alt/", "messung.csv"}));
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_EQ(DialogService().Asked()[0].Kind, "OpenDialog");
}

TEST_F(DesktopDialogsTest, ADoubleClickEntersAFolderAndAClickedFileIsTaken) {
    MakeFile("alpha/werte.csv");
    MakeFile("alpha/zweite.csv");
    MakeFile("beta.csv");
    TOpenDialog dialog(nullptr);
    dialog.InitialDir = dir_.upath();
    DialogDriverT driver(
        {[&](TForm& f) {
             EXPECT_EQ(Rows(f), (std::vector<std::string>{"..", "alpha/", "beta.csv"}));
             ClickRow(f, "EntryList", 1, 2);
             return true;
         },
         Pause(),
         [&](TForm& f) {
             if (Folder(f) != dir_.file("alpha"))
                 return false;
             // In alpha the rows are "..", "werte.csv" and "zweite.csv", so row 2 is the second
             // file.
             ClickRow(f, "EntryList", 2);
             return true;
         },
         [&](TForm& f) {
             // The click reaches the dialog some time after it was sent. OK is pressed once the
             // name has arrived in the field.
             if (Part<TEdit>(f, "PathEdit")->Text() != "zweite.csv")
                 return false;
             ClickCentre(f, "OkButton");
             return true;
         }});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(dialog.FileName, dir_.ufile("alpha/zweite.csv"));
}

TEST_F(DesktopDialogsTest, TheFolderDialogGoesUpWithDotDotAndTakesTheClickedFolder) {
    std::filesystem::create_directories(dir_.file("alpha/innen"));
    std::filesystem::create_directories(dir_.file("gamma"));
    // This file must not turn up in the rows below.
    MakeFile("datei.csv");
    UnicodeString folder = "unverändert";
    bool chosen = false;
    DialogDriverT driver(
        {[&](TForm& f) {
             EXPECT_EQ(Rows(f), (std::vector<std::string>{"..", "innen/"}));
             ClickRow(f, "EntryList", 0, 2);
             return true;
         },
         Pause(),
         [&](TForm& f) {
             if (Folder(f) != dir_.path())
                 return false;
             // Folders only.
             EXPECT_EQ(Rows(f), (std::vector<std::string>{"..", "alpha/", "gamma/"}));
             ClickRow(f, "EntryList", 2);
             return true;
         },
         [&](TForm& f) {
             // The folder dialog puts the full path in the field, where the file dialog puts the
             // bare name.
             if (Part<TEdit>(f, "PathEdit")->Text() != dir_.ufile("gamma"))
                 return false;
             Type(f, "", "Return");
             return true;
         }});
    // The callback preselects alpha, and the dialog opens inside it. That is why the first step
    // sees "innen/" and has to go up to reach gamma.
    chosen = BrowseForFolder(
        0, "Zielordner", false, [&](UnicodeString& selection) { selection = dir_.ufile("alpha"); },
        folder);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(folder, dir_.ufile("gamma"));
}

// The proposed name shows selected in the name field, as the system's
// dialog shows it: a typed name replaces it.
TEST_F(DesktopDialogsTest, ATypedNameReplacesTheProposedOne) {
    TSaveDialog dialog(nullptr);
    dialog.InitialDir = dir_.upath();
    dialog.FileName = "Messung.txt";
    UnicodeString proposed;
    DialogDriverT driver({[&](TForm& f) {
        proposed = Part<TEdit>(f, "PathEdit")->SelText();
        // Typed without a click into the field first, which would drop the selection that the text
        // is to replace.
        Type(f, "span.txt", "Return");
        return true;
    }});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(proposed, "Messung.txt");
    EXPECT_EQ(dialog.FileName, dir_.ufile("span.txt"));
}

TEST_F(DesktopDialogsTest, CancelAndTheWindowManagersCloseReturnFalse) {
    MakeFile("a.csv");
    TSaveDialog dialog(nullptr);
    dialog.InitialDir = dir_.upath();
    dialog.FileName = "vorher.csv";
    {
        DialogDriverT driver({[&](TForm& f) {
            // No Return here: the name stays in the field and must not reach FileName when the
            // dialog is cancelled.
            Type(f, "a.csv");
            ClickCentre(f, "CancelButton");
            return true;
        }});
        EXPECT_FALSE(dialog.Execute());
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_EQ(dialog.FileName, "vorher.csv");
    TColorDialog colors(nullptr);
    colors.Color = clRed;
    {
        DialogDriverT driver({[&](TForm& f) {
            EXPECT_TRUE(CloseXWindow(TDesktop::WindowId(&f)));
            return true;
        }});
        EXPECT_FALSE(colors.Execute());
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_EQ(colors.Color, clRed);
}

TEST_F(DesktopDialogsTest, AColourIsChosenFromTheGridAndTheEditsAndShown) {
    TColorDialog dialog(nullptr);
    dialog.Color = clBlack;
    bool shown = false;
    DialogDriverT driver({[&](TForm& f) {
                              // The red of the basic colours (second row), then blue typed.
                              ClickCentre(f, "Swatch9");
                              return true;
                          },
                          [&](TForm& f) {
                              if (Part<TEdit>(f, "RedEdit")->Text() != "255")
                                  return false;
                              ClickCentre(f, "BlueEdit");
                              // Pure red leaves a single 0 in the blue field. End and one
                              // BackSpace remove it, so that the typed digits stand alone.
                              Type(f, "", "End BackSpace");
                              Type(f, "128");
                              return true;
                          },
                          [&](TForm& f) {
                              auto* preview = Part<TControl>(f, "Preview");
                              auto image = ReadXWindow(TDesktop::WindowId(&f));
                              if (!image)
                                  return false;
                              TPoint p = InWindow(&f, preview, preview->Width() / 2,
                                                  preview->Height() / 2);
                              // The picture has red in the high byte: FF is 255, 00 is green, 80
                              // is 128. RGB() in the last check puts red in the low byte, so the
                              // same colour has a different number there.
                              if (image->At(p.X, p.Y) != 0xFF0080u)
                                  return false;
                              shown = true;
                              ClickCentre(f, "OkButton");
                              return true;
                          }});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(shown) << "the window never showed the chosen colour";
    EXPECT_EQ(dialog.Color, RGB(255, 0, 128));
}

TEST_F(DesktopDialogsTest, AScriptedAnswerStillWinsAndAnswersTheOverwriteQuestion) {
    MakeFile("alt.csv");
    TOpenDialog open(nullptr);
    TColorDialog colors(nullptr);
    DialogService().PushFile(dir_.ufile("gewählt.csv"));
    DialogService().PushColor(clTeal);
    {
        // No steps: this driver just counts windows, and a scripted answer must open none.
        DialogDriverT driver({});
        ASSERT_TRUE(open.Execute());
        ASSERT_TRUE(colors.Execute());
        EXPECT_EQ(driver.DialogsSeen(), 0);
    }
    EXPECT_EQ(open.FileName, dir_.ufile("gewählt.csv"));
    EXPECT_EQ(colors.Color, clTeal);

    // The save dialog shows (the queued answer is no file), its question
    // about the existing file takes the queued Yes.
    TSaveDialog save(nullptr);
    save.InitialDir = dir_.upath();
    save.DefaultExt = "csv";
    save.Options << ofOverwritePrompt;
    DialogService().PushAnswer(mrYes);
    DialogDriverT driver({[&](TForm& f) {
        Type(f, "alt", "Return");
        return true;
    }});
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, dir_.ufile("alt.csv"));
    EXPECT_EQ(DialogService().PendingAnswers(), 0);
    // Open, colour, save and the overwrite question, in this order. Scripted dialogs are recorded
    // as well, so the question has index 3.
    ASSERT_EQ(DialogService().Asked().size(), 4u);
    EXPECT_EQ(DialogService().Asked()[3].Kind, "MessageDlg");
    // Pos gives 0 when the text is not found, so the question must name the file.
    EXPECT_NE(DialogService().Asked()[3].Text.Pos("alt.csv"), 0);
}

} // namespace

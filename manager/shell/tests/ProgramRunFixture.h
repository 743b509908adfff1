// A program run as its main runs it: headless in a program folder of its own
// in a temp directory, laid out as the run scripts lay it out (the meter
// plug-in beside the program, a "Pexaro.ini" that puts the base directory
// below it, the shipped files in the edition's configuration folder), with
// a manual clock, an empty dialog script, and the pictures of the windows
// written to a folder of their own.
#pragma once

#include "ChartLabelCheck.h"
#include "Clock.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Logger.h"
#include "LayoutCheck.h"
#include "ReachCheck.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "daqmanager.h"
#include "korvelmain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace program_run_test {

// What a meter window shows.
struct MeterReadingT {
    std::string caption;
    std::string value;
};

// The captions and values of the meter windows open now.
inline std::vector<MeterReadingT> ReadMeters() {
    std::vector<MeterReadingT> meters;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* form = Screen->Forms(i);
        if (form->ClassName() != "TForm_Pellam")
            continue;
        auto* label = dynamic_cast<TLabel*>(form->FindComponent("Label_Messwert"));
        meters.push_back(
            {form->Caption().ToUtf8(), label ? label->Caption().ToUtf8() : std::string()});
    }
    return meters;
}

// The names of the pictures in one line, for a failure's message.
inline std::string Listed(const std::set<std::string>& pictures) {
    std::string listed;
    for (const std::string& name : pictures)
        listed += name + " ";
    return listed;
}

// How many of the pictures are of meter windows.
inline int MeterPictures(const std::set<std::string>& pictures) {
    int count = 0;
    for (const std::string& name : pictures)
        count += name.rfind("Pellam", 0) == 0 ? 1 : 0;
    return count;
}

// The charts showing in parent, those inside other controls included.
inline void CollectShownCharts(TWinControl* parent, std::vector<TChart*>& charts) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!chart_label_check::ShownOnScreen(c))
            continue;
        if (auto* chart = dynamic_cast<TChart*>(c))
            charts.push_back(chart);
        if (auto* win = dynamic_cast<TWinControl*>(c))
            CollectShownCharts(win, charts);
    }
}

// The layout check's and the chart label check's findings of the form in
// every view and with each of its pages in front; each key once, with where
// it was first found. The layout check draws the form, so the charts' labels
// and boxes are those of the view looked at.
inline std::map<std::string, std::string> WalkedViewFindings(TForm* form) {
    std::map<std::string, std::string> found;
    const auto look = [&](const std::string& view) {
        const std::string where = view.empty() ? "" : " (" + view + ")";
        for (const layout_check::LayoutFindingT& f : layout_check::LayoutFindings(form))
            found.emplace(f.key, f.detail + where);
        std::vector<TChart*> charts;
        CollectShownCharts(form, charts);
        for (TChart* chart : charts)
            for (const layout_check::LayoutFindingT& f :
                 chart_label_check::ChartLabelFindings(form, chart))
                found.emplace(f.key, f.detail + where);
    };
    layout_check::ForEachView(form, [&](const std::string& view) {
        look(view);
        layout_check::ForEachPage(form, view, look);
    });
    return found;
}

// Runs the layout check and the chart label check over every window showing
// now, with each of its pages in front and in its expanded view; returns the
// keys of what they found, allowed or not.
inline std::set<std::string> ExpectCleanLayoutOfShownWindows(const std::set<std::string>& allowed) {
    std::vector<TForm*> shown;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->Showing())
            shown.push_back(Screen->Forms(i));
    std::set<std::string> seen;
    for (TForm* form : shown) {
        SCOPED_TRACE("window " + layout_check::ControlPath(form) + " \"" +
                     form->Caption().ToUtf8() + "\"");
        for (const auto& [key, detail] : WalkedViewFindings(form)) {
            seen.insert(key);
            if (!allowed.count(key))
                ADD_FAILURE() << key << ": " << detail;
        }
    }
    return seen;
}

// Runs the reach check over every page of every window showing now,
// compressed and expanded; returns the names of the windows looked at.
inline std::set<std::string> ExpectEverySettingOfShownWindowsInReach() {
    std::set<std::string> walked;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* form = Screen->Forms(i);
        if (!form->Showing())
            continue;
        walked.insert(layout_check::ControlPath(form));
        layout_check::ForEachView(form, [form](const std::string& view) {
            SCOPED_TRACE(view);
            for (TPageControl* pages : layout_check::ShownPageControls(form))
                reach_check::ExpectEverySettingInReach(pages);
        });
    }
    return walked;
}

class ProgramRunFixtureT : public ::testing::Test {
protected:
    // tmpName names the temp directory, configFolder the edition's folder
    // below the base directory's version, and files what is copied into it
    // from demoDir.
    ProgramRunFixtureT(const char* tmpName, std::string configFolder, std::string demoDir,
                       std::vector<std::string> files)
        : tmp(tmpName), configFolder_(std::move(configFolder)), demoDir_(std::move(demoDir)),
          files_(std::move(files)) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        DialogService().Reset();
        fs::create_directories(Prog());
        fs::copy_file(PX_METER_PLUGIN, Prog() + "/Pellam.pxi");
        tmp.write("prog/Pexaro.ini", "[General]\r\nBaseDir=base\r\n");
        fs::create_directories(Config());
        for (const std::string& name : files_)
            fs::copy_file(fs::path(demoDir_) / name, fs::path(Config()) / name);
        // The single-instance lock of this run only.
        fs::create_directory(tmp.file("runtime"));
        fs::permissions(tmp.file("runtime"), fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override {
        Application->SetMainForm(nullptr);
        Application->ResetTerminated();
        InitLogger(nullptr);
        SetProgramEdition(0);
        DialogService().Reset();
    }

    // Runs the program from the program folder with run, calling look once
    // shortly before the program closes itself; returns what run returns.
    int RunLooking(int (*run)(const KorvelStartT&), const std::function<void()>& look) {
        TTimer probe(nullptr);
        probe.SetInterval(2500);
        probe.OnTimer = [&](TObject*) {
            probe.SetEnabled(false);
            look();
        };
        probe.SetEnabled(true);
        KorvelStartT start;
        start.ProgramDir = UnicodeString(Prog());
        return run(start);
    }

    // Runs the program with run and, shortly before it closes itself, walks
    // the layout check and the chart label check over every window showing; every allowed finding must
    // still be found, so that the list only shrinks. Returns the names of the
    // windows walked (their class for a window without a name).
    std::set<std::string> RunWalkingLayouts(int (*run)(const KorvelStartT&),
                                            const std::set<std::string>& allowed) {
        std::set<std::string> seen, walked;
        EXPECT_EQ(RunLooking(run,
                             [&] {
                                 for (int i = 0; i < Screen->FormCount(); ++i)
                                     if (Screen->Forms(i)->Showing())
                                         walked.insert(layout_check::ControlPath(Screen->Forms(i)));
                                 seen = ExpectCleanLayoutOfShownWindows(allowed);
                             }),
                  0);
        for (const std::string& key : allowed)
            EXPECT_TRUE(seen.count(key)) << "fixed, take it off the list: " << key;
        return walked;
    }

    // Puts every instrument plug-in of dir beside the program (the meter's
    // is there already; the tests' own plug-ins stay out) with the shared
    // libraries of dir, as the run scripts do: a plug-in finds the libraries
    // the program does not load itself (the analyzers' database access)
    // beside it.
    void AddAllPlugins(const std::string& dir) {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            const bool plugin = entry.path().extension() == ".pxi" && name.rfind("PxTest", 0) != 0;
            const bool library = entry.path().extension() == ".so" && name.rfind("lib", 0) == 0;
            if ((!plugin && !library) || fs::exists(fs::path(Prog()) / name))
                continue;
            fs::copy_file(entry.path(), fs::path(Prog()) / name);
        }
    }

    std::string Prog() const { return tmp.file("prog"); }
    std::string Config() const { return tmp.file("prog/base/1.9.0/" + configFolder_); }
    // The names of the pictures the run left.
    std::set<std::string> Pictures() const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(tmp.file("screens"), ec))
            names.insert(entry.path().filename().string());
        return names;
    }

    ScopedManualClock clock;
    TempDirT tmp;
    ScopedEnvT home{"HOME", tmp.file("home").c_str()};
    ScopedEnvT runtime{"XDG_RUNTIME_DIR", tmp.file("runtime").c_str()};
    ScopedEnvT screens{"PX_SCREEN_DIR", tmp.file("screens").c_str()};
    ScopedEnvT exitAfter{"PX_EXIT_AFTER", "3"};

private:
    std::string configFolder_;
    std::string demoDir_;
    std::vector<std::string> files_;
};

} // namespace program_run_test

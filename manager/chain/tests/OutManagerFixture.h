// What the output manager tests share: a host that records what the manager
// tells the main window and the instruments, the process's device objects
// started afresh (the ADAM bus finds no adapter), a manual clock and a log
// capture.
#pragma once

#include "outputmanager.h"

#include "ADAM4000.h"
#include "OutputExports.h"
#include "OutputGeneric.h"
#include "TempDir.h"

#include "Buttons.h"
#include "Classes.h"
#include "Clock.h"
#include "ComCtrls.h"
#include "LogCapture.h"
#include "Menus.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OutHostT : public OutManagerHostT {
public:
    struct Sent {
        int code;
        std::vector<OutputGenericT*> list;
    };
    int SendToAllInstruments(int code, void* arg) override {
        Sent s{code, {}};
        if (code == 107 && arg)
            s.list = *static_cast<std::vector<OutputGenericT*>*>(arg);
        sent.push_back(s);
        return 0;
    }
    void SetOutputsButton(bool active, const UnicodeString& caption) override {
        buttonActive = active;
        buttonCaption = caption;
    }
    int PlaceManagerWindow(TForm*, bool) override {
        ++placed;
        return 0;
    }
    void ManagerWindowMoved(TForm*) override { ++moved; }
    void OutputsWindowClosed() override { ++closed; }
    bool IsLanguageChosen() override { return false; }

    int Count(int code) const {
        int n = 0;
        for (const Sent& s : sent)
            n += s.code == code;
        return n;
    }
    const Sent* Last(int code) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }

    std::vector<Sent> sent;
    bool buttonActive = false;
    UnicodeString buttonCaption;
    int placed = 0;
    int moved = 0;
    int closed = 0;
};

class OutManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DestroyOutputDevices();
        // The bus refuses a second open within a second of the first.
        clock->AdvanceMs(5000);
        GetADAM(bus);
        bus->SetPortSearch(tmp.path() + "/sys", tmp.path() + "/dev");
        log.emplace();
        manager = std::make_unique<TForm_OutManager>(nullptr, &host);
    }
    void TearDown() override {
        manager.reset();
        ProcessMessages();
        log.reset();
        DestroyOutputDevices();
    }

    OutputGenericT* At(int index) {
        auto it = manager->Outputs().begin();
        std::advance(it, index);
        return it->Output.get();
    }
    TTreeNode* NodeOf(int index) {
        auto it = manager->Outputs().begin();
        std::advance(it, index);
        return it->Node;
    }
    TTreeNode* KindNode(int kind) { return manager->OutputType(kind).Node; }
    // The texts under a kind's node.
    std::vector<std::string> Shown(int kind) {
        std::vector<std::string> texts;
        TTreeNode* node = KindNode(kind);
        for (int i = 0; i < node->Count(); ++i)
            texts.push_back(node->Item(i)->Text().ToUtf8());
        return texts;
    }
    int Create(int kind, std::vector<const char*> settings = {}) {
        if (settings.empty())
            return manager->CreateOutput(kind, nullptr);
        TStringList lines;
        for (const char* line : settings)
            lines.Add(line);
        return manager->CreateOutput(kind, &lines);
    }
    void Filter(TSpeedButton* button) { button->Click(); }
    // A right click on the node's text, as the user does it.
    void RightClick(TTreeNode* node) {
        const TRect r = node->DisplayRect(true);
        const int x = (r.Left + r.Right) / 2;
        const int y = (r.Top + r.Bottom) / 2;
        manager->TreeView_Outputs->MouseDown(mbRight, {}, x, y);
        manager->TreeView_Outputs->ContextPopup(TPoint{x, y});
    }
    std::vector<std::string> Captions(TMenuItem* item) {
        std::vector<std::string> out;
        for (int i = 0; i < item->Count(); ++i)
            out.push_back(item->Items(i)->Caption().ToUtf8());
        return out;
    }

    ScopedManualClock clock;
    TempDirT tmp{"outmgr"};
    ADAM4000T* bus = nullptr;
    OutHostT host;
    std::unique_ptr<TForm_OutManager> manager;
    std::optional<LogCaptureT> log;
};

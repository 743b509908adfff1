/*
 * Drives an output panel through its tree, menu items and settings, and checks three views of each
 * step: the panel's lists and nodes, the calls a fake host receives, and the events that logging
 * reporters write down. A test first configures the panel (host, edition, source or channel), then
 * builds the tree, then offers reporters. Selecting a node and clicking a menu item stands for the
 * user's choice. The reporters and the host are owned by the tests, and the panel holds plain
 * pointers to them.
 */
#include "FrameOutputRvl.h"

#include "Classes.h"
#include "Inihelper.h"
#include "Menus.h"
#include "MoCatalogue.h"
#include "StdCtrls.h"
#include "OutputGeneric.h"
#include "ReporterLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts every hand-over, so that a call reaching a reporter shows.
class CountingReporter : public OutputGenericT {
public:
    // The base constructor receives no kind, so it is assigned in the body, before a panel can
    // sort the reporter by it.
    explicit CountingReporter(int kind) : OutputGenericT(nullptr) { Kind = kind; }
    // The comma operator counts first and then yields 0, so these overrides return 0 however often
    // they are called.
    int Activate() override { return ++calls, 0; }
    int Deactivate() override { return ++calls, 0; }
    int OutputState(int) override { return ++calls, 0; }
    int OutputValue(UnicodeString&) override { return ++calls, 0; }
    int OutputFiles(TStringList*) override { return ++calls, 0; }
    int calls = 0;
};

// Writes down what it is told, in order, as short words; opening its
// settings too.
class RecordingReporter : public ReporterLog {
public:
    using ReporterLog::ReporterLog;
    // Goes into the same event list as the hand-overs, so a test can see both that the settings
    // were opened and that nothing else was sent.
    int ShowSettings() override {
        events.push_back("settings");
        return 0;
    }
};

// The instrument window as the panel sees it.
class FakeHost : public OutputPanelHostT {
public:
    // Notes the question before answering, so a refused request still shows in the list of those
    // asked.
    int UseOfOutputAllowed(OutputGenericT* output) override {
        asked.push_back(output);
        return answer;
    }
    // Does not filter duplicates: a panel that reported the same reporter twice would show up as
    // two entries.
    void AddUsedOutput(OutputGenericT* output) override { used.push_back(output); }
    // Removes the matching pointers and does nothing if there are none, so the list holds what is
    // in use at the moment, in order of use.
    void DeleteUsedOutput(OutputGenericT* output) override { std::erase(used, output); }
    void SendOutputState(OutputGenericT* output) override { told.push_back(output); }
    bool IsRecording() override { return recording; }

    // 0 permits the use; the refusal test sets 1.
    int answer = 0;
    bool recording = false;
    // This list and the one of those told only grow. A test that looks at a later step must clear
    // them first or expect the earlier entries as well.
    std::vector<OutputGenericT*> asked;
    std::vector<OutputGenericT*> used;
    std::vector<OutputGenericT*> told;
};

// Reads the direct children only, top to bottom, so comparing the result also checks the order of
// the nodes.
std::vector<std::string> Texts(const TTreeNode* root) {
    std::vector<std::string> texts;
    for (int i = 0; i < root->Count(); ++i)
        texts.push_back(root->Item(i)->Text().ToUtf8());
    return texts;
}

// Keeps the order of the list, which makes the settings tests sensitive to the sequence of keys
// and not only to their presence.
std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Strings(i).ToUtf8());
    return lines;
}

// A panel of the edition, with the host (when given), offering the list.
void Prepare(TFrameOutput_Rvl& panel, int edition, const std::vector<OutputGenericT*>& offered,
             FakeHost* host = nullptr) {
    // Same sequence as in the fixture below, but without an instrument source. A null host is
    // passed on as it is, for tests that run without an instrument window.
    panel.SetHost(host);
    panel.SetEdition(edition);
    panel.InitTree();
    panel.SetOutputList(offered);
}

// A recorder-like set of reporters: e-mail, two displays, a radio socket and
// a digital output, on a panel of the Pro edition with a host.
class FrameOutputRvlPanel : public ::testing::Test {
protected:
    void SetUp() override {
        panel.SetHost(&host);
        panel.SetEdition(2);
        // Captures the fixture, not a copied number, so a state changed during a test would be
        // seen at the next query.
        panel.SetInstrumentSource([this] { return overall; });
        panel.InitTree();
        panel.SetOutputList(Offered());
    }
    // The module stands before the second display here, unlike a grouping by kind. Tests that
    // compare texts or images by index depend on this order.
    std::vector<OutputGenericT*> Offered() { return {&mail, &display, &socket, &module, &second}; }
    // Selects the reporter's node (available or used) and chooses the item.
    void Choose(OutputGenericT& output, TMenuItem* item, bool usedNode = false) {
        // A reporter in use has two nodes, one under each root; the flag picks which of them is
        // meant. The assertion below leaves only this helper on failure, and the calling test goes
        // on.
        TTreeNode* node = panel.NodeOf(&output, usedNode);
        ASSERT_NE(node, nullptr);
        panel.TreeView_Outputs->SetSelected(node);
        // Runs the item's action directly, without opening the menu, so the item's visibility
        // plays no part here.
        item->Click();
    }
    void Use(OutputGenericT& output) { Choose(output, panel.MenuItem_Use); }

    RecordingReporter mail{OutputKind::Email, "Mail"};
    RecordingReporter display{OutputKind::Light, "Anzeige"};
    RecordingReporter socket{OutputKind::FS20, "Steckdose"};
    RecordingReporter module{OutputKind::AdamDO, "Modul"};
    // Shares kind and name with the other display and differs by its number alone: the texts
    // become "Anzeige 1" and "Anzeige 2".
    RecordingReporter second{OutputKind::Light, "Anzeige", 2};
    FakeHost host;
    int overall = 0;
    // Declared last and therefore destroyed first, while the reporters, the host and the state it
    // points to still exist. Keep it behind them when adding members.
    TFrameOutput_Rvl panel{nullptr};
};

} // namespace

TEST(FrameOutputRvlTest, OffersKindsByEdition) {
    // Owns the reporters outside the loop over the editions, so each new panel is offered the same
    // pointers and the expected lists can name them by position.
    std::vector<std::unique_ptr<CountingReporter>> owned;
    std::vector<OutputGenericT*> offered;
    for (int kind : {OutputKind::Email, OutputKind::Light, OutputKind::FS20, OutputKind::AdamDO,
                     OutputKind::Light}) {
        owned.push_back(std::make_unique<CountingReporter>(kind));
        offered.push_back(owned.back().get());
    }
    // A null entry must be skipped, not listed and not dereferenced.
    offered.push_back(nullptr);
    offered.push_back(owned[1].get()); // offered twice, listed once

    struct Case {
        int edition;
        std::vector<OutputGenericT*> expected;
    };
    // Seven entries are offered: five reporters, a null and a repeat. Editions 0 and 1 keep the
    // two displays, at positions 1 and 4; edition 2 keeps all five. The order of the offer is
    // preserved in both results.
    const Case cases[] = {
        {0, {owned[1].get(), owned[4].get()}},
        {1, {owned[1].get(), owned[4].get()}},
        {2, {owned[0].get(), owned[1].get(), owned[2].get(), owned[3].get(), owned[4].get()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        TFrameOutput_Rvl frame(nullptr);
        frame.SetEdition(c.edition);
        frame.InitTree();
        frame.SetOutputList(offered);
        EXPECT_EQ(frame.AvailableOutputs(), c.expected);
        EXPECT_EQ(frame.AvailableRoot()->Count(), static_cast<int>(c.expected.size()));
        // Being offered does not put a reporter into use.
        EXPECT_FALSE(frame.HasUsedOutputs());
    }
}

TEST(FrameOutputRvlTest, WithoutUsedReportersNothingIsHandedOver) {
    // Offered but never chosen. The four calls below cover a whole recording, and the count must
    // stay 0 through all of them; the panel also has to cope without a host.
    CountingReporter light(OutputKind::Light);
    TFrameOutput_Rvl frame(nullptr);
    frame.InitTree();
    frame.SetOutputList({&light});
    frame.ActivateOutputs(2);
    frame.SendState("1.23 m/s", 1);
    frame.SendFiles("/tmp/aufzeichnung.txt");
    frame.DeactivateOutputs();
    EXPECT_EQ(light.calls, 0);
}

TEST_F(FrameOutputRvlPanel, TreeShowsTheOfferedReportersUnderTheFirstRoot) {
    EXPECT_EQ(panel.AvailableRoot()->Text(), UnicodeString("Verfügbare Melder"));
    EXPECT_EQ(panel.UsedRoot()->Text(), UnicodeString("Benutzte Melder"));
    // A node's text is the reporter's name followed by its number, which keeps the two displays
    // apart.
    EXPECT_EQ(Texts(panel.AvailableRoot()),
              (std::vector<std::string>{"Mail 1", "Anzeige 1", "Steckdose 1", "Modul 1",
                                        "Anzeige 2"}));
    // The image of a reporter's node is its kind.
    for (int i = 0; i < panel.AvailableRoot()->Count(); ++i)
        EXPECT_EQ(panel.AvailableRoot()->Item(i)->ImageIndex(), Offered()[i]->GetType());
    EXPECT_EQ(panel.UsedRoot()->Count(), 0);
}

// Taking a reporter into use: what it is told depends on the panel's kind
// and on whether the instrument records.
TEST(FrameOutputRvlUse, WhatTheReporterIsTold) {
    // The kind follows from the set-up call: an instrument source, a channel, or neither of them,
    // which leaves a panel for files only.
    enum Kind { Instrument, Channel, FilesOnly };
    struct Case {
        Kind kind;
        bool recording;
        std::vector<std::string> events;
        bool values, states, files;
    };
    // With no recording the reporter is switched off at once. During a recording it is switched on
    // and brought up to date from the panel's source: the instrument's state 2, or the channel's
    // state 1 followed by its value. A panel for files only has no state to give, so "on" is all
    // that arrives. The flags tell which of values, states and files the reporter is set up for.
    const Case cases[] = {
        {Instrument, false, {"off"}, false, true, true},
        {Instrument, true, {"on", "state 2"}, false, true, true},
        {Channel, false, {"off"}, true, true, false},
        {Channel, true, {"on", "state 1", "value 3.2 m/s"}, true, true, false},
        {FilesOnly, true, {"on"}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.recording ? " recording" : " stopped"));
        RecordingReporter output(OutputKind::Light, "Anzeige");
        FakeHost host;
        // Set before the click, because what the reporter is told on being taken into use depends
        // on it.
        host.recording = c.recording;
        TFrameOutput_Rvl panel(nullptr);
        panel.SetHost(&host);
        // Neither branch runs for the files-only kind; leaving both sources unset is the case
        // itself.
        if (c.kind == Instrument)
            panel.SetInstrumentSource([] { return 2; });
        else if (c.kind == Channel)
            panel.SetChannel(0, [] { return 1; }, [] { return UnicodeString("3.2 m/s"); });
        panel.InitTree();
        panel.SetOutputList({&output});
        panel.TreeView_Outputs->SetSelected(panel.NodeOf(&output, false));
        panel.MenuItem_Use->Click();

        EXPECT_EQ(output.events, c.events);
        EXPECT_TRUE(output.IsInUse());
        EXPECT_EQ(output.HasValueCapability(), c.values);
        EXPECT_EQ(output.HasStateCapability(), c.states);
        EXPECT_EQ(output.HasThirdCapability(), c.files);
        // Comparing whole lists also proves that the host was asked, given the reporter and told
        // of its state exactly once.
        EXPECT_EQ(host.asked, std::vector<OutputGenericT*>{&output});
        EXPECT_EQ(host.used, std::vector<OutputGenericT*>{&output});
        EXPECT_EQ(host.told, std::vector<OutputGenericT*>{&output});
        EXPECT_EQ(panel.UsedOutputs(), std::vector<OutputGenericT*>{&output});
        // The new node under the second root is selected.
        EXPECT_EQ(panel.TreeView_Outputs->Selected(), panel.NodeOf(&output, true));
        EXPECT_EQ(panel.NodeOf(&output, true)->Parent(), panel.UsedRoot());
    }
}

TEST_F(FrameOutputRvlPanel, RefusedUseLeavesTheReporterAvailableOnly) {
    // The question must come before any change. After the refusal only the list of those asked has
    // grown, while reporter, tree and the host's other lists are as before.
    host.answer = 1;
    Use(mail);
    EXPECT_EQ(host.asked, std::vector<OutputGenericT*>{&mail});
    EXPECT_FALSE(panel.HasUsedOutputs());
    EXPECT_FALSE(mail.IsInUse());
    EXPECT_TRUE(mail.events.empty());
    EXPECT_TRUE(host.used.empty());
    EXPECT_TRUE(host.told.empty());
    EXPECT_EQ(panel.UsedRoot()->Count(), 0);
    EXPECT_EQ(panel.AvailableRoot()->Count(), 5);
}

TEST_F(FrameOutputRvlPanel, ReleaseTakesTheReporterOutOfUse) {
    Use(mail);
    Use(display);
    // Taking mail into use with no recording already logged an "off". Without clearing, the "off"
    // expected from the release could not be told from that one.
    mail.events.clear();
    host.told.clear();
    // Chosen on its entry among the available ones: the used node goes.
    Choose(mail, panel.MenuItem_Release);
    // The release was chosen on the available entry, so the panel has to look up the reporter's
    // use itself. Only the node under the second root disappears; the five available ones stay.
    EXPECT_EQ(panel.UsedOutputs(), std::vector<OutputGenericT*>{&display});
    EXPECT_EQ(Texts(panel.UsedRoot()), std::vector<std::string>{"Anzeige 1"});
    EXPECT_EQ(panel.AvailableRoot()->Count(), 5);
    EXPECT_EQ(host.used, std::vector<OutputGenericT*>{&display});
    EXPECT_EQ(host.told, std::vector<OutputGenericT*>{&mail});
    EXPECT_EQ(mail.events, std::vector<std::string>{"off"});
    EXPECT_FALSE(mail.IsInUse());

    // A reporter another panel uses is not released from here.
    TFrameOutput_Rvl other(nullptr);
    // Offers the same reporters on the same host. The display is in use, but through the first
    // panel, so this panel's release must leave reporter, host and first panel alone.
    Prepare(other, 2, Offered(), &host);
    other.TreeView_Outputs->SetSelected(other.NodeOf(&display, false));
    other.MenuItem_Release->Click();
    EXPECT_TRUE(display.IsInUse());
    EXPECT_EQ(panel.UsedOutputs(), std::vector<OutputGenericT*>{&display});
    EXPECT_EQ(host.used, std::vector<OutputGenericT*>{&display});
}

TEST_F(FrameOutputRvlPanel, ReporterIsUsedOncePerPanel) {
    // Tries three ways in a row: twice from the available entry and once from the used node. Only
    // the first may reach the host, whose list would otherwise hold repeats.
    Use(display);
    Use(display);
    Choose(display, panel.MenuItem_Use, true);
    EXPECT_EQ(panel.UsedOutputs(), std::vector<OutputGenericT*>{&display});
    EXPECT_EQ(host.used, std::vector<OutputGenericT*>{&display});
}

TEST_F(FrameOutputRvlPanel, PropertiesOpenTheReportersOwnSettings) {
    // The socket is not in use here. A single "settings" event shows that opening the properties
    // neither takes it into use nor switches it.
    Choose(socket, panel.MenuItem_Props);
    EXPECT_EQ(socket.events, std::vector<std::string>{"settings"});
}

// Right click: the menu opens on a reporter's text only, and offers what
// fits the reporter's use.
TEST_F(FrameOutputRvlPanel, ContextMenuOnReporterTextsOnly) {
    Use(display);
    // Gives the panel a fixed size, as the test works with points taken from the nodes' text
    // rectangles.
    panel.SetBounds(0, 0, 496, 162);
    auto centre = [this](TTreeNode* node, int dx = 0) {
        const TRect r = node->DisplayRect(true);
        return TPoint{(r.Left + r.Right) / 2 + dx, (r.Top + r.Bottom) / 2};
    };
    struct Case {
        const char* name;
        TTreeNode* node;
        bool beside;
        bool opens;
        bool use, release;
    };
    // Use and release depend on the reporter, not on the node that was clicked: the display offers
    // release on both of its entries. The roots and the space beside a text open nothing.
    const Case cases[] = {
        {"available root", panel.AvailableRoot(), false, false, false, false},
        {"used root", panel.UsedRoot(), false, false, false, false},
        {"free reporter", panel.NodeOf(&mail, false), false, true, true, false},
        {"beside its text", panel.NodeOf(&mail, false), true, false, false, false},
        {"used reporter", panel.NodeOf(&display, true), false, true, false, true},
        {"used, its available entry", panel.NodeOf(&display, false), false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.node, nullptr);
        TPoint p = centre(c.node);
        // Same row but five pixels past the end of the text, so a check by row alone would wrongly
        // open the menu.
        if (c.beside)
            p.X = c.node->DisplayRect(true).Right + 5;
        // The count runs on over all cases, so only the difference tells whether this click opened
        // the menu.
        const int before = panel.PopupMenu_Tree->PopupCount();
        // Calls the handlers in the order a real right click causes them, the press before the
        // request for the menu.
        panel.TreeView_OutputsMouseDown(panel.TreeView_Outputs, mbRight, TShiftState(), p.X, p.Y);
        bool handled = false;
        panel.TreeView_OutputsContextPopup(panel.TreeView_Outputs, p, handled);
        // Must be true even when nothing opens: in the VCL an unhandled request goes on to the
        // control's default menu.
        EXPECT_TRUE(handled);
        EXPECT_EQ(panel.PopupMenu_Tree->PopupCount() - before, c.opens ? 1 : 0);
        // Where no menu opened, selection and item visibility may still stem from an earlier case
        // and say nothing.
        if (!c.opens)
            continue;
        EXPECT_EQ(panel.TreeView_Outputs->Selected(), c.node);
        EXPECT_EQ(panel.MenuItem_Use->Visible, c.use);
        EXPECT_EQ(panel.MenuItem_Release->Visible, c.release);
        EXPECT_TRUE(panel.MenuItem_Props->Visible);
        // The click arrives in the tree's client coordinates, while the menu is placed in screen
        // coordinates.
        EXPECT_EQ(panel.PopupMenu_Tree->PopupPoint(), panel.TreeView_Outputs->ClientToScreen(p));
    }
}

TEST_F(FrameOutputRvlPanel, SelectedNodeColourFollowsTheFocus) {
    TTreeNode* node = panel.AvailableRoot()->Item(0);
    panel.TreeView_Outputs->SetSelected(node);
    bool draw = true;
    // Calls the draw handler by hand and reads the brush colour it leaves on the canvas, so no
    // actual painting is needed.
    auto colour = [&](TTreeNode* n) {
        panel.TreeView_OutputsCustomDrawItem(panel.TreeView_Outputs, n, TCustomDrawState(), draw);
        return panel.TreeView_Outputs->Canvas().Brush.Color;
    };
    EXPECT_EQ(colour(node), clInactiveCaption);
    EXPECT_EQ(colour(panel.AvailableRoot()->Item(1)), clWindow);
    // A control can take the focus only inside a shown window, hence the form. Before this the
    // tree is unfocused and the selected node gets the inactive colour; other nodes keep the
    // window colour in both states.
    TForm form(nullptr);
    panel.SetParent(&form);
    form.Show();
    panel.TreeView_Outputs->SetFocus();
    ASSERT_TRUE(panel.TreeView_Outputs->Focused());
    EXPECT_EQ(colour(node), clActiveCaption);
    EXPECT_EQ(colour(panel.AvailableRoot()->Item(1)), clWindow);
    // The panel belongs to the fixture and outlives the local form, so it must be detached before
    // the form is destroyed.
    panel.SetParent(nullptr);
}

TEST_F(FrameOutputRvlPanel, StatesValuesAndFilesGoToEveryUsedReporterInOrder) {
    Use(mail);
    Use(display);
    // Drops the "off" each reporter got when it was taken into use, so the lists start with the
    // activation.
    mail.events.clear();
    display.events.clear();
    panel.ActivateOutputs(1);
    panel.SendState("", 2);
    panel.SendState("4.5 mm/s", 0);
    panel.SendFiles("/daten/a.txt");
    panel.DeactivateOutputs();
    // Activation with 1 gives "on" and "state 1". Each state sent gives the value first and then
    // the state, and an empty value is handed on as "--". The values arrive although an instrument
    // panel leaves the value capability off.
    const std::vector<std::string> expected = {"on",      "state 1", "value --",
                                               "state 2", "value 4.5 mm/s", "state 0",
                                               "file /daten/a.txt", "off"};
    EXPECT_EQ(mail.events, expected);
    EXPECT_EQ(display.events, expected);
}

TEST_F(FrameOutputRvlPanel, NewOutputListKeepsUsedReportersStillOffered) {
    Use(mail);
    Use(socket);
    // The socket is gone from the manager's list: the panel lets go of it.
    panel.SetOutputList({&display, &mail});
    // The list takes the order of the new offer. Mail was used before and is still offered, so it
    // stays in use without being chosen again; the socket leaves the tree, the used list and the
    // host's list.
    EXPECT_EQ(panel.AvailableOutputs(), (std::vector<OutputGenericT*>{&display, &mail}));
    EXPECT_EQ(Texts(panel.AvailableRoot()), (std::vector<std::string>{"Anzeige 1", "Mail 1"}));
    EXPECT_EQ(panel.UsedOutputs(), std::vector<OutputGenericT*>{&mail});
    EXPECT_EQ(Texts(panel.UsedRoot()), std::vector<std::string>{"Mail 1"});
    EXPECT_EQ(host.used, std::vector<OutputGenericT*>{&mail});

    // Dropping removes a reporter from both roots and from the host's list. The null entry must be
    // ignored.
    panel.DropOutputs({&mail, nullptr});
    EXPECT_EQ(panel.AvailableOutputs(), std::vector<OutputGenericT*>{&display});
    EXPECT_FALSE(panel.HasUsedOutputs());
    EXPECT_EQ(panel.UsedRoot()->Count(), 0);
    EXPECT_TRUE(host.used.empty());
}

TEST_F(FrameOutputRvlPanel, SettingsLinesPerPanel) {
    // The display is used first although mail comes first in the offer; the numbered keys must
    // follow the order of use.
    Use(display);
    Use(mail);
    struct Case {
        int index;
        std::vector<std::string> lines;
    };
    // Index -1 writes plain keys. Any other index tested is appended to the key after a space, so
    // "Outputs" becomes "Outputs 3" and several panels can share one list. The identifier ends in
    // the reporter's number, as the 1 in "2_1" for "Anzeige 1".
    const Case cases[] = {
        {-1,
         {"Outputs=2", "Output_0=Anzeige 1", "OutputID_0=2_1", "Output_1=Mail 1",
          "OutputID_1=1_1"}},
        {3,
         {"Outputs 3=2", "Output_0 3=Anzeige 1", "OutputID_0 3=2_1", "Output_1 3=Mail 1",
          "OutputID_1 3=1_1"}},
    };
    for (const Case& c : cases) {
        TStringList list;
        panel.GetConfiguration(&list, c.index);
        EXPECT_EQ(Lines(list), c.lines);
    }
}

// Stored reporters are found by name or identifier among those offered.
TEST(FrameOutputRvlSettings, StoredReportersAreTakenIntoUse) {
    struct Case {
        const char* name;
        int edition;
        int index;
        std::vector<std::string> lines;
        std::vector<int> used; // positions in the offered list
    };
    // A matching name is enough, even with the unknown identifier 9_9. If the name "Alt" fits
    // nobody, 2_2 still finds the second display at position 2. An empty name skips the entry
    // although 1_1 would fit mail. A count that is no number or negative yields nothing, and a
    // count of 2000000000 with one stored entry must still end and yield that one.
    const Case cases[] = {
        {"by name", 2, -1, {"Outputs=1", "Output_0=Mail 1", "OutputID_0=9_9"}, {0}},
        {"renamed, by identifier", 2, -1, {"Outputs=1", "Output_0=Alt", "OutputID_0=2_2"}, {2}},
        {"order of the settings", 2, -1,
         {"Outputs=2", "Output_0=Anzeige 2", "OutputID_0=2_2", "Output_1=Mail 1",
          "OutputID_1=1_1"},
         {2, 0}},
        {"gone reporter skipped", 2, -1,
         {"Outputs=2", "Output_0=Weg 7", "OutputID_0=3_7", "Output_1=Anzeige 1",
          "OutputID_1=2_1"},
         {1}},
        {"empty name skipped", 2, -1, {"Outputs=1", "Output_0=", "OutputID_0=1_1"}, {}},
        {"twice stored, used once", 2, -1,
         {"Outputs=2", "Output_0=Mail 1", "OutputID_0=1_1", "Output_1=Mail 1",
          "OutputID_1=1_1"},
         {0}},
        {"e-mail not offered in edition 1", 1, -1,
         {"Outputs=2", "Output_0=Mail 1", "OutputID_0=1_1", "Output_1=Anzeige 2",
          "OutputID_1=2_2"},
         {2}},
        {"channel keys", 2, 1, {"Outputs 1=1", "Output_0 1=Mail 1", "OutputID_0 1=1_1"}, {0}},
        {"keys of another channel", 2, 1, {"Outputs 0=1", "Output_0 0=Mail 1"}, {}},
        {"bad count", 2, -1, {"Outputs=x1", "Output_0=Mail 1"}, {}},
        {"negative count", 2, -1, {"Outputs=-3", "Output_0=Mail 1"}, {}},
        {"huge count", 2, -1, {"Outputs=2000000000", "Output_0=Mail 1"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReporter mail(OutputKind::Email, "Mail");
        RecordingReporter first(OutputKind::Light, "Anzeige");
        RecordingReporter second(OutputKind::Light, "Anzeige", 2);
        std::vector<OutputGenericT*> offered = {&mail, &first, &second};
        FakeHost host;
        TFrameOutput_Rvl panel(nullptr);
        // The offer must be in place before the settings are read, because stored entries are
        // looked up among the offered reporters. That is also why edition 1 cannot find mail.
        Prepare(panel, c.edition, offered, &host);

        TStringList lines;
        for (const std::string& line : c.lines)
            lines.Add(UnicodeString::FromUtf8(line));
        // Works on the address of the list, which is declared earlier and so outlives it.
        ConfigIOT config(&lines);
        panel.SetConfiguration(config, c.index);

        // The reporters are created anew for each case, so the table holds positions that become
        // pointers here. The host must have been given them in the same order.
        std::vector<OutputGenericT*> expected;
        for (int i : c.used)
            expected.push_back(offered[static_cast<std::size_t>(i)]);
        EXPECT_EQ(panel.UsedOutputs(), expected);
        EXPECT_EQ(host.used, expected);
        for (OutputGenericT* output : expected)
            EXPECT_TRUE(output->IsInUse());
    }
}

TEST(FrameOutputRvlSettings, RoundTripThroughTheSettings) {
    RecordingReporter mail(OutputKind::Email, "Mail");
    RecordingReporter display(OutputKind::Light, "Anzeige");
    TFrameOutput_Rvl written(nullptr);
    // No host is set on either panel, so taking into use, by menu or from settings, must also work
    // without one.
    Prepare(written, 2, {&mail, &display});
    for (OutputGenericT* output : {static_cast<OutputGenericT*>(&display),
                                   static_cast<OutputGenericT*>(&mail)}) {
        written.TreeView_Outputs->SetSelected(written.NodeOf(output, false));
        written.MenuItem_Use->Click();
    }
    TStringList lines;
    written.GetConfiguration(&lines, 2);

    // Fresh objects, as after a restart. "Anzeige 1" no longer matches the new text "Großanzeige
    // 1", so the display has to be found by its identifier; mail is still found by name.
    RecordingReporter mailAgain(OutputKind::Email, "Mail");
    RecordingReporter displayRenamed(OutputKind::Light, "Großanzeige");
    TFrameOutput_Rvl read(nullptr);
    Prepare(read, 2, {&mailAgain, &displayRenamed});
    ConfigIOT config(&lines);
    // Must be the index used for writing, since it is part of every key.
    read.SetConfiguration(config, 2);
    EXPECT_EQ(read.UsedOutputs(), (std::vector<OutputGenericT*>{&displayRenamed, &mailAgain}));
    EXPECT_EQ(Texts(read.UsedRoot()), (std::vector<std::string>{"Großanzeige 1", "Mail 1"}));
}

TEST(FrameOutputRvlTexts, LabelOfTheInstrumentPanelOnly) {
    // Gets the same instrument label as the other panel but is set to a channel, so it has to keep
    // its own text.
    TFrameOutput_Rvl channel(nullptr);
    channel.SetChannel(0, [] { return 0; }, [] { return UnicodeString(); });
    channel.SetInstrumentLabel("Zentrale Meldungen");
    channel.InitTree();
    TFrameOutput_Rvl instrument(nullptr);
    // Passing no source still makes this an instrument panel, which is what lets the label
    // through.
    instrument.SetInstrumentSource(nullptr);
    instrument.SetInstrumentLabel("Zentrale Meldungen");
    instrument.InitTree();
    EXPECT_EQ(channel.Label_SendData->Caption(),
              UnicodeString("Sendet Statusänderungen und aktuelle Messwerte."));
    EXPECT_EQ(instrument.Label_SendData->Caption(), UnicodeString("Zentrale Meldungen"));
}

// The owner's text domain translates the roots, the menu and the label, and
// a language switch back translates them again.
TEST(FrameOutputRvlTexts, TranslatedInTheOwnersDomain) {
    TFrameOutput_Rvl panel(nullptr);
    panel.SetTextDomain("PxOutputPanelTest");
    panel.SetInstrumentSource(nullptr);
    panel.SetInstrumentLabel("Sendet Statusänderungen und gespeicherte Daten.");
    {
        // The German source texts are the lookup keys. The catalogue is registered only until the
        // end of this block.
        ScopedCatalogue english("PxOutputPanelTest",
                                {{"Verfügbare Melder", "Available reporters"},
                                 {"Benutzte Melder", "Used reporters"},
                                 {"Verwenden", "Use"},
                                 {"Freigeben", "Release"},
                                 {"Eigenschaften", "Properties"},
                                 {"Sendet Statusänderungen und gespeicherte Daten.",
                                  "Sends state changes and stored data."}});
        panel.InitTree();
        EXPECT_EQ(panel.AvailableRoot()->Text(), UnicodeString("Available reporters"));
        EXPECT_EQ(panel.UsedRoot()->Text(), UnicodeString("Used reporters"));
        EXPECT_EQ(panel.MenuItem_Use->Caption(), UnicodeString("Use"));
        EXPECT_EQ(panel.MenuItem_Release->Caption(), UnicodeString("Release"));
        EXPECT_EQ(panel.MenuItem_Props->Caption(), UnicodeString("Properties"));
        EXPECT_EQ(panel.Label_SendData->Caption(),
                  UnicodeString("Sends state changes and stored data."));
    }
    // The catalogue is gone by now, so looking the texts up again must give the source texts.
    // Translating the already translated captions instead would leave them in English.
    panel.Localize();
    EXPECT_EQ(panel.AvailableRoot()->Text(), UnicodeString("Verfügbare Melder"));
    EXPECT_EQ(panel.MenuItem_Use->Caption(), UnicodeString("Verwenden"));
    EXPECT_EQ(panel.Label_SendData->Caption(),
              UnicodeString("Sendet Statusänderungen und gespeicherte Daten."));
}

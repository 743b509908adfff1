// The bus dialog against a simulated module bus: connecting, scanning
// address ranges, the address lists, changing a module's address, and the
// dialog going away with commands still out.
#include "AdamTestSupport.h"

#include "FormADAM4000.h"

#include "ExtCtrls.h"
#include "Grids.h"
#include "ListCtrls.h"
#include "StdCtrls.h"

#include <string>

namespace {

// Drives the dialog through its controls and compares three places that must agree: the commands
// the simulator received, the module map of the bus, and the grid and address lists on screen. A
// test adds its adapter first, because Sim() reads the first simulator, then calls Connect and
// after that Scan. The manager form owns the dialog and records the messages it sends.
class AdamDialogTest : public AdamBusFixture {
protected:
    void SetUp() override {
        AdamBusFixture::SetUp();
        dialog = new TForm_ADAM4000(&manager);
    }
    // A test that closes the dialog itself sets the pointer to null, and the delete then does
    // nothing.
    void TearDown() override {
        delete dialog; // before the bus goes
        dialog = nullptr;
        AdamBusFixture::TearDown();
    }
    ADAMSimulatorT& Sim() { return *sims[0]; }

    // Opens the bus from the dialog's connect button.
    void Connect() {
        dialog->Show();
        dialog->Button_Connect->Click();
        ASSERT_TRUE(bus->IsOpen());
        ASSERT_TRUE(dialog->GroupBox_Modules->Visible());
        // Opening the bus has already asked for modules. Those questions are dropped so that tests
        // see only what the dialog sends.
        Sim().ClearCommands();
    }
    // Index n covers the first 2^n addresses: 0 asks only 00, 2 asks 00 to 03, and 8 asks all 256.
    // The helper returns void because the ASSERT macros need that.
    void Scan(int rangeIndex) {
        dialog->ComboBox_AdressRange->SetItemIndex(rangeIndex);
        dialog->Button_Search->Click();
        ASSERT_TRUE(PumpUntil([this] { return !dialog->IsScanning(); }, 1800));
    }
    // The column comes first. Row 0 is the header, so modules start at row 1 and Rows() is one
    // more than the entries listed.
    UnicodeString Cell(int col, int row) { return dialog->StringGrid_Modules->Cells[col][row]; }
    int Rows() { return dialog->StringGrid_Modules->RowCount(); }

    RecordingForm manager;
    TForm_ADAM4000* dialog = nullptr;
};

TEST_F(AdamDialogTest, ScanListsKnownModulesAndOffersAddresses) {
    ADAMSimulatorT& sim = AddAdapter("ttyUSB0");
    sim.AddModule(1, "4068");
    sim.AddModule(2, "4017"); // a type the bus does not know
    sim.AddModule(3, "4050");
    Connect();
    Scan(2);
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"$00M", "$01M", "$02M", "$03M"}));
    // The header and two modules. The 4017 answered, but a type missing from the type table gets
    // neither a row nor a map entry.
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(0, 1), UnicodeString("1"));
    EXPECT_EQ(Cell(1, 1), UnicodeString("4068"));
    EXPECT_EQ(Cell(2, 1), UnicodeString("8 digitale Ausgänge"));
    EXPECT_EQ(Cell(0, 2), UnicodeString("3"));
    EXPECT_EQ(Cell(1, 2), UnicodeString("4050"));
    EXPECT_TRUE(bus->IsDeviceValid(1, "4068"));
    EXPECT_TRUE(bus->IsDeviceValid(3, "4050"));
    EXPECT_EQ(bus->GetMap(nullptr, nullptr), 2);
    EXPECT_TRUE(manager.Got(18, 0x400FF));
    EXPECT_TRUE(dialog->Button_Search->Enabled());

    EXPECT_EQ(dialog->ComboBox_SrcAddr->Items()->CommaText(), UnicodeString("1,3"));
    TListItems* dst = dialog->ComboBox_DstAddr->Items();
    // Addresses 0 to 99 without the listed 1 and 3. Address 2 is still offered although the 4017
    // sits there, so it takes the question sent before an address change to find such a target
    // occupied.
    EXPECT_EQ(dst->Count(), 98);
    EXPECT_EQ(dst->IndexOf("1"), -1);
    EXPECT_EQ(dst->IndexOf("3"), -1);
    EXPECT_TRUE(dialog->Button_AddrChange->Enabled());
    EXPECT_TRUE(dialog->DrawToPng(UnicodeString(tmp.file("dialog.png"))));
}

TEST_F(AdamDialogTest, ScanThatFindsNothing) {
    AddAdapter("ttyUSB0");
    Connect();
    Scan(0);
    EXPECT_EQ(Sim().Commands(), (std::vector<std::string>{"$00M"}));
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Cell(0, 1), UnicodeString("0"));
    EXPECT_EQ(Cell(1, 1), UnicodeString("????"));
    EXPECT_EQ(Cell(2, 1), UnicodeString("Kein Modul gefunden"));
    EXPECT_FALSE(dialog->Button_AddrChange->Enabled());
    EXPECT_EQ(dialog->ComboBox_SrcAddr->Items()->Count(), 0);
}

TEST_F(AdamDialogTest, WholeRangeAndAddressesAbove99) {
    ADAMSimulatorT& sim = AddAdapter("ttyUSB0");
    for (int a = 0; a < 256; ++a)
        sim.AddModule(a, "4068");
    Connect();
    Scan(8);
    EXPECT_EQ(sim.Commands().size(), 256u);
    EXPECT_EQ(sim.Commands().back(), "$FFM");
    // The header and 256 modules.
    ASSERT_EQ(Rows(), 257);
    EXPECT_EQ(Cell(0, 256), UnicodeString("255"));
    // Modules at 100 and above are listed but cannot be moved; every
    // address below 100 is taken.
    EXPECT_EQ(dialog->ComboBox_SrcAddr->Items()->Count(), 100);
    EXPECT_EQ(dialog->ComboBox_DstAddr->Items()->Count(), 0);
    EXPECT_FALSE(dialog->Button_AddrChange->Enabled());
}

TEST_F(AdamDialogTest, AddressChange) {
    ADAMSimulatorT& sim = AddAdapter("ttyUSB0");
    sim.AddModule(3, "4068");
    Connect();
    Scan(2);
    sim.ClearCommands();
    // The scan has already sent the message checked at the end, so the record must be emptied
    // first.
    manager.received.clear();

    dialog->ComboBox_SrcAddr->UserSelect(dialog->ComboBox_SrcAddr->Items()->IndexOf("3"));
    dialog->ComboBox_DstAddr->UserSelect(dialog->ComboBox_DstAddr->Items()->IndexOf("12"));
    dialog->Button_AddrChange->Click();
    // The controls stay locked while the commands are out, so no second change can start in
    // between.
    EXPECT_FALSE(dialog->Button_AddrChange->Enabled());
    EXPECT_FALSE(dialog->ComboBox_SrcAddr->Enabled());
    ASSERT_TRUE(PumpUntil([&] { return bus->IsDeviceValid(12, "4068"); }));
    // The target 12 is 0C in hex and is asked first. Only its silence lets the second command go
    // out, which names the old address 03 and then the new one 0C.
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"$0CM", "%030C400600"}));
    EXPECT_TRUE(sim.HasModule(12));
    EXPECT_FALSE(bus->IsDeviceValid(3, "4068"));
    ASSERT_EQ(Rows(), 2);
    // The row and the map entry moved from 3 to 12 without another scan; the command list above
    // shows none.
    EXPECT_EQ(Cell(0, 1), UnicodeString("12"));
    EXPECT_EQ(Cell(1, 1), UnicodeString("4068"));
    EXPECT_TRUE(manager.Got(18, 0x400FF));
    EXPECT_TRUE(dialog->Button_AddrChange->Enabled());
}

TEST_F(AdamDialogTest, ChangeRefusedWhenTheTargetAnswersOrTheModuleRefuses) {
    ADAMSimulatorT& sim = AddAdapter("ttyUSB0");
    sim.AddModule(3, "4068");
    sim.AddModule(12, "4050"); // outside the scanned range
    Connect();
    Scan(2);

    const struct {
        int target;
        bool refuseConfig;
        std::vector<std::string> commands;
    } cases[] = {
        {12, false, {"$0CM"}},               // somebody answers at 12
        {13, true, {"$0DM", "%030D400600"}}, // the module answers "?03"
    };
    // Both cases run on the same dialog, so each must leave the module at 3 and the controls
    // usable for the next. Only the target is selected, because 3 is the only source in the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        sim.SetRefuseConfig(c.refuseConfig);
        sim.ClearCommands();
        TListItems* dst = dialog->ComboBox_DstAddr->Items();
        dialog->ComboBox_DstAddr->UserSelect(dst->IndexOf(IntToStr(c.target)));
        dialog->Button_AddrChange->Click();
        ASSERT_TRUE(PumpUntil([&] { return dialog->Button_AddrChange->Enabled(); }));
        // The button is enabled again when the change ends. Draining after that makes sure a
        // further command would be seen before the lists are compared.
        ASSERT_TRUE(Drain());
        EXPECT_EQ(sim.Commands(), c.commands);
        EXPECT_TRUE(dialog->ComboBox_SrcAddr->Enabled());
        EXPECT_TRUE(dialog->ComboBox_DstAddr->Enabled());
        EXPECT_TRUE(bus->IsDeviceValid(3, "4068"));
        EXPECT_EQ(Cell(0, 1), UnicodeString("3"));
    }
}

TEST_F(AdamDialogTest, RefusedProbeGivesTheControlsBack) {
    AddAdapter("ttyUSB0").AddModule(3, "4068");
    Connect();
    Scan(2);
    bus->CloseCom(); // the probe is refused at once
    dialog->Button_AddrChange->Click();
    // Nothing is pumped after the click: no answer will come to unlock the controls, so the click
    // itself has to do it.
    EXPECT_TRUE(dialog->Button_AddrChange->Enabled());
    EXPECT_TRUE(dialog->ComboBox_SrcAddr->Enabled());
    EXPECT_TRUE(dialog->ComboBox_DstAddr->Enabled());
    EXPECT_EQ(Cell(0, 1), UnicodeString("3"));
}

TEST_F(AdamDialogTest, ClosedBusShowsConnectAndDoesNotScan) {
    AddAdapter("ttyUSB0");
    dialog->Show();
    EXPECT_FALSE(bus->IsOpen());
    EXPECT_FALSE(dialog->GroupBox_Modules->Visible());
    EXPECT_TRUE(dialog->Image_Unconnected->Visible());
    EXPECT_EQ(dialog->Button_Connect->Caption(),
              UnicodeString("Verbinde Pexaro mit ADAM-Netzwerk"));
    EXPECT_EQ(dialog->Button_Connect->Width(), 313);
    // The click reaches the handler although the group is hidden, so it is the closed bus that
    // stops the scan, not the missing button.
    dialog->Button_Search->Click();
    // Also shows that displaying the dialog does not open the bus, since opening would have sent
    // questions.
    EXPECT_TRUE(Sim().Commands().empty());
    EXPECT_FALSE(dialog->IsScanning());
}

TEST_F(AdamDialogTest, ScanOnALineThatHangsUpEnds) {
    ADAMSimulatorT& sim = AddAdapter("ttyUSB0");
    sim.AddModule(0, "4068");
    Connect();
    sim.Stop();
    ptys[0]->CloseMaster();
    // No module can answer any more, so the scan has to end on the failed tasks; otherwise the
    // wait in this helper runs out.
    Scan(3);
    EXPECT_FALSE(bus->IsOpen());
    EXPECT_TRUE(dialog->Button_Search->Enabled());
    // The failed answers refresh the dialog, which now shows the closed bus.
    EXPECT_FALSE(dialog->GroupBox_Modules->Visible());
    // The owner is told even when the scan ended through failures.
    EXPECT_TRUE(manager.Got(18, 0x400FF));
}

TEST_F(AdamDialogTest, LogIsShownAndClosingTellsTheOwner) {
    AddAdapter("ttyUSB0");
    Connect();
    EXPECT_GT(dialog->Memo_Log->Lines.Count(), 0);
    EXPECT_GT(dialog->Memo_Log->Lines[0].Pos("Verbindung zum ADAM-Netzwerk über ttyUSB0"), 0);

    // Commands still out when the dialog goes are destroyed by the bus.
    dialog->ComboBox_AdressRange->SetItemIndex(4);
    dialog->Button_Search->Click();
    ASSERT_TRUE(dialog->IsScanning());
    // Closing the dialog must enable its owner again, so the owner is disabled here first.
    manager.SetEnabled(false);
    // Kept only to compare the address in the message.
    TForm_ADAM4000* closing = dialog;
    dialog->Close();
    EXPECT_TRUE(manager.Enabled());
    EXPECT_TRUE(manager.Got(2, reinterpret_cast<LPARAM>(closing)));
    // Cleared before the messages run, because the dialog is freed there and TearDown would
    // otherwise delete it a second time.
    dialog = nullptr;
    ProcessMessages(); // frees the released dialog
    // The freed dialog has also removed itself from its owner.
    EXPECT_EQ(manager.ComponentCount(), 0);
    // The remaining commands finish with no dialog left to receive them.
    ASSERT_TRUE(Drain());
    bus->WriteLog("after"); // the memo is no longer the external log
}

} // namespace

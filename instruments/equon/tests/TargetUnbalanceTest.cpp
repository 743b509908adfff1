// Target unbalance: the table of mounted unbalances and the plane targets,
// driven as the window and the channels drive them and as a user edits the
// table; targets against the vector sum computed here, settings lines byte
// by byte.
#include "EquonChannel.h"
#include "RunManager.h"
#include "TForm_Equon.h"
#include "TFrame_Target.h"
#include "TFrame_TargetPlane.h"

#include "Inihelper.h"
#include "SettingsKeys.h"
#include "SysUtils.h"
#include "BalancerValues.h"
#include "Formathelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

namespace target_test {

constexpr double kPi = 3.14159265358979323846;

// Switches the user's number format for one scope. The format is shared by the whole program, so
// without the restore in the destructor one test's separator would leak into the tests after it.
class UserFormat {
public:
    // saved_ is filled in the initialiser list, before the body installs the new format; the other
    // way round the old one would be lost.
    explicit UserFormat(const TFormatSettings& fs) : saved_(UserFormatSettings()) {
        SetUserFormatSettings(fs);
    }
    ~UserFormat() { SetUserFormatSettings(saved_); }
    // A copy would restore the saved format a second time, at the end of its own life, and so undo
    // a format set in the meantime.
    UserFormat(const UserFormat&) = delete;
    UserFormat& operator=(const UserFormat&) = delete;

private:
    TFormatSettings saved_;
};

// A window of two planes: its target frame with both plane frames bound to
// the channels; unbalance in g•mm with 3 decimals, angles in ° with none.
struct Rig {
    Rig() : Frame(Win.Frame_Target), A(*Win.Channels[0]), B(*Win.Channels[1]) {
        Win.Frame_RunManager->PlaneCount = 2;
    }
    TcxTreeList* Tree() const { return Frame->cxTreeList_UAdd; }
    TcxTreeListNode* Node(int i) const { return Tree()->Items(i); }
    // Reads the number as displayed, in the current display unit and rounding, not the stored
    // value in kg•m or radians.
    double Cell(int i, TcxTreeListColumn* c) const {
        return Node(i)->Values(c->ItemIndex()).AsFloat();
    }
    // A user's entry of magnitude (g•mm) and angle (°) into row i.
    void Enter(int i, double gmm, double deg) {
        // The entry takes the path of a user's edit, so the stored entry follows. A failed ASSERT
        // leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(Tree()->UserEdit(Node(i), Frame->cxCol_UAddMag, gmm));
        ASSERT_TRUE(Tree()->UserEdit(Node(i), Frame->cxCol_UAddAngle, deg));
    }
    // The plane's switch, ticked by a user.
    void SwitchOn(int plane) {
        TFrame_TargetPlane* p =
            plane == 0 ? Frame->Frame_TargetPlane_1 : Frame->Frame_TargetPlane_2;
        // A click toggles, so it is made only when the box is clear; calling this twice for a
        // plane does not switch it off again.
        if (!p->CheckBox->Checked())
            p->CheckBox->Click();
    }
    // Handed out by reference so that tests can change unit and decimals in place. The table takes
    // up such a change with UpdateTargetTable, which the tests call afterwards.
    BalanceQuantityT& Unbalance() { return *Win.Frame_Unit.FindQuantity(2); }
    BalanceQuantityT& Angle() { return *Win.Frame_Unit.FindQuantity(4); }

    // Win must remain the first member. Frame, A and B are taken from it, and members are
    // initialised in the order declared here, whatever the constructor's list says.
    TForm_Equon Win;
    TFrame_Target* Frame;
    EquonChannel& A;
    EquonChannel& B;
};

// A target no calculation gives: whether a channel was told anew.
const std::complex<double> Untold{-1.0, -1.0};

// The opposite of the vector sum of the rows on a plane, in kg•m: each row
// turned by half a revolution.
struct Row {
    double Gmm = 0.0;
    double Deg = 0.0;
    // Takes the values of a plane cell: 0 is not on the plane, 1 is ticked and -1 is grayed.
    int OnA = 0;
    int OnB = 0;
};

// Computes the expected target independently of the frame. The factor 1e-6 turns g•mm into kg•m. A
// row of 10 g•mm at 30° becomes 1e-5 kg•m at 210°, that is about (-8.66e-6, -5e-6).
std::complex<double> ExpectedTarget(const std::vector<Row>& rows, int plane) {
    double x = 0.0;
    double y = 0.0;
    for (const Row& r : rows) {
        // Only 0 leaves a row out, so a grayed cell counts in full like a ticked one.
        if ((plane == 0 ? r.OnA : r.OnB) == 0)
            continue;
        const double turned = (r.Deg + 180.0) * kPi / 180.0;
        x += r.Gmm * 1e-6 * std::cos(turned);
        y += r.Gmm * 1e-6 * std::sin(turned);
    }
    return {x, y};
}

} // namespace target_test

// Fills the table for each case, has both planes recalculated, and compares the frame's target
// with the sum computed above and the channel's target with the frame's.
TEST(TargetUnbalance, PlaneTargetsAreTheOppositeOfTheirRows) {
    using target_test::Row;
    struct Case {
        std::string name;
        std::vector<Row> rows;
    };
    // For the two rows that sum, 10 at 30° gives (8.66, 5) and 5 at 90° gives (0, 5). Together
    // that is (8.66, 10) g•mm, so the target is about (-8.66e-6, -1e-5) kg•m.
    const std::vector<Case> cases = {
        {"one row on A", {{10, 30, 1, 0}}},
        {"one row on both planes", {{10, 30, 1, 1}}},
        {"opposite rows cancel", {{7, 0, 1, 0}, {7, 180, 1, 0}}},
        {"two rows on one plane sum", {{10, 30, 1, 0}, {5, 90, 1, 0}}},
        {"grayed cell counts", {{4, 300, -1, 0}, {3, 45, 0, 1}}},
        {"rows spread over both", {{2, 10, 1, 1}, {8, 200, 0, 1}, {6, 120, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new window, so no row or assignment of the case before can add to the
        // sum.
        target_test::Rig rig;
        rig.SwitchOn(0);
        rig.SwitchOn(1);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // The rows go into table rows 1, 3 and 5, leaving gaps, so the sum must not stop at an
            // empty row or rely on the rows being adjacent.
            const int row = static_cast<int>(2 * i + 1);
            rig.Enter(row, c.rows[i].Gmm, c.rows[i].Deg);
            // The plane cells are set on the node and not through a user's edit, so both targets
            // are recalculated explicitly once all rows are in.
            rig.Node(row)->SetValues(rig.Frame->cxCol_UAdd_1->ItemIndex(), c.rows[i].OnA);
            rig.Node(row)->SetValues(rig.Frame->cxCol_UAdd_2->ItemIndex(), c.rows[i].OnB);
        }
        rig.Frame->Frame_TargetPlane_1->UpdateTarget();
        rig.Frame->Frame_TargetPlane_2->UpdateTarget();
        for (int plane = 0; plane < 2; ++plane) {
            SCOPED_TRACE(plane);
            const std::complex<double> expected = target_test::ExpectedTarget(c.rows, plane);
            TFrame_TargetPlane* p =
                plane == 0 ? rig.Frame->Frame_TargetPlane_1 : rig.Frame->Frame_TargetPlane_2;
            // The targets are of the order of 1e-6 to 1e-5, so this tolerance leaves room only for
            // rounding, such as the tiny remainder when opposite rows cancel.
            EXPECT_NEAR(p->Target.real(), expected.real(), 1e-15);
            EXPECT_NEAR(p->Target.imag(), expected.imag(), 1e-15);
            const EquonChannel& ch = plane == 0 ? rig.A : rig.B;
            // Compared exactly, unlike the target itself: the channel must hold the very value of
            // the plane frame and not one calculated separately.
            EXPECT_EQ(ch.TargetUnbalance, p->Target);
            EXPECT_TRUE(ch.TargetOn);
        }
    }
}

// Goes through user actions alone. No UpdateTarget is called, so ticking the cell must itself
// recalculate the target and refresh the label.
TEST(TargetUnbalance, TenAtThirtyDegreesGivesTenAtTwoHundredTen) {
    target_test::Rig rig;
    rig.SwitchOn(0);
    rig.Enter(0, 10.0, 30.0);
    ASSERT_TRUE(rig.Tree()->UserToggle(rig.Node(0), rig.Frame->cxCol_UAdd_1));
    const std::complex<double> t = rig.Frame->Frame_TargetPlane_1->Target;
    EXPECT_NEAR(std::abs(t), 10e-6, 1e-18);
    // std::arg gives angles from -180° to 180°, so the target appears as -150° and needs a full
    // turn added to read 210°.
    EXPECT_NEAR(std::arg(t) * 180.0 / target_test::kPi + 360.0, 210.0, 1e-9);
    // The label shows it in g•mm and °.
    EXPECT_EQ(rig.Frame->Frame_TargetPlane_1->Label->Caption(),
              DoubleToAmp(10.0) + " g•mm / " + DoubleToDeg(210.0) + " °");
    EXPECT_TRUE(rig.Frame->Frame_TargetPlane_1->Label->Enabled());
    // Plane B has no row.
    EXPECT_EQ(rig.Frame->Frame_TargetPlane_2->Target, std::complex<double>());
    // Plane B was neither switched on nor given a row, so its channel stays at zero although the
    // same row counts on plane A.
    EXPECT_EQ(rig.B.TargetUnbalance, std::complex<double>());
}

TEST(TargetUnbalance, EditedCellsChangeTheEntryAndTheTargets) {
    target_test::Rig rig;
    rig.SwitchOn(0);
    // The row is put on plane A first, so that each edit after it must show at the channel as well
    // as in the stored entry.
    ASSERT_TRUE(rig.Tree()->UserToggle(rig.Node(2), rig.Frame->cxCol_UAdd_1));
    // Magnitude and angle are taken in the display units.
    ASSERT_TRUE(rig.Tree()->UserEdit(rig.Node(2), rig.Frame->cxCol_UAddMag, 250.0));
    EXPECT_DOUBLE_EQ(rig.Frame->Offsets[2].Mag, 250.0 / 1e6);
    EXPECT_NEAR(std::abs(rig.A.TargetUnbalance), 250e-6, 1e-18);
    ASSERT_TRUE(rig.Tree()->UserEdit(rig.Node(2), rig.Frame->cxCol_UAddAngle, 90.0));
    EXPECT_DOUBLE_EQ(rig.Frame->Offsets[2].Ang, target_test::kPi / 2.0);
    EXPECT_NEAR(rig.A.TargetUnbalance.real(), 0.0, 1e-18);
    // The entry at 90° points along the positive imaginary axis; its opposite is therefore (0,
    // -250e-6).
    EXPECT_NEAR(rig.A.TargetUnbalance.imag(), -250e-6, 1e-18);
    // In another display unit the edit is read in that unit.
    rig.Unbalance().DisplayUnitIndex = 1; // g•m
    // The table is brought to the new unit before the edit. 0.5 is then read as g•m and stored as
    // 0.5e-3 kg•m; read as g•mm it would be a thousand times smaller.
    rig.Frame->UpdateTargetTable();
    ASSERT_TRUE(rig.Tree()->UserEdit(rig.Node(2), rig.Frame->cxCol_UAddMag, 0.5));
    EXPECT_DOUBLE_EQ(rig.Frame->Offsets[2].Mag, 0.5 / 1e3);
    EXPECT_NEAR(rig.A.TargetUnbalance.imag(), -0.5e-3, 1e-18);

    // A cell that a handler gave a text editor changes no entry and no
    // target.
    rig.Tree()->OnInitEdit = [](TcxTreeList*, TcxTreeListColumn*, TcxEditProperties& e) {
        e.Editor = ekText;
    };
    // The marker is set after the last valid edit. If it is still there at the end, the channel
    // was not told anything, not even the same target again.
    rig.A.TargetUnbalance = target_test::Untold;
    // Whether the tree accepts the text is left unchecked; what matters is that neither the entry
    // nor the target moves.
    rig.Tree()->UserEdit(rig.Node(2), rig.Frame->cxCol_UAddMag, UnicodeString("7"));
    EXPECT_DOUBLE_EQ(rig.Frame->Offsets[2].Mag, 0.5 / 1e3);
    EXPECT_EQ(rig.A.TargetUnbalance, target_test::Untold);
}

// Both planes are on and the row is filled, so only the column of the edited cell decides which
// plane is recalculated.
TEST(TargetUnbalance, PlaneColumnEditRecomputesOnlyThatPlane) {
    target_test::Rig rig;
    rig.SwitchOn(0);
    rig.SwitchOn(1);
    rig.Enter(4, 3.0, 0.0);
    // The markers come after the entry, as editing a magnitude or angle may itself renew the
    // targets. A recalculation of plane A would replace its marker by zero, because the row is not
    // assigned there.
    rig.A.TargetUnbalance = target_test::Untold;
    rig.B.TargetUnbalance = target_test::Untold;
    ASSERT_TRUE(rig.Tree()->UserToggle(rig.Node(4), rig.Frame->cxCol_UAdd_2));
    EXPECT_EQ(rig.A.TargetUnbalance, target_test::Untold);
    // 3 g•mm at 0° turned by half a revolution is -3e-6 kg•m on the real axis.
    EXPECT_NEAR(rig.B.TargetUnbalance.real(), -3e-6, 1e-18);
    EXPECT_NEAR(rig.B.TargetUnbalance.imag(), 0.0, 1e-18);
}

// Check box and label must work as the same switch, in any mixture. The band over the plane
// columns is shown as long as at least one plane is on.
TEST(TargetUnbalance, PlaneBandFollowsTheSwitches) {
    // Clicks on a plane's check box (c) or on its label (l); then what is
    // shown: column A, column B, the band, label A enabled, label B enabled.
    struct Case {
        // Each click is two characters, the control and then the plane. cAcBcA switches A on, B on
        // and A off again, which leaves column B and the band.
        std::string clicks;
        bool colA, colB, band;
    };
    const std::vector<Case> cases = {
        {"", false, false, false},         {"cA", true, false, true},
        {"lB", false, true, true},         {"cAcB", true, true, true},
        {"cAcBcA", false, true, true},     {"cAlA", false, false, false},
        {"lAcBcBlA", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks);
        target_test::Rig rig;
        // Assigned while the plane is still off, so that the check after the clicks can tell
        // whether hiding the column cleared the cell.
        rig.Node(0)->SetValues(rig.Frame->cxCol_UAdd_1->ItemIndex(), 1);
        // Written as k + 1 < size because size is unsigned: with the empty case, size - 1 would
        // wrap round to a huge number and the loop would run past the end.
        for (size_t k = 0; k + 1 < c.clicks.size(); k += 2) {
            TFrame_TargetPlane* p = c.clicks[k + 1] == 'A' ? rig.Frame->Frame_TargetPlane_1
                                                           : rig.Frame->Frame_TargetPlane_2;
            if (c.clicks[k] == 'c')
                p->CheckBox->Click();
            else
                p->Label->Click();
        }
        EXPECT_EQ(rig.Frame->cxCol_UAdd_1->Visible, c.colA);
        EXPECT_EQ(rig.Frame->cxCol_UAdd_2->Visible, c.colB);
        EXPECT_EQ(rig.Frame->Band_Plane->Visible, c.band);
        EXPECT_EQ(rig.Frame->Frame_TargetPlane_1->Label->Enabled(), c.colA);
        EXPECT_EQ(rig.Frame->Frame_TargetPlane_2->Label->Enabled(), c.colB);
        EXPECT_EQ(rig.Frame->Frame_TargetPlane_1->IsTargetOn(), c.colA);
        // The channel learns the switch.
        if (c.clicks.find('A') != std::string::npos) {
            // Checked only where plane A was clicked, since in the other cases no switch has told
            // channel A anything.
            EXPECT_EQ(rig.A.TargetOn, c.colA);
        }
        // Switching off keeps the assignment.
        EXPECT_EQ(rig.Node(0)->Values(rig.Frame->cxCol_UAdd_1->ItemIndex()).AsInteger(), 1);
    }
}

// Checks a frame on its own first, then the same entries in two units with different decimals,
// where rounding must give way if it would distort a small value.
TEST(TargetUnbalance, TableShowsTheEntriesInTheDisplayUnits) {
    {
        // A frame not shown yet has empty cells and binds no row.
        TFrame_Target bare(nullptr);
        EXPECT_TRUE(
            bare.cxTreeList_UAdd->Items(0)->Values(bare.cxCol_UAddMag->ItemIndex()).IsNull());
        EXPECT_EQ(bare.cxTreeList_UAdd->Items(0)->Data, nullptr);
    }
    target_test::Rig rig;
    // The window shows its table once it has set it up.
    EXPECT_EQ(rig.Node(0)->Data, &rig.Frame->Offsets[0]);

    // Magnitudes are in kg•m and angles in radians. 4e-10 is too small for three decimals of g•mm,
    // and 0.0 tests the case in which no relative error can be formed.
    const double mags[] = {0.0125, 4e-10, 0.0, 1.23456e-4, 2.0};
    const double angs[] = {1.25, 0.001, 6.0, 3.0, 0.5};
    for (int i = 0; i < 5; ++i) {
        rig.Frame->Offsets[static_cast<size_t>(i)] = {mags[i], angs[i]};
    }
    // factor turns kg•m into the display unit: 1e6 for g•mm and 1e3 for g•m.
    struct Units {
        int unbalanceUnit, unbalanceDecimals, angleDecimals;
        double factor;
        const char* caption;
    };
    for (const Units u : {Units{2, 3, 0, 1e6, "g•mm"}, Units{1, 1, 2, 1e3, "g•m"}}) {
        SCOPED_TRACE(u.caption);
        rig.Unbalance().DisplayUnitIndex = u.unbalanceUnit;
        rig.Unbalance().Decimals = u.unbalanceDecimals;
        rig.Angle().Decimals = u.angleDecimals;
        rig.Frame->UpdateTargetTable();
        // The column headers carry only the unit, so they must change with it.
        EXPECT_EQ(rig.Frame->cxCol_UAddMag->Caption.ToUtf8(), u.caption);
        EXPECT_EQ(rig.Frame->cxCol_UAddAngle->Caption.ToUtf8(), "°");
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            // Rounded to the decimals unless that moves the value by more
            // than 1 % (of a full turn for angles).
            const double sm = std::pow(10.0, u.unbalanceDecimals);
            double mag = std::round(mags[i] * u.factor * sm) / sm;
            // 1.23456e-4 kg•m is 0.123456 g•m and would round to 0.1 with one decimal, some 19 %
            // off, so it is expected unrounded. The test for above zero also prevents a division
            // by zero.
            if (mags[i] > 0 && std::fabs(mag / u.factor - mags[i]) / mags[i] > 0.01)
                mag = mags[i] * u.factor;
            const double sa = std::pow(10.0, u.angleDecimals);
            // Angles need no such exception. With no decimals rounding moves them by half a degree
            // at most, while 1 % of a full turn is 3.6°.
            const double deg = std::round(angs[i] * 180.0 / target_test::kPi * sa) / sa;
            EXPECT_NEAR(rig.Cell(i, rig.Frame->cxCol_UAddMag), mag, 1e-9 * (1 + mag));
            EXPECT_NEAR(rig.Cell(i, rig.Frame->cxCol_UAddAngle), deg, 1e-9);
            // Refilling the table must leave each node bound to its own entry, as the binding is
            // what ties a row to the value shown and edited.
            EXPECT_EQ(rig.Node(i)->Data, &rig.Frame->Offsets[static_cast<size_t>(i)]);
        }
    }
    // 4e-10 kg•m is 0.0004 g•mm: shown unrounded with 3 decimals.
    rig.Unbalance().DisplayUnitIndex = 2;
    rig.Unbalance().Decimals = 3;
    rig.Frame->UpdateTargetTable();
    EXPECT_NEAR(rig.Cell(1, rig.Frame->cxCol_UAddMag), 0.0004, 1e-12);
    EXPECT_TRUE(rig.Frame->Params.FindGUIParam(rig.Frame->Offsets[1].Mag)->Unrounded);
}

// Writes under each separator and reads under both, four combinations in all, because a settings
// file may be opened under a number format other than the one it was written with.
TEST(TargetUnbalance, SettingsRoundTripByteExact) {
    for (const TFormatSettings& writer : {TFormatSettings::German(), TFormatSettings::English()}) {
        const std::string sep = writer.DecimalSeparator == u',' ? "," : ".";
        SCOPED_TRACE(sep);
        // The lines are expected in this order: the count, then all nine names, then magnitude and
        // angle row by row.
        std::vector<std::string> expected = {"NumOffsets=9"};
        target_test::Rig rig;
        {
            // The scope ends once the lines are written, so the user's format is back before the
            // reading loop sets its own.
            target_test::UserFormat format(writer);
            rig.Node(3)->SetValues(rig.Frame->cxCol_UAddName->ItemIndex(), "Kupplung Ø 40");
            // Set in the entries without refreshing the table. The lines must therefore come from
            // the stored kg•m and radians and not from the cells.
            rig.Frame->Offsets[3] = {0.0125, 1.25};
            rig.Frame->Offsets[8] = {2.5, 0.5};
            for (int i = 0; i < 9; ++i)
                expected.push_back(
                    "UAdd" + std::to_string(i) + "Name=" +
                    (i == 3 ? std::string("Kupplung Ø 40") : "<" + std::to_string(i + 1) + ">"));
            for (int i = 0; i < 9; ++i) {
                const std::string k = "UAdd" + std::to_string(i);
                const std::string m = i == 3 ? "0" + sep + "0125" : i == 8 ? "2" + sep + "5" : "0";
                const std::string a = i == 3 ? "1" + sep + "25" : i == 8 ? "0" + sep + "5" : "0";
                expected.push_back(k + "Mag=" + m);
                expected.push_back(k + "Ang=" + a);
            }
            TStringList lines;
            rig.Frame->GetConfiguration(&lines);
            ASSERT_EQ(SettingsLines(lines), expected);
        }
        // Read back under either separator into a frame whose switches are
        // on; the switches stay.
        for (const TFormatSettings& reader :
             {TFormatSettings::German(), TFormatSettings::English()}) {
            target_test::UserFormat format(reader);
            target_test::Rig back;
            // Plane B is on and plane A off before reading; the settings carry no switch, so
            // exactly this must be found afterwards.
            back.SwitchOn(1);
            TStringList lines;
            for (const std::string& l : expected)
                lines.Add(UnicodeString::FromUtf8(l));
            // NumOffsets is not read: a smaller count still reads all rows.
            lines[0] = "NumOffsets=2";
            ConfigIOT config(&lines);
            back.Frame->SetConfiguration(&config);
            for (int i = 0; i < 9; ++i) {
                SCOPED_TRACE(i);
                // Compared without tolerance: the text must bring back the same number bit for
                // bit.
                EXPECT_EQ(back.Frame->Offsets[static_cast<size_t>(i)].Mag,
                          rig.Frame->Offsets[static_cast<size_t>(i)].Mag);
                EXPECT_EQ(back.Frame->Offsets[static_cast<size_t>(i)].Ang,
                          rig.Frame->Offsets[static_cast<size_t>(i)].Ang);
                EXPECT_EQ(back.Node(i)->Values(back.Frame->cxCol_UAddName->ItemIndex()),
                          rig.Node(i)->Values(rig.Frame->cxCol_UAddName->ItemIndex()));
            }
            // Shown at once: 12500 g•mm at 72°.
            EXPECT_NEAR(back.Cell(3, back.Frame->cxCol_UAddMag), 12500.0, 1e-9);
            // 1.25 rad is 71.62°, shown as 72 without decimals, while the entry itself keeps the
            // full value as checked in the loop.
            EXPECT_NEAR(back.Cell(3, back.Frame->cxCol_UAddAngle), 72.0, 1e-9);
            EXPECT_FALSE(back.Frame->Frame_TargetPlane_1->IsTargetOn());
            EXPECT_TRUE(back.Frame->Frame_TargetPlane_2->IsTargetOn());
        }
    }
}

// The assignments are stored per plane under keys ending in a suffix that the caller passes,
// separately from the magnitudes and angles.
TEST(TargetUnbalance, PlaneAssignmentsRoundTripThroughTheChannelKeys) {
    target_test::Rig rig;
    // Row 2 is grayed, so -1 must survive writing and reading. Rows 5 and 8 are assigned too but
    // have zero entries and add nothing to the target.
    const int values[] = {1, 0, -1, 0, 0, 1, 0, 0, 1};
    rig.Frame->Offsets[0] = {1e-5, 0.0};
    rig.Frame->Offsets[2] = {2e-5, target_test::kPi / 2.0};
    for (int i = 0; i < 9; ++i)
        rig.Node(i)->SetValues(rig.Frame->cxCol_UAdd_2->ItemIndex(), values[i]);
    TStringList lines;
    rig.Frame->Frame_TargetPlane_2->WriteAssignments(&lines, "_Pl1");
    std::vector<std::string> expected;
    for (int i = 0; i < 9; ++i)
        expected.push_back("UAddOn" + std::to_string(i) + "_Pl1=" + std::to_string(values[i]));
    EXPECT_EQ(SettingsLines(lines), expected);

    target_test::Rig back;
    // The keys hold assignments only, so the entries are copied over first. Reading then
    // recalculates the target from them, and with empty entries it would be zero.
    back.Frame->Offsets = rig.Frame->Offsets;
    ConfigIOT config(&lines);
    back.Frame->Frame_TargetPlane_2->ReadAssignments(&config, "_Pl1");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(back.Node(i)->Values(back.Frame->cxCol_UAdd_2->ItemIndex()).AsInteger(),
                  values[i]);
    // Rows 0 and 2 are on plane B (the grayed one too): −(1e-5, 0) − (0, 2e-5).
    EXPECT_NEAR(back.B.TargetUnbalance.real(), -1e-5, 1e-18);
    EXPECT_NEAR(back.B.TargetUnbalance.imag(), -2e-5, 1e-18);
    // Plane A's cells are untouched.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(back.Node(i)->Values(back.Frame->cxCol_UAdd_1->ItemIndex()).AsInteger(), 0);
}

// Each value that cannot be read must leave the present one as it is, and must not turn it into
// zero or an empty name.
TEST(TargetUnbalance, DamagedOrMissingKeysKeepTheValues) {
    target_test::Rig rig;
    rig.Frame->Offsets[0] = {0.25, 1.0};
    rig.Frame->Offsets[1] = {0.5, 2.0};
    rig.Node(0)->SetValues(rig.Frame->cxCol_UAddName->ItemIndex(), "Lüfter");
    rig.Node(1)->SetValues(rig.Frame->cxCol_UAdd_1->ItemIndex(), 1);
    TStringList lines;
    // Covers letters, empty values, an exponent without digits and a key without an equals sign.
    // UAdd1Ang stands there twice: the bare first line must not hide the readable one at the end.
    for (const char* l : {"UAdd0Mag=abc", "UAdd0Ang=", "UAdd0Name=", "UAdd1Mag=1e", "UAdd1Ang",
                          "NumOffsets=x", "UAddOn1_Pl0=eins", "UAddOn2_Pl0=", "UAdd1Ang=0,75"})
        lines.Add(l);
    ConfigIOT config(&lines);
    rig.Frame->SetConfiguration(&config);
    rig.Frame->Frame_TargetPlane_1->ReadAssignments(&config, "_Pl0");
    // 0.25 and not 0: text that is no number counts as missing.
    EXPECT_EQ(rig.Frame->Offsets[0].Mag, 0.25);
    EXPECT_EQ(rig.Frame->Offsets[0].Ang, 1.0);
    EXPECT_EQ(rig.Frame->Offsets[1].Mag, 0.5);
    // The one readable value is taken, under either separator.
    EXPECT_EQ(rig.Frame->Offsets[1].Ang, 0.75);
    EXPECT_EQ(rig.Node(0)->Values(rig.Frame->cxCol_UAddName->ItemIndex()).AsString().ToUtf8(),
              "Lüfter");
    EXPECT_EQ(rig.Node(1)->Values(rig.Frame->cxCol_UAdd_1->ItemIndex()).AsInteger(), 1);
    // This cell was never set, so an empty stored value leaves it at the 0 it started with.
    EXPECT_EQ(rig.Node(2)->Values(rig.Frame->cxCol_UAdd_1->ItemIndex()).AsInteger(), 0);
    // Reading without a reader changes nothing and does not fail.
    rig.Frame->SetConfiguration(nullptr);
    rig.Frame->Frame_TargetPlane_1->ReadAssignments(nullptr, "_Pl0");
    EXPECT_EQ(rig.Frame->Offsets[1].Ang, 0.75);
}

// Lookups beyond the nine rows must give a zero entry on either side and not read past the table.
TEST(TargetUnbalance, OffsetsOutsideTheTableAreZero) {
    target_test::Rig rig;
    for (int i = 0; i < 9; ++i)
        rig.Frame->Offsets[static_cast<size_t>(i)] = {0.001 * (i + 1), 0.1 * i};
    EXPECT_DOUBLE_EQ(rig.Frame->GetOffset(8).Mag, 0.009);
    EXPECT_DOUBLE_EQ(rig.Frame->GetOffset(8).Ang, 0.8);
    // 9 is the first index past the end, and -1 lies before the beginning.
    for (int i : {9, 10, 1000, -1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rig.Frame->GetOffset(i).Mag, 0.0);
        EXPECT_EQ(rig.Frame->GetOffset(i).Ang, 0.0);
    }
}

// The index counts from 0 while the frame names count from 1, so index 0 must find
// Frame_TargetPlane_1; an index without a frame gives null.
TEST(TargetUnbalance, PlaneFramesAreFoundByNameAndCaptionedByPlane) {
    target_test::Rig rig;
    EXPECT_EQ(rig.Frame->PlaneFrame(0), rig.Frame->Frame_TargetPlane_1);
    EXPECT_EQ(rig.Frame->PlaneFrame(1), rig.Frame->Frame_TargetPlane_2);
    EXPECT_EQ(rig.Frame->PlaneFrame(2), nullptr);
    EXPECT_EQ(rig.Frame->Frame_TargetPlane_1->GroupBox->Caption().ToUtf8(), " Zielunwucht Ebene A");
    EXPECT_EQ(rig.Frame->Frame_TargetPlane_2->GroupBox->Caption().ToUtf8(), " Zielunwucht Ebene B");
    EXPECT_EQ(rig.Frame->Frame_TargetPlane_2->GroupBox->Font().Color, clPurple);
    // A second initialisation registers no key twice.
    rig.Frame->Initialize(&rig.Win);
    // Nine rows with a magnitude and an angle each make 18. The window has already initialised the
    // frame once, so registering again without a check would give 36.
    EXPECT_EQ(rig.Frame->Params.ParamCount(), 18);
}

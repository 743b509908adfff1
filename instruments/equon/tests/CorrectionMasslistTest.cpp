// Mass-list correction: the maximum list and the selection on the worked
// example and its edges, each count checked by hand or against a brute-force
// search where the greedy walk must find the best.
#include "CorrectionMasslist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace masslist_test {

class GramUnits : public CorrectionUnitsT {
public:
    double ToDisplayUnit(int row, double value) const override {
        return row == 0 || row == 3 ? value * 1000.0 : value;
    }
    UnicodeString GetUnitName(int row) const override { return row == 0 ? "g" : "mm"; }
};

MassDataT Piece(const char* name, double grams, double millimetres, unsigned count = 0) {
    MassDataT m;
    m.Name = name;
    m.Mass = grams / 1000.0;
    m.Length = millimetres / 1000.0;
    m.Count = count;
    return m;
}

// "2xA 1xB" for the pieces of a list.
std::string Counts(const MassListT& list) {
    std::string out;
    for (const MassDataT& m : list)
        out += (out.empty() ? "" : " ") + std::to_string(m.Count) + "x" + m.Name.ToUtf8();
    return out;
}

std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i].ToUtf8());
    return out;
}

// The worked example: 20 mm mounting length, a 2 g element, A (10 g, 5 mm),
// B (4 g, 5 mm), C (1 g, 2 mm), handed in out of order.
void SetUpExample(CorrectionByMasslistT& m, const GramUnits* units) {
    m.Units = units;
    m.Radius = 0.1;
    m.SetParameters(0.002, 0.020, {Piece("C", 1, 2), Piece("B", 4, 5), Piece("A", 10, 5, 7)});
}

} // namespace masslist_test

TEST(CorrectionMasslist, WorkedExample) {
    masslist_test::GramUnits units;
    CorrectionByMasslistT m;
    masslist_test::SetUpExample(m, &units);
    EXPECT_EQ(masslist_test::Counts(m.AvailableList()), "7xA 0xB 0xC");
    EXPECT_EQ(masslist_test::Counts(m.MaximumList()), "4xA");
    EXPECT_NEAR(m.GetMaxUnbalance(), 0.042 * 0.1, 1e-15);

    m.Unbalance = 0.0278 * 0.1;
    m.SetAngle(1.0);
    m.Calculate();
    EXPECT_EQ(masslist_test::Counts(m.ChosenList()), "2xA 1xB 1xC 1xC");
    EXPECT_NEAR(m.Mass, 0.028, 1e-15);
    EXPECT_DOUBLE_EQ(m.UserMass, m.Mass);
    EXPECT_DOUBLE_EQ(m.CorrectionMass, m.Mass);
    EXPECT_NEAR(m.CorrectionUnbalance, 0.0028, 1e-15);
    EXPECT_EQ(masslist_test::Lines(m.Actions()),
              (std::vector<std::string>{"Masse hinzufügen", "", "2x A", "1x B", "1x C", "1x C",
                                        "1x Befestigungselement (2.000 g)"}));
    EXPECT_EQ(masslist_test::Lines(m.ReverseActions()),
              (std::vector<std::string>{"Masse entfernen", "", "2x A", "1x B", "1x C", "1x C",
                                        "1x Befestigungselement (2.000 g)"}));

    // The same unbalance calculated again proposes the same pieces.
    m.Calculate();
    EXPECT_EQ(masslist_test::Counts(m.ChosenList()), "2xA 1xB 1xC 1xC");

    // Another attached mass: the reverse lists only that mass.
    m.SetUserValue(0.0305);
    EXPECT_TRUE(m.UserChangedMag);
    EXPECT_NEAR(m.CorrectionUnbalance, 0.00305, 1e-15);
    m.BuildActions();
    m.BuildReverseActions();
    EXPECT_EQ(m.Actions().Count(), 7);
    EXPECT_EQ(masslist_test::Lines(m.ReverseActions()),
              (std::vector<std::string>{"Masse entfernen", "", "30.500 g"}));
}

TEST(CorrectionMasslist, SelectionEdges) {
    masslist_test::GramUnits units;
    {
        // Within 0.1 % of the maximum: the maximum list, totalled.
        CorrectionByMasslistT m;
        masslist_test::SetUpExample(m, &units);
        m.Unbalance = m.MaxUnbalance * 0.9995;
        m.Calculate();
        EXPECT_EQ(masslist_test::Counts(m.ChosenList()), "4xA");
        EXPECT_NEAR(m.Mass, 0.042, 1e-15);
    }
    for (double grams : {2.0, 1.5, 0.0}) {
        // At or below the mounting mass: no piece, not even the lightest.
        CorrectionByMasslistT m;
        masslist_test::SetUpExample(m, &units);
        m.Unbalance = grams / 1000.0 * 0.1;
        m.Calculate();
        EXPECT_TRUE(m.ChosenList().empty()) << grams;
        EXPECT_DOUBLE_EQ(m.Mass, 0.002);
        EXPECT_EQ(m.Actions().Count(), 3);
    }
    {
        // 2 g + 0.45 g required: one more C would be farther off, so none
        // is added.
        CorrectionByMasslistT m;
        masslist_test::SetUpExample(m, &units);
        m.Unbalance = 0.00245 * 0.1;
        m.Calculate();
        EXPECT_TRUE(m.ChosenList().empty());
        // 0.6 g: one C brings it closer.
        m.Unbalance = 0.0026 * 0.1;
        m.Calculate();
        EXPECT_EQ(masslist_test::Counts(m.ChosenList()), "1xC");
    }
    {
        // The extra piece must leave length strictly over: 1.8 g on 4 mm
        // takes one C and leaves 2 mm, exactly one more C, which does not
        // count; 4.1 mm leaves room.
        CorrectionByMasslistT m;
        m.Radius = 0.1;
        m.SetParameters(0.0, 0.004, {masslist_test::Piece("C", 1, 2)});
        m.Unbalance = 0.0018 * 0.1;
        m.Calculate();
        EXPECT_EQ(masslist_test::Counts(m.ChosenList()), "1xC");
        m.SetParameters(0.0, 0.0041, m.AvailableList());
        m.Calculate();
        EXPECT_EQ(masslist_test::Counts(m.ChosenList()), "1xC 1xC");
    }
}

TEST(CorrectionMasslist, MaximumListEdges) {
    {
        // Every piece longer than the mounting length: only the element.
        CorrectionByMasslistT m;
        m.Radius = 0.2;
        m.SetParameters(0.003, 0.004,
                        {masslist_test::Piece("A", 10, 5), masslist_test::Piece("B", 4, 4.5)});
        EXPECT_TRUE(m.MaximumList().empty());
        EXPECT_DOUBLE_EQ(m.GetMaxUnbalance(), 0.003 * 0.2);
    }
    {
        // Equal mass per length keeps the list's order in the walk.
        CorrectionByMasslistT m;
        m.Radius = 0.1;
        m.SetParameters(0.0, 0.012,
                        {masslist_test::Piece("P", 2, 2), masslist_test::Piece("Q", 6, 6),
                         masslist_test::Piece("R", 3, 1)});
        EXPECT_EQ(masslist_test::Counts(m.AvailableList()), "0xR 0xP 0xQ");
        EXPECT_EQ(masslist_test::Counts(m.MaximumList()), "12xR");
        m.SetParameters(0.0, 0.012,
                        {masslist_test::Piece("Q", 6, 6), masslist_test::Piece("P", 2, 2)});
        m.Unbalance = 0.008 * 0.1;
        m.Calculate();
        EXPECT_EQ(masslist_test::Counts(m.ChosenList()), "1xQ 1xP");
    }
    {
        // 9 mm / 3 mm is 2.9999999999999996 in doubles and still three pieces.
        CorrectionByMasslistT m;
        m.Radius = 0.1;
        m.SetParameters(0.0, 0.009, {masslist_test::Piece("S", 5, 3)});
        EXPECT_EQ(masslist_test::Counts(m.MaximumList()), "3xS");
    }
    {
        // A clone orders and totals its own copy of the list; the proposal
        // is not copied.
        masslist_test::GramUnits units;
        CorrectionByMasslistT m;
        masslist_test::SetUpExample(m, &units);
        m.Unbalance = 0.0278 * 0.1;
        m.Calculate();
        auto copy = m.Clone();
        auto& c = dynamic_cast<CorrectionByMasslistT&>(*copy);
        EXPECT_EQ(masslist_test::Counts(c.AvailableList()), "7xA 0xB 0xC");
        EXPECT_EQ(masslist_test::Counts(c.MaximumList()), "4xA");
        EXPECT_TRUE(c.ChosenList().empty());
        EXPECT_EQ(c.CorrectionMode, 5);
        c.Calculate();
        EXPECT_EQ(masslist_test::Counts(c.ChosenList()), "2xA 1xB 1xC 1xC");
    }
}

TEST(CorrectionMasslist, RecalculationKeepsTheWalkOrder) {
    // R has the most mass per length, Q the most mass: a walk by mass would
    // take 1xQ 1xR for the same 9 g.
    CorrectionByMasslistT m;
    m.Radius = 0.1;
    m.SetParameters(0.0, 0.007, {masslist_test::Piece("Q", 6, 6), masslist_test::Piece("R", 3, 1)});
    m.Unbalance = 0.009 * 0.1;
    for (int pass = 0; pass < 2; ++pass) {
        m.Calculate();
        EXPECT_EQ(masslist_test::Counts(m.ChosenList()), "3xR") << pass;
        EXPECT_EQ(masslist_test::Counts(m.AvailableList()), "0xR 0xQ") << pass;
    }
}

TEST(CorrectionMasslist, PiecesWithoutLengthOrMassAreNotCounted) {
    // Such entries can come only from a damaged file (a clone sorts the
    // stored list again); they are passed over, never counted endlessly.
    CorrectionByMasslistT m;
    m.Radius = 0.1;
    m.SetParameters(0.0, 0.01,
                    {masslist_test::Piece("Z", 1, 0), masslist_test::Piece("A", 2, 2),
                     masslist_test::Piece("N", 0, 1)});
    EXPECT_EQ(masslist_test::Counts(m.AvailableList()).substr(0, 3), "0xA");
    EXPECT_EQ(masslist_test::Counts(m.MaximumList()), "5xA");
    m.Unbalance = 0.004 * 0.1;
    m.Calculate();
    EXPECT_EQ(masslist_test::Counts(m.ChosenList()), "2xA");
}

// Assessment rules: ratings against a first-match evaluation done in the
// test, the rule editing through the table's user calls, and the settings
// written byte for byte and read back under both number formats.
#include "Assessment.h"

#include "Classes.h"
#include "DialogCheck.h"
#include "Dialogs.h"
#include "Inihelper.h"
#include "MoCatalogue.h"
#include "SettingsKeys.h"
#include "SysUtils.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace assessment_test {

// The rules use the single characters ≤ and ≥, compared here as UTF-8 text, and not the
// two-character forms "<=" and ">=".
const std::string Le = "\u2264";
const std::string Ge = "\u2265";

// Sets the user's number format for one test.
class FormatGuard {
public:
    // The old format is saved in the initialiser, before the body replaces it. The destructor puts
    // it back even when a failed ASSERT leaves the test early.
    explicit FormatGuard(const TFormatSettings& fs) : saved_(UserFormatSettings()) {
        SetUserFormatSettings(fs);
    }
    ~FormatGuard() { SetUserFormatSettings(saved_); }

private:
    TFormatSettings saved_;
};

// The limit is kept as text, so that spellings such as "75,5", "abc" or an empty value can be
// stored and compared exactly.
struct Rule {
    std::string Op;
    std::string Limit;
    std::string Rating;
};

// The dialog service is shared between tests, so it is reset before the frame is built; the counts
// of messages and pending answers then belong to the current test.
std::unique_ptr<TFrame_Assessment> MakeFrame() {
    DialogService().Reset();
    return std::make_unique<TFrame_Assessment>(nullptr);
}

// Reads the cell values and not the displayed texts, which follow the user's number format and may
// differ from what is stored.
std::vector<Rule> Rules(TFrame_Assessment& f) {
    std::vector<Rule> rules;
    TcxTreeList* t = f.cxTreeList_Assessment;
    for (int i = 0; i < t->Count(); ++i) {
        TcxTreeListNode* n = t->Items(i);
        rules.push_back({n->Values(f.cxCol_Op->ItemIndex()).AsString().ToUtf8(),
                         n->Values(f.cxCol_Percent->ItemIndex()).AsString().ToUtf8(),
                         n->Values(f.cxCol_Assess->ItemIndex()).AsString().ToUtf8()});
    }
    return rules;
}

std::vector<std::string> Written(TFrame_Assessment& f) {
    TStringList lines;
    f.GetConfiguration(&lines);
    return SettingsLines(lines);
}

void Read(TFrame_Assessment& f, const std::vector<std::string>& text) {
    TStringList lines;
    for (const std::string& line : text)
        lines.Add(UnicodeString(line.c_str()));
    // The configuration is built on a pointer to the local list, so both have to live until
    // SetConfiguration returns.
    ConfigIOT config(&lines);
    f.SetConfiguration(&config);
}

// Builds the expected settings in their exact order, since Written is compared with it as a whole.
// One rule {"<", "50", "x"} gives AssessmentCount=1, AssessmentOperator_0=<, AssessmentValue_0=50
// and Assessment_0=x, so the first limit stands at index 2.
std::vector<std::string> Stored(const std::vector<Rule>& rules) {
    std::vector<std::string> text{"AssessmentCount=" + std::to_string(rules.size())};
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const std::string n = std::to_string(i);
        text.push_back("AssessmentOperator_" + n + "=" + rules[i].Op);
        text.push_back("AssessmentValue_" + n + "=" + rules[i].Limit);
        text.push_back("Assessment_" + n + "=" + rules[i].Rating);
    }
    return text;
}

// The rating by the rules' own definition, for limits given as numbers.
std::string FirstMatch(const std::vector<std::pair<Rule, double>>& rules, double x) {
    for (const auto& [rule, v] : rules) {
        // An operator outside the four known ones counts as not holding, and the search goes on
        // with the next rule.
        const bool holds = rule.Op == "<"   ? x < v
                           : rule.Op == ">" ? x > v
                           : rule.Op == Le  ? x <= v
                           : rule.Op == Ge  ? x >= v
                                            : false;
        if (holds)
            return rule.Rating;
    }
    return "";
}

// The form's two rules, ≤ 100 and > 100, meet without a gap: exactly 100 is still "gut", and
// 100.01 is already "schlecht".
TEST(AssessmentTest, FormRulesRateAtTheTolerance) {
    auto f = MakeFrame();
    f->FillRatingTexts();
    EXPECT_EQ(f->Evaluate(100.0).ToUtf8(), "gut");
    EXPECT_EQ(f->Evaluate(100.01).ToUtf8(), "schlecht");
    EXPECT_EQ(f->Evaluate(0.0).ToUtf8(), "gut");
}

TEST(AssessmentTest, FirstRuleThatHoldsDecides) {
    // The rules are deliberately not sorted by limit, so that order matters. For 10 both "< 20"
    // and "≤ 100" hold and the earlier one gives "sehr gut"; for 20 the strict "<" fails and "≤
    // 100" gives "gut".
    const std::vector<std::pair<Rule, double>> rules = {
        {{Ge, "250", "Nacharbeit"}, 250.0}, {{"<", "20", "sehr gut"}, 20.0},
        {{Le, "100", "gut"}, 100.0},        {{">", "150", "schlecht"}, 150.0},
        {{"=", "120", "never"}, 120.0},
    };
    std::vector<Rule> stored;
    for (const auto& r : rules)
        stored.push_back(r.first);
    auto f = MakeFrame();
    Read(*f, Stored(stored));
    // Between 100 and 150 no rule holds; "=" never does.
    for (const double x :
         {-5.0, 0.0, 19.999, 20.0, 99.0, 100.0, 100.5, 120.0, 150.0, 150.01, 249.9, 250.0, 1e6}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(f->Evaluate(x).ToUtf8(), FirstMatch(rules, x));
    }
    // States the empty result outright as well, because 120 equals the limit of the "=" rule and
    // the loop above relies on FirstMatch treating that operator in the same way.
    EXPECT_EQ(f->Evaluate(120.0).ToUtf8(), "");
}

TEST(AssessmentTest, LimitsReadWithEitherSeparatorAndNoNumberNeverHolds) {
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "English");
        FormatGuard format(german ? TFormatSettings::German() : TFormatSettings::English());
        auto f = MakeFrame();
        // Comma and point limits are mixed on purpose: each must be read correctly under both user
        // formats, whichever separator the format itself uses.
        Read(*f, Stored({{"<", "75,5", "comma"},
                         {"<", "80.25", "point"},
                         {"<", "abc", "broken"},
                         {"<", "", "empty"},
                         {Le, "1e3", "exponent"}}));
        EXPECT_EQ(f->Evaluate(75.4).ToUtf8(), "comma");
        // 75.5 is not below 75.5, so the first rule fails and 75.5 < 80.25 decides.
        EXPECT_EQ(f->Evaluate(75.5).ToUtf8(), "point");
        // 80.3 passes both fractional limits, "abc" never holds, and the empty limit counts as 50,
        // which is also too low; so ≤ 1000 from "1e3" decides.
        EXPECT_EQ(f->Evaluate(80.3).ToUtf8(), "exponent");
        EXPECT_EQ(f->Evaluate(1000.5).ToUtf8(), "");
        // The cells show the limits the rules apply, in the user's format
        // (an empty stored value reads as the default 50).
        const char* shown[] = {german ? "75,5" : "75.5", german ? "80,25" : "80.25", "abc", "50",
                               "1000"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(
                f->cxTreeList_Assessment->Items(i)->Texts(f->cxCol_Percent->ItemIndex()).ToUtf8(),
                shown[i])
                << i;
        // What is stored stays as it was read.
        EXPECT_EQ(Written(*f)[2], "AssessmentValue_0=75,5");
    }
}

TEST(AssessmentTest, SettingsRoundTripByteExactInBothFormats) {
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "English");
        FormatGuard format(german ? TFormatSettings::German() : TFormatSettings::English());
        auto f = MakeFrame();
        f->FillRatingTexts();
        TcxTreeList* t = f->cxTreeList_Assessment;
        // The user types a limit with a fraction and a rating with umlauts.
        ASSERT_TRUE(t->UserEdit(t->Items(0), f->cxCol_Percent, 75.5));
        ASSERT_TRUE(t->UserEdit(t->Items(1), f->cxCol_Op, UnicodeString(Ge.c_str())));
        // This rating holds umlauts and an equals sign of its own. It survives the round trip only
        // if a settings line is split at its first "=".
        ASSERT_TRUE(t->UserEdit(t->Items(1), f->cxCol_Assess, UnicodeString("größer = schlecht")));
        const std::string limit = german ? "75,5" : "75.5";
        // A typed number is stored with the user's separator, so the expected limit differs
        // between the two passes, while the untouched operator and rating of the first rule stay
        // as filled in.
        const std::vector<std::string> expected =
            Stored({{Le, limit, "gut"}, {Ge, "100", "größer = schlecht"}});
        EXPECT_EQ(Written(*f), expected);
        EXPECT_EQ(f->Evaluate(75.5).ToUtf8(), "gut");
        // 75.6 is above the first limit and below 100, so it falls into the gap between the two
        // rules.
        EXPECT_EQ(f->Evaluate(75.6).ToUtf8(), "");

        // The second frame never gets FillRatingTexts, so the rules it writes back can only come
        // from the settings it read.
        auto g = MakeFrame();
        Read(*g, expected);
        EXPECT_EQ(Written(*g), expected);
        EXPECT_EQ(g->Evaluate(100.0).ToUtf8(), "größer = schlecht");
    }
}

TEST(AssessmentTest, StoredCountsDecideWhatIsRead) {
    struct Case {
        const char* Name;
        std::vector<std::string> Text;
        std::vector<Rule> Expected;
    };
    // The rules as FillRatingTexts leaves them, expected whenever the stored count is missing, not
    // a number or not positive.
    const std::vector<Rule> form = {{Le, "100", "gut"}, {">", "100", "schlecht"}};
    // The count alone decides whether the rules are replaced: an operator or rating stored without
    // a positive count is ignored. With a count of 1 and no other key, the row becomes "<", "50"
    // and an empty rating.
    const std::vector<Case> cases = {
        {"no count keeps the rules", {"AssessmentOperator_0=>"}, form},
        {"count 0 keeps the rules", {"AssessmentCount=0", "Assessment_0=x"}, form},
        {"negative count keeps the rules", {"AssessmentCount=-3"}, form},
        {"count that is no number keeps the rules", {"AssessmentCount=zwei"}, form},
        {"missing keys take their defaults", {"AssessmentCount=1"}, {{"<", "50", ""}}},
        {"some keys missing",
         {"AssessmentCount=2", "AssessmentValue_0=12", "Assessment_1=b"},
         {{"<", "12", ""}, {"<", "50", "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto f = MakeFrame();
        f->FillRatingTexts();
        Read(*f, c.Text);
        const std::vector<Rule> got = Rules(*f);
        // The sizes have to match before the loop, which uses one index for both lists.
        ASSERT_EQ(got.size(), c.Expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Op, c.Expected[i].Op);
            EXPECT_EQ(got[i].Limit, c.Expected[i].Limit);
            EXPECT_EQ(got[i].Rating, c.Expected[i].Rating);
        }
    }
}

TEST(AssessmentTest, ReadingStopsAtOneHundredRules) {
    std::vector<Rule> many;
    // The limit and rating carry the row number, so the last rating shows which rules were kept:
    // with rows 0 to 99 it is "r99".
    for (int i = 0; i < 150; ++i)
        many.push_back({"<", std::to_string(i), "r" + std::to_string(i)});
    auto f = MakeFrame();
    Read(*f, Stored(many));
    std::vector<Rule> got = Rules(*f);
    ASSERT_EQ(got.size(), 100u);
    EXPECT_EQ(got.back().Rating, "r99");
    // A huge count with no rules behind it costs no more than 100 rows.
    Read(*f, {"AssessmentCount=2147483647"});
    got = Rules(*f);
    ASSERT_EQ(got.size(), 100u);
    // Row 99 has no keys of its own, so it carries the default limit.
    EXPECT_EQ(got[99].Limit, "50");
}

// The last argument of UserClickButton selects the button: 0 moves the rule up, 1 moves it down, 2
// inserts a new rule in front of it and 3 deletes it. The expected order is followed through the
// ratings A, B and C.
TEST(AssessmentTest, ButtonsMoveInsertAndDeleteTheFocusedRule) {
    auto f = MakeFrame();
    TcxTreeList* t = f->cxTreeList_Assessment;
    // Both rules hold for 50: the upper one decides, until the lower moves up.
    Read(*f, Stored({{"<", "100", "A"}, {"<", "60", "B"}, {"<", "10", "C"}}));
    EXPECT_EQ(f->Evaluate(50).ToUtf8(), "A");
    ASSERT_TRUE(t->UserClickButton(t->Items(1), f->cxCol_Buttons, 0));
    EXPECT_EQ(f->Evaluate(50).ToUtf8(), "B");
    // The focus follows the moved rule to its new row, so a further click would act on the same
    // rule.
    EXPECT_EQ(t->FocusedNode(), t->Items(0));
    // The first cannot move up, the last not down.
    ASSERT_TRUE(t->UserClickButton(t->Items(0), f->cxCol_Buttons, 0));
    ASSERT_TRUE(t->UserClickButton(t->Items(2), f->cxCol_Buttons, 1));
    std::vector<Rule> got = Rules(*f);
    ASSERT_EQ(got.size(), 3u);
    // Only the first click changed the order, from ABC to BAC; the two clicks at the ends left it
    // alone.
    EXPECT_EQ(got[0].Rating + got[1].Rating + got[2].Rating, "BAC");
    // Down from the first, then in front of the last: a new rule.
    ASSERT_TRUE(t->UserClickButton(t->Items(0), f->cxCol_Buttons, 1));
    EXPECT_EQ(t->FocusedNode(), t->Items(1));
    // The order is A, B, C again by now, so inserting in front of row 2 gives A, B, the new rule,
    // C.
    ASSERT_TRUE(t->UserClickButton(t->Items(2), f->cxCol_Buttons, 2));
    got = Rules(*f);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].Rating + got[1].Rating + got[3].Rating, "ABC");
    EXPECT_EQ(got[2].Op, "<");
    EXPECT_EQ(got[2].Limit, "50");
    EXPECT_EQ(got[2].Rating, "<Bewertung>");
    // 40 lies below the new rule's limit of 50 too, but A stands higher and still decides.
    EXPECT_EQ(f->Evaluate(40).ToUtf8(), "A");
    EXPECT_EQ(MessagesShown(), 0);

    // Delete asks; Cancel keeps the row, OK deletes it.
    DialogService().PushAnswer(IDCANCEL);
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    ASSERT_TRUE(t->UserClickButton(t->Items(0), f->cxCol_Buttons, 3));
    EXPECT_EQ(t->Count(), 4);
    ASSERT_EQ(MessagesShown(), 1);
    EXPECT_EQ(DialogService().Asked()[0].Text.ToUtf8(), "Wirklich löschen?");
    EXPECT_EQ(DialogService().Asked()[0].Caption.ToUtf8(), "Frage");
    // Each pass deletes the top row: A, then B, then the inserted rule, which leaves C alone.
    for (int left = 3; left >= 1; --left) {
        DialogService().PushAnswer(IDOK);
        ASSERT_TRUE(t->UserClickButton(t->Items(0), f->cxCol_Buttons, 3));
        EXPECT_EQ(t->Count(), left);
    }
    EXPECT_EQ(Rules(*f)[0].Rating, "C");
    // The last rule stays, without a question.
    const int asked = MessagesShown();
    ASSERT_TRUE(t->UserClickButton(t->Items(0), f->cxCol_Buttons, 3));
    EXPECT_EQ(t->Count(), 1);
    EXPECT_EQ(MessagesShown(), asked);
    // No queued answer may be left over: one Cancel and three OKs were supplied, one for each
    // question.
    EXPECT_EQ(DialogService().PendingAnswers(), 0);
}

// The frame's own texts and the rating texts of the form come from the text
// domain "Balancer"; a new rule is named after the rating column as shown.
TEST(AssessmentTest, TextsFollowTheUsersLanguage) {
    // The catalogue is in place before the frame is built and its ratings are filled in, so both
    // steps can pick up the translations. It lasts until the end of the test.
    ScopedCatalogue english("Balancer",
                            {{"Bewertung des Unwuchtergebnisses im Bericht (100% = Toleranzwert)",
                              "Rating of the result (100% = tolerance)"},
                             {"Vergleich", "Comparison"},
                             {"% Toleranz", "% tolerance"},
                             {"Bewertung", "Rating"},
                             {"gut", "good"},
                             {"schlecht", "poor"}});
    auto f = MakeFrame();
    f->FillRatingTexts();
    EXPECT_EQ(f->Label_Assessment->Caption().ToUtf8(), "Rating of the result (100% = tolerance)");
    EXPECT_EQ(f->cxCol_Op->Caption.ToUtf8(), "Comparison");
    EXPECT_EQ(f->cxCol_Percent->Caption.ToUtf8(), "% tolerance");
    EXPECT_EQ(f->cxCol_Assess->Caption.ToUtf8(), "Rating");
    EXPECT_EQ(f->Evaluate(100.0).ToUtf8(), "good");
    EXPECT_EQ(f->Evaluate(101.0).ToUtf8(), "poor");
    TcxTreeList* t = f->cxTreeList_Assessment;
    // Inserting in front of row 0 puts the new rule first. Its rating is the translated caption in
    // angle brackets, "<Rating>", where the untranslated frame gives "<Bewertung>".
    ASSERT_TRUE(t->UserClickButton(t->Items(0), f->cxCol_Buttons, 2));
    EXPECT_EQ(Rules(*f)[0].Rating, "<Rating>");
}

} // namespace assessment_test

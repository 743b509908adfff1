// The assessment rules of the balancing report: an ordered list of rules,
// each comparing the result in per cent of the plane's tolerance with a
// limit; the rating text of the first rule that holds is the rating. The
// rules live only in the frame's table, every cell as text.
#pragma once

#include "Controls.h"
#include "UnicodeString.h"

class ConfigIOT;
class TLabel;
class TStringList;
class TcxTreeList;
class TcxTreeListColumn;
class TcxTreeListNode;

// At most this many rules are read from settings.
inline constexpr int MaxAssessmentRules = 100;

class TFrame_Assessment : public TFrame {
public:
    explicit TFrame_Assessment(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Assessment"; }

    // The two rules of the form in the user's language.
    void FillRatingTexts();
    // The rating text of the first rule, in row order, that holds for x (per
    // cent of the tolerance); empty when none holds.
    UnicodeString Evaluate(double x);
    // Appends the count and the three lines of every rule.
    void GetConfiguration(TStringList* lines);
    // Replaces the rules by the stored ones; without a stored count (or 0)
    // the rules shown stay.
    void SetConfiguration(ConfigIOT* config);

    // 0 move up, 1 move down, 2 insert, 3 delete, on the focused row.
    void cxCol_ButtonsPropertiesButtonClick(TObject* Sender, int AButtonIndex);

    TLabel* Label_Assessment = nullptr;
    TcxTreeList* cxTreeList_Assessment = nullptr;
    TcxTreeListColumn* cxCol_Op = nullptr;
    TcxTreeListColumn* cxCol_Percent = nullptr;
    TcxTreeListColumn* cxCol_Assess = nullptr;
    TcxTreeListColumn* cxCol_Buttons = nullptr;

private:
    TcxTreeListNode* AddRule(const UnicodeString& op, const UnicodeString& limit,
                             const UnicodeString& rating);
    void SetRule(TcxTreeListNode* node, const UnicodeString& op, const UnicodeString& limit,
                 const UnicodeString& rating);
    // Exchanges the rules of two rows; the focus goes with the focused rule.
    void SwapRules(int a, int b);
};

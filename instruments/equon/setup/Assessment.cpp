/*
 * Edits an ordered table of rating rules and finds the rating for a result. Evaluate goes through
 * the rows from the top and takes the first rule that holds, so the order of rows is part of their
 * meaning and the row buttons can change it. The tree list is the only store: evaluation, loading,
 * saving and the buttons all work on its cells. Limits loaded or added here stay text and are
 * parsed when needed.
 */
#include "Assessment.h"

#include "BalancerText.h"
#include "Classes.h"
#include "Dialogs.h"
#include "Inihelper.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TreeList.h"

namespace {

// These strings serve as combo entries, as stored text and as the values Holds compares with, so
// changing one would stop rules already stored from matching.
const char* const LessEqual = "\u2264";
const char* const GreaterEqual = "\u2265";

// Limit text as the user's locale writes it, else with the other separator,
// so that rules stored under another locale still hold.
bool ReadLimit(const UnicodeString& text, double& value) {
    // With a decimal comma set, "12.5" fails the first attempt and is read as 12.5 by the second.
    TFormatSettings fs = UserFormatSettings();
    if (TryStrToFloat(text, value, fs))
        return true;
    fs.DecimalSeparator = fs.DecimalSeparator == u',' ? u'.' : u',';
    return TryStrToFloat(text, value, fs);
}

// The result stands on the left and the limit on the right, so x = 100 does not satisfy "> 100".
// An unknown operator never holds, which makes Evaluate pass over its rule.
bool Holds(const UnicodeString& op, double x, double v) {
    if (op == "<")
        return x < v;
    if (op == ">")
        return x > v;
    if (op == LessEqual)
        return x <= v;
    if (op == GreaterEqual)
        return x >= v;
    return false;
}

// Key("AssessmentValue", 0) gives "AssessmentValue_0"; saving and loading both build their names
// here and so stay in step.
UnicodeString Key(const char* name, int i) {
    return UnicodeString(name) + "_" + IntToStr(i);
}

} // namespace

TFrame_Assessment::TFrame_Assessment(TComponent* AOwner) : TFrame(AOwner) {
    SetName("Frame_Assessment");
    SetBounds(0, 0, 420, 260);

    Label_Assessment = new TLabel(this);
    Label_Assessment->SetName("Label_Assessment");
    Label_Assessment->SetParent(this);
    Label_Assessment->SetCaption(
        BalancerTr("Bewertung des Unwuchtergebnisses im Bericht (100% = Toleranzwert)"));
    Label_Assessment->SetBounds(8, 8, 404, 16);

    cxTreeList_Assessment = new TcxTreeList(this);
    cxTreeList_Assessment->SetName("cxTreeList_Assessment");
    cxTreeList_Assessment->SetParent(this);
    cxTreeList_Assessment->SetBounds(8, 30, 404, 222);
    // Column captions are no control captions: translating the frame as a
    // component would leave them German, so they are translated here.

    cxCol_Op = cxTreeList_Assessment->CreateColumn();
    cxCol_Op->Caption = BalancerTr("Vergleich");
    cxCol_Op->Kind = ckComboText;
    cxCol_Op->Alignment = taCenter;
    cxCol_Op->Width = 70;
    // Holds knows exactly these four operators; a new entry needs a branch there.
    for (const char* op : {"<", LessEqual, GreaterEqual, ">"})
        cxCol_Op->Items.Add(op);

    cxCol_Percent = cxTreeList_Assessment->CreateColumn();
    cxCol_Percent->Caption = BalancerTr("% Toleranz");
    cxCol_Percent->Kind = ckSpinFloat;
    cxCol_Percent->Alignment = taCenter;
    cxCol_Percent->MaxValue = 1000;
    cxCol_Percent->Width = 80;
    // A limit stored under the other separator holds as read by Evaluate,
    // so it is shown as that number, not as the 0 the spin format makes of
    // it; a text that is no number is shown as it stands.
    cxCol_Percent->OnGetDisplayText = [](TcxTreeListColumn* column, TcxTreeListNode* node,
                                         UnicodeString& text) {
        if (!node)
            return;
        const TcxValue value = node->Values(column->ItemIndex());
        // Empty cells and real numbers keep the text the column has made for them; only stored
        // text is reworked.
        if (value.IsNull() || value.IsNumber())
            return;
        double limit = 0.0;
        const UnicodeString stored = value.AsString();
        text = ReadLimit(stored.Trim(), limit) ? FloatToStr(limit) : stored;
    };

    cxCol_Assess = cxTreeList_Assessment->CreateColumn();
    cxCol_Assess->Caption = BalancerTr("Bewertung");
    cxCol_Assess->Kind = ckText;
    cxCol_Assess->Width = 150;

    cxCol_Buttons = cxTreeList_Assessment->CreateColumn();
    cxCol_Buttons->Kind = ckButtons;
    // The four buttons are up, down, insert and delete, numbered 0 to 3 in the click handler.
    cxCol_Buttons->ButtonCount = 4;
    cxCol_Buttons->Width = 96;
    cxCol_Buttons->OnButtonClick = [this](TObject* sender, int index) {
        cxCol_ButtonsPropertiesButtonClick(sender, index);
    };

    // The rules of the form until settings are read.
    AddRule(LessEqual, "100", "gut");
    // Together with the rule above this rates every finite result: 100 is met by the first, 100.1
    // falls through to this one.
    AddRule(">", "100", "schlecht");
}

TcxTreeListNode* TFrame_Assessment::AddRule(const UnicodeString& op, const UnicodeString& limit,
                                            const UnicodeString& rating) {
    TcxTreeListNode* node = cxTreeList_Assessment->Add();
    SetRule(node, op, limit, rating);
    return node;
}

void TFrame_Assessment::SetRule(TcxTreeListNode* node, const UnicodeString& op,
                                const UnicodeString& limit, const UnicodeString& rating) {
    node->SetValues(cxCol_Op->ItemIndex(), op);
    node->SetValues(cxCol_Percent->ItemIndex(), limit);
    node->SetValues(cxCol_Assess->ItemIndex(), rating);
}

// Goes by position, not by content: the first two rows get these ratings in the current language,
// whatever they held before. Missing rows are skipped.
void TFrame_Assessment::FillRatingTexts() {
    if (cxTreeList_Assessment->Count() > 0)
        cxTreeList_Assessment->Items(0)->SetValues(cxCol_Assess->ItemIndex(), BalancerTr("gut"));
    if (cxTreeList_Assessment->Count() > 1)
        cxTreeList_Assessment->Items(1)->SetValues(cxCol_Assess->ItemIndex(),
                                                   BalancerTr("schlecht"));
}

// Earlier rows win. With "< 50" placed above "≤ 100", a result of 30 takes the rating of the first
// and 80 that of the second. If no rule holds, the rating is empty.
UnicodeString TFrame_Assessment::Evaluate(double x) {
    for (int i = 0; i < cxTreeList_Assessment->Count(); ++i) {
        TcxTreeListNode* node = cxTreeList_Assessment->Items(i);
        const UnicodeString op = node->Values(cxCol_Op->ItemIndex()).AsString();
        double limit = 0.0;
        // A limit that is no number makes its rule not hold.
        if (!ReadLimit(node->Values(cxCol_Percent->ItemIndex()).AsString().Trim(), limit))
            continue;
        if (Holds(op, x, limit))
            return node->Values(cxCol_Assess->ItemIndex()).AsString();
    }
    return UnicodeString();
}

// Writes the count, then three lines per rule. Limits go out as the cell's text, in whichever
// decimal separator that has, and ReadLimit copes with either on return.
void TFrame_Assessment::GetConfiguration(TStringList* lines) {
    if (!lines)
        return;
    const int count = cxTreeList_Assessment->Count();
    lines->Add("AssessmentCount=" + IntToStr(count));
    for (int i = 0; i < count; ++i) {
        TcxTreeListNode* node = cxTreeList_Assessment->Items(i);
        lines->Add(Key("AssessmentOperator", i) + "=" +
                   node->Values(cxCol_Op->ItemIndex()).AsString());
        lines->Add(Key("AssessmentValue", i) + "=" +
                   node->Values(cxCol_Percent->ItemIndex()).AsString());
        lines->Add(Key("Assessment", i) + "=" + node->Values(cxCol_Assess->ItemIndex()).AsString());
    }
}

void TFrame_Assessment::SetConfiguration(ConfigIOT* config) {
    if (!config)
        return;
    int count = config->Read("AssessmentCount", 0);
    // A missing, zero or negative count keeps the present rules, so loading cannot leave the table
    // empty.
    if (count <= 0)
        return;
    // A damaged count costs no more than the most rules the table takes.
    if (count > MaxAssessmentRules)
        count = MaxAssessmentRules;
    // Cleared only after the count has been accepted. Keys missing for a rule are filled in as
    // "<", "50" and an empty rating.
    cxTreeList_Assessment->Clear();
    for (int i = 0; i < count; ++i)
        AddRule(config->Read(Key("AssessmentOperator", i), "<"),
                config->Read(Key("AssessmentValue", i), "50"),
                config->Read(Key("Assessment", i), ""));
}

// Exchanges the cell contents while both nodes keep their places, then moves the focus to the
// other node so that it stays with the rule. Both indices must name existing rows.
void TFrame_Assessment::SwapRules(int a, int b) {
    TcxTreeListNode* na = cxTreeList_Assessment->Items(a);
    TcxTreeListNode* nb = cxTreeList_Assessment->Items(b);
    for (const TcxTreeListColumn* col : {cxCol_Op, cxCol_Percent, cxCol_Assess}) {
        const TcxValue v = na->Values(col->ItemIndex());
        na->SetValues(col->ItemIndex(), nb->Values(col->ItemIndex()));
        nb->SetValues(col->ItemIndex(), v);
    }
    if (na->Focused())
        cxTreeList_Assessment->SetFocusedNode(nb);
    else if (nb->Focused())
        cxTreeList_Assessment->SetFocusedNode(na);
}

void TFrame_Assessment::cxCol_ButtonsPropertiesButtonClick(TObject*, int AButtonIndex) {
    // The buttons act on the focused row; the sender is not consulted, and without focus nothing
    // happens.
    TcxTreeListNode* node = cxTreeList_Assessment->FocusedNode();
    if (!node)
        return;
    const int row = node->Index();
    const int count = cxTreeList_Assessment->Count();
    switch (AButtonIndex) {
    case 0:
        // The top rule cannot go higher, so the click has no effect there.
        if (row > 0)
            SwapRules(row, row - 1);
        break;
    case 1:
        if (row + 1 < count)
            SwapRules(row, row + 1);
        break;
    case 2: {
        // The rows from the focused one on move down by one; the focus
        // stays with the rule that had it.
        cxTreeList_Assessment->Add();
        // Copies from the end upwards so that no row is overwritten before it has been moved. With
        // count 3 and row 1, row 2 goes to 3 and row 1 to 2, which frees row 1. The appended row
        // has index count, as count was taken before the Add.
        for (int i = count; i > row; --i) {
            TcxTreeListNode* to = cxTreeList_Assessment->Items(i);
            TcxTreeListNode* from = cxTreeList_Assessment->Items(i - 1);
            for (const TcxTreeListColumn* col : {cxCol_Op, cxCol_Percent, cxCol_Assess})
                to->SetValues(col->ItemIndex(), from->Values(col->ItemIndex()));
        }
        // node is still the row at the old position, so the new rule lands above the one that was
        // focused. Its rating is the column caption in angle brackets, to be overwritten by the
        // user.
        SetRule(node, "<", "50", "<" + cxCol_Assess->Caption + ">");
        cxTreeList_Assessment->SetFocusedNode(cxTreeList_Assessment->Items(row + 1));
        break;
    }
    // The count is tested first, so no question appears for a single rule. Keeping one rule also
    // means that a saved table has a count SetConfiguration accepts.
    case 3:
        // The last rule cannot be deleted.
        if (count > 1 && MessageBox(Handle(), BalancerTr("Wirklich löschen?"), BalancerTr("Frage"),
                                    MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
            cxTreeList_Assessment->Delete(node);
        break;
    default:
        break;
    }
}

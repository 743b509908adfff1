// The layout check on small forms: what it must report and what it must let
// pass.
#include "LayoutCheck.h"
#include "UiCoreTestSupport.h"

#include <functional>
#include <set>
#include <string>

namespace {

using LayoutCheckTest = UiCoreTest;
using layout_check::LayoutFindings;

class SmallForm : public TForm {
public:
    explicit SmallForm(TComponent* owner) : TForm(owner) {
        SetName("Form_Small");
        SetBounds(0, 0, 400, 300);
    }
};

int Measured(const TControl* c, const char* text) {
    return TextMeasurer::Instance().TextWidth(c->Font(), text);
}

struct LayoutCase {
    const char* what;
    std::function<void(TForm*)> build;
    std::set<std::string> keys;
};

TEST_F(LayoutCheckTest, ReportsOverlapsCutTextsAndControlsOutsideTheirParent) {
    const LayoutCase cases[] = {
        {"two buttons side by side",
         [](TForm* f) {
             PlaceControl<TButton>(f, f, "A", 10, 10, 80, 25, "Start");
             PlaceControl<TButton>(f, f, "B", 90, 10, 80, 25, "Stopp");
         },
         {}},
        {"two buttons one pixel over each other",
         [](TForm* f) {
             PlaceControl<TButton>(f, f, "A", 10, 10, 80, 25, "Start");
             PlaceControl<TButton>(f, f, "B", 89, 34, 80, 25, "Stopp");
         },
         {"overlap Form_Small.A / Form_Small.B"}},
        {"a hidden control under a shown one",
         [](TForm* f) {
             PlaceControl<TButton>(f, f, "A", 10, 10, 80, 25, "Start");
             PlaceControl<TButton>(f, f, "B", 10, 10, 80, 25, "Stopp")->Hide();
         },
         {}},
        {"a control and its own child",
         [](TForm* f) {
             auto* panel = PlaceControl<TPanel>(f, f, "P", 10, 10, 200, 100);
             PlaceControl<TButton>(f, panel, "A", 10, 10, 80, 25, "Start");
         },
         {}},
        {"a label floating on a client-filling panel",
         [](TForm* f) {
             PlaceControl<TPanel>(f, f, "Back", 0, 0, 10, 10)->SetAlign(alClient);
             PlaceControl<TLabel>(f, f, "L", 10, 10, 80, 25, "Wert");
         },
         {}},
        {"a label over a client-filling page control",
         [](TForm* f) {
             auto* pages = PlaceControl<TPageControl>(f, f, "Pages", 0, 0, 10, 10);
             pages->SetAlign(alClient);
             (new TTabSheet(f))->SetPageControl(pages);
             PlaceControl<TLabel>(f, f, "L", 10, 10, 80, 25, "Wert");
         },
         {"overlap Form_Small.Pages / Form_Small.L"}},
        {"zoom buttons on a client-filling drawing surface",
         [](TForm* f) {
             PlaceControl<TImage>(f, f, "Surface", 0, 0, 10, 10)->SetAlign(alClient);
             PlaceControl<TSpeedButton>(f, f, "ZoomIn", 20, 0, 16, 16, "+");
         },
         {}},
        {"buttons with neither glyph nor caption",
         [](TForm* f) {
             PlaceControl<TSpeedButton>(f, f, "Filter", 0, 0, 23, 22);
             PlaceControl<TSpeedButton>(f, f, "Spaced", 30, 0, 23, 22, " ");
             PlaceControl<TBitBtn>(f, f, "Copy", 60, 0, 34, 24);
             // A glyph cleared to nothing shows nothing either.
             auto* cleared = PlaceControl<TBitBtn>(f, f, "Cleared", 100, 0, 34, 24);
             cleared->Glyph.SetSize(16, 16);
             cleared->Glyph.SetSize(0, 0);
         },
         {"blank Form_Small.Filter", "blank Form_Small.Spaced", "blank Form_Small.Copy",
          "blank Form_Small.Cleared"}},
        {"buttons with a glyph or a caption",
         [](TForm* f) {
             PlaceControl<TSpeedButton>(f, f, "Filter", 0, 0, 23, 22)->Glyph.SetSize(16, 16);
             PlaceControl<TSpeedButton>(f, f, "Caption", 70, 0, 23, 22, "A");
             PlaceControl<TBitBtn>(f, f, "Copy", 100, 0, 34, 24)->Glyph.SetSize(16, 16);
             PlaceControl<TBitBtn>(f, f, "Zoom", 140, 0, 80, 24, "Spreizen");
             PlaceControl<TBitBtn>(f, f, "Ok", 230, 0, 80, 24)->SetKind(bkOK);
         },
         {}},
        {"a tree whose rows and labels do not fit, with its scroll bars",
         [](TForm* f) {
             auto* tree = PlaceControl<TTreeView>(f, f, "Tree", 0, 0, 120, 60);
             TTreeNode* top = tree->Items()->Add(nullptr, "Zondar Q7");
             for (int i = 0; i < 8; ++i)
                 tree->Items()->AddChild(top, "Lager A (DemoAcc 1001)");
             tree->FullExpand();
         },
         {}},
        {"a panel over a captioned aligned panel",
         [](TForm* f) {
             PlaceControl<TPanel>(f, f, "Top", 0, 0, 10, 30, "Kanal")->SetAlign(alTop);
             PlaceControl<TPanel>(f, f, "Lamp", 300, 5, 50, 20);
         },
         {"overlap Form_Small.Top / Form_Small.Lamp"}},
        {"a group box wholly below the window: its compact view",
         [](TForm* f) { PlaceControl<TGroupBox>(f, f, "G", 8, 300, 200, 60, "Filter"); },
         {}},
        {"a group box straddling the window's bottom",
         [](TForm* f) { PlaceControl<TGroupBox>(f, f, "G", 8, 280, 200, 60, "Filter"); },
         {"outside Form_Small.G"}},
        {"a bevel framing buttons",
         [](TForm* f) {
             PlaceControl<TBevel>(f, f, "Frame", 5, 5, 200, 40);
             PlaceControl<TButton>(f, f, "A", 10, 10, 80, 25, "Start");
         },
         {}},
        {"the pages of a page control: only the active one shows",
         [](TForm* f) {
             auto* pages = PlaceControl<TPageControl>(f, f, "Pages", 0, 0, 300, 200);
             for (const char* name : {"One", "Two"}) {
                 auto* sheet = new TTabSheet(f);
                 sheet->SetName(name);
                 sheet->SetCaption(name);
                 sheet->SetPageControl(pages);
                 PlaceControl<TButton>(f, sheet, UnicodeString(name) + "Button", 10, 10, 80, 25,
                                       "Start");
             }
             pages->SetActivePageIndex(1);
         },
         {}},
        {"a tab caption in a fixed tab width too narrow for it",
         [](TForm* f) {
             auto* pages = PlaceControl<TPageControl>(f, f, "Pages", 0, 0, 300, 200);
             pages->TabWidth = 40;
             auto* sheet = new TTabSheet(f);
             sheet->SetCaption("Auswertung");
             sheet->SetPageControl(pages);
         },
         {"text Form_Small.Pages tab \"Auswertung\""}},
        {"tabs running past the page control's right edge scroll behind its arrows",
         [](TForm* f) {
             auto* pages = PlaceControl<TPageControl>(f, f, "Pages", 0, 0, 120, 100);
             for (const char* name : {"Messung", "Auswertung"}) {
                 auto* sheet = new TTabSheet(f);
                 sheet->SetCaption(name);
                 sheet->SetPageControl(pages);
             }
         },
         {}},
        {"a page control too narrow for its active tab beside the arrows",
         [](TForm* f) {
             auto* pages = PlaceControl<TPageControl>(f, f, "Pages", 0, 0, 70, 100);
             for (const char* name : {"Messung", "Auswertung"}) {
                 auto* sheet = new TTabSheet(f);
                 sheet->SetCaption(name);
                 sheet->SetPageControl(pages);
             }
             pages->SetActivePageIndex(1);
         },
         {"text Form_Small.Pages tab \"Auswertung\" right edge"}},
        {"groups below a compact view, under the footer stacked above them",
         [](TForm* f) {
             PlaceControl<TGroupBox>(f, f, "Settings", 8, 270, 200, 80, "Eingang");
             auto* footer = PlaceControl<TPanel>(f, f, "Footer", 0, 0, 400, 40);
             footer->SetAlign(alBottom);
         },
         {}},
        {"a group over the footer it crosses at the bottom",
         [](TForm* f) {
             auto* footer = PlaceControl<TPanel>(f, f, "Footer", 0, 0, 400, 40);
             footer->SetAlign(alBottom);
             PlaceControl<TGroupBox>(f, f, "Settings", 8, 270, 200, 80, "Eingang");
         },
         {"outside Form_Small.Settings"}},
        {"a group whose top shows above the footer",
         [](TForm* f) {
             PlaceControl<TGroupBox>(f, f, "Settings", 8, 250, 200, 80, "Eingang");
             auto* footer = PlaceControl<TPanel>(f, f, "Footer", 0, 0, 400, 40);
             footer->SetAlign(alBottom);
         },
         {"outside Form_Small.Settings"}},
        {"a button off the window's right edge",
         [](TForm* f) { PlaceControl<TButton>(f, f, "Stop", 350, 10, 80, 25, "Stop"); },
         {"outside Form_Small.Stop"}},
        {"a label above its group box",
         [](TForm* f) {
             auto* group = PlaceControl<TGroupBox>(f, f, "G", 10, 10, 200, 100, "Kanal");
             PlaceControl<TLabel>(f, group, "L", 10, -5, 50, 15, "cc 1001");
         },
         {"outside Form_Small.G.L"}},
        {"a scroll box's child beyond its edge",
         [](TForm* f) {
             auto* box = PlaceControl<TScrollBox>(f, f, "S", 10, 10, 100, 100);
             PlaceControl<TButton>(f, box, "Far", 10, 300, 80, 25, "Start");
         },
         {}},
        {"a fixed label exactly as wide as its text",
         [](TForm* f) {
             auto* label = PlaceFixedLabel(f, f, "L", 10, 10, 10, 17, "Abklingzeit");
             label->SetWidth(Measured(label, "Abklingzeit"));
         },
         {}},
        {"a fixed label a pixel narrower than its text",
         [](TForm* f) {
             auto* label = PlaceFixedLabel(f, f, "L", 10, 10, 10, 17, "Abklingzeit");
             label->SetWidth(Measured(label, "Abklingzeit") - 1);
         },
         {"text Form_Small.L"}},
        {"narrow labels that wrap or size themselves",
         [](TForm* f) {
             PlaceFixedLabel(f, f, "Wrap", 10, 10, 30, 60, "Alle Instrumente stoppen")->WordWrap =
                 true;
             PlaceControl<TLabel>(f, f, "Auto", 10, 80, 5, 17, "Alle Instrumente stoppen");
         },
         {}},
        {"captions of buttons, check boxes, group boxes and panels cut",
         [](TForm* f) {
             PlaceControl<TButton>(f, f, "B", 10, 10, 40, 25, "Alle Instrumente stoppen");
             PlaceControl<TCheckBox>(f, f, "C", 10, 40, 60, 17, "Exp. Abklingzeit");
             PlaceControl<TRadioButton>(f, f, "R", 10, 60, 60, 17, "zwischen Grenzen");
             PlaceControl<TGroupBox>(f, f, "G", 10, 80, 50, 50, "Kennwert Anzeige");
             PlaceControl<TPanel>(f, f, "P", 10, 140, 30, 20, "Kennwert");
             PlaceControl<TSpeedButton>(f, f, "S", 10, 170, 20, 20, "System");
         },
         {"text Form_Small.B", "text Form_Small.C", "text Form_Small.R", "text Form_Small.G",
          "text Form_Small.P", "text Form_Small.S"}},
        {"the same captions with room",
         [](TForm* f) {
             PlaceControl<TButton>(f, f, "B", 10, 10, 200, 25, "Alle Instrumente stoppen");
             PlaceControl<TCheckBox>(f, f, "C", 10, 40, 200, 17, "Exp. Abklingzeit");
             PlaceControl<TGroupBox>(f, f, "G", 10, 80, 200, 50, "Kennwert Anzeige");
         },
         {}},
        {"tree list column heads",
         [](TForm* f) {
             auto* tree = PlaceControl<TcxTreeList>(f, f, "T", 10, 10, 300, 100);
             TcxTreeListColumn* wide = tree->CreateColumn();
             wide->Caption = "Name";
             wide->Width = 120;
             TcxTreeListColumn* narrow = tree->CreateColumn();
             narrow->Caption = "zwischen Grenzen";
             narrow->Width = 40;
         },
         {"text Form_Small.T column \"zwischen Grenzen\""}},
        {"string grid heads",
         [](TForm* f) {
             auto* grid = PlaceControl<TStringGrid>(f, f, "Grid", 10, 10, 300, 100);
             grid->SetColCount(2);
             grid->ColWidths[0] = 120;
             grid->ColWidths[1] = 30;
             grid->Cells[0][0] = "Kanal";
             grid->Cells[1][0] = "Exp. Abklingzeit";
             grid->Cells[1][1] = "a long value in a body row";
         },
         {"text Form_Small.Grid head \"Exp. Abklingzeit\""}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        SmallForm form(nullptr);
        c.build(&form);
        std::set<std::string> keys;
        for (const auto& finding : LayoutFindings(&form)) {
            keys.insert(finding.key);
            EXPECT_FALSE(finding.detail.empty());
        }
        EXPECT_EQ(keys, c.keys);
    }
}

TEST_F(LayoutCheckTest, AReportNamesRectanglesAndText) {
    SmallForm form(nullptr);
    PlaceControl<TButton>(&form, &form, "A", 10, 10, 80, 25, "Start");
    PlaceControl<TButton>(&form, &form, "B", 50, 20, 80, 25, "Stopp");
    const auto findings = LayoutFindings(&form);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].detail,
              "Form_Small.A [10,10 - 90,35] \"Start\" and Form_Small.B [50,20 - 130,45] \"Stopp\"");
}

} // namespace

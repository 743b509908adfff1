// The layout check on small forms: what it must report and what it must let
// pass.
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "LayoutCheck.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "UiCoreTestSupport.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

using LayoutCheckTest = UiCoreTest;
using layout_check::LayoutFindings;

class SmallForm : public TForm {
public:
    explicit SmallForm(TComponent* owner) : TForm(owner) {
        // The name is the first part of every key expected below. The bounds matter as well: cases
        // place controls against a right edge of 400 and a bottom of 300.
        SetName("Form_Small");
        SetBounds(0, 0, 400, 300);
    }
};

// Stands for the bitmap buttons of the instrument windows' own controls:
// its face and, when it has one, its bitmap.
class BitmapButton : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // The name given out differs from the C++ class name, so code that asks for ClassName sees the
    // one returned here.
    UnicodeString ClassName() const override { return "VAzBitmapButton"; }
    TBitmap Glyph;
    void Paint(TCanvas& canvas) override {
        canvas.Brush.Color = clBtnFace;
        canvas.FillRect(ClientRect());
        // A glyph without width is left out, and then the button shows nothing but its face.
        if (Glyph.Width() > 0)
            canvas.Draw(2, 2, Glyph);
    }
};

int Measured(const TControl* c, const char* text) {
    // Measuring with the control's own font keeps the exact-fit cases true whichever font the
    // machine provides.
    return TextMeasurer::Instance().TextWidth(c->Font(), text);
}

// One form to build and the exact set of keys the check must give for it. An empty set means that
// nothing may be reported, so an extra finding fails a case just as a lost one does.
struct LayoutCase {
    const char* what;
    std::function<void(TForm*)> build;
    std::set<std::string> keys;
};

// Many cases come in pairs that differ in one property, one reported and one let pass, and so mark
// the border of a rule. A key starts with the kind of finding, followed by the path of names from
// the form down to the control.
TEST_F(LayoutCheckTest, ReportsOverlapsCutTextsAndControlsOutsideTheirParent) {
    const LayoutCase cases[] = {
        {"two buttons side by side",
         [](TForm* f) {
             PlaceControl<TButton>(f, f, "A", 10, 10, 80, 25, "Start");
             // A covers columns 10 to 89 and B starts at 90. Touching edges share no pixel.
             PlaceControl<TButton>(f, f, "B", 90, 10, 80, 25, "Stopp");
         },
         {}},
        {"two buttons one pixel over each other",
         [](TForm* f) {
             PlaceControl<TButton>(f, f, "A", 10, 10, 80, 25, "Start");
             // A ends with column 89 and row 34, so the two buttons have just the pixel (89, 34)
             // in common. An overlap key names the control created first in front.
             PlaceControl<TButton>(f, f, "B", 89, 34, 80, 25, "Stopp");
         },
         {"overlap Form_Small.A / Form_Small.B"}},
        {"a hidden control under a shown one",
         [](TForm* f) {
             PlaceControl<TButton>(f, f, "A", 10, 10, 80, 25, "Start");
             // Both have the same rectangle; only Hide keeps the pair from being an overlap.
             PlaceControl<TButton>(f, f, "B", 10, 10, 80, 25, "Stopp")->Hide();
         },
         {}},
        {"a control and its own child",
         [](TForm* f) {
             auto* panel = PlaceControl<TPanel>(f, f, "P", 10, 10, 200, 100);
             // The child's place counts from the panel's corner. Lying inside its own parent is no
             // overlap.
             PlaceControl<TButton>(f, panel, "A", 10, 10, 80, 25, "Start");
         },
         {}},
        {"a label floating on a client-filling panel",
         [](TForm* f) {
             // The alignment stretches the panel over the whole form, so the 10 x 10 given here
             // does not last. A panel without caption serves as a background for the label.
             PlaceControl<TPanel>(f, f, "Back", 0, 0, 10, 10)->SetAlign(alClient);
             PlaceControl<TLabel>(f, f, "L", 10, 10, 80, 25, "Wert");
         },
         {}},
        {"a label over a client-filling page control",
         [](TForm* f) {
             auto* pages = PlaceControl<TPageControl>(f, f, "Pages", 0, 0, 10, 10);
             pages->SetAlign(alClient);
             (new TTabSheet(f))->SetPageControl(pages);
             // The same label as in the case before, but a page control is no mere background,
             // even when it fills the form.
             PlaceControl<TLabel>(f, f, "L", 10, 10, 80, 25, "Wert");
         },
         {"overlap Form_Small.Pages / Form_Small.L"}},
        {"zoom buttons on a client-filling drawing surface",
         [](TForm* f) {
             PlaceControl<TImage>(f, f, "Surface", 0, 0, 10, 10)->SetAlign(alClient);
             // The button lies wholly on the image, which counts as a ground to put controls on.
             PlaceControl<TSpeedButton>(f, f, "ZoomIn", 20, 0, 16, 16, "+");
         },
         {}},
        {"buttons with neither glyph nor caption",
         [](TForm* f) {
             PlaceControl<TSpeedButton>(f, f, "Filter", 0, 0, 23, 22);
             // A caption of one space shows no more than an empty one, so this button is blank
             // too.
             PlaceControl<TSpeedButton>(f, f, "Spaced", 30, 0, 23, 22, " ");
             PlaceControl<TBitBtn>(f, f, "Copy", 60, 0, 34, 24);
             // A glyph cleared to nothing shows nothing either.
             auto* cleared = PlaceControl<TBitBtn>(f, f, "Cleared", 100, 0, 34, 24);
             cleared->Glyph.SetSize(16, 16);
             // The glyph had a size once, but what counts is its size at the time of the check.
             cleared->Glyph.SetSize(0, 0);
         },
         {"blank Form_Small.Filter", "blank Form_Small.Spaced", "blank Form_Small.Copy",
          "blank Form_Small.Cleared"}},
        {"bitmap buttons with and without their bitmap",
         [](TForm* f) {
             PlaceControl<BitmapButton>(f, f, "ZoomIn", 0, 0, 16, 16);
             // Only the size of the glyph is set and no pixel drawn, which is enough for the
             // button not to count as blank.
             PlaceControl<BitmapButton>(f, f, "ZoomOut", 20, 0, 16, 16)->Glyph.SetSize(12, 12);
         },
         {"blank Form_Small.ZoomIn"}},
        {"buttons with a glyph or a caption",
         [](TForm* f) {
             PlaceControl<TSpeedButton>(f, f, "Filter", 0, 0, 23, 22)->Glyph.SetSize(16, 16);
             PlaceControl<TSpeedButton>(f, f, "Caption", 70, 0, 23, 22, "A");
             PlaceControl<TBitBtn>(f, f, "Copy", 100, 0, 34, 24)->Glyph.SetSize(16, 16);
             PlaceControl<TBitBtn>(f, f, "Zoom", 140, 0, 80, 24, "Spreizen");
             // Neither caption nor glyph is given; the kind alone has to provide something to
             // show.
             PlaceControl<TBitBtn>(f, f, "Ok", 230, 0, 80, 24)->SetKind(bkOK);
         },
         {}},
        {"a tree whose rows and labels do not fit, with its scroll bars",
         [](TForm* f) {
             auto* tree = PlaceControl<TTreeView>(f, f, "Tree", 0, 0, 120, 60);
             TTreeNode* top = tree->Items()->Add(nullptr, "Zondar Q7");
             for (int i = 0; i < 8; ++i)
                 tree->Items()->AddChild(top, "Lager A (DemoAcc 1001)");
             // Without expanding, the eight children would stay out of sight and only the top row
             // would be looked at. Nine rows in a height of 60 run past the bottom, which a tree
             // may do since it scrolls.
             tree->FullExpand();
         },
         {}},
        {"a panel over a captioned aligned panel",
         [](TForm* f) {
             PlaceControl<TPanel>(f, f, "Top", 0, 0, 10, 30, "Kanal")->SetAlign(alTop);
             // The lamp covers rows 5 to 24 and so lies inside the 30 rows of the top panel.
             // Unlike the bare background panel further up, this one has a caption of its own.
             PlaceControl<TPanel>(f, f, "Lamp", 300, 5, 50, 20);
         },
         {"overlap Form_Small.Top / Form_Small.Lamp"}},
        {"a group box wholly below the window: its compact view",
         [](TForm* f) { PlaceControl<TGroupBox>(f, f, "G", 8, 300, 200, 60, "Filter"); },
         {}},
        {"a group box straddling the window's bottom",
         [](TForm* f) { PlaceControl<TGroupBox>(f, f, "G", 8, 280, 200, 60, "Filter"); },
         {"outside Form_Small.G"}},
        {"a label without text where a list box stands",
         [](TForm* f) {
             PlaceControl<TComboBox>(f, f, "Measurement", 4, 100, 300, 21);
             // The rectangles do cross, rows 102 to 117 against 100 to 120, but a label with an
             // empty text draws nothing that could hide or be hidden.
             PlaceFixedLabel(f, f, "Question", 4, 102, 380, 16, "");
         },
         {}},
        {"a bevel framing buttons",
         [](TForm* f) {
             // Bevel and button are siblings with crossing rectangles, so this passes only because
             // a bevel is taken as a frame around others.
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
                 // Both buttons have the same place on their sheets. The sheet's name goes into
                 // the button's name to keep the two apart under their common owner, the form.
                 PlaceControl<TButton>(f, sheet, UnicodeString(name) + "Button", 10, 10, 80, 25,
                                       "Start");
             }
             pages->SetActivePageIndex(1);
         },
         {}},
        {"a tab caption in a fixed tab width too narrow for it",
         [](TForm* f) {
             auto* pages = PlaceControl<TPageControl>(f, f, "Pages", 0, 0, 300, 200);
             // A fixed width holds whatever the caption needs. The sheet has no name here, and the
             // key tells the tab by its caption instead.
             pages->TabWidth = 40;
             auto* sheet = new TTabSheet(f);
             sheet->SetCaption("Auswertung");
             sheet->SetPageControl(pages);
         },
         {"text Form_Small.Pages tab \"Auswertung\""}},
        {"tabs running past the page control's right edge scroll behind its arrows",
         [](TForm* f) {
             // TabWidth is left alone here. The tabs may run past the 120 pixels, since the arrows
             // bring them into view.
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
             // The second page is made active because its tab is the one that must be readable. In
             // 70 pixels, less the arrows, its caption is cut, and the key says at which edge.
             pages->SetActivePageIndex(1);
         },
         {"text Form_Small.Pages tab \"Auswertung\" right edge"}},
        {"groups below a compact view, under the footer stacked above them",
         [](TForm* f) {
             PlaceControl<TGroupBox>(f, f, "Settings", 8, 270, 200, 80, "Eingang");
             auto* footer = PlaceControl<TPanel>(f, f, "Footer", 0, 0, 400, 40);
             // The footer takes rows 260 to 299. The group starts at row 270 and was created
             // earlier, so the footer lies over all of it that is inside the window.
             footer->SetAlign(alBottom);
         },
         {}},
        {"a group over the footer it crosses at the bottom",
         [](TForm* f) {
             auto* footer = PlaceControl<TPanel>(f, f, "Footer", 0, 0, 400, 40);
             footer->SetAlign(alBottom);
             // Same places as before with the order turned round: the group now lies on top of the
             // footer, and its rows from 300 on are visibly cut off. Only that is reported, not
             // the crossing with the footer.
             PlaceControl<TGroupBox>(f, f, "Settings", 8, 270, 200, 80, "Eingang");
         },
         {"outside Form_Small.Settings"}},
        {"a group whose top shows above the footer",
         [](TForm* f) {
             // The group starts at 250 and the footer at 260, so ten rows show above it. A group
             // seen in part counts as running out of the window at row 330.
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
             // The top of -5 counts from the group box, which puts the label at row 5 of the form.
             // It is inside the window and still outside its parent, and the parent is what
             // counts.
             PlaceControl<TLabel>(f, group, "L", 10, -5, 50, 15, "cc 1001");
         },
         {"outside Form_Small.G.L"}},
        {"a scroll box's child beyond its edge",
         [](TForm* f) {
             auto* box = PlaceControl<TScrollBox>(f, f, "S", 10, 10, 100, 100);
             // Row 300 is far below the 100 rows of the box but can be scrolled to.
             PlaceControl<TButton>(f, box, "Far", 10, 300, 80, 25, "Start");
         },
         {}},
        {"a group past the bottom of a frame that scrolls, and of one that does not",
         [](TForm* f) {
             auto* scrolling = PlaceControl<TFrame>(f, f, "F", 10, 10, 150, 80);
             PlaceControl<TGroupBox>(f, scrolling, "G", 5, 40, 120, 100, "Filter");
             auto* fixed = PlaceControl<TFrame>(f, f, "Fixed", 170, 10, 150, 80);
             // Both groups end at row 140 of a frame 80 high. A frame scrolls unless told
             // otherwise, so just the one with scrolling switched off has a part nobody can reach.
             fixed->SetAutoScroll(false);
             PlaceControl<TGroupBox>(f, fixed, "H", 5, 40, 120, 100, "Filter");
         },
         {"outside Form_Small.Fixed.H"}},
        {"a label a scroll box cuts at its bottom edge",
         [](TForm* f) {
             auto* box = PlaceControl<TScrollBox>(f, f, "S", 10, 10, 150, 60);
             // The label covers rows 50 to 66 of a box 60 high, so its lower part is cut until the
             // user scrolls. The button below it makes sure there is something to scroll to.
             PlaceControl<TLabel>(f, box, "L", 5, 50, 100, 17, "Drehzahl");
             PlaceControl<TButton>(f, box, "Far", 5, 120, 80, 25, "Start");
         },
         {}},
        {"a fixed label exactly as wide as its text",
         [](TForm* f) {
             auto* label = PlaceFixedLabel(f, f, "L", 10, 10, 10, 17, "Abklingzeit");
             // The width of 10 was only a start: the label must exist before its font can be
             // measured. Exactly the width of the text is enough.
             label->SetWidth(Measured(label, "Abklingzeit"));
         },
         {}},
        {"a fixed label a pixel narrower than its text",
         [](TForm* f) {
             auto* label = PlaceFixedLabel(f, f, "L", 10, 10, 10, 17, "Abklingzeit");
             // One pixel less is already a fault, so the check allows no slack.
             label->SetWidth(Measured(label, "Abklingzeit") - 1);
         },
         {"text Form_Small.L"}},
        {"narrow labels that wrap or size themselves",
         [](TForm* f) {
             PlaceFixedLabel(f, f, "Wrap", 10, 10, 80, 60, "Alle Instrumente stoppen")->WordWrap =
                 true;
             // This label sizes itself to its text, so the width of 5 does not cut anything.
             PlaceControl<TLabel>(f, f, "Auto", 10, 80, 5, 17, "Alle Instrumente stoppen");
         },
         {}},
        {"a wrapping label narrower than one of its words",
         [](TForm* f) {
             // Wrapping breaks between words only, and 30 pixels do not hold the longest one. The
             // finding is of the kind "cut", not "text" as for a label on a single line.
             PlaceFixedLabel(f, f, "Wrap", 10, 10, 30, 60, "Alle Instrumente stoppen")->WordWrap =
                 true;
         },
         {"cut Form_Small.Wrap"}},
        {"captions of buttons, check boxes, group boxes and panels cut",
         [](TForm* f) {
             // Six kinds of control, each with a caption too long for it, and each must be
             // reported by itself.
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
             // Three of the six again, now 200 wide, to show that the room and not the kind of
             // control made the finding.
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
             // 40 pixels are too few for this head, while the first column has 120 for a short
             // one. The key adds the caption, as a column has no place in the path of names.
             narrow->Width = 40;
         },
         {"text Form_Small.T column \"zwischen Grenzen\""}},
        {"string grid heads",
         [](TForm* f) {
             auto* grid = PlaceControl<TStringGrid>(f, f, "Grid", 10, 10, 300, 100);
             grid->SetColCount(2);
             grid->ColWidths[0] = 120;
             // The narrow column cuts both its head and the body value below it. Cells takes the
             // column first and the row second, so Cells[1][0] is the head of this column and
             // Cells[1][1] the value under it.
             grid->ColWidths[1] = 30;
             grid->Cells[0][0] = "Kanal";
             grid->Cells[1][0] = "Exp. Abklingzeit";
             grid->Cells[1][1] = "a long value in a body row";
         },
         // A body cell cut shows only part of its value, as a head does.
         {"text Form_Small.Grid head \"Exp. Abklingzeit\"", "cut Form_Small.Grid"}},
        {"a label whose text starts at the window's left edge",
         [](TForm* f) { PlaceControl<TLabel>(f, f, "L", 0, 10, 80, 17, "www.example.com"); },
         {"edge Form_Small.L"}},
        {"the same label a few pixels in",
         [](TForm* f) { PlaceControl<TLabel>(f, f, "L", 3, 10, 80, 17, "www.example.com"); },
         {}},
        {"a button floated over a text of a drawing surface",
         [](TForm* f) {
             auto* surface = PlaceControl<TStatusBar>(f, f, "Surface", 0, 0, 10, 10);
             surface->SetAlign(alClient);
             // As a simple panel the bar draws a single text at its left. It stands for a surface
             // that paints its own text, and the button at columns 8 to 23 comes to lie on that
             // text.
             surface->SimplePanel = true;
             surface->SimpleText = "10000";
             PlaceControl<TSpeedButton>(f, f, "ZoomIn", 8, 4, 16, 16, "+");
         },
         {"hidden Form_Small.Surface under Form_Small.ZoomIn"}},
        {"the button beside the text",
         [](TForm* f) {
             auto* surface = PlaceControl<TStatusBar>(f, f, "Surface", 0, 0, 10, 10);
             surface->SetAlign(alClient);
             surface->SimplePanel = true;
             surface->SimpleText = "10000";
             // From column 60 on the button is clear of the short text, though it still lies on
             // the surface. So it is the covered text that is reported, not the covered surface.
             PlaceControl<TSpeedButton>(f, f, "ZoomIn", 60, 4, 16, 16, "+");
         },
         {}},
        {"owner-drawn status panels, one text running into the next panel",
         [](TForm* f) {
             auto* bar = PlaceControl<TStatusBar>(f, f, "Bar", 0, 0, 300, 20);
             for (int width : {40, 40, 100}) {
                 TStatusPanel* panel = bar->Panels()->Add();
                 panel->SetWidth(width);
                 // Only an owner-drawn panel is left to the handler below.
                 panel->Style = psOwnerDraw;
             }
             bar->OnDrawPanel = [](TStatusBar* b, TStatusPanel* panel, const TRect& r) {
                 // The panel's index picks the text, so there must be a text for every panel added
                 // above.
                 const char* texts[] = {"V: 100", "Echter Effektivwert", "Lager A"};
                 // The panels begin at 0, 40 and 80. The second text starts at 41 and is wider
                 // than its 40 pixels, so it runs on into the third panel. The key counts panels
                 // from 0 and so says panel 1.
                 b->Canvas().TextOut(r.Left + 1, r.Top + 1, texts[panel->Index()]);
             };
         },
         {"cut Form_Small.Bar panel 1"}},
        {"owner-drawn texts piled on one another",
         [](TForm* f) {
             auto* bar = PlaceControl<TStatusBar>(f, f, "Bar", 0, 0, 300, 20);
             TStatusPanel* panel = bar->Panels()->Add();
             panel->SetWidth(300);
             panel->Style = psOwnerDraw;
             bar->OnDrawPanel = [](TStatusBar* b, TStatusPanel*, const TRect& r) {
                 // A clear brush draws the letters without a ground, so the second text does not
                 // wipe out the first.
                 b->Canvas().Brush.Style = bsClear;
                 b->Canvas().TextOut(r.Left + 4, r.Top + 1, "55");
                 // Six pixels to the right and two down from the first text, less than the size of
                 // its two digits, so the two mix. The third text at 60 stands free. Both texts
                 // belong to one control, which is why the key names it twice.
                 b->Canvas().TextOut(r.Left + 10, r.Top + 3, "50");
                 b->Canvas().TextOut(r.Left + 60, r.Top + 1, "45");
             };
         },
         {"texts overlap Form_Small.Bar / Form_Small.Bar"}},
        {"a path longer than its edit box",
         [](TForm* f) {
             // An edit box has one line, so whatever does not fit into its 200 pixels is out of
             // sight.
             PlaceControl<TEdit>(f, f, "Folder", 8, 8, 200, 21)
                 ->SetText("/home/messung/Data/GKV-Messung 28-12-2026 07-46-39/GKV.csv");
         },
         {"cut Form_Small.Folder"}},
        {"a memo's line longer than its box, wrapped and not",
         [](TForm* f) {
             const char* line = "k-Faktoren fuer Schwingungsgesamtwert-Berechnung: 1.4, 1.4, 1.0";
             PlaceControl<TMemo>(f, f, "Wrapped", 8, 8, 260, 60)->Lines.Add(line);
             auto* plain = PlaceControl<TMemo>(f, f, "Plain", 8, 80, 260, 60);
             // Wrapping is on unless switched off: the first memo breaks the same line over
             // several rows and is not reported.
             plain->WordWrap = false;
             plain->Lines.Add(line);
         },
         {"cut Form_Small.Plain"}},
        {"rows of a list below its bottom",
         [](TForm* f) {
             // Ten rows need more than 50 pixels; like the tree, a list scrolls to them.
             auto* list = PlaceControl<TListBox>(f, f, "List", 8, 8, 200, 50);
             for (int i = 0; i < 10; ++i)
                 list->Items()->Add("Lager A");
         },
         {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, gone at the end of the round, so no control is left over for
        // the next one.
        SmallForm form(nullptr);
        c.build(&form);
        std::set<std::string> keys;
        for (const auto& finding : LayoutFindings(&form)) {
            // The set does away with the order of the findings and with repeats of a key.
            keys.insert(finding.key);
            EXPECT_FALSE(finding.detail.empty());
        }
        EXPECT_EQ(keys, c.keys);
    }
}

// The keys above say only what is wrong and where; this holds the wording of the detail.
// Rectangles read left, top, right, bottom: B at 50, 20 with a size of 80 x 25 ends at 130, 45.
TEST_F(LayoutCheckTest, AReportNamesRectanglesAndText) {
    SmallForm form(nullptr);
    PlaceControl<TButton>(&form, &form, "A", 10, 10, 80, 25, "Start");
    PlaceControl<TButton>(&form, &form, "B", 50, 20, 80, 25, "Stopp");
    const auto findings = LayoutFindings(&form);
    // Fatal on purpose, since the next check reads the first element.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].detail,
              "Form_Small.A [10,10 - 90,35] \"Start\" and Form_Small.B [50,20 - 130,45] \"Stopp\"");
}

// The form owns the sheet, while the page control shows it. The name is set so that the controls
// on the sheet get a readable path.
TTabSheet* PlaceSheet(TForm* f, TPageControl* pages, const char* name) {
    auto* sheet = new TTabSheet(f);
    sheet->SetName(name);
    sheet->SetCaption(name);
    sheet->SetPageControl(pages);
    return sheet;
}

// Faults that show only on a page behind another, on a nested page, or in
// the expanded view are found, each named with where; the window is left
// with the pages and the view it had.
TEST_F(LayoutCheckTest, EveryPageAndTheExpandedViewAreLookedAt) {
    SmallForm form(nullptr);
    auto* pages = PlaceControl<TPageControl>(&form, &form, "Pages", 0, 0, 400, 200);
    TTabSheet* one = PlaceSheet(&form, pages, "One");
    TTabSheet* two = PlaceSheet(&form, pages, "Two");
    PlaceControl<TButton>(&form, two, "A", 10, 10, 80, 25, "Start");
    // A and B share columns 50 to 89 and rows 20 to 34, a fault on the page "Two" only.
    PlaceControl<TButton>(&form, two, "B", 50, 20, 80, 25, "Stopp");
    auto* nested = PlaceControl<TPageControl>(&form, one, "Nested", 0, 0, 300, 150);
    TTabSheet* first = PlaceSheet(&form, nested, "First");
    TTabSheet* second = PlaceSheet(&form, nested, "Second");
    // This label lies two levels deep: it shows only when "One" and, inside it, "Second" are both
    // active.
    PlaceFixedLabel(&form, second, "Cut", 10, 10, 20, 17, "Abklingzeit");
    // The pages without faults are put in front, so a check of the window as it stands would find
    // nothing on them.
    pages->SetActivePage(one);
    nested->SetActivePage(first);
    // The expanded view shows a label too narrow for its text.
    auto* expand =
        PlaceControl<TButton>(&form, &form, "Button_Settings", 8, 250, 110, 25, "Erweitert >>");
    TLabel* extra = PlaceFixedLabel(&form, &form, "Extra", 150, 255, 20, 17, "Pretrigger");
    extra->Hide();
    expand->OnClick = [&](TObject*) {
        // The caption is the only memory of the view: each click reads it and turns it over, so
        // two clicks bring back caption and label as they were.
        const bool open = expand->Caption() == "Erweitert >>";
        expand->SetCaption(open ? "<< Nur Anzeige" : "Erweitert >>");
        extra->SetVisible(open);
    };

    const auto found = layout_check::AllViewsFindings(&form);
    // Keeps for each key the end of its detail, from the last " (" on, which tells the view. A
    // detail without such an end would make substr throw and fail the test.
    std::map<std::string, std::string> where;
    for (const auto& [key, detail] : found)
        where[key] = detail.substr(detail.rfind(" ("));
    // The whole map is compared, so a fault that is seen in several views has to be named with the
    // expected one, and no other key may turn up.
    EXPECT_EQ(
        where,
        (std::map<std::string, std::string>{
            {"overlap Form_Small.Pages.Two.A / Form_Small.Pages.Two.B", " (page \"Two\")"},
            {"text Form_Small.Pages.One.Nested.Second.Cut", " (page \"One\" page \"Second\")"},
            {"text Form_Small.Extra", " (expanded)"}}));
    // Looking at the other views means switching pages and clicking the button, and all of that
    // must be undone afterwards.
    EXPECT_EQ(pages->ActivePage(), one);
    EXPECT_EQ(nested->ActivePage(), first);
    EXPECT_EQ(expand->Caption(), "Erweitert >>");
    EXPECT_FALSE(extra->Visible());
}

} // namespace

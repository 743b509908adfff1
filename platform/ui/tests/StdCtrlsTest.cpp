/*
 * Tests of buttons, check boxes, radio buttons, edits, memos and labels, driven by direct calls
 * without a user at the screen. Handler behaviour is checked by attaching lambdas that count into
 * local variables, so whether a handler is attached before or after a state is set decides what
 * gets counted. Drawing is checked by calling Paint on the canvas of a TBitmap and reading its
 * pixels back. Controls placed on a form are created with that form as owner, while the parent
 * decides which radio buttons belong together and whose colour a label takes.
 */
#include "Buttons.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "UiCoreTestSupport.h"

#include <algorithm>
#include <functional>

namespace {

using StdCtrlsTest = UiCoreTest;

// Which programmatic change runs which handler, and how often.
struct HandlerCase {
    // Printed with a failed count, since the cases share the same two expectations.
    const char* change;
    // Builds its own control on the form it is given and adds to the two counters, which start at
    // zero for each case.
    std::function<void(TForm&, int& clicks, int& changes)> run;
    int clicks;
    int changes;
};

// Each case builds a control, changes it from code and compares the handler runs with the expected
// numbers. Both counters are checked in each case, so a click handler that runs during a text
// change would show up as well.
TEST_F(StdCtrlsTest, ProgrammaticChangesRunExactlyTheHandlersTheyShould) {
    // The initial state is set before OnClick is attached, so preparing the box is not counted and
    // just the change under test is.
    auto checkBox = [](TForm& f, int& clicks, bool initial) {
        auto* c = new TCheckBox(&f);
        c->SetParent(&f);
        c->SetChecked(initial);
        c->OnClick = [&clicks](TObject*) { ++clicks; };
        return c;
    };
    // As with the check box, the initial text goes in before OnChange is attached: replacing "a"
    // by "b" must count 1, not 2.
    auto edit = [](TForm& f, int& changes, const char* initial) {
        auto* e = new TEdit(&f);
        e->SetParent(&f);
        e->SetText(initial);
        e->OnChange = [&changes](TObject*) { ++changes; };
        return e;
    };
    const HandlerCase cases[] = {
        {"check box checked",
         [&](TForm& f, int& c, int&) { checkBox(f, c, false)->SetChecked(true); }, 1, 0},
        {"check box unchecked",
         [&](TForm& f, int& c, int&) { checkBox(f, c, true)->SetChecked(false); }, 1, 0},
        {"check box same state",
         [&](TForm& f, int& c, int&) { checkBox(f, c, true)->SetChecked(true); }, 0, 0},
        {"check box grayed",
         [&](TForm& f, int& c, int&) { checkBox(f, c, false)->SetState(cbGrayed); }, 1, 0},
        {"edit new text", [&](TForm& f, int&, int& ch) { edit(f, ch, "a")->SetText("b"); }, 0, 1},
        {"edit same text", [&](TForm& f, int&, int& ch) { edit(f, ch, "a")->SetText("a"); }, 0, 0},
        {"edit cleared", [&](TForm& f, int&, int& ch) { edit(f, ch, "a")->Clear(); }, 0, 1},
        {"edit selection replaced",
         [&](TForm& f, int&, int& ch) {
             auto* e = edit(f, ch, "abc");
             // Start 1 and length 1 select the "b" of "abc". Moving the selection must not count
             // as a change, so of the three setter calls just the replacement adds to the counter.
             e->SetSelStart(1);
             e->SetSelLength(1);
             e->SetSelText("X");
             EXPECT_EQ(e->Text(), "aXc");
         },
         0, 1},
        {"memo text",
         [&](TForm& f, int&, int& ch) {
             auto* m = new TMemo(&f);
             // Attached before the first text here, so the first SetText counts and the second,
             // with the same text, must not: 1 in all.
             m->OnChange = [&ch](TObject*) { ++ch; };
             m->SetText("a\r\nb");
             m->SetText("a\r\nb");
             // The pair \r\n is one line break, so there is no empty line between "a" and "b".
             EXPECT_EQ(m->Lines.Count(), 2);
         },
         0, 1},
        {"radio checked",
         [&](TForm& f, int& c, int&) {
             auto* r = new TRadioButton(&f);
             r->SetParent(&f);
             r->OnClick = [&c](TObject*) { ++c; };
             r->SetChecked(true);
         },
         1, 0},
        {"radio unchecked",
         [&](TForm& f, int& c, int&) {
             auto* r = new TRadioButton(&f);
             r->SetParent(&f);
             // Checked while no handler is attached, so the expected 0 speaks for the unchecking
             // alone.
             r->SetChecked(true);
             r->OnClick = [&c](TObject*) { ++c; };
             r->SetChecked(false);
         },
         0, 0},
        {"speed button down",
         [&](TForm& f, int& c, int&) {
             auto* s = new TSpeedButton(&f);
             s->SetParent(&f);
             s->SetGroupIndex(1);
             // Without this the only pressed button of the group could not come up again, and
             // SetDown(false) would not test a real change.
             s->SetAllowAllUp(true);
             s->OnClick = [&c](TObject*) { ++c; };
             s->SetDown(true);
             s->SetDown(false);
         },
         0, 0},
    };
    for (const HandlerCase& hc : cases) {
        // A new form for each case keeps the controls of one case, radio buttons above all, from
        // affecting the next.
        TForm form(nullptr);
        int clicks = 0, changes = 0;
        hc.run(form, clicks, changes);
        EXPECT_EQ(clicks, hc.clicks) << hc.change;
        EXPECT_EQ(changes, hc.changes) << hc.change;
    }
}

TEST_F(StdCtrlsTest, CheckingARadioButtonQuietlyUnchecksItsSiblingsOnly) {
    TForm form(nullptr);
    TRadioButton* r[3];
    int clicks[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        r[i] = new TRadioButton(&form);
        r[i]->SetParent(&form);
        // The index is captured by value, so each handler keeps its own slot of the array after
        // the loop has moved on.
        r[i]->OnClick = [&clicks, i](TObject*) { ++clicks[i]; };
    }
    auto* group = new TGroupBox(&form);
    group->SetParent(&form);
    // Owned by the form like the other three but parented to the group box. It is checked first,
    // so it would lose its mark below if buttons were grouped by owner instead of parent.
    auto* elsewhere = new TRadioButton(&form);
    elsewhere->SetParent(group);
    elsewhere->SetChecked(true);

    r[0]->SetChecked(true);
    r[1]->Click(); // the user picks the second
    EXPECT_FALSE(r[0]->Checked());
    EXPECT_TRUE(r[1]->Checked());
    EXPECT_TRUE(elsewhere->Checked());
    // The one click comes from SetChecked(true). Losing the mark to the second button adds none,
    // which is the quiet part of the rule.
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 1);
    EXPECT_EQ(clicks[2], 0);
    r[1]->Click(); // already chosen: nothing
    EXPECT_EQ(clicks[1], 1);
}

// Two states alternate at first. With AllowGrayed the round from unchecked is grayed, then
// checked, so the third click gives cbGrayed and the fourth cbChecked.
TEST_F(StdCtrlsTest, UserClicksCycleTheCheckBoxState) {
    TCheckBox box(nullptr);
    int clicks = 0;
    box.OnClick = [&](TObject*) { ++clicks; };
    box.Click();
    EXPECT_EQ(box.State(), cbChecked);
    box.Click();
    EXPECT_EQ(box.State(), cbUnchecked);
    box.AllowGrayed = true;
    box.Click();
    EXPECT_EQ(box.State(), cbGrayed);
    // Grayed is a state of its own and does not read as checked.
    EXPECT_FALSE(box.Checked());
    box.Click();
    EXPECT_EQ(box.State(), cbChecked);
    // One run per click, even though each click also changes the state.
    EXPECT_EQ(clicks, 4);
}

TEST_F(StdCtrlsTest, SpeedButtonGroupsFollowGroupIndexAndAllowAllUp) {
    TForm form(nullptr);
    auto make = [&](int group) {
        auto* b = new TSpeedButton(&form);
        b->SetParent(&form);
        b->SetGroupIndex(group);
        return b;
    };
    TSpeedButton* a = make(1);
    TSpeedButton* b = make(1);
    TSpeedButton* c = make(2);
    TSpeedButton* plain = make(0);

    plain->SetDown(true);
    EXPECT_FALSE(plain->Down()); // group 0 never stays down
    a->SetDown(true);
    c->SetDown(true);
    // Pressing b releases a, which shares group 1, and leaves c in group 2 alone.
    b->SetDown(true);
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(b->Down());
    EXPECT_TRUE(c->Down()); // another group
    b->SetDown(false);
    EXPECT_TRUE(b->Down()); // the last one cannot come up without AllowAllUp

    // Set on a but read from b, and it is b that the click below must be able to raise.
    a->SetAllowAllUp(true); // shared by the group
    EXPECT_TRUE(b->AllowAllUp());
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    b->Click(); // the user raises it
    EXPECT_FALSE(b->Down());
    // A user's click runs OnClick even when it raises the button, whereas SetDown from code runs
    // none.
    EXPECT_EQ(clicks, 1);
}

TEST_F(StdCtrlsTest, SpeedButtonGlyphLetsTheFaceShowThroughItsBackground) {
    TForm form(nullptr);
    auto* b = new TSpeedButton(&form);
    b->SetParent(&form);
    b->SetBounds(0, 0, 23, 22);
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    // A 7 x 6 glyph: magenta background (its bottom-left pixel), one blue
    // pixel and one black, drawn centred at (8, 8).
    b->Glyph.SetSize(7, 6);
    // Magenta has equal red and blue parts, so the number means the same colour in either byte
    // order.
    b->Glyph.Canvas().Brush.Color = 0xFF00FF;
    b->Glyph.Canvas().FillRect(TRect{0, 0, 7, 6});
    // Neither marked pixel may be the bottom-left one, (0, 5), because that one names the colour
    // to be left out. In a 23 x 22 button the glyph starts at (23 - 7) / 2 = 8 and (22 - 6) / 2 =
    // 8, so this pixel lands at (11, 10).
    b->Glyph.SetPixel(3, 2, clBlue);
    b->Glyph.SetPixel(0, 0, clBlack);
    struct Case {
        bool down;
        TColor face;
    };
    // Up, the face has the button's colour.
    for (const Case c : {Case{true, clSilver}, Case{false, b->Color()}}) {
        SCOPED_TRACE(c.down);
        b->SetDown(c.down);
        // Stops here if the button did not take the state, as the face colour expected below would
        // then be the wrong one.
        ASSERT_EQ(b->Down(), c.down);
        TBitmap picture(23, 22);
        b->Paint(picture.Canvas());
        EXPECT_EQ(picture.Pixel(8 + 3, 8 + 2), ColorToRGB(clBlue));
        EXPECT_EQ(picture.Pixel(8, 8), ColorToRGB(clBlack));
        // Three magenta places of the glyph: one inside, the bottom-left corner and the
        // bottom-right corner. Each must show the face colour of the current state.
        for (TPoint p : {TPoint{8 + 1, 8 + 1}, TPoint{8, 8 + 5}, TPoint{8 + 6, 8 + 5}})
            EXPECT_EQ(picture.Pixel(p.X, p.Y), ColorToRGB(c.face)) << p.X << "," << p.Y;
    }
}

TEST_F(StdCtrlsTest, BitBtnGlyphStandsInTheMiddleWithoutCaptionAndLeftBesideOne) {
    TForm form(nullptr);
    auto* b = new TBitBtn(&form);
    b->SetParent(&form);
    b->SetBounds(0, 0, 30, 24);
    // A 16 x 16 glyph with one black pixel in its top-left corner.
    b->Glyph.SetSize(16, 16);
    b->Glyph.Canvas().Brush.Color = clBtnFace;
    b->Glyph.Canvas().FillRect(TRect{0, 0, 16, 16});
    // The single black pixel tells where the glyph's corner was drawn.
    b->Glyph.SetPixel(0, 0, clBlack);
    struct Case {
        const char* caption;
        int left;
    };
    // Without a caption the glyph is centred at (30 - 16) / 2 = 7. With one it moves to 4 pixels
    // from the left edge. The height is (24 - 16) / 2 = 4 in both cases.
    for (const Case c : {Case{"", (30 - 16) / 2}, Case{"Kopie", 4}}) {
        SCOPED_TRACE(c.caption);
        b->SetCaption(c.caption);
        TBitmap picture(30, 24);
        b->Paint(picture.Canvas());
        EXPECT_EQ(picture.Pixel(c.left, (24 - 16) / 2), ColorToRGB(clBlack));
    }
}

TEST_F(StdCtrlsTest, TypingGoesThroughKeyPressAndRespectsMaxLength) {
    TEdit e(nullptr);
    int changes = 0;
    e.OnChange = [&](TObject*) { ++changes; };
    // The key comes by reference, so the handler can replace a character or drop it by setting
    // zero before it reaches the text.
    e.OnKeyPress = [](TObject*, char16_t& key) {
        if (key == u'x')
            key = 0; // dropped
        if (key == u',')
            key = u'.';
    };
    e.MaxLength = 4;
    // Four keys give three characters: "1" stays, "x" is dropped, the comma becomes a point and
    // "5" stays. That makes three changes.
    e.TypeText("1x,5");
    EXPECT_EQ(e.Text(), "1.5");
    EXPECT_EQ(e.SelStart(), 3);
    EXPECT_TRUE(e.Modified);
    // Three characters stand already and MaxLength is 4, so "6" fits while "7" and "8" are refused
    // without a change.
    e.TypeText("678");
    EXPECT_EQ(e.Text(), "1.56");
    e.TypeText("\b");
    EXPECT_EQ(e.Text(), "1.5");
    // Three from the first typing, one for the "6" and one for the backspace; dropped and refused
    // keys count nothing.
    EXPECT_EQ(changes, 5);
    // With everything selected the typed character replaces the text instead of being added to it.
    e.SelectAll();
    e.TypeText("0");
    EXPECT_EQ(e.Text(), "0");
    e.ReadOnly = true;
    e.TypeText("9");
    EXPECT_EQ(e.Text(), "0");
    // Programmatic text is not cut to MaxLength.
    e.SetText("123456");
    EXPECT_EQ(e.Text(), "123456");
}

TEST_F(StdCtrlsTest, ButtonsEndModalFormsThroughTheirModalResult) {
    TForm form(nullptr);
    auto* ok = new TBitBtn(&form);
    ok->SetParent(&form);
    ok->SetKind(bkOK);
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_EQ(ok->ModalResult, mrOk);
    auto* close = new TBitBtn(&form);
    close->SetParent(&form);
    close->SetKind(bkClose);
    // Must be queued before ShowModal, which runs it in place of a user; the click then ends the
    // modal loop with the button's result.
    DialogService().PushModal([ok](TForm&) { ok->Click(); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    // Shown without a modal loop this time: the close button must hide the form by itself.
    form.Show();
    close->Click();
    EXPECT_FALSE(form.Visible());
}

TEST_F(StdCtrlsTest, AutoSizedLabelTakesTheMeasuredTextSize) {
    TLabel label(nullptr);
    label.SetCaption("Messwert 12,5 mV");
    // Measured with the label's own font, since another font would give another size.
    TSize size = TextMeasurer::Instance().TextExtent(label.Font(), "Messwert 12,5 mV");
    EXPECT_EQ(label.Width(), size.cx);
    EXPECT_EQ(label.Height(), size.cy);
    label.SetAutoSize(false);
    label.SetCaption("x");
    // "x" is much narrower, so an unchanged width proves that the label no longer follows its
    // caption.
    EXPECT_EQ(label.Width(), size.cx);
}

TEST_F(StdCtrlsTest, UprightLabelTextRunsUpwardsCentredInItsBox) {
    TLabel label(nullptr);
    // Switched off first, or the caption could resize the 40 x 200 box that the checks below rely
    // on.
    label.SetAutoSize(false);
    label.Font().Color = clBlue;
    // In tenths of a degree: 900 is a quarter turn anticlockwise, which makes the text read
    // upwards.
    label.Font().Orientation = 900;
    // Left and top are set on purpose: upright text is expected in the middle of the box all the
    // same.
    label.Alignment = taLeftJustify;
    label.Layout = tlTop;
    label.SetBounds(0, 0, 40, 200);
    label.SetCaption("m/s^2 Beschleunigung");
    TBitmap bitmap(label.Width(), label.Height());
    bitmap.Canvas().Brush.Color = clWhite;
    bitmap.Canvas().FillRect(TRect{0, 0, label.Width(), label.Height()});
    // A transparent label leaves the white ground as it is, so a pixel that is not white belongs
    // to the text.
    label.Transparent = true;
    label.Paint(bitmap.Canvas());
    // The box around the text's pixels: tall and narrow, in the middle.
    int left = label.Width(), right = -1, top = label.Height(), bottom = -1;
    for (int y = 0; y < label.Height(); ++y)
        for (int x = 0; x < label.Width(); ++x)
            if (bitmap.Pixel(x, y) != ColorToRGB(clWhite)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The limits start inverted, left at 40 and right at -1, so a label that drew nothing fails
    // here and not in the sums below.
    ASSERT_GE(right, left);
    EXPECT_GT(bottom - top, 3 * (right - left));
    EXPECT_NEAR((left + right) / 2.0, label.Width() / 2.0, 4.0);
    EXPECT_NEAR((top + bottom) / 2.0, label.Height() / 2.0, 4.0);
}

} // namespace

TEST_F(StdCtrlsTest, AFixedLabelKeepsItsBoundsWhateverItsCaption) {
    TForm form(nullptr);
    // A label placed the usual way sizes itself to its first caption...
    auto* sized = PlaceControl<TLabel>(&form, &form, "Sized", 4, 4, 150, 36, "0");
    EXPECT_LT(sized->Width(), 150);
    // ...a fixed one keeps the box it was given, for short and long texts.
    for (const char* caption : {"0", "", "Eine lange Beschriftung, breiter als das Feld selbst"}) {
        auto* fixed = PlaceFixedLabel(&form, &form, "Fixed", 4, 44, 150, 36, caption);
        // Right and bottom are 4 + 150 = 154 and 44 + 36 = 80.
        EXPECT_EQ(fixed->BoundsRect(), TRect(4, 44, 154, 80)) << caption;
        fixed->SetCaption("12.34");
        EXPECT_EQ(fixed->BoundsRect(), TRect(4, 44, 154, 80)) << caption;
        EXPECT_FALSE(fixed->AutoSize());
        // Each round places a label of the same name in the same spot, so the previous one is
        // removed first.
        delete fixed;
    }
}

// A label on a coloured panel shows the panel's colour behind its text, as
// long as it has not been given a colour of its own.
TEST_F(StdCtrlsTest, ALabelShowsItsParentsColourUntilGivenItsOwn) {
    TForm form(nullptr);
    auto* panel = PlaceControl<TPanel>(&form, &form, "Panel", 0, 0, 100, 40, "");
    // The caption is empty so that the pixel read in the middle, (50, 20), is background and not a
    // letter.
    auto* label = PlaceFixedLabel(&form, panel, "Label", 0, 0, 100, 40, "");
    EXPECT_TRUE(label->ParentColor());
    // Set after the label was placed, so the label has to follow a later change and not just copy
    // the colour once.
    panel->SetColor(clRed);
    EXPECT_EQ(label->Color(), clRed);
    TBitmap bitmap(label->Width(), label->Height());
    label->Paint(bitmap.Canvas());
    EXPECT_EQ(bitmap.Pixel(50, 20), ColorToRGB(clRed));

    label->SetColor(clYellow);
    EXPECT_FALSE(label->ParentColor());
    panel->SetColor(clLime);
    EXPECT_EQ(label->Color(), clYellow);
    // Painted over the red picture from before, so yellow in the middle means that the label
    // filled its background again.
    label->Paint(bitmap.Canvas());
    EXPECT_EQ(bitmap.Pixel(50, 20), ColorToRGB(clYellow));
}

namespace {

// The rows of a label's picture that hold ink, as runs of rows: one run a
// line of text.
int StdCtrlsInkLines(TLabel& label, int* rightmost) {
    TBitmap bitmap(label.Width(), label.Height());
    label.Paint(bitmap.Canvas());
    // System colours are resolved to plain RGB first, because that is what Pixel is compared with.
    const TColor face = ColorToRGB(label.Color());
    int runs = 0;
    bool inRun = false;
    *rightmost = -1;
    for (int y = 0; y < label.Height(); ++y) {
        bool ink = false;
        for (int x = 0; x < label.Width(); ++x)
            if (bitmap.Pixel(x, y) != face) {
                ink = true;
                *rightmost = std::max(*rightmost, x);
            }
        // A run is counted where an inked row follows one without ink: blank, ink, ink, blank, ink
        // gives 2. Two lines of text count separately only if at least one blank row lies between
        // them.
        runs += ink && !inRun ? 1 : 0;
        inRun = ink;
    }
    return runs;
}

} // namespace

// A long text in a word-wrapping label goes onto as many lines as it needs
// within the label's width; line breaks start new lines with or without it.
TEST_F(StdCtrlsTest, LabelTextWrapsAtSpacesAndBreaksAtLineBreaks) {
    TForm form(nullptr);
    const char* text = "Messung laeuft. Nach dem Ablauf der Messdauer werden die Messwerte "
                       "in den Messwertspeicher uebertragen.";
    auto* label = PlaceFixedLabel(&form, &form, "Wrapped", 0, 0, 240, 80, text);
    label->WordWrap = true;
    // One pixel is enough, as the canvas serves for measuring and nothing is drawn on it.
    TBitmap probe(1, 1);
    // WrapWords measures with the canvas's font, so it must be the label's for the breaks to fall
    // in the same places.
    probe.Canvas().Font = label->Font();
    const std::vector<UnicodeString> expected = WrapWords(probe.Canvas(), text, 240);
    // Makes sure the text really wraps; with a single line the comparison below would prove
    // little.
    ASSERT_GE(expected.size(), 3u);
    for (const UnicodeString& line : expected)
        EXPECT_LE(probe.Canvas().TextWidth(line), 240) << line.ToUtf8();
    int rightmost = 0;
    EXPECT_EQ(StdCtrlsInkLines(*label, &rightmost), static_cast<int>(expected.size()));
    EXPECT_LT(rightmost, 240);

    // Without WordWrap only the line breaks make lines; a single line stays one.
    label->WordWrap = false;
    // Both \r\n and a lone \n end a line, which gives three lines here.
    label->SetCaption("Erste Zeile\r\nZweite Zeile\nDritte");
    EXPECT_EQ(StdCtrlsInkLines(*label, &rightmost), 3);
    label->SetCaption("Eine Zeile");
    EXPECT_EQ(StdCtrlsInkLines(*label, &rightmost), 1);
}

namespace {

// A description such as "X: Wd<tab>Y: Wd": each piece after a tab starts at
// the next stop, eight average letters apart, and no tab is drawn as a glyph.
TEST_F(StdCtrlsTest, AMemoSetsTextAfterATabAtTheNextTabStop) {
    TMemo memo(nullptr);
    memo.SetBounds(0, 0, 300, 40);
    // The leading tab puts even the first piece at a stop, so the three pieces start at stops 1, 2
    // and 3.
    memo.Lines.Add("\tX: Wd\tY: Wd\tZ: Wk");
    TBitmap drawn(memo.Width(), memo.Height());
    memo.Paint(drawn.Canvas());

    // The expected picture is built by hand: background, frame, then each piece at its computed
    // place. A tab drawn as a glyph, or a piece off by one pixel, would make the pictures differ.
    TBitmap expected(memo.Width(), memo.Height());
    TCanvas& canvas = expected.Canvas();
    canvas.Brush.Color = memo.Color();
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(TRect{0, 0, memo.Width(), memo.Height()});
    canvas.Brush.Color = clGray;
    canvas.FrameRect(TRect{0, 0, memo.Width(), memo.Height()});
    canvas.Font = memo.Font();
    canvas.Brush.Style = bsClear;
    const int letters =
        TextMeasurer::Instance().TextWidth(memo.Font(), "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLM"
                                                        "NOPQRSTUVWXYZ");
    // The string has 52 letters, so its width divided by 26 is twice the average, and adding 1
    // before halving rounds it. A width of 390 gives 15, then 16 / 2 = 8, and a stop of 64 pixels.
    const int stop = 8 * ((letters / 26 + 1) / 2);
    // A piece wider than a stop would push the next one to a later stop, and the fixed places
    // below would not hold.
    ASSERT_GT(stop, TextMeasurer::Instance().TextWidth(memo.Font(), "X: Wd"));
    // Text starts 3 pixels from the left and 2 from the top, and the stops are counted from that
    // inset, not from the memo's edge.
    canvas.TextOut(3 + stop, 2, "X: Wd");
    canvas.TextOut(3 + 2 * stop, 2, "Y: Wd");
    canvas.TextOut(3 + 3 * stop, 2, "Z: Wk");
    int differing = 0;
    // The outermost pixel on each side is left out, so the frame takes no part in the comparison.
    for (int y = 1; y < memo.Height() - 1; ++y)
        for (int x = 1; x < memo.Width() - 1; ++x)
            differing += drawn.Pixel(x, y) != expected.Pixel(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace

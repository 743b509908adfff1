// What the Analyse page draws itself: the value table's percentage marked by
// the shown event's rating, the coloured vertical axis tabs, and the save
// period edit that keeps a well-formed text.
#include "Din4150Rig.h"

#include "ComCtrls.h"
#include "Graphics.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "MaskEdit.h"
#include "Vr.h"
#include "Chart.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

namespace din4150_look2 {

int CountPixels(const TBitmap& p, const TRect& r, TColor colour) {
    const TColor rgb = ColorToRGB(colour);
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += p.Pixel(x, y) == rgb;
    return n;
}

// The drawn text's horizontal extent in a rectangle: the pixels that are
// not the fill (antialiased edges included).
std::pair<int, int> InkSpan(const TBitmap& p, const TRect& r, TColor fill) {
    const TColor rgb = ColorToRGB(fill);
    int lo = r.Right, hi = r.Left - 1;
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
        for (int x = r.Left + 1; x < r.Right - 1; ++x)
            if (p.Pixel(x, y) != rgb) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

// A DIN 4150-3 store: the overall result and one event whose table of the
// critical axis Y is filled.
class Din4150Look2Table : public ::testing::Test {
protected:
    Din4150Look2Table() : rig(din4150_rig::Options(132)) {
        mode.standard = 11;
        for (int i = 0; i < 2; ++i) {
            auto r = std::make_unique<ResultT>();
            r->mode = &mode;
            r->warningThreshold = 0.6;
            w.AddToStorage(std::move(r));
        }
        w.shown_critical_axis = 1;
        w.axis_channels[1]->eventMaxValue = 4.0;
        w.axis_channels[1]->eventGuideValue = 5.0;
        w.axis_channels[1]->eventSpare = 80.0;
        w.FillAnalysisValues(1);
        w.shown_time_data_file = "/data/Event_1.dat";
    }
    std::unique_ptr<TBitmap> Paint() {
        TStringGrid* t = w.analysis_axes[1].table;
        auto p = std::make_unique<TBitmap>(t->Width(), t->Height());
        t->Paint(p->Canvas());
        return p;
    }
    din4150_rig::Rig rig;
    TForm_Pellam4150& w = *rig.form;
    MeasurementModeT mode{0};
};

TEST_F(Din4150Look2Table, ThePercentageIsMarkedByTheSelectedEventsRatio) {
    TStringGrid* t = w.analysis_axes[1].table;
    ASSERT_EQ(w.StringGrid_Storage->RowCount(), 3);
    const TRect cell = t->CellRect(1, 5);
    ASSERT_GT(cell.Width(), 0);
    struct Case {
        int row; // of the storage grid
        double ratio;
        TColor mark; // clNone: the cell keeps the button face
    };
    // Red from a ratio of 1, yellow above the warning level (0.6); the
    // overall result's row marks nothing.
    for (const Case& c : {Case{2, 1.0, clRed}, Case{2, 1.7, clRed}, Case{2, 0.8, clYellow},
                          Case{2, 0.6, clNone}, Case{2, 0.2, clNone}, Case{1, 1.5, clNone}}) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.ratio));
        for (auto& r : w.measurementStorage)
            r->ratio = c.ratio;
        w.StringGrid_Storage->SetRow(c.row);
        auto p = Paint();
        TCanvas& canvas = t->Canvas();
        canvas.Font.SetHeight(12);
        const UnicodeString text = t->Cells[1][5];
        const int textWidth = canvas.TextWidth(text), textHeight = canvas.TextHeight(text);
        const TRect box{cell.Left, cell.Top, cell.Left + textWidth + 4,
                        std::min(cell.Bottom, cell.Top + textHeight + 1)};
        const TRect beside{box.Right + 2, cell.Top, cell.Right, cell.Bottom};
        ASSERT_GT(beside.Width(), 0);
        if (c.mark == clNone) {
            EXPECT_EQ(CountPixels(*p, cell, clRed) + CountPixels(*p, cell, clYellow), 0);
            EXPECT_EQ(p->Pixel(cell.Left + 1, cell.Top + 1), ColorToRGB(clBtnFace));
            EXPECT_GT(CountPixels(*p, cell, clBlack), 0);
            continue;
        }
        // The colour fills the text's box and nothing beside it.
        EXPECT_EQ(p->Pixel(cell.Left + 1, cell.Top + 1), ColorToRGB(c.mark));
        EXPECT_EQ(p->Pixel(box.Right - 1, box.Bottom - 1), ColorToRGB(c.mark));
        EXPECT_EQ(CountPixels(*p, beside, c.mark), 0);
        if (box.Bottom < cell.Bottom) {
            EXPECT_EQ(p->Pixel(cell.Left + 1, box.Bottom), ColorToRGB(clBtnFace));
        }
        // Red is written in white, yellow in black.
        const TColor ink = c.mark == clRed ? clWhite : clBlack;
        EXPECT_GT(CountPixels(*p, box, ink), 0);
    }
}

TEST_F(Din4150Look2Table, LabelsStandOnTheButtonFaceAndNothingIsDrawnWithoutData) {
    TStringGrid* t = w.analysis_axes[1].table;
    const TRect label = t->CellRect(0, 1);
    auto p = Paint();
    EXPECT_EQ(p->Pixel(label.Right - 2, label.Bottom - 2), ColorToRGB(clBtnFace));
    // The text begins 3 pixels in.
    const int first = InkSpan(*p, label, clBtnFace).first;
    EXPECT_GE(first, label.Left + 3);
    EXPECT_LE(first, label.Left + 5);

    w.shown_time_data_file = UnicodeString();
    p = Paint();
    EXPECT_EQ(CountPixels(*p, label, clBlack), 0);
    EXPECT_EQ(CountPixels(*p, t->CellRect(1, 5), clBlack), 0);
}

TEST(Din4150Look2Tabs, AxisTabsAreFilledOrWrittenInTheAxisColour) {
    din4150_rig::Rig rig(din4150_rig::Options(132));
    auto& w = *rig.form;
    TPageControl* pages = w.PageControl_Analyze;
    ASSERT_TRUE(pages->OwnerDraw);
    pages->SetActivePage(w.TabSheet_Signal_2);
    TBitmap p(pages->Width(), pages->Height());
    pages->Paint(p.Canvas());
    const TColor axis[] = {clNavy, clPurple, clGreen};
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const TRect r = pages->TabRect(pages->Pages(t)->TabIndex());
        const bool active = t == 1;
        const TColor fill = active ? axis[t] : clWindow;
        const TColor ink = active ? clWhite : axis[t];
        EXPECT_EQ(p.Pixel(r.Left + 1, r.Top + 1), ColorToRGB(fill));
        // The caption, bold in size 10, centred.
        TFont bold = pages->Font();
        bold.Size = 10;
        bold.Style = TFontStyles{fsBold};
        const UnicodeString caption = pages->Pages(t)->Caption();
        EXPECT_GT(CountPixels(p, r, ink), 0);
        const auto [lo, hi] = InkSpan(p, r, fill);
        ASSERT_LE(lo, hi);
        const int width = TextMeasurer::Instance().TextWidth(bold, caption);
        EXPECT_NEAR(hi - lo + 1, width, 2);
        EXPECT_NEAR((lo + hi + 1) / 2.0, (r.Left + r.Right) / 2.0, 2.0);
    }
    // "Info" keeps the control's colours, unbolded by the axis tabs before it.
    const TRect info = pages->TabRect(w.TabSheet_Info->TabIndex());
    EXPECT_EQ(p.Pixel(info.Left + 1, info.Top + 1), ColorToRGB(clBtnFace));
    EXPECT_EQ(CountPixels(p, info, clGreen), 0);
    EXPECT_GT(CountPixels(p, info, pages->Font().Color), 0);
    const auto [lo, hi] = InkSpan(p, info, clBtnFace);
    TFont plain = pages->Font();
    plain.Size = 10;
    EXPECT_NEAR(hi - lo + 1, TextMeasurer::Instance().TextWidth(plain, "Info"), 2);
}

bool Overlap(const TControl* a, const TControl* b) {
    const TRect r = a->BoundsRect(), q = b->BoundsRect();
    return r.Left < q.Right && q.Left < r.Right && r.Top < q.Bottom && q.Top < r.Bottom;
}

// Pixels of a control drawn on its own that are neither the button face nor
// the frame's light and dark edges: its glyph.
int GlyphPixels(TControl* c, TRect* inkBox = nullptr) {
    TBitmap p(c->Width(), c->Height());
    c->Paint(p.Canvas());
    int n = 0;
    TRect box{c->Width(), c->Height(), -1, -1};
    for (int y = 2; y < c->Height() - 2; ++y)
        for (int x = 2; x < c->Width() - 2; ++x)
            if (p.Pixel(x, y) != ColorToRGB(clBtnFace)) {
                ++n;
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    if (inkBox)
        *inkBox = box;
    return n;
}

TEST(Din4150Look2Buttons, ZoomButtonsShowPlusOrMinusAndStandAtTheirAxes) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    auto& w = *rig.form;
    // Freshly built, before the graphics page was ever shown.
    TChart* overview = w.Chart_Overview;
    const TRect plot = overview->ChartRect();
    for (VAzBitmapButton* b : {w.VrBButton_tZoomIn, w.VrBButton_tZoomOut}) {
        SCOPED_TRACE(b->Name().ToUtf8());
        EXPECT_GE(b->Top(), overview->BottomAxis()->PosLabelsOuter());
        EXPECT_LE(b->BoundsRect().Bottom, overview->ClientHeight());
    }
    EXPECT_EQ(w.VrBButton_tZoomOut->Left(), plot.Left);
    EXPECT_EQ(w.VrBButton_tZoomIn->BoundsRect().Right, plot.Right);
    for (VAzBitmapButton* b : {w.VrBButton_YZoomIn, w.VrBButton_YZoomOut}) {
        SCOPED_TRACE(b->Name().ToUtf8());
        EXPECT_LE(b->BoundsRect().Right, overview->LeftAxis()->PosLabelsOuter());
        EXPECT_GE(b->Left(), 0);
    }
    EXPECT_EQ(w.VrBButton_YZoomIn->Top(), plot.Top);
    EXPECT_EQ(w.VrBButton_YZoomOut->BoundsRect().Bottom, plot.Bottom);

    // Every zoom button of the window carries its sign: a bar, crossed for
    // zooming in.
    int buttons = 0;
    for (int i = 0; i < w.ComponentCount(); ++i) {
        auto* b = dynamic_cast<VAzBitmapButton*>(w.Components(i));
        if (!b)
            continue;
        ++buttons;
        SCOPED_TRACE(b->Name().ToUtf8());
        const bool in = b->Name().Pos("ZoomIn") > 0;
        TRect ink;
        ASSERT_GT(GlyphPixels(b, &ink), 0);
        EXPECT_GT(ink.Width(), 4);
        if (in) {
            EXPECT_EQ(ink.Height(), ink.Width());
        } else {
            EXPECT_LE(ink.Height(), 3);
        }
    }
    EXPECT_EQ(buttons, 4 + 3 * 12);
    // The copy and print buttons show a picture.
    EXPECT_GT(GlyphPixels(w.BitBtn_ChartOut), 30);
    EXPECT_GT(GlyphPixels(w.BitBtn_Print_Graphics), 30);
}

TEST(Din4150Look2Buttons, AnalysisChartsKeepUnitButtonsAndLabelsApart) {
    for (unsigned type : {129u, 132u}) {
        SCOPED_TRACE(type);
        din4150_rig::Rig rig(din4150_rig::Options(type));
        auto& w = *rig.form;
        MeasurementModeT mode{0};
        mode.standard = type == 129 ? 10 : 11;
        auto r = std::make_unique<ResultT>();
        r->mode = &mode;
        w.measurementStorage.push_back(std::move(r));
        w.LayoutAnalysisCharts();
        for (int a = 0; a < 3; ++a) {
            Pellam4150Channel& c = *w.axis_channels[a];
            auto& ax = w.analysis_axes[a];
            TChart* charts[3] = {ax.time_chart, ax.spectrum_chart, ax.guide_chart};
            TLabel* units[3] = {c.Label_Y1Axis, c.Label_Y2Axis, c.Label_Y3Axis};
            for (int k = 0; k < (type == 129 ? 2 : 3); ++k) {
                SCOPED_TRACE(charts[k]->Name().ToUtf8());
                TChart* chart = charts[k];
                TChartAxis* value = chart->CustomAxes()->Items(0);
                const TRect plot = chart->ChartRect();
                // The unit label ends above the top value label, which is
                // centred on the plot's top.
                const int labelHalf = value->LabelsHeight() > 0 ? value->LabelsHeight() / 2 : 7;
                EXPECT_EQ(units[k]->Parent(), chart->Parent());
                EXPECT_GE(units[k]->Top(), chart->Top());
                EXPECT_LE(units[k]->BoundsRect().Bottom - chart->Top(), plot.Top - labelHalf);
                // The buttons lie inside the chart, apart from each other.
                std::vector<TControl*> inside;
                for (int i = 0; i < chart->ControlCount(); ++i)
                    if (dynamic_cast<VAzBitmapButton*>(chart->Controls(i)))
                        inside.push_back(chart->Controls(i));
                ASSERT_EQ(inside.size(), 4u);
                for (std::size_t i = 0; i < inside.size(); ++i) {
                    const TRect b = inside[i]->BoundsRect();
                    EXPECT_TRUE(b.Left >= 0 && b.Top >= 0 && b.Right <= chart->ClientWidth() &&
                                b.Bottom <= chart->ClientHeight())
                        << inside[i]->Name().ToUtf8();
                    for (std::size_t j = i + 1; j < inside.size(); ++j)
                        EXPECT_FALSE(Overlap(inside[i], inside[j]))
                            << inside[i]->Name().ToUtf8() << " / " << inside[j]->Name().ToUtf8();
                    // Left of the value labels or below the time labels.
                    EXPECT_TRUE(b.Right <= value->PosLabelsOuter() ||
                                b.Top >= chart->BottomAxis()->PosLabelsOuter())
                        << inside[i]->Name().ToUtf8();
                }
            }
        }
    }
}

// The detail's caption as drawn: its ink lies in the panel's top edge, above
// every child, and nowhere in the panel's middle.
TEST(Din4150Look2Storage, TheDetailCaptionStandsInTheFramesTopEdge) {
    for (unsigned type : {129u, 131u}) {
        SCOPED_TRACE(type);
        din4150_rig::Rig rig(din4150_rig::Options(type));
        auto& w = *rig.form;
        TPanel* panel = w.Panel_Memo_Storage;
        panel->SetCaption(" Markiertes Ereignis ");
        TBitmap p(panel->Width(), panel->Height());
        panel->Paint(p.Canvas());
        const int lineHeight = TextMeasurer::Instance().TextHeight(panel->Font(), "0");
        const TRect edge{2, 0, panel->Width() / 2, lineHeight};
        const TRect middle{2, lineHeight + 1, panel->Width() - 2, panel->Height() - 2};
        EXPECT_GT(CountPixels(p, edge, panel->Font().Color), 0);
        EXPECT_EQ(CountPixels(p, middle, panel->Font().Color), 0);
        for (int i = 0; i < panel->ControlCount(); ++i) {
            TControl* c = panel->Controls(i);
            SCOPED_TRACE(c->Name().ToUtf8());
            EXPECT_GE(c->Top(), lineHeight);
            EXPECT_LE(c->BoundsRect().Bottom, panel->ClientHeight());
        }
    }
}

TEST(Din4150Look2Storage, Part2OverallAssessmentStandsBelowTheDetailWithWholeCells) {
    din4150_rig::Rig rig(din4150_rig::Options(129));
    auto& w = *rig.form;
    TStringGrid* overall = w.StringGrid_Memo_Storage3;
    overall->SetVisible(true);
    for (TControl* other : {static_cast<TControl*>(w.StringGrid_Memo_Storage),
                            static_cast<TControl*>(w.Label_MeasurementMode_Storage),
                            static_cast<TControl*>(w.Memo_Comment_Storage),
                            static_cast<TControl*>(w.Label_Comment_Storage)})
        EXPECT_FALSE(Overlap(overall, other)) << other->Name().ToUtf8();
    const TRect b = overall->BoundsRect();
    EXPECT_LE(b.Bottom, overall->Parent()->ClientHeight());
    // Every row shows, and the longest texts the assessment writes fit.
    int rows = 0;
    for (int r = 0; r < overall->RowCount(); ++r)
        rows += overall->RowHeights[r] + overall->GridLineWidth;
    EXPECT_GE(overall->Height(), rows);
    const TFont& font = overall->Font();
    auto fits = [&](int col, const char* text) {
        return TextMeasurer::Instance().TextWidth(font, text) + 4 <= overall->ColWidths[col];
    };
    EXPECT_TRUE(fits(0, "Gesamtbeurteilung: "));
    EXPECT_TRUE(fits(1, "KBFmax = 0.12345  >  Au = 0.300"));
    EXPECT_TRUE(fits(1, "KBFTr    = 0.12345  >  Ar  = 0.300"));
    EXPECT_LE(overall->ColWidths[0] + overall->ColWidths[1] + 2 * overall->GridLineWidth,
              overall->ClientWidth());
    // The storage grid above keeps clear of the grown panel.
    EXPECT_FALSE(Overlap(w.StringGrid_Storage, w.Panel_Memo_Storage));
}

TEST(Din4150Look2Pages, SettingsAndMeasurementTextsStayWhole) {
    for (unsigned type : {129u, 131u}) {
        SCOPED_TRACE(type);
        din4150_rig::Rig rig(din4150_rig::Options(type));
        auto& w = *rig.form;
        auto width = [](TControl* c, const UnicodeString& text) {
            return TextMeasurer::Instance().TextWidth(c->Font(), text);
        };
        for (TButton* b : {w.Button_TreeExpand, w.Button_TreeCollaps}) {
            EXPECT_LE(width(b, b->Caption()) + 8, b->Width()) << b->Name().ToUtf8();
        }
        EXPECT_FALSE(Overlap(w.Button_TreeExpand, w.Button_TreeCollaps));
        EXPECT_LE(w.Button_TreeCollaps->BoundsRect().Right, w.Label_AveragingTime->Left());
        // The unit beside the duration keeps inside the page, clear of the edit.
        TLabel* unit = w.Label1;
        EXPECT_LE(unit->Left() + width(unit, unit->Caption()), unit->Parent()->ClientWidth());
        EXPECT_FALSE(Overlap(unit, w.MaskEdit_Duration));

        // The sensor bar's input panel holds the trainer's input name, and
        // the extra-value bar keeps inside its shortened panel.
        TStatusBar* source[3] = {w.StatusBar_SignalSource_X, w.StatusBar_SignalSource_Y,
                                 w.StatusBar_SignalSource_Z};
        TStatusBar* extra[3] = {w.StatusBar_ExtraValues_X, w.StatusBar_ExtraValues_Y,
                                w.StatusBar_ExtraValues_Z};
        TPanel* panels[3] = {w.Panel_X, w.Panel_Y, w.Panel_Z};
        for (int a = 0; a < 3; ++a) {
            SCOPED_TRACE(a);
            EXPECT_LE(width(source[a], "K1 - ZDQ7D #4") + 4,
                      source[a]->Panels()->Items(1)->Width());
            EXPECT_TRUE(extra[a]->Visible());
            EXPECT_LE(extra[a]->BoundsRect().Bottom, panels[a]->ClientHeight());
            if (a < 2) {
                EXPECT_FALSE(Overlap(panels[a], panels[a + 1]));
            }
        }
    }
}

TEST(Din4150Look2SavePeriod, ABrokenTextGoesBackToTheTextOnEntry) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    auto& w = *rig.form;
    TMaskEdit* edit = w.MaskEdit_SavePeriod;
    edit->SetText("02:00:00");
    ASSERT_TRUE(edit->OnEnter && edit->OnExit && edit->OnKeyDown);
    edit->OnEnter(edit);
    // The change handler would reformat what it is given: the places are
    // left blank as a person leaves them while typing.
    const TNotifyEvent change = edit->OnChange;
    edit->OnChange = nullptr;
    edit->SetText("1");
    std::uint16_t key = '5';
    edit->OnKeyDown(edit, key, TShiftState{});
    EXPECT_EQ(edit->Text().ToUtf8(), "02:00:00");
    edit->SetText("1");
    edit->OnExit(edit);
    EXPECT_EQ(edit->Text().ToUtf8(), "02:00:00");
    // A whole text stays.
    edit->SetText("03:00:00");
    edit->OnExit(edit);
    EXPECT_EQ(edit->Text().ToUtf8(), "03:00:00");
    edit->OnChange = change;

    // The overview period edits take their text back the same way.
    TMaskEdit* from = w.MaskEdit_OverviewTimeFrom;
    ASSERT_TRUE(from->OnEnter && from->OnExit && from->OnKeyDown);
    from->OnChange = nullptr;
    from->SetText("10:20:30");
    from->OnEnter(from);
    from->SetText("7");
    from->OnExit(from);
    EXPECT_EQ(from->Text().ToUtf8(), "10:20:30");
}

} // namespace din4150_look2

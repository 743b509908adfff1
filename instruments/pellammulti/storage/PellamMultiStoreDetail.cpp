// The detail of the stored result of the selected storage-grid row (its
// times, per-axis values, rating and, for DIN 4150-2, the overall
// assessment) and the owner drawing of the storage grid and the detail
// grids, which colour cells by the result's rating and notes.
#include "PellamMultiForm.h"

#include "DateUtils.h"
#include "SysUtils.h"

namespace {

// These numbers belong to three separate fields of the mode: standard, assessment and place. The
// value 9 occurs as a standard and as an assessment, so a constant may only be compared with the
// field its prefix names.
enum : int {
    standardHandArm = 9,
    standardDin4150Part2 = 10,
    assessmentHealth = 9,
    assessmentHandArm = 15,
    assessmentShortTerm = 16,
    assessmentConstructionDay = 21,
    placeSeat = 7,
};

// The set has a gap: 15 belongs to IsDin4150Part3Result, so this must not become a range test from
// 13 to 16.
bool IsVdi3834Standard(int standard) {
    return standard == 13 || standard == 14 || standard == 16;
}
bool IsDin4150Part3Result(int standard) {
    return standard == 11 || standard == 15;
}

// A result without a mode yields 0 here and in the next two helpers. 0 matches none of the
// constants above, so such a result falls through to the general branches.
int StandardOf(const ResultT& r) {
    return r.mode ? r.mode->standard : 0;
}
int AssessmentOf(const ResultT& r) {
    return r.mode ? r.mode->assessment : 0;
}
int PlaceOf(const ResultT& r) {
    return r.mode ? r.mode->place : 0;
}
// Seat and health results share one assessment number and differ only by the place. With that
// assessment exactly one of IsSeat and IsHealth holds; with another one neither does.
bool IsSeat(const ResultT& r) {
    return AssessmentOf(r) == assessmentHealth && PlaceOf(r) == placeSeat;
}
bool IsHealth(const ResultT& r) {
    return AssessmentOf(r) == assessmentHealth && PlaceOf(r) != placeSeat;
}
// Seat results count as daily exposure too, so a caller that wants them left out has to test the
// place as well.
bool IsDailyExposure(const ResultT& r) {
    return AssessmentOf(r) == assessmentHealth || AssessmentOf(r) == assessmentHandArm;
}
bool HasNotes(const ResultT& r) {
    return (r.flags & resultNoteMask) != 0;
}
// Axis 0 is bit 0 of the mask: axisMask 5 selects axes 0 and 2. Without a mode all axes count as
// measured, so their values still appear.
bool AxisMeasured(const ResultT& r, int axis) {
    return !r.mode || (r.mode->axisMask & (1u << axis));
}

// Red wins over yellow, yellow over lime; clNone when unrated.
TColor RatingColour(std::uint32_t flags) {
    // The order of the tests is the ranking, so the bits of several results may be ORed before the
    // call: 0x08 and 0x20 together give 0x28, which is red.
    if (flags & 0x20)
        return clRed;
    if (flags & 0x10)
        return clYellow;
    if (flags & 0x08)
        return clLime;
    return clNone;
}

// Cells of the detail grids; every cell starts empty.
void ClearGrid(TStringGrid* grid) {
    // Cells takes the column first, then the row.
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->Cells[c][r] = UnicodeString();
}

// Fixed notation with the user's decimal separator: the DIN 4150-2 values.
UnicodeString Fixed(double value, int precision, int digits) {
    return FloatToStrF(value, ffFixed, precision, digits, UserFormatSettings());
}

UnicodeString DateAndTime(const ResultT& r) {
    return DateToStr(r.time, UserFormatSettings()) + MultiTr(" um ") +
           TimeToStr(r.time, UserFormatSettings());
}

UnicodeString Duration(double seconds) {
    return DurationWords(seconds, true);
}

// Fills the cell, then draws the text at the cell's top left corner; with a
// colour behind the text only the text's width (and a pixel) takes it.
void DrawDetailText(TCanvas& canvas, TRect rect, const UnicodeString& text, TColor behind) {
    // The fill uses the brush the caller has set, so a draw handler must choose its background
    // colour before it calls this.
    canvas.FillRect(rect);
    if (behind != clNone) {
        // The canvas keeps its font between cells; without the saved colour the white used on red
        // would carry over to the cells drawn next.
        const TColor font = canvas.Font.Color;
        canvas.Brush.Color = behind;
        if (behind == clRed)
            canvas.Font.Color = clWhite;
        // The coloured box never grows past the cell: in a cell 60 wide, a text of 40 gets a box
        // of 41, and a text of 80 is cut at 60.
        rect.Right = std::min(rect.Right, rect.Left + canvas.TextWidth(text) + 1);
        canvas.TextRect(rect, rect.Left, rect.Top, text);
        canvas.Font.Color = font;
        return;
    }
    canvas.TextRect(rect, rect.Left, rect.Top, text);
}

} // namespace

// Maps the selected grid row to its stored result, or null when there is none. The pointer is
// borrowed from measurementStorage, which owns the result, so it must not be kept once that entry
// is erased.
ResultT* TForm_PellamMulti::ShownStorageResult() const {
    const TStringGrid* grid = StringGrid_Storage;
    // The grid's Tag doubles as the selection state: StringGrid_StorageClick raises it above 1
    // once it has shown a result, and up to then nothing counts as selected.
    if (grid->Tag <= 1)
        return nullptr;
    const int h = storageSummaryRow ? 1 : 0;
    // The header row and the optional summary row stand before the results. With a summary row,
    // grid row 4 is index 2; without one it is index 3. The header itself gives a negative index
    // and is refused.
    const int p = grid->Row() - h - 1;
    if (p < 0 || static_cast<std::size_t>(p) >= measurementStorage.size())
        return nullptr;
    return measurementStorage[static_cast<std::size_t>(p)].get();
}

// Fills the three detail grids, the captions and the memo from the selected row, or empties them
// when the row holds no result. Besides showing, it updates some members of the stored result,
// which the draw handlers and later calls read.
void TForm_PellamMulti::StringGrid_StorageClick(TObject* Sender) {
    TStringGrid* grid = StringGrid_Storage;
    int r = grid->Row();
    // Row 0 is the header and leads to the empty display. A call without a sender thus shows a
    // result only if one was shown before, that is with Tag above 1.
    if (grid->Tag == 0 || (Sender == nullptr && grid->Tag == 1))
        r = 0;
    const int h = storageSummaryRow ? 1 : 0;
    ResultT* shown = nullptr;
    // Testing r > h first keeps the subtraction from going negative before it is cast to an
    // unsigned index.
    if (r > h && static_cast<std::size_t>(r - h - 1) < measurementStorage.size())
        shown = measurementStorage[static_cast<std::size_t>(r - h - 1)].get();
    // This return also protects the code below, which takes the last element of measurementStorage
    // and therefore needs at least one entry.
    if (!shown) {
        Memo_Comment_Storage->SetText(UnicodeString());
        Panel_Memo_Storage->SetEnabled(false);
        Label_StorageCommand->SetVisible(false);
        grid->ShowHint = false;
        ClearGrid(StringGrid_Memo_Storage);
        ClearGrid(StringGrid_Memo_Storage2);
        ClearGrid(StringGrid_Memo_Storage3);
        Label_MeasurementMode_Storage->SetVisible(false);
        grid->Repaint();
        return;
    }
    ResultT& result = *shown;
    const ResultT& newest = *measurementStorage.back();
    // A shown result implies a header and at least one more row, so this value is always above 1.
    // It has to be set before the repaint, since the draw handlers take it as the sign that a row
    // is selected.
    grid->Tag = grid->RowCount();
    // Setting the text replaces whatever the memo holds, so a call from the measurement tab leaves
    // it alone.
    if (Sender != TabSheet_Measurement)
        Memo_Comment_Storage->SetText(result.remarks);

    const int standard = StandardOf(result);
    const int kind = AssessmentOf(result);
    // Event numbers from 1 up are single events or clocks; anything below 1 is the entry of the
    // overall assessment. The captions, times and limits below all branch on this.
    const int e = result.eventNumber;
    const bool part2 = standard == standardDin4150Part2;
    if (part2) {
        Panel_Memo_Storage->SetCaption(
            MultiTr(e < 1 ? " Gesamtbeurteilung " : " Markierter Takt "));
    } else {
        Panel_Memo_Storage->SetCaption(
            MultiTr(e < 1 ? " Gesamtbeurteilung " : " Markiertes Ereignis "));
        GroupBox_Report_Storage->SetCaption(
            MultiTr(e < 1 ? " Berichtsdruck fuer Gesamtbeurteilung "
                          : " Berichtsdruck fuer markiertes Ereignis "));
    }
    Panel_Memo_Storage->SetEnabled(true);

    if (HasNotes(result)) {
        Label_StorageCommand->SetCaption(MultiTr("Achtung! ") + result.noteText);
        Label_StorageCommand->SetVisible(true);
    } else {
        Label_StorageCommand->SetVisible(false);
    }

    // ---- per-axis values ----
    TStringGrid* axes = StringGrid_Memo_Storage;
    const bool seat = IsSeat(result);
    // On a seat result the first two axes are the two vertical sensors Z1 and Z2, and the third
    // gets no prefix.
    auto prefix = [seat](int axis) -> UnicodeString {
        static const char* const plain[3] = {"X: ", "Y: ", "Z: "};
        static const char* const seatAxes[3] = {"Z1: ", "Z2: ", ""};
        return (seat ? seatAxes : plain)[axis];
    };
    // Writes one row across the three axis columns. The text function is called for measured axes
    // only; the others get an empty cell, which also removes the value of the result shown before.
    // An empty label leaves column 0 as it is.
    auto axisRow = [&](int row, const UnicodeString& label, auto text) {
        if (!label.IsEmpty())
            axes->Cells[0][row] = label;
        for (int axis = 0; axis < 3; ++axis)
            axes->Cells[axis + 1][row] =
                AxisMeasured(result, axis) ? prefix(axis) + text(axis) : UnicodeString();
    };
    // The returned function refers to the result's array instead of copying it, so it must be used
    // while the result exists; axisRow calls it at once.
    auto numbers = [](const double(&values)[3]) {
        return [&values](int axis) { return EngineeringText(values[axis]); };
    };
    if (standard != standardHandArm) {
        if (IsDin4150Part3Result(standard)) {
            // For these standards the per-axis members carry other quantities than their names
            // say: crestFactor is the frequency of the measured value, guideValue the limit, mtvv
            // the maximum and vdv the frequency of that maximum.
            axisRow(0, MultiTr("bei Frequenz") + " (Hz)", numbers(result.crestFactor));
            axisRow(1, MultiTr("Messwert") + " (mm/s)", numbers(result.value));
            axisRow(2, MultiTr("Grenzwert") + " (mm/s)", numbers(result.guideValue));
            axisRow(3, MultiTr("Maximalwert") + " (mm/s)", numbers(result.mtvv));
            axisRow(4, MultiTr("bei Frequenz") + " (Hz)", numbers(result.vdv));
        } else if (part2) {
            // Here too vdv holds a frequency, that of the maximum in mtvv.
            axisRow(0, MultiTr("Maximalwert"), numbers(result.mtvv));
            axisRow(1, MultiTr("bei Frequenz") + " (Hz)", numbers(result.vdv));
        } else if (IsVdi3834Standard(standard)) {
            axes->SetRowCount(4);
            const bool edition2015 = IsVdi3834Edition2015();
            // The zone limits belong to the whole result, so each measured axis shows the same
            // number. The edition changes the zone names, not the values.
            axisRow(0, MultiTr(edition2015 ? "Richtwert Zone B/C" : "Richtwert Zone I/II"),
                    [&](int) { return EngineeringText(result.zoneLimit1); });
            axisRow(1, MultiTr(edition2015 ? "Richtwert Zone C/D" : "Richtwert Zone II/III"),
                    [&](int) { return EngineeringText(result.zoneLimit2); });
            // All three axes compete, measured or not; the first of equal
            // values wins.
            result.totalAxis = 0;
            // The values 2, 5, 5 give axis 1. The index is kept in the result because
            // StringGrid_Memo_StorageDrawCell colours the cell of this axis in the measured-value
            // row.
            for (int axis = 1; axis < 3; ++axis)
                if (result.value[axis] > result.value[result.totalAxis])
                    result.totalAxis = axis;
            axisRow(2, MultiTr("Messwert") + " (" + result.unitText + ")", numbers(result.value));
            const int place = PlaceOf(result);
            const UnicodeString mtvvLabel = place == 14 || place == 15 ? "MTVV (m/s²)"
                                            : place == 16              ? "MTVV (mm/s)"
                                                                       : "";
            axisRow(3, mtvvLabel, numbers(result.mtvv));
        } else {
            // First row of the five general rows. Health and seat results put two limit rows in
            // front, hence j = 2 and seven rows instead of five. StringGrid_Memo_StorageDrawCell
            // repeats this offset as b, so the two must change together.
            int j = 0;
            if (IsHealth(result)) {
                axes->SetRowCount(7);
                j = 2;
                // Zero stands for "no limit" in the percentage row below, so an axis whose bound
                // is not filled in must start with it.
                double limits[3] = {0, 0, 0};
                ComputeHealthZoneBounds(result, limits);
                // Without a limit the percentage has no meaning: it stays empty.
                axisRow(0, "% " + MultiTr("des Grenzwertes"), [&](int axis) {
                    // A value of 0.4 against a limit of 0.8 shows 50.
                    return limits[axis] > 0
                               ? EngineeringText(100.0 * result.value[axis] / limits[axis])
                               : UnicodeString();
                });
                axisRow(1, MultiTr("Grenzwert") + " (m/s²)",
                        [&](int axis) { return EngineeringText(limits[axis]); });
            } else if (seat) {
                axes->SetRowCount(7);
                j = 2;
                axes->Cells[0][0] = MultiTr("Warnschwelle") + " (Z2/Z1)";
                axes->Cells[0][1] = MultiTr("Grenzwert") + " (Z2/Z1)";
                // Both seat limits are ratios of Z2 to Z1 and stand in the Z2 column alone. The
                // columns beside it are emptied so that no per-axis values of a health result
                // remain there.
                for (int row = 0; row < 2; ++row) {
                    axes->Cells[1][row] = UnicodeString();
                    axes->Cells[3][row] = UnicodeString();
                }
                // warningThreshold is a factor on the limit, not a limit of its own: with a limit
                // of 2 and a factor of 0.75 the rows show 1.5 and 2.
                axes->Cells[2][0] = EngineeringText(result.limitValue * result.warningThreshold);
                axes->Cells[2][1] = EngineeringText(result.limitValue);
            } else {
                axes->SetRowCount(5);
            }
            axisRow(j, MultiTr("Scheitelfaktor"), numbers(result.crestFactor));
            axisRow(j + 1, "MTVV (m/s²", numbers(result.mtvv));
            axisRow(j + 2, "VDV (m/s^1.75", numbers(result.vdv));
            axisRow(j + 3, MultiTr("Frequenzbewertung"), [&](int axis) {
                return result.mode ? WeightTypeText(result.mode->weightType[axis])
                                   : UnicodeString();
            });
            axisRow(j + 4, MultiTr("k-Faktoren"), [&](int axis) {
                return result.mode ? EngineeringText(result.mode->kFactor[axis]) : UnicodeString();
            });
        }
    }

    // ---- times, durations, extra values and rating ----
    TStringGrid* times = StringGrid_Memo_Storage2;
    // Later calls overwrite earlier ones for the same row. The steps below rely on that: they
    // write general texts first and replace them for particular standards, so their order matters.
    auto put = [times](int row, const UnicodeString& label, const UnicodeString& value) {
        times->Cells[0][row] = label;
        times->Cells[1][row] = value;
    };
    // Some results write nothing to this row, for example a seat result or a DIN 4150 result whose
    // eventSeparation is neither 0 nor 1. Without the reset the text of the result shown before
    // would stay.
    put(2, UnicodeString(), UnicodeString());
    // False only for DIN 4150-2 results of the other assessments. Their overall entry also shows
    // the permitted time and the assessment time in hours.
    const bool plainOverall =
        !part2 || kind == assessmentConstructionDay || kind == assessmentShortTerm;
    if (e < 1) {
        put(0, MultiTr("Messung durchgefuehrt am"), DateAndTime(result));
        // The permitted time is read from the newest stored result, not from the selected overall
        // entry, whose own copy is refreshed only further down.
        if (plainOverall)
            put(1, MultiTr("Messdauer"), Duration(result.duration));
        else
            put(1, MultiTr("Messdauer") + " / " + MultiTr("erlaubt"),
                Duration(result.duration) + " / " + Duration(newest.allowedExposure));
    } else {
        put(0, MultiTr(part2 ? "Takt beginnt" : "Ereignis beginnt"), DateAndTime(result));
        UnicodeString duration = Duration(result.duration);
        if (part2) {
            // Day, night and rest period follow from the time the clock began, so a clock in a
            // daytime rest period ends in "(Tag / Ruhezeit)".
            duration += " (" + MultiTr(IsDayTime(result.time) ? "Tag" : "Nacht");
            if (IsRestPeriod(result.time))
                duration += " / " + MultiTr("Ruhezeit");
            duration += ")";
        }
        put(1, MultiTr("Dauer"), duration);
    }
    // The mode's time constant only decides whether an integration time is shown; the number
    // itself is the result's mtvvTime. Without a mode none is shown.
    const double mtvvConstant = result.mode ? result.mode->timeConstant : 0;
    const UnicodeString mtvvSeconds = EngineeringText(result.mtvvTime);
    // The integration time joins the duration in row 1, since the rating step below uses row 2 for
    // the daily dose.
    if (IsDailyExposure(result)) {
        if (mtvvConstant > 0)
            put(1, MultiTr("Messdauer / MTVV Int.zeit"),
                Duration(result.duration) + " / " + mtvvSeconds + " s");
    } else if (IsDin4150()) {
        if (result.eventSeparation == 0)
            put(2, MultiTr("Zeitkonstante") + " (s)", EngineeringText(result.timeConstant));
        else if (result.eventSeparation == 1)
            put(2, MultiTr("Taktkonstante") + " (s)", EngineeringText(result.clockConstant));
    } else if (mtvvConstant > 0) {
        put(2, MultiTr("MTVV Integrationszeit (s)"), mtvvSeconds);
    } else {
        put(2, UnicodeString(), UnicodeString());
    }

    const UnicodeString rating = MultiTr("Bewertung");
    // Has to follow the block above, because it replaces row 2.
    if (IsDailyExposure(result) && PlaceOf(result) != placeSeat) {
        // 0x38 covers the three rating bits that RatingColour tests. With none of them set the
        // result is unrated, and dose and permitted times stay empty.
        if (result.flags & 0x38) {
            // An exposure time below one second counts as not given and leaves the cell empty. The
            // small addend lets a time of one second pass despite rounding: 1.0 is shown, 0.5 is
            // not.
            put(2, MultiTr("Tagesdosis A(8)/Einwirkzeit"),
                result.exposureTime + 0.000001 > 1
                    ? EngineeringText(result.ratio) + " m/s² / " + Duration(result.exposureTime)
                    : UnicodeString());
            put(3, rating, result.ratingText);
            // For daily exposure the first two guideValue elements are durations in seconds, not
            // vibration limits.
            put(4, MultiTr("Zulaessige taegliche Belastung"),
                Duration(result.guideValue[0]) + " / " + Duration(result.guideValue[1]));
        } else {
            put(2, UnicodeString(), UnicodeString());
            put(3, rating, result.ratingText);
            put(4, UnicodeString(), UnicodeString());
        }
    } else if (IsVdi3834Standard(standard)) {
        put(3, rating, result.ratingText);
        // The band reads from its lower to its upper edge, so the high-pass frequency comes first.
        put(4, MultiTr("Frequenzbereich"),
            EngineeringText(result.highPass) + " Hz / " + EngineeringText(result.lowPass) + " Hz");
    } else if (part2 && (e >= 1 || plainOverall)) {
        // DIN 4150-2 has no rating text in this grid: its comparison with the limits goes to
        // StringGrid_Memo_Storage3. StringGrid_Memo_Storage2DrawCell accordingly leaves row 3
        // uncoloured for this standard.
        put(3, UnicodeString(), UnicodeString());
        put(4, UnicodeString(), UnicodeString());
    } else if (part2) {
        put(3, MultiTr("Beurteilungszeit") + " (h)", EngineeringText(result.exposureHours));
        put(4, UnicodeString(), UnicodeString());
    } else {
        put(3, rating, result.ratingText);
        put(4, UnicodeString(), UnicodeString());
    }

    // ---- DIN 4150-2 overall assessment ----
    if (part2) {
        TStringGrid* overall = StringGrid_Memo_Storage3;
        overall->Cells[0][0] = MultiTr("Gesamtbeurteilung: ");
        double au = 0, ar = 0, ao = 0, kbfMax = 0, kbfTr = 0;
        // The five values come back through reference arguments of one type, with Ar before Ao. A
        // swapped pair would compile and compare against the wrong limit.
        if (e >= 1) {
            result.GetDin4150Part2Values(au, ar, ao, kbfMax, kbfTr);
        } else {
            // The overall assessment is that of the newest clock.
            ResultT& source = *measurementStorage.back();
            source.GetDin4150Part2Values(au, ar, ao, kbfMax, kbfTr);
            // Copies the verdict and the permitted time into the selected overall entry itself, so
            // showing it changes stored data. If that entry is also the newest one, this has no
            // effect.
            result.part2Passed = source.part2Passed;
            result.allowedExposure = source.allowedExposure;
        }
        // The comparisons below use the unrounded values while the texts are rounded, so 0.2000001
        // against a limit of 0.2 reads "0.20000  >  Au = 0.200".
        auto f = [](double v) { return Fixed(v, 7, 5); };
        auto g = [](double v) { return Fixed(v, 5, 3); };
        UnicodeString lines[3];
        lines[0] = "KBFmax = " + f(kbfMax);
        // The comparison runs in stages and stops when one decides. With Au = 0.2 and Ao = 5, a
        // KBFmax of 0.1 fills one line and 6 fills two. A value of 1 lies between them and needs a
        // third line comparing KBFTr with Ar, except in the short-term assessment, which ends
        // after two.
        if (kbfMax <= au) {
            lines[0] += " <= Au = " + g(au);
        } else {
            lines[0] += "  >  Au = " + g(au);
            lines[1] = "KBFmax = " + f(kbfMax);
            if (kbfMax > ao) {
                lines[1] += "  >  Ao = " + g(ao);
            } else {
                lines[1] += " <= Ao = " + g(ao);
                if (kind != assessmentShortTerm)
                    lines[2] = "KBFTr    = " + f(kbfTr) +
                               (kbfTr <= ar ? " <= Ar  = " : "  >  Ar  = ") + g(ar);
            }
        }
        // All three lines are written, empty ones included, so a longer comparison shown before
        // leaves nothing behind.
        for (int i = 0; i < 3; ++i)
            overall->Cells[1][i] = lines[i];
    }

    Label_MeasurementMode_Storage->SetCaption(result.GetTitle());
    Label_MeasurementMode_Storage->SetVisible(true);
    FocusStoredResult(&result);
    // Needed even if the selected row stays the same, because the frame round it depends on the
    // Tag set above.
    grid->Repaint();
}

// ------------------------------------------------------------------ drawing

void TForm_PellamMulti::StringGrid_StorageDrawCell(TObject* /*Sender*/, int ACol, int ARow,
                                                   TRect& Rect, TGridDrawState State) {
    TStringGrid* grid = StringGrid_Storage;
    TCanvas& canvas = grid->Canvas();
    canvas.Font.Color = clBlack;
    const int h = storageSummaryRow ? 1 : 0;
    const UnicodeString text = grid->Cells[ACol][ARow];
    bool symbol = false;
    // The cases are ordered by precedence: fixed cells, then the summary row, then results. Only
    // the last can take colours from a rating.
    if (State.Contains(gdFixed)) {
        canvas.Brush.Color = clBtnFace;
        canvas.Font.Style = TFontStyles{fsBold};
    } else if (storageSummaryRow && ARow == 1) {
        canvas.Brush.Color = clBtnFace;
        canvas.Font.Style = TFontStyles{fsBold, fsItalic};
    } else {
        TFontStyles style;
        if (ACol == 5 || ACol == 6)
            style << fsBold;
        // Pos counts from 1 and returns 0 when the text does not occur.
        if (storageSummaryRow && grid->Cells[0][ARow].Pos(MultiTr("SEAT-Wert (einachsig)")) > 0)
            style << fsItalic;
        canvas.Font.Style = style;
        canvas.Brush.Color = clWindow;
        const int n = static_cast<int>(measurementStorage.size());
        // The index is valid only while the grid has one row per result below its header rows.
        // Three results with a summary row make five rows, and grid row 2 is index 0. When grid
        // and storage are out of step, the cell is drawn without result colours.
        if (grid->RowCount() - h == n + 1 && ARow > h && grid->Tag != 0) {
            const ResultT& result = *measurementStorage[static_cast<std::size_t>(ARow - h - 1)];
            if (ACol == 6) {
                std::uint32_t flags = result.flags;
                if (IsDin4150()) {
                    // A hidden result takes no rating colour, even if its flags carry one.
                    if (result.hidden) {
                        flags = 0;
                    } else if (ARow == h + 1) {
                        // The overall row shows the worst of its events.
                        flags = 0;
                        // The overall row's own flags are dropped and the rating bits of the
                        // visible events collected instead: events with 0x08 and 0x10 give 0x18,
                        // which is yellow. Without a visible event the cell stays uncoloured.
                        for (const std::unique_ptr<ResultT>& entry : measurementStorage)
                            if (!entry->hidden && entry->eventNumber > 0)
                                flags |= entry->flags & 0x38;
                    }
                }
                if (const TColor colour = RatingColour(flags); colour != clNone)
                    canvas.Brush.Color = colour;
            } else if (ACol == 1 && !(result.flags & resultEvent)) {
                // A note turns the cell yellow and keeps its text readable in the normal font; a
                // result without notes has its text drawn as a symbol instead.
                if (HasNotes(result)) {
                    canvas.Font.Style = TFontStyles{fsBold};
                    canvas.Brush.Color = clYellow;
                } else {
                    symbol = true;
                }
            }
        }
    }
    // Has to come after the cases above, which choose the brush colour.
    canvas.FillRect(Rect);
    if (symbol) {
        // The symbol font's "ü" is a check mark; fonts without it get the
        // check mark itself.
        const UnicodeString font = canvas.Font.Name;
        // The canvas font is shared by all cells, so its name is restored once the symbol is
        // drawn.
        canvas.Font.Name = "Wingdings";
        canvas.TextRect(Rect, Rect.Left, Rect.Top + 3, text == u"\u00fc" ? u"\u2713" : text);
        canvas.Font.Name = font;
    } else {
        canvas.TextRect(Rect, Rect.Left + 3, Rect.Top + 3, text);
    }
    // Each selected cell draws its top and bottom edge, the first column adds the left side and
    // the last the right. Together they form one frame round the row, which works because
    // goRowSelect marks the whole row as selected.
    if (State.Contains(gdSelected) && grid->Tag > 1) {
        canvas.Pen.Color = clBlack;
        canvas.Pen.Width = 2;
        canvas.MoveTo(Rect.Left - 1, Rect.Top + 1);
        canvas.LineTo(Rect.Right + 1, Rect.Top + 1);
        canvas.MoveTo(Rect.Left - 1, Rect.Bottom - 1);
        canvas.LineTo(Rect.Right + 1, Rect.Bottom - 1);
        if (ACol == 0) {
            canvas.MoveTo(Rect.Left + 1, Rect.Top);
            canvas.LineTo(Rect.Left + 1, Rect.Bottom);
        }
        if (ACol == grid->ColCount() - 1) {
            canvas.MoveTo(Rect.Right - 1, Rect.Top);
            canvas.LineTo(Rect.Right - 1, Rect.Bottom);
        }
    }
}

void TForm_PellamMulti::StringGrid_Memo_StorageDrawCell(TObject* /*Sender*/, int ACol, int ARow,
                                                        TRect& Rect, TGridDrawState /*State*/) {
    TStringGrid* grid = StringGrid_Memo_Storage;
    TCanvas& canvas = grid->Canvas();
    canvas.Brush.Color = grid->Color();
    TColor behind = clNone;
    const ResultT* shown = ShownStorageResult();
    // Column 0 holds labels, and rows beyond 4 carry no marks.
    if (shown && ACol >= 1 && ACol <= 3 && ARow <= 4) {
        const ResultT& r = *shown;
        const int axis = ACol - 1;
        const int standard = StandardOf(r);
        const bool vdi = IsVdi3834Standard(standard);
        if (HasNotes(r) && !vdi) {
            // The same offset as j in StringGrid_StorageClick: the crest factor stands in row 2
            // after the two limit rows, otherwise in row 0, followed by MTVV and VDV.
            const int b = AssessmentOf(r) == assessmentHealth ? 2 : 0;
            // The note bits of the three axes follow one another, so shifting the X bit by the
            // axis number gives the bit of that axis; axis 2 uses the X bit shifted by two.
            const bool marked = (ARow == b && (r.flags & (resultCrestFactorX << axis))) ||
                                (ARow == b + 1 && (r.flags & (resultShockX << axis))) ||
                                (ARow == b + 2 && (r.flags & (resultVdvX << axis)));
            if (marked)
                canvas.Brush.Color = clYellow;
        }
        if (HasNotes(r) && vdi) {
            // Only the axis with the largest value, stored by StringGrid_StorageClick, shows the
            // rating.
            if (ARow == 2 && axis == r.totalAxis) {
                const TColor colour = RatingColour(r.flags);
                canvas.Brush.Color = colour != clNone ? colour : clWindow;
                if (colour == clRed)
                    canvas.Font.Color = clWhite;
            }
            if (ARow == 3 && (r.flags & (resultShockX << axis)))
                canvas.Brush.Color = clYellow;
        }
        if (IsDin4150Part3Result(standard) &&
            (TypeNumber == 130 || TypeNumber == 132 || TypeNumber == 134) && ARow == 1 &&
            axis == r.ratioAxis) {
            // Only red and yellow are marked here; a result with the lime bit alone keeps the
            // plain background.
            if (r.flags & 0x20)
                behind = clRed;
            else if (r.flags & 0x10)
                behind = clYellow;
        } else if (IsHealth(r) && ARow == 0) {
            // Each percentage is coloured by the rating of its own axis, which uses the same bits
            // as the flags of the whole result. One axis can thus be red beside a lime one.
            behind = RatingColour(static_cast<std::uint32_t>(r.axisRating[axis]));
        } else if (IsSeat(r) && ACol == 2) {
            // Rated "akzeptabel": yellow, unless red wins.
            if (ARow == 0 && RatingColour(r.flags) == clYellow)
                behind = clYellow;
            else if (ARow == 1 && (r.flags & 0x20))
                behind = clRed;
        }
    }
    const TColor font = canvas.Font.Color;
    DrawDetailText(canvas, Rect, grid->Cells[ACol][ARow], behind);
    canvas.Font.Color = font;
}

void TForm_PellamMulti::StringGrid_Memo_Storage2DrawCell(TObject* /*Sender*/, int ACol, int ARow,
                                                         TRect& Rect, TGridDrawState /*State*/) {
    TStringGrid* grid = StringGrid_Memo_Storage2;
    TCanvas& canvas = grid->Canvas();
    canvas.Brush.Color = grid->Color();
    TColor behind = clNone;
    if (const ResultT* shown = ShownStorageResult()) {
        // Row 1 holds the duration and row 3 the rating text. DIN 4150-2 is excluded because its
        // row 3 is empty or holds the assessment time.
        if (ACol == 1 && ARow == 1 && (shown->flags & resultShortDuration))
            behind = clYellow;
        else if (ACol == 1 && ARow == 3 && StandardOf(*shown) != standardDin4150Part2)
            behind = RatingColour(shown->flags);
    }
    DrawDetailText(canvas, Rect, grid->Cells[ACol][ARow], behind);
}

void TForm_PellamMulti::StringGrid_Memo_Storage3DrawCell(TObject* /*Sender*/, int ACol, int ARow,
                                                         TRect& Rect, TGridDrawState /*State*/) {
    TStringGrid* grid = StringGrid_Memo_Storage3;
    TCanvas& canvas = grid->Canvas();
    canvas.Brush.Color = grid->Color();
    TColor behind = clNone;
    // The building-vibration window has no summary row.
    const TStringGrid* storageGrid = StringGrid_Storage;
    const int p = storageGrid->Row() - 1;
    if (storageGrid->Tag > 1 && ACol == 0 && ARow == 0 && p >= 0 &&
        static_cast<std::size_t>(p) < measurementStorage.size()) {
        const ResultT& r = *measurementStorage[static_cast<std::size_t>(p)];
        if (StandardOf(r) == standardDin4150Part2) {
            // Lime needs the lime bit as the sole rating bit. A result with 0x18 therefore leaves
            // the heading uncoloured, unlike RatingColour, which would return yellow.
            if (r.flags & 0x20)
                behind = clRed;
            else if ((r.flags & 0x38) == 0x08)
                behind = clLime;
        }
    }
    DrawDetailText(canvas, Rect, grid->Cells[ACol][ARow], behind);
}

// ------------------------------------------------------------------ set-up

void TForm_PellamMulti::BindStorageHandlers() {
    TStringGrid* grid = StringGrid_Storage;
    grid->SetDefaultRowHeight(20);
    grid->Options << goRowSelect;
    // Without default drawing the grid paints no cell content itself, so the handler must draw
    // background, text and selection frame for all cells.
    grid->DefaultDrawing = false;
    grid->OnDrawCell = [this](TObject* s, int c, int r, TRect& rect, TGridDrawState st) {
        StringGrid_StorageDrawCell(s, c, r, rect, st);
    };
    grid->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) {
        StringGrid_StorageMouseMove(s, shift, x, y);
    };
    grid->OnContextPopup = [this](TObject* s, TPoint p, bool& handled) {
        StringGrid_StorageContextPopup(s, p, handled);
    };

    StringGrid_Memo_Storage->SetColCount(4);
    // Only the starting size; StringGrid_StorageClick sets four, five or seven rows to suit some
    // kinds of result.
    StringGrid_Memo_Storage->SetRowCount(5);
    StringGrid_Memo_Storage2->SetColCount(2);
    StringGrid_Memo_Storage2->SetRowCount(5);
    StringGrid_Memo_Storage3->SetColCount(2);
    // One row for each of the three comparison lines of DIN 4150-2.
    StringGrid_Memo_Storage3->SetRowCount(3);
    for (int c = 1; c < 4; ++c)
        StringGrid_Memo_Storage->ColWidths[c] = 60;
    for (int c = 0; c < 2; ++c)
        StringGrid_Memo_Storage3->ColWidths[c] = 90;
    TStringGrid* details[3] = {StringGrid_Memo_Storage, StringGrid_Memo_Storage2,
                               StringGrid_Memo_Storage3};
    for (TStringGrid* detail : details) {
        detail->SetDefaultRowHeight(16);
        // Row 0 and column 0 carry labels and values like the rest, so no cells are fixed.
        detail->SetFixedRows(0);
        detail->SetFixedCols(0);
        detail->SetColor(clBtnFace);
        detail->DefaultDrawing = false;
    }
    StringGrid_Memo_Storage->OnDrawCell = [this](TObject* s, int c, int r, TRect& rect,
                                                 TGridDrawState st) {
        StringGrid_Memo_StorageDrawCell(s, c, r, rect, st);
    };
    StringGrid_Memo_Storage2->OnDrawCell = [this](TObject* s, int c, int r, TRect& rect,
                                                  TGridDrawState st) {
        StringGrid_Memo_Storage2DrawCell(s, c, r, rect, st);
    };
    StringGrid_Memo_Storage3->OnDrawCell = [this](TObject* s, int c, int r, TRect& rect,
                                                  TGridDrawState st) {
        StringGrid_Memo_Storage3DrawCell(s, c, r, rect, st);
    };

    // The form is the owner and frees the label with itself; the parent set below only decides
    // where it appears.
    Label_MeasurementMode_Storage = new TLabel(this);
    Label_MeasurementMode_Storage->SetName("Label_MeasurementMode_Storage");
    Label_MeasurementMode_Storage->SetParent(Panel_Memo_Storage);
    // The label covers heights 2 to 16, so the grid moves down to 18 and gives up 16 of its
    // height. This set-up may run only once, as a second call would shrink the grid again and
    // create the controls twice.
    Label_MeasurementMode_Storage->SetBounds(4, 2, 300, 14);
    // The caption stands above the per-axis grid.
    StringGrid_Memo_Storage->SetBounds(2, 18, StringGrid_Memo_Storage->Width(),
                                       StringGrid_Memo_Storage->Height() - 16);
    Label_MeasurementMode_Storage->WordWrap = true;
    Label_MeasurementMode_Storage->SetVisible(false);
    Label_StorageCommand = new TLabel(this);
    Label_StorageCommand->SetName("Label_StorageCommand");
    Label_StorageCommand->SetParent(TabSheet_Storage);
    Label_StorageCommand->SetBounds(4, 424, 576, 16);
    Label_StorageCommand->Font().Color = clBlue;
    Label_StorageCommand->Font().Style = TFontStyles{fsBold};
    // Stays hidden until StringGrid_StorageClick shows a result that has notes.
    Label_StorageCommand->SetVisible(false);
    // The report group's caption names what its print button prints; the
    // mode windows that show the group place it.
    GroupBox_Report_Storage = new TGroupBox(this);
    GroupBox_Report_Storage->SetName("GroupBox_Report_Storage");
    GroupBox_Report_Storage->SetParent(TabSheet_Storage);
    GroupBox_Report_Storage->SetCaption(MultiTr(" Berichtsdruck für markiertes Ereignis "));
    // StringGrid_StorageClick changes the caption of this group but not its visibility.
    GroupBox_Report_Storage->SetVisible(false);
    Panel_Memo_Storage->SetCaption(MultiTr(" Markiertes Ereignis "));

    // OnExit fires when the focus leaves the memo, not at each keystroke, so typed remarks reach
    // the handler only then.
    Memo_Comment_Storage->OnExit = [this](TObject* s) { Memo_Comment_StorageExit(s); };
    Button_EraseMeasurement->OnClick = [this](TObject* s) { Button_EraseMeasurementClick(s); };
    MenuItem_EvalMarkedClear->OnClick = [this](TObject*) { EraseMarkedEntries(); };
    MenuItem_EvalAllEvalClear->OnClick = [this](TObject*) { ClearStorage(); };
}

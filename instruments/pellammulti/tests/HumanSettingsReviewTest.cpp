// The human and ship windows' settings and history where they meet the
// common window: each window's folder history in its own file of the
// configuration folder, a ship window that reads the seat-over-floor limits
// of another window, and a seat-over-floor run whose limits came from the
// settings, rated live on the total-value panel and in the stored result.
#include "Dirhelper.h"
#include "EvalNodes.h"
#include "MultiResult.h"
#include "SysUtils.h"
#include "Frame_Config_MemoChoice.h"
#include "ModeWindowRig.h"
#include "TempDir.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace human_settings_review {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// The program's folders in a temporary folder for the scope of a test.
class ReviewDirsT {
public:
    ReviewDirsT() : saved_(GetDefaultDirs()), base_("settingsreview") {
        SetDefaultBaseDir(base_.upath());
    }
    ~ReviewDirsT() { RestoreDefaultDirs(saved_); }
    ReviewDirsT(const ReviewDirsT&) = delete;
    ReviewDirsT& operator=(const ReviewDirsT&) = delete;
    std::string ConfigFile(const std::string& name) const {
        return GetDefaultConfigDir().ToUtf8() + "/" + name;
    }
    const TempDirT& Base() const { return base_; }

private:
    DefaultDirsT saved_;
    TempDirT base_;
};

std::vector<std::string> HistoryOf(const TForm_PellamMulti& w) {
    std::vector<std::string> out;
    for (int i = 0; w.historyList && i < w.historyList->Count(); ++i)
        out.push_back((*w.historyList)[i].ToUtf8());
    return out;
}

std::vector<std::string> ToStrings(const TStringList& lines) {
    std::vector<std::string> out;
    for (int i = 0; i < lines.Count(); ++i)
        out.push_back(lines.Strings(i).ToUtf8());
    return out;
}

// ------------------------------------------------------------------ history

// A window that closes saves its folders; the next window of its standard,
// of either type, starts with them; the other standards' windows do not.
TEST(HumanSettingsReviewHistory, EachStandardKeepsItsFoldersInItsOwnFile) {
    ReviewDirsT dirs;
    const std::string body = dirs.Base().file("Ganzkoerper/Messung_1.csv");
    const std::string hand = dirs.Base().file("Hand-Arm/Messung_2.csv");
    const std::string ship = dirs.Base().file("Schiff/Messung_3.csv");
    {
        ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
        rig.form->AddToHistory(UnicodeString::FromUtf8(body), true);
    }
    {
        ModeRig<TForm_Pellam5349> rig(ModeRigOptions(141));
        rig.form->AddToHistory(UnicodeString::FromUtf8(hand), true);
    }
    {
        ModeRig<TForm_Pellam20283> rig(ModeRigOptions(153));
        rig.form->AddToHistory(UnicodeString::FromUtf8(ship), true);
    }
    EXPECT_TRUE(FileExists(UnicodeString(dirs.ConfigFile("History2631.ini"))));
    EXPECT_TRUE(FileExists(UnicodeString(dirs.ConfigFile("History5349.ini"))));
    EXPECT_TRUE(FileExists(UnicodeString(dirs.ConfigFile("History20283.ini"))));
    // No window has written the other ship standard's file yet.
    EXPECT_FALSE(FileExists(UnicodeString(dirs.ConfigFile("History6954.ini"))));

    using Folders = std::vector<std::string>;
    {
        ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
        EXPECT_EQ(HistoryOf(*rig.form), Folders{body});
        EXPECT_EQ(rig.form->ComboBox_History->Items()->Count(), 1);
    }
    {
        ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
        EXPECT_EQ(HistoryOf(*rig.form), Folders{hand});
    }
    {
        ModeRig<TForm_Pellam20283> rig(ModeRigOptions(154));
        EXPECT_EQ(HistoryOf(*rig.form), Folders{ship});
    }
    {
        ModeRig<TForm_Pellam6954> rig(ModeRigOptions(152));
        EXPECT_EQ(HistoryOf(*rig.form), Folders{});
        EXPECT_EQ(rig.form->ComboBox_History->Items()->Count(), 0);
    }
    // A window that added nothing leaves no file behind.
    EXPECT_FALSE(FileExists(UnicodeString(dirs.ConfigFile("History6954.ini"))));
}

// ------------------------------------------------------- seat limits read

// The seat-over-floor limits of a whole-body window's settings reach a
// ship window's hidden edits and change nothing else it would write.
template <class Window> void ExpectSeatKeysChangeNothingElse(unsigned type) {
    SCOPED_TRACE(type);
    const std::vector<std::string> common = {"PeakCutProz=4", "PeakLowLimit=6", "SetRemark=0",
                                             "Duration=00:02:00", "DurationInfinite=0"};
    std::vector<std::string> withSeat = common;
    withSeat.insert(withSeat.end(), {"LimitValue=2.5", "WarningValue=30"});
    ModeRig<Window> plain(ModeRigOptions(type), common);
    ModeRig<Window> seat(ModeRigOptions(type), withSeat);
    EXPECT_DOUBLE_EQ(seat.form->Frame_Config_MemoChoice->VrNumEdit_Limit->Value(), 2.5);
    EXPECT_DOUBLE_EQ(seat.form->Frame_Config_MemoChoice->VrNumEdit_Warning->Value(), 30.0);
    EXPECT_EQ(ToStrings(seat.Written()), ToStrings(plain.Written()));
    EXPECT_EQ(seat.form->TrackBar_PeakCutProz->Position(), 4);
    EXPECT_EQ(seat.form->TrackBar_PeakLowLimit->Position(), 6);
}

TEST(HumanSettingsReviewKeys, SeatLimitsInAShipWindowsSettingsChangeNothingItWrites) {
    ExpectSeatKeysChangeNothingElse<TForm_Pellam20283>(154);
    ExpectSeatKeysChangeNothingElse<TForm_Pellam6954>(151);
}

// Settings read while the Analyse page is shown draw that page again; on
// another page they leave it alone.
TEST(HumanSettingsReviewKeys, ReadingOnTheAnalysePageDrawsItAgain) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
    auto& w = *rig.form;
    TLabel* message = w.AxisChannels[0]->Label_NoData;
    ASSERT_NE(message, nullptr);
    TStringList lines;
    lines.Add("PeakCutProz=3");
    ConfigIOT config(&lines);
    for (TTabSheet* page : {w.TabSheet_Storage, w.TabSheet_Analyze}) {
        w.PageControl1->SetActivePage(page);
        ASSERT_EQ(w.PageControl1->ActivePage(), page);
        message->SetCaption("alt");
        message->SetVisible(false);
        w.ReadModeSettings(&config, 1);
        EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 3);
        const bool analyse = page == w.TabSheet_Analyze;
        // No stored measurement is selected.
        EXPECT_EQ(message->Caption().ToUtf8(), analyse ? "Bitte waehlen Sie ein Ereignis." : "alt");
        EXPECT_EQ(message->Visible(), analyse);
    }
}

// ------------------------------------------------------ seat-over-floor run

// Floor on X and seat on Y with one sine frequency: both axes have the same
// weighting, so their ratio is that of the amplitudes. The limits come from
// the settings (limit 1.2, warning at 25 %: bounds 0.3 and 1.2).
TEST(HumanSettingsReviewRating, SeatRunIsRatedByTheRestoredLimitsLiveAndWhenStored) {
    std::vector<std::string> saved;
    {
        ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
        rig.form->Frame_Config_MemoChoice->VrNumEdit_Limit->SetValue(1.2);
        rig.form->Frame_Config_MemoChoice->VrNumEdit_Warning->SetValue(25);
        saved = ToStrings(rig.Written());
    }
    struct {
        double seat;
        int rating;
        TColor colour;
    } const cases[] = {
        {1.0, 16, clYellow}, {0.15, 8, clLime}, {0.6, 16, clYellow}, {2.0, 32, clRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seat);
        const double floor = 1.0;
        const double ratio = c.seat / floor;
        ASSERT_EQ(c.rating, ratio < 1.2 * 0.25 ? 8 : ratio < 1.2 ? 16 : 32);

        TempDirT folder("settingsreview");
        ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161), saved);
        auto& w = *rig.form;
        w.storageFolder = folder.upath() + "/";
        mode_rig::AssignAll(rig);
        // A fine input range, so that the smallest seat signal is many steps.
        rig.Apply({"Gain 0=2", "Gain 1=2"});
        mode_rig::Choose(rig, 98, "00:00:06");
        ASSERT_NE(w.currentMode, nullptr);
        ASSERT_EQ(w.currentMode->place, 7);
        rig.SetSine(0, floor, 8.0);
        rig.SetSine(1, c.seat, 8.0);
        ASSERT_EQ(rig.SwitchOn(), 0);
        // Past the 2 s start delay and the filters' settling.
        rig.Run(6.0);
        ASSERT_TRUE(w.SwitchedOn);
        EXPECT_NEAR(w.totalValue, ratio, 0.02 * ratio);
        EXPECT_EQ(w.ratingFlags, c.rating);
        EXPECT_EQ(w.Panel_TotalValue->Color(), c.colour);
        rig.Run(3.0);
        EXPECT_FALSE(w.SwitchedOn);
        ASSERT_EQ(w.measurementStorage.size(), 1u);
        const ResultT& stored = *w.measurementStorage.front();
        EXPECT_NEAR(stored.total, ratio, 0.02 * ratio);
        EXPECT_DOUBLE_EQ(stored.limitValue, 1.2);
        EXPECT_DOUBLE_EQ(stored.warningThreshold, 0.25);
        EXPECT_EQ(stored.flags & resultRatingMask, static_cast<unsigned>(c.rating));
    }
}

// ------------------------------------------------ short-duration warning

// One stored measurement dragged onto the day of the evaluation tree; a
// click on its activity shows the window's warning exactly when the
// measurement is shorter than the activity's minimum.
template <class Window>
std::string WarningForActivityOf(unsigned type, int modeId, double seconds) {
    MeasurementModeT mode(modeId);
    ModeRig<Window> rig(ModeRigOptions(type));
    auto& w = *rig.form;
    auto owned = std::make_unique<ResultT>();
    owned->mode = &mode;
    owned->value[0] = owned->value[1] = owned->value[2] = 0.5;
    owned->total = 0.5;
    owned->duration = seconds;
    const ResultT* result = owned.get();
    w.AddToStorage(std::move(owned));
    TcxTreeList* values = w.cxTreeList_Values;
    TcxTreeList* eval = w.cxTreeList_Eval;
    TcxTreeListNode* row = nullptr;
    for (int i = 0; i < values->Count() && !row; ++i) {
        auto* entry = static_cast<EvalRowT*>(values->Items(i)->Data);
        if (entry && entry->result == result)
            row = values->Items(i);
    }
    auto centre = [&](TcxTreeListNode* node) {
        const TRect r = eval->CellRect(node, eval->Columns(0));
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    if (!row || eval->Count() == 0)
        return "(not in the list)";
    const TPoint day = centre(eval->Items(0));
    if (!values->UserDragNode(row, eval, day.X, day.Y) || eval->Items(0)->Count() == 0)
        return "(not dropped)";
    const TPoint activity = centre(eval->Items(0)->Items(0));
    eval->UserClickAt(activity.X, activity.Y);
    return w.StatusBar_EvalTreeList->Panels()->Items(0)->Text().ToUtf8();
}

TEST(HumanSettingsReviewWarning, ActivitiesShorterThanTheirMinimumShowTheWindowsWarning) {
    const std::string body = "Achtung: Kumulierte Messdauer ist kleiner als der minimal empfohlene "
                             "Wert (00:03:47).";
    const std::string hand = "Achtung: Kumulierte Messdauer ist kleiner als eine Minute.";
    // Whole-body modes: 227 s; the building mode of ISO 2631-2: 108 s.
    EXPECT_EQ((WarningForActivityOf<TForm_Pellam2631>(160, 13, 226)), body);
    EXPECT_EQ((WarningForActivityOf<TForm_Pellam2631>(160, 13, 228)), "");
    EXPECT_EQ((WarningForActivityOf<TForm_Pellam2631>(161, 31, 107)), body);
    EXPECT_EQ((WarningForActivityOf<TForm_Pellam2631>(161, 31, 109)), "");
    // Hand-arm: one minute.
    EXPECT_EQ((WarningForActivityOf<TForm_Pellam5349>(140, 50, 59)), hand);
    EXPECT_EQ((WarningForActivityOf<TForm_Pellam5349>(141, 50, 61)), "");
}

} // namespace human_settings_review

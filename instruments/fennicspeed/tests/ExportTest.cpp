// Results out of the window: the text table (one common table or one block
// per channel, byte for byte), its file and clipboard forms, the pictures,
// the file-name handling and the periodic storage on the manual clock.
#include "FennicSpeedChannelSupport.h"

#include "Clipboard.h"
#include "CommandOutput.h"
#include "DataSets.h"
#include "DateUtils.h"
#include "Dialogs.h"
#include "FennicSpeedFrameSignal.h"
#include "Logger.h"
#include "SysUtils.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using fennicspeed_rig::FennicSpeedRig;
using fennicspeed_test::PrepareChannel;

using fennicspeed_rig::Utf8;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(dir))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    return files;
}

// WARN lines of the process logger while a test runs.
int g_warnings = 0;
void CountWarnings(int /*source*/, int level, wchar_t* /*text*/) {
    if (level == 1)
        ++g_warnings;
}

using fennicspeed_test::BinT;

class SpeedExport : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("fennicspeed_export_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        form = rig.form;
        form->SpeedResolution = 1.0;
        form->UnitScale = 1.0;
        form->UnitFactor = 1.0;
        form->UnitIndex = 0;
        form->Method = 2;
        form->FAxisTransformation = 1;
        form->FreqAxis->SetMinMax(0.0, 10.0);
        form->ComboBox_PhaseSize->SetItemIndex(1);
        Clipboard()->Reset();
    }
    void TearDown() override {
        SetUserFormatSettings(saved);
        std::filesystem::remove_all(dir);
    }
    FennicSpeedChannel* Fill(int index, double order, const std::vector<BinT>& bins, int mode = 0) {
        FennicSpeedChannel* ch = PrepareChannel(rig, index);
        ch->OpMode = mode;
        ch->Order = order;
        ch->ParameterFactor = 1.0;
        ch->UnitMultiplier = 1.0;
        ch->IsDecibel = false;
        ch->PhaseRange = 0;
        ch->BinWidth = form->SpeedResolution;
        ch->DataSet.reset(new speedsets::DataSetComplexT(ch->BinWidth));
        for (const BinT& b : bins)
            for (int i = 0; i < b.count; ++i)
                ch->DataSet->AddAmplitudePhase(b.speed, 10000.0, b.value, 0);
        ch->SetStatusText(0, "Sensor " + IntToStr(index + 1));
        ch->SetStatusText(1, "Gerät " + IntToStr(index + 1));
        return ch;
    }
    // The texts the channel's frame shows.
    static std::string Measurand(const FennicSpeedChannel* ch) {
        return Utf8(ch->Frame->ComboBox_Measurand->Text());
    }
    static std::string Unit(const FennicSpeedChannel* ch) {
        return Utf8(ch->Frame->ComboBox_Unit->Text());
    }
    static std::string Parameter(const FennicSpeedChannel* ch) {
        return Utf8(ch->Frame->ComboBox_Parameter->Text());
    }
    std::string Text() {
        std::string text;
        form->BuildExportText(text);
        return text;
    }
    void ToFile(const char* name, int format) {
        form->RadioButton_ToFile->SetChecked(true);
        const std::array<TRadioButton*, 4> buttons = {
            form->RadioButton_Bitmap, form->RadioButton_PNG, form->RadioButton_Metafile,
            form->RadioButton_Text};
        buttons[static_cast<std::size_t>(format)]->SetChecked(true);
        form->VrStrEdit_File->SetText(UnicodeString::FromUtf8((dir / name).string()));
    }

    FennicSpeedRig rig;
    TForm_FennicSpeed* form = nullptr;
    std::filesystem::path dir;
    TFormatSettings saved = UserFormatSettings();
};

// Two channels of the same order: one table. Rows are channel 1's bins
// (speed and count); channel 2 fills the cells of its bins at the same
// speeds and leaves a cell empty where it has none; its bin at a speed
// without a row of channel 1 is not written.
TEST_F(SpeedExport, CommonTableFollowsChannelOneWithEmptyCells) {
    ScopedManualClock clock;
    const FennicSpeedChannel* a = Fill(0, 2.0, {{2.5, 3, {1.0, 0.0}}, {4.5, 1, {0.0, 2.0}}});
    const FennicSpeedChannel* b = Fill(1, 2.0, {{2.5, 2, {0.5, 0.0}}, {6.5, 1, {1.0, 0.0}}});
    form->ComboBox_Trigger->SetItemIndex(1);
    const std::string trigger = Utf8(form->ComboBox_Trigger->Text());
    const std::string date = Utf8(DateTimeToStr(Now()));

    const struct {
        int phaseSize;
        std::string expected;
    } cases[] = {
        {1, date + "\n" + "\t\tSensor 1\t\tSensor 2\t\n" + trigger + "\t\tGerät 1\t\tGerät 2\t\n" +
                "\t\tOrdnung 2\t\tOrdnung 2\t\n" + "f\tU\t" + Measurand(a) + "\tPhase\t" +
                Measurand(b) + "\tPhase\n" + "Hz\t\t" + Unit(a) + "\t°\t" + Unit(b) + "\t°\n" +
                "\t\t" + Parameter(a) + "\t\t" + Parameter(b) + "\t\n" +
                "+2.0000e+00\t+3.0000e+00\t+1.0000e+00\t+0.0000e+00\t+5.0000e-01\t+0.0000e+00\n"
                "+4.0000e+00\t+1.0000e+00\t+2.0000e+00\t+9.0000e+01\t\t\n"},
        {0, date + "\n" + "\t\tSensor 1\tSensor 2\n" + trigger + "\t\tGerät 1\tGerät 2\n" +
                "\t\tOrdnung 2\tOrdnung 2\n" + "f\tU\t" + Measurand(a) + "\t" + Measurand(b) +
                "\n" + "Hz\t\t" + Unit(a) + "\t" + Unit(b) + "\n" + "\t\t" + Parameter(a) + "\t" +
                Parameter(b) + "\n" +
                "+2.0000e+00\t+3.0000e+00\t+1.0000e+00\t+5.0000e-01\n"
                "+4.0000e+00\t+1.0000e+00\t+2.0000e+00\t\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phaseSize);
        form->ComboBox_PhaseSize->SetItemIndex(c.phaseSize);
        EXPECT_EQ(Text(), c.expected);
    }
}

// Channels that differ in kind or order, or curves at the order's own
// frequency, write one block per channel; the data numbers take the user's
// decimal comma, the order in the header keeps its point.
TEST_F(SpeedExport, ChannelBlocksWhenKindOrOrderDiffer) {
    Fill(0, 1.5, {{2.5, 3, {1.0, 0.0}}});
    Fill(1, 1.5, {{2.5, 2, {0.5, 0.0}}});
    const struct {
        const char* name;
        std::function<void()> change;
        bool common;
    } cases[] = {
        {"same", [] {}, true},
        {"order", [&] { rig.Channel(1)->Order = 3.0; }, false},
        {"kind", [&] { rig.Channel(1)->OpMode = FennicSpeedChannel::ModeOrderPrefilter; }, false},
        {"transformation", [&] { form->FAxisTransformation = 0; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.Channel(1)->Order = 1.5;
        rig.Channel(1)->OpMode = FennicSpeedChannel::ModeOrder;
        form->FAxisTransformation = 1;
        c.change();
        const std::string text = Text();
        std::ostringstream blocks;
        rig.Channel(0)->WriteTextBlock(blocks);
        rig.Channel(1)->WriteTextBlock(blocks);
        const std::string body = text.substr(text.find('\n') + 1);
        EXPECT_EQ(body == blocks.str(), !c.common);
    }

    TFormatSettings comma = saved;
    comma.DecimalSeparator = u',';
    SetUserFormatSettings(comma);
    form->FAxisTransformation = 1;
    rig.Channel(1)->Order = 3.0;
    const std::string text = Text();
    EXPECT_NE(text.find("Ordnung 1.5"), std::string::npos) << text;
    EXPECT_NE(text.find("+2,0000e+00\t+3,0000e+00\t+1,0000e+00"), std::string::npos) << text;
    EXPECT_EQ(text.find("+2.0000e+00"), std::string::npos) << text;

    comma.DecimalSeparator = u'.';
    SetUserFormatSettings(comma);
    form->FAxisTransformation = 1;
    rig.Channel(1)->Order = 1.5;
    EXPECT_NE(Text().find("+2.0000e+00\t+3.0000e+00\t+1.0000e+00"), std::string::npos);
}

// A channel's own block at fine steps high up: numpy reads every step's
// speed back distinct and within a thousandth of a step of its own, in Hz
// and in 1/min; the decimals are the fewest that give each step exactly.
TEST_F(SpeedExport, ChannelBlockKeepsEveryFineStepsOwnSpeed) {
    struct CaseT {
        double resolution; // Hz
        double unitFactor; // Hz to the shown unit
        double lo;         // Hz
        int steps, decimals;
    };
    const CaseT cases[] = {
        // 10000.5 Hz: "+1.00005e+04".
        {0.5, 1.0, 10000.0, 40, 5},
        // 15 1/min apart from 600000 1/min: "+6.00015e+05".
        {0.25, 60.0, 10000.0, 40, 5},
        // 0.1 Hz from 20000 Hz: "+2.00001e+04".
        {0.1, 1.0, 20000.0, 25, 5},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.resolution) + " Hz x " + std::to_string(c.unitFactor));
        form->SpeedResolution = c.resolution;
        form->UnitFactor = c.unitFactor;
        form->UnitScale = 1.0 / c.unitFactor;
        // The shown range holds the steps; each bin lies inside its step.
        const double step = c.resolution * c.unitFactor;
        form->FreqAxis->SetMinMax(c.lo * c.unitFactor,
                                  c.lo * c.unitFactor + (c.steps - 0.5) * step);
        std::vector<BinT> bins;
        for (int k = 0; k < c.steps; ++k)
            bins.push_back({c.lo + (k + 0.1) * c.resolution, 1, {1.0, 0.0}});
        FennicSpeedChannel* ch = Fill(0, 1.0, bins);
        std::ostringstream block;
        ch->WriteTextBlock(block);
        const std::filesystem::path file =
            dir / ("block" + std::to_string(static_cast<int>(step * 1000)) + ".txt");
        std::ofstream(file, std::ios::binary) << block.str();

        char text[32];
        std::snprintf(text, sizeof text, "%.17g", step);
        std::istringstream out(
            CommandOutput("/usr/bin/python3 " PX_TEST_DATA_DIR
                          "/../../../fennic/common/tests/data/abscissa_reader.py '" +
                          file.string() + "' . " + text + " 2>&1"));
        std::string word, decimals;
        int rows = -1, first = -1, distinct = -1, forms = -1, values = -1;
        double error = 1.0;
        while (out >> word) {
            if (word == "rows")
                out >> rows;
            else if (word == "first")
                out >> first;
            else if (word == "distinct")
                out >> distinct;
            else if (word == "error")
                out >> error;
            else if (word == "decimals")
                out >> decimals;
            else if (word == "form")
                out >> forms;
            else if (word == "values")
                out >> values;
            else
                ADD_FAILURE() << "reader: " << word;
        }
        EXPECT_EQ(rows, c.steps) << block.str().substr(0, 400);
        EXPECT_EQ(first, static_cast<int>(std::lround(c.lo / c.resolution)));
        EXPECT_EQ(distinct, c.steps);
        EXPECT_LE(error, 1e-3);
        EXPECT_EQ(decimals, std::to_string(c.decimals));
        EXPECT_EQ(forms, 1);
        EXPECT_EQ(values, 1);
    }
}

// The filter cell of each measuring kind in the common table; a prefiltered
// order shows its order as a plain order does.
TEST_F(SpeedExport, FilterCellPerMeasuringKind) {
    const struct {
        int mode;
        const char* cell;
    } cases[] = {{FennicSpeedChannel::ModeOrder, "Ordnung 2"},
                 {FennicSpeedChannel::ModeOrderPrefilter, "Ordnung 2"},
                 {FennicSpeedChannel::ModeSum, "BP 10..1000 Hz"},
                 {FennicSpeedChannel::ModeAcoustic, "Gewichtung "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        FennicSpeedChannel* ch = Fill(0, 2.0, {{2.5, 1, {1.0, 0.0}}}, c.mode);
        ch->Frame->VrNumEdit_fmin->SetValue(10.0);
        ch->Frame->VrNumEdit_fmax->SetValue(1000.0);
        std::string expected = std::string("\n\t\t") + c.cell;
        if (c.mode == FennicSpeedChannel::ModeAcoustic)
            expected += Utf8(ch->Frame->ComboBox_Weighing->Text());
        EXPECT_NE(Text().find(expected + "\t\n"), std::string::npos) << Text();
    }
}

TEST_F(SpeedExport, TextFileHasMarkAndCrLfClipboardHasNeither) {
    ScopedManualClock clock;
    Fill(0, 1.0, {{2.5, 3, {1.0, 0.0}}, {3.5, 2, {0.0, 1.0}}});
    const std::string text = Text();
    ASSERT_FALSE(text.empty());

    form->RadioButton_ToClipboard->SetChecked(true);
    form->RadioButton_Text->SetChecked(true);
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    EXPECT_EQ(Utf8(Clipboard()->AsText()), text);

    ToFile("lauf.txt", 3);
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    std::string crlf;
    for (char ch : text)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(ReadFile(dir / "lauf.txt"), "\xEF\xBB\xBF" + crlf);
    // A second export finds the name taken and writes a new file.
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    EXPECT_EQ(FilesIn(dir).size(), 2u);
}

// Nothing is written when a channel in use has no data (no text, neither to
// a file nor to the clipboard), or when no file name can be made (every
// format).
TEST_F(SpeedExport, FailedExportsLeaveNothing) {
    g_warnings = 0;
    InitLogger(reinterpret_cast<void*>(&CountWarnings));
    Fill(0, 1.0, {{2.5, 3, {1.0, 0.0}}});
    PrepareChannel(rig, 1)->DataSet.reset();
    ToFile("leer.txt", 3);
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    EXPECT_TRUE(FilesIn(dir).empty());
    EXPECT_EQ(g_warnings, 1);
    form->RadioButton_ToClipboard->SetChecked(true);
    Clipboard()->SetAsText("vorher");
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    EXPECT_EQ(Utf8(Clipboard()->AsText()), "vorher");
    EXPECT_EQ(g_warnings, 2);
    form->Button_RemoveChannelClick(nullptr);

    std::ofstream(dir / "datei") << "x";
    const struct {
        const char* name;
        std::string file;
    } cases[] = {{"folder below a file", (dir / "datei" / "unter" / "lauf.txt").string()},
                 {"empty name", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int format : {3, 0, 1, 2}) {
            ToFile("x", format);
            form->VrStrEdit_File->SetText(UnicodeString::FromUtf8(c.file));
            const int before = g_warnings;
            form->BitBtn_CopyClick(form->BitBtn_Copy);
            EXPECT_EQ(FilesIn(dir).size(), 1u) << format;
            EXPECT_EQ(g_warnings, before + 1) << format;
        }
    }
    InitLogger(nullptr);
}

TEST_F(SpeedExport, FormatChoiceSetsTheExtension) {
    const struct {
        const char* before;
        int format;
        const char* after;
    } cases[] = {{"Daten.bmp", 3, "Daten.txt"},
                 {"lauf", 1, "lauf.png"},
                 {"/a/b.c/lauf.txt", 2, "/a/b.c/lauf.svg"},
                 {"lauf.png", 0, "lauf.bmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        form->RadioButton_Bitmap->SetChecked(c.format != 0);
        form->VrStrEdit_File->SetText(c.before);
        const std::array<TRadioButton*, 4> buttons = {
            form->RadioButton_Bitmap, form->RadioButton_PNG, form->RadioButton_Metafile,
            form->RadioButton_Text};
        if (c.format == 0)
            form->RadioButton_Text->SetChecked(true);
        buttons[static_cast<std::size_t>(c.format)]->SetChecked(true);
        EXPECT_EQ(Utf8(form->VrStrEdit_File->Text()), c.after);
        EXPECT_EQ(form->DataFormat(), c.format);
    }

    // The folder chooser keeps name and extension and replaces the folder;
    // cancelled, it changes nothing.
    form->VrStrEdit_File->SetText("/tmp/Daten/Messung.png");
    DialogService().Reset();
    DialogService().PushFolder(UnicodeString::FromUtf8((dir / "Export").string()));
    form->Button_DirClick(form->Button_Dir);
    EXPECT_EQ(Utf8(form->VrStrEdit_File->Text()), (dir / "Export" / "Messung.png").string());
    ASSERT_FALSE(DialogService().Asked().empty());
    EXPECT_EQ(Utf8(DialogService().Asked().back().Caption), "Verzeichnis wählen");
    DialogService().PushCancel();
    form->Button_DirClick(form->Button_Dir);
    EXPECT_EQ(Utf8(form->VrStrEdit_File->Text()), (dir / "Export" / "Messung.png").string());
    DialogService().Reset();
}

// The copy button shows the clipboard or the file picture as chosen: by
// hand, from stored settings, and again after the manager forced the other
// destination for one export.
TEST_F(SpeedExport, CopyButtonPictureFollowsTheDestination) {
    const TBitmap& clipboardPicture = form->TransferPictures[0];
    const TBitmap& filePicture = form->TransferPictures[1];
    ASSERT_GT(clipboardPicture.Width(), 0);
    ASSERT_NE(clipboardPicture.Data(), filePicture.Data());
    const auto shows = [this](const TBitmap& picture) {
        const TBitmap& glyph = form->BitBtn_Copy->Glyph;
        return glyph.Width() == picture.Width() && glyph.Height() == picture.Height() &&
               glyph.Data() == picture.Data();
    };
    form->VrStrEdit_File->SetText(UnicodeString::FromUtf8((dir / "Daten.bmp").string()));
    EXPECT_TRUE(shows(clipboardPicture));

    form->RadioButton_ToFile->SetChecked(true);
    EXPECT_TRUE(shows(filePicture));
    form->ExportData(1);
    EXPECT_TRUE(shows(filePicture));
    form->RadioButton_ToClipboard->SetChecked(true);
    EXPECT_TRUE(shows(clipboardPicture));
    form->ExportData(2);
    EXPECT_TRUE(shows(clipboardPicture));

    rig.Apply({"DataDestination=1"}, 1);
    EXPECT_TRUE(form->RadioButton_ToFile->Checked());
    EXPECT_TRUE(shows(filePicture));
    rig.Apply({"DataDestination=0"}, 1);
    EXPECT_TRUE(shows(clipboardPicture));
}

// The period is at least a minute; the timer runs only while measuring to a
// file with the periodic method, and each tick stores one file.
TEST_F(SpeedExport, PeriodicStorageOnTheManualClock) {
    ScopedManualClock clock;
    form->MaskEdit_StorageClock->SetText("00:00:30");
    EXPECT_EQ(Utf8(form->MaskEdit_StorageClock->Text()), "00:01:00");
    EXPECT_EQ(form->Timer_Storage->Interval(), 60000u);

    const struct {
        bool running, file;
        int method;
        bool timer;
    } cases[] = {{true, true, 1, true},
                 {false, true, 1, false},
                 {true, false, 1, false},
                 {true, true, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.file << c.method);
        form->SwitchedOn = c.running;
        (c.file ? form->RadioButton_ToFile : form->RadioButton_ToClipboard)->SetChecked(true);
        form->ComboBox_StorageMethod->SetItemIndex(c.method);
        form->ComboBox_StorageMethodChange(form->ComboBox_StorageMethod);
        EXPECT_EQ(form->Timer_Storage->Enabled(), c.timer);
        EXPECT_EQ(form->Label_StorageClock->Visible(), c.method == 1);
        EXPECT_EQ(form->Panel_SaveToFile->Visible(), c.file);
    }
    form->SwitchedOn = false;

    // An export forced by the manager every half period keeps the period:
    // three minutes give three periodic files, plus the forced ones when
    // they go to a file too.
    Fill(0, 1.0, {{2.5, 3, {1.0, 0.0}}});
    const struct {
        int destination;
        std::size_t files;
    } forced[] = {{2, 6u}, {1, 3u}};
    for (const auto& f : forced) {
        SCOPED_TRACE(f.destination);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ToFile("periodisch.txt", 3);
        form->ComboBox_StorageMethod->SetItemIndex(1);
        form->ComboBox_StorageMethodChange(nullptr);
        form->SwitchedOn = true;
        form->UpdateStorageTimer();
        for (int minute = 0; minute < 3; ++minute) {
            clock->AdvanceMs(30000);
            form->ExportData(f.destination);
            EXPECT_TRUE(form->Timer_Storage->Enabled());
            clock->AdvanceMs(30000);
            ProcessMessages();
        }
        form->SwitchedOn = false;
        form->UpdateStorageTimer();
        EXPECT_EQ(FilesIn(dir).size(), f.files);
        EXPECT_TRUE(form->RadioButton_ToFile->Checked());
    }
}

// Chart and time chart over each other, a white band for the date and one
// row per channel; with cursor 1 on, its head is written in its colour.
TEST_F(SpeedExport, PicturesHoldChartsAndCaptionRows) {
    Fill(0, 1.0, {{2.5, 3, {1.0, 0.0}}});
    Fill(1, 1.0, {{2.5, 3, {1.0, 0.0}}});
    form->ChartTool_Cursor1->SetActive(true);
    form->ChartTool_Cursor1->Pen.Color = clTeal;
    if (auto* box = dynamic_cast<TCheckBox*>(form->FindComponent("CheckBox_Cursor1_Active")))
        box->SetChecked(true);
    form->Chart_Time->SetVisible(true);

    form->RadioButton_ToClipboard->SetChecked(true);
    form->RadioButton_Bitmap->SetChecked(true);
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    TBitmap picture;
    ASSERT_TRUE(Clipboard()->GetBitmap(picture));
    const int charts = form->Chart1->Height() + form->Chart_Time->Height();
    EXPECT_EQ(picture.Width(), form->Chart1->Width());
    EXPECT_EQ(picture.Height(), charts + 20 + 2 * 15);
    bool teal = false, channelColour = false;
    for (int y = charts; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            teal |= x >= 200 && picture.Pixel(x, y) == clTeal;
            channelColour |= picture.Pixel(x, y) == rig.Channel(1)->Color;
        }
    EXPECT_TRUE(teal);
    EXPECT_TRUE(channelColour);

    ToFile("bild.png", 1);
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    TBitmap png;
    ASSERT_TRUE(LoadBitmapFromPng(png, UnicodeString::FromUtf8((dir / "bild.png").string())));
    EXPECT_EQ(png.Height(), picture.Height());

    ToFile("bild.svg", 2);
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    const std::string svg = ReadFile(dir / "bild.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
}

} // namespace

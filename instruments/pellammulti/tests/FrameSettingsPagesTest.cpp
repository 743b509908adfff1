// The site-name, sensor and assessment settings pages: their keys read from
// stored settings (missing keys, names that are no longer in the sensor
// list) and their state as created.
#include "Frame_Config_Assessment.h"
#include "Frame_Config_SiteName.h"
#include "Frame_Config_Sensors.h"

#include "Classes.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "Translate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void PagesRead(TFrame& frame, std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* line : lines)
        list.Add(line);
    ConfigIOT config(&list);
    if (auto* site = dynamic_cast<TFrame_Config_SiteName*>(&frame))
        site->SetConfiguration(config);
    else if (auto* sensors = dynamic_cast<TFrame_Config_Sensors*>(&frame))
        sensors->SetConfiguration(config);
}

std::string PagesText(const UnicodeString& text) {
    return text.ToUtf8();
}

TEST(FrameSiteName, ReadsTheFourNamesAndKeepsTextsOfMissingKeys) {
    TFrame_Config_SiteName frame(nullptr);
    frame.Edit_SiteName->SetText("Brücke Nord");
    frame.Edit_TestPointName->SetText("Pfeiler 3");
    frame.Edit_TestPointNr->SetText("17");
    frame.Edit_TestPointID->SetText("A-17");
    PagesRead(frame, {"TestPointName=Widerlager Süd", "TestPointID=", "SiteNameX=Falsch"});
    EXPECT_EQ(PagesText(frame.Edit_SiteName->Text()), "Brücke Nord");
    EXPECT_EQ(PagesText(frame.Edit_TestPointName->Text()), "Widerlager Süd");
    EXPECT_EQ(PagesText(frame.Edit_TestPointNr->Text()), "17");
    // The reader takes an empty value for a missing one.
    EXPECT_EQ(PagesText(frame.Edit_TestPointID->Text()), "A-17");

    PagesRead(frame, {"SiteName=Halle 2", "TestPointNr=4", "TestPointID=H2=4"});
    EXPECT_EQ(PagesText(frame.Edit_SiteName->Text()), "Halle 2");
    EXPECT_EQ(PagesText(frame.Edit_TestPointNr->Text()), "4");
    EXPECT_EQ(PagesText(frame.Edit_TestPointID->Text()), "H2=4");
}

struct SensorsPage {
    std::unique_ptr<TFrame_Config_Sensors> frame = std::make_unique<TFrame_Config_Sensors>(nullptr);
    SensorsPage() {
        for (int axis = 0; axis < 3; ++axis) {
            TComboBox* box = frame->SensorBox(axis);
            for (const char* s : {"DemoAcc 1001", "DemoAcc 1002", "demoacc 1002", "Geo 7"})
                box->Items()->Add(s);
        }
    }
};

TEST(FrameSensors, BoxesChooseExactlyTheStoredSensorOrNone) {
    struct SensorCase {
        const char* line;
        int index; // of the Y box afterwards
    };
    // The Y box shows "Geo 7" (index 3) before reading; an empty or missing
    // value keeps it.
    const SensorCase cases[] = {
        {"Sensor Y=DemoAcc 1002", 1},   {"Sensor Y=demoacc 1002", 2}, {"Sensor Y=DEMOACC 1001", -1},
        {"Sensor Y=DemoAcc 1001 ", -1}, {"Sensor Y=Unbekannt", -1},   {"Sensor Y=", 3},
        {"Sensor X=DemoAcc 1001", 3},
    };
    for (const SensorCase& c : cases) {
        SCOPED_TRACE(c.line);
        SensorsPage page;
        page.frame->ComboBox_YSensor->SetItemIndex(3);
        PagesRead(*page.frame, {c.line});
        const TComboBox& y = *page.frame->ComboBox_YSensor;
        EXPECT_EQ(y.ItemIndex(), c.index);
        EXPECT_EQ(PagesText(y.Text()),
                  c.index >= 0 ? PagesText(y.Items()->Strings(c.index)) : std::string());
    }
}

TEST(FrameSensors, ReadsTheAutomaticAssignmentAndAllThreeAxes) {
    SensorsPage page;
    TFrame_Config_Sensors& f = *page.frame;
    EXPECT_FALSE(f.CheckBox_SensorAutomatic->Checked());
    EXPECT_FALSE(f.Panel_Config_Sensors1->Visible());
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(f.SensorBox(axis)->Tag, axis);
    EXPECT_EQ(f.SensorBox(3), nullptr);

    PagesRead(f,
              {"SensorAutomatic=1", "Sensor X=Geo 7", "Sensor Y=DemoAcc 1001", "Sensor Z=Geo 7"});
    EXPECT_TRUE(f.CheckBox_SensorAutomatic->Checked());
    EXPECT_EQ(f.ComboBox_XSensor->ItemIndex(), 3);
    EXPECT_EQ(f.ComboBox_YSensor->ItemIndex(), 0);
    EXPECT_EQ(f.ComboBox_ZSensor->ItemIndex(), 3);

    // Missing keys keep what is chosen; a bad flag keeps the box.
    PagesRead(f, {"SensorAutomatic=ja"});
    EXPECT_TRUE(f.CheckBox_SensorAutomatic->Checked());
    EXPECT_EQ(f.ComboBox_XSensor->ItemIndex(), 3);
    EXPECT_EQ(f.ComboBox_YSensor->ItemIndex(), 0);
    PagesRead(f, {"SensorAutomatic=0"});
    EXPECT_FALSE(f.CheckBox_SensorAutomatic->Checked());
}

TEST(FrameAssessment, StartsWithThePreliminaryAssessmentOn) {
    TFrame_Config_Assessment frame(nullptr);
    EXPECT_TRUE(frame.CheckBox_ConfigAssessment->Checked());
    // Without a window the box still switches.
    frame.CheckBox_ConfigAssessment->Click();
    EXPECT_FALSE(frame.CheckBox_ConfigAssessment->Checked());
}

// ------------------------------------------------------------ texts

// The lines a caption takes when broken between words to fit a width,
// worked out here from the words and the text measurer alone.
std::vector<std::string> PagesWords(const UnicodeString& caption) {
    std::vector<std::string> words;
    std::string word;
    for (char c : caption.ToUtf8() + " ")
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    return words;
}

int PagesLinesNeeded(const TFont& font, const UnicodeString& caption, int width) {
    int lines = 0;
    std::string line;
    for (const std::string& w : PagesWords(caption)) {
        const std::string longer = line.empty() ? w : line + " " + w;
        if (!line.empty() &&
            TextMeasurer::Instance().TextWidth(font, UnicodeString::FromUtf8(longer)) > width) {
            ++lines;
            line = w;
        } else {
            line = longer;
        }
    }
    return lines + (line.empty() ? 0 : 1);
}

// Every caption of a page stands whole in its label: a single line within
// the width, a wrapped one within the height, no word wider than the box.
void PagesExpectTextsFit(const TWinControl& parent) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* c = parent.Controls(i);
        SCOPED_TRACE(c->Name().ToUtf8());
        if (auto* label = dynamic_cast<const TLabel*>(c); label && !label->Caption().IsEmpty()) {
            const TFont& font = label->Font();
            const UnicodeString& caption = label->Caption();
            if (!label->WordWrap) {
                EXPECT_LE(TextMeasurer::Instance().TextWidth(font, caption), label->Width());
                continue;
            }
            const int lines = PagesLinesNeeded(font, caption, label->Width());
            EXPECT_LE(lines * TextMeasurer::Instance().TextHeight(font, caption), label->Height())
                << caption.ToUtf8();
            // A word wider than the box would take a line of its own and be cut.
            for (const std::string& word : PagesWords(caption))
                EXPECT_LE(TextMeasurer::Instance().TextWidth(font, UnicodeString::FromUtf8(word)),
                          label->Width())
                    << word;
        }
        if (auto* memo = dynamic_cast<const TMemo*>(c)) {
            // Drawn three pixels in, one line below the other.
            int height = 2;
            for (int l = 0; l < memo->Lines.Count(); ++l) {
                EXPECT_LE(3 + TextMeasurer::Instance().TextWidth(memo->Font(), memo->Lines[l]),
                          memo->Width())
                    << memo->Lines[l].ToUtf8();
                height += TextMeasurer::Instance().TextHeight(memo->Font(), memo->Lines[l]);
            }
            EXPECT_LE(height, memo->Height());
        }
        if (auto* w = dynamic_cast<const TWinControl*>(c))
            PagesExpectTextsFit(*w);
    }
}

TEST(FrameSettingsPages, EveryTextStandsWholeInGermanAndInEnglish) {
    for (const char* language : {"de", "en"}) {
        SCOPED_TRACE(language);
        UseLanguage(language);
        TForm form(nullptr);
        auto* site = new TFrame_Config_SiteName(&form);
        auto* sensors = new TFrame_Config_Sensors(&form);
        auto* assessment = new TFrame_Config_Assessment(&form);
        for (TFrame* frame : {static_cast<TFrame*>(site), static_cast<TFrame*>(sensors),
                              static_cast<TFrame*>(assessment)})
            frame->SetParent(&form);
        TranslateComponent(&form, "Multi");
        if (std::string(language) == "en") {
            ASSERT_EQ(assessment->Memo_ConfigAssessment->Lines[0].ToUtf8(), "Meaning:");
        }
        // The assignment rows too, which the automatic assignment shows.
        sensors->Panel_Config_Sensors1->SetVisible(true);
        PagesExpectTextsFit(form);
    }
    UseLanguage("de");
}

} // namespace

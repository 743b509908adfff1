// The controller's own text table in both languages, chosen by the user's
// default language, and the window's captions in each.
#include "ControllerRigSupport.h"
#include "SoftwareNumbers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using controller_rig::ControllerRig;
using controller_rig::ScopedUserLanguageT;

TEST(TextTable, EachLanguageHasItsColumn) {
    const struct {
        int index;
        const char* german;
        const char* english;
    } entries[] = {
        {0, "Erweitert >>", "Settings >>"},
        {1, "<< Nur Anzeige", "<< Display only"},
        {2, "Start", "Start"},
        {3, "Stop", "Stop"},
        {4, "<kein Sensor>", "<no sensor>"},
        {6, "Verstärkung", "Gain"},
        {7, "V:", "G:"},
        {16, "Klirrfaktor (THD+N)", "Harmonic distortion (THD+N)"},
        {21, "Sp. (-)", "pk (-)"},
        {26, "Dreh", "Speed"},
    };
    // Both pools are built directly, so neither the environment nor the process's table plays a
    // part here.
    const RscPoolT german(true), english(false);
    for (const auto& e : entries) {
        EXPECT_EQ(german.Get(e.index).ToUtf8(), e.german) << e.index;
        EXPECT_EQ(english.Get(e.index).ToUtf8(), e.english) << e.index;
    }
    // One below the first index, then 27, which equals Count and is the first past the end, then
    // one far outside.
    for (int index : {-1, 27, 1000}) {
        EXPECT_TRUE(german.Get(index).IsEmpty()) << index;
        EXPECT_TRUE(english.Get(index).IsEmpty()) << index;
    }
}

// Every language other than German gets the English column, as French and Chinese show. In
// "de:en", a list of languages, the first one decides.
TEST(TextTable, TheUsersDefaultLanguageChoosesTheColumn) {
    const struct {
        const char* language;
        bool german;
    } cases[] = {{"de_DE.UTF-8", true},  {"de_AT", true},  {"de:en", true},
                 {"en_US.UTF-8", false}, {"fr_FR", false}, {"zh_CN", false}};
    for (const auto& c : cases) {
        // Lives for one pass of the loop: the constructor sets the language and rebuilds the
        // table, and the destructor puts the environment's own table back before the next case.
        ScopedUserLanguageT language(c.language);
        EXPECT_EQ(RscPool().IsGerman(), c.german) << c.language;
        EXPECT_EQ(RscPool().Get(0).ToUtf8(), c.german ? "Erweitert >>" : "Settings >>");
    }
}

// The captions expected in one language. The counts run underloaded, ok, overloaded and the heads
// number, channel, level, gain; the label arrays in the test must keep the same order.
struct CaptionsT {
    const char* language;
    const char* mastervolume;
    const char* counts[3];
    const char* heads[4];
    const char* settings;
};

// The settings button is expected to offer "Display only", text 1 of the table, because a new
// window starts in the expanded view.
TEST(WindowLanguage, CaptionsFollowTheTable) {
    const CaptionsT cases[] = {
        {"de_DE.UTF-8",
         "Gesamtpegel:",
         {"Anzahl untersteuert", "Anzahl ok", "Anzahl übersteuert"},
         {"Nr.", "Messkanal", "Pegel", "Verstärkung"},
         "<< Nur Anzeige"},
        {"en_GB.UTF-8",
         "Mastervolume:",
         {"Number underloaded", "Number ok", "Number overloaded"},
         {"Nb.", "Channel", "Volume", "Gain"},
         "<< Display only"},
    };
    for (const CaptionsT& c : cases) {
        SCOPED_TRACE(c.language);
        // Must stand before the rig, so that the table has the language when the window is
        // created. Being destroyed in reverse order, the window is gone before the table is
        // replaced.
        ScopedUserLanguageT language(c.language);
        ControllerRig rig;
        TForm_HVK_Controller* form = rig.form;
        EXPECT_EQ(form->Label_Mastervolume->Caption().ToUtf8(), c.mastervolume);
        const TLabel* counts[] = {form->Label_CountUnderloaded, form->Label_CountIO,
                                  form->Label_CountOverloaded};
        const TLabel* heads[] = {form->Label_Number, form->Label_Channel, form->Label_Level,
                                 form->Label_Gain};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(counts[i]->Caption().ToUtf8(), c.counts[i]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(heads[i]->Caption().ToUtf8(), c.heads[i]);
        EXPECT_EQ(form->Button_Settings->Caption().ToUtf8(), c.settings);
        EXPECT_EQ(form->VrPowerButton1->Caption().ToUtf8(), "Start");
        // Switching on turns the button's caption from "Start" to "Stop", words that are the same
        // in both columns. The first row's gain step 0 reads "V: 1", since GainText writes its "V:
        // " itself and does not take text 7, which would be "G:" in English.
        rig.SwitchOn();
        EXPECT_EQ(form->VrPowerButton1->Caption().ToUtf8(), "Stop");
        // The amplification reads the same in both languages.
        EXPECT_EQ(rig.Frame(0)->Panel_Gain->Caption().ToUtf8(), "V: 1");
    }
}

// In English the brand strip links to the maker's international page.
TEST(WindowLanguage, EnglishWindowLinksToTheInternationalPage) {
    ScopedUserLanguageT language("en_US.UTF-8");
    // Declared before the form so that it outlives the form it was passed to.
    RecordingManager manager;
    TForm_HVK_Controller form(&manager);
    // The expected address text is worked out with the window's own width, as the width is one of
    // the things it depends on.
    EXPECT_EQ(form.VrWebLabel1->Caption(),
              CompanyWebAddress(CompanyBrand::Own, "en", form.Width()));
    EXPECT_EQ(form.VrWebLabel1->URL, CompanyURL(CompanyBrand::Own, "en"));
    // Shows that the two languages really have different pages; if they shared one, the check
    // before it would pass whatever the language.
    EXPECT_NE(form.VrWebLabel1->URL, CompanyURL(CompanyBrand::Own, "de"));
}

} // namespace

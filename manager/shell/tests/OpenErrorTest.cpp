// The open-error log of a workspace restore and its summary text.
#include "Gettext.h"
#include "openerror.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The expected texts below are joined from these pieces with no separator added, so the space at
// the end of a sentence counts: the first case expects a space, then the line breaks, after this
// one.
const std::string Intro =
    "Der gespeicherte Arbeitsplatz kann nicht vollständig wiederhergestellt werden. ";
const std::string Need = "Arbeitsplätze benötigen zum Laden genau die Messtechnik mit gleicher "
                         "Seriennummer, die auch beim Speichern vorhanden war. ";
const std::string Tip = "Tipp: Statt Arbeitsplätzen können Vorlagen verwendet werden. Diese "
                        "arbeiten unabhängig von Seriennummern.";

TEST(OpenErrorTest, TheSummaryNamesEveryMissingFrontEndOnceInOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> added; // device, instrument
        std::string text;
    };
    // Devices are listed in the order they were first added, not sorted: 5678, 1234, 5678 gives
    // "Q7 Nr.5678, Q7 Nr.1234". One distinct device takes the singular "folgendes USB-Gerät",
    // several take the plural. Names are compared exactly, so "Q7 Nr.12", "q7 Nr.12" and "Q7
    // Nr.012" count as three.
    const Case cases[] = {
        {"empty", {}, ""},
        {"one front end of three instruments",
         {{"Q7 Nr.1234", "Fennic 1.9"}, {"Q7 Nr.1234", "Pellam 2.0"}, {"Q7 Nr.1234", "Fennic 1.9"}},
         Intro + "\r\n\r\n" + Need +
             "Bitte schließen Sie folgendes USB-Gerät an: Q7 Nr.1234. \r\n" + Tip},
        {"two front ends",
         {{"Q7 Nr.5678", "Fennic 1.9"}, {"Q7 Nr.1234", "Rivlo 1.0"}, {"Q7 Nr.5678", "Rivlo 1.0"}},
         Intro + "\r\n\r\n" + Need +
             "Bitte schließen Sie folgende USB-Geräte an: Q7 Nr.5678, Q7 Nr.1234. \r\n" + Tip},
        {"texts differing in case or leading zeros",
         {{"Q7 Nr.12", "A"}, {"q7 Nr.12", "A"}, {"Q7 Nr.012", "A"}},
         Intro + "\r\n\r\n" + Need +
             "Bitte schließen Sie folgende USB-Geräte an: Q7 Nr.12, q7 Nr.12, Q7 Nr.012. \r\n" +
             Tip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenErrorT log;
        for (const auto& [device, instrument] : c.added)
            log.AddMissingDevice(device, instrument);
        EXPECT_EQ(log.GetText().ToUtf8(), c.text);
    }
}

TEST(OpenErrorTest, TheFileIsNamedAboveWhatWasSkippedOfIt) {
    // Starts with its own line breaks because it follows either the intro or the list of skipped
    // parts.
    const std::string device =
        "\r\n\r\n" + Need + "Bitte schließen Sie folgendes USB-Gerät an: Q7 Nr.1. \r\n" + Tip;
    struct Case {
        const char* name;
        const char* file;
        bool skipped;
        bool missingDevice;
        std::string text;
    };
    // The "Datei:" line depends on a skipped part, not on the file name alone: the third case sets
    // a name, adds only a missing device and expects no such line.
    const Case cases[] = {
        {"a part skipped", "/w/Halle.pws", true, false,
         Intro + "\r\nDatei: /w/Halle.pws\r\nÜbersprungen: Teil"},
        {"a part skipped and a front end missing", "/w/Halle.pws", true, true,
         Intro + "\r\nDatei: /w/Halle.pws\r\nÜbersprungen: Teil" + device},
        {"only a front end missing: the summary as always", "/w/Halle.pws", false, true,
         Intro + device},
        {"no file given", "", true, false, Intro + "\r\nÜbersprungen: Teil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenErrorT log;
        log.SetFileName(c.file);
        if (c.skipped)
            log.AddSkipped("Teil");
        if (c.missingDevice)
            log.AddMissingDevice("Q7 Nr.1", "A");
        EXPECT_EQ(log.GetText().ToUtf8(), c.text);
        // A new restore starts without the file of the last one.
        log.Clear();
        // Runs for each case, so neither the file name nor a missing device added before Clear may
        // show up in this text.
        log.AddSkipped("Teil");
        EXPECT_EQ(log.GetText().ToUtf8(), Intro + "\r\nÜbersprungen: Teil");
    }
}

TEST(OpenErrorTest, EntriesKeepTheFirstInstrumentAndGoOnlyWithClear) {
    OpenErrorT log;
    log.AddMissingDevice("Q7 Nr.1", "Erstes");
    log.AddMissingDevice("Q7 Nr.1", "Zweites");
    // Must hold before front() is called below, which is undefined on an empty list. The second
    // call with the same device adds no entry and does not replace the instrument.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries().front().Kind, 2);
    EXPECT_EQ(log.Entries().front().InstrumentName, "Erstes");
    // Reading the summary leaves the entries.
    log.GetText();
    EXPECT_EQ(log.Count(), 1u);
    log.Clear();
    EXPECT_EQ(log.Count(), 0u);
    // An empty log gives no text at all, not the intro alone.
    EXPECT_TRUE(log.GetText().IsEmpty());
}

TEST(OpenErrorTest, SentencesFollowTheLanguageSetWhenTheTextIsComposed) {
    OpenErrorT log;
    log.AddMissingDevice("Q7 Nr.1234", "Fennic 1.9");
    // Switched after the entry was added, so the English text can only come out if the entry holds
    // the names and GetText builds the sentences.
    UseLanguage("en");
    const std::string english = log.GetText().ToUtf8();
    // Set back before the checks, since the other tests compare with German sentences.
    UseLanguage("de");
    EXPECT_EQ(english, "The saved workspace cannot be restored completely. \r\n\r\n"
                       "Loading a workspace needs exactly the measurement hardware with the same "
                       "serial numbers that was present when it was saved. Please connect the "
                       "following USB device: Q7 Nr.1234. \r\nTip: Templates can be used instead "
                       "of workspaces. They do not depend on serial numbers.");
    // The same log gives German again, so composing in English fixed nothing in it. Intro.size()
    // counts UTF-8 bytes, which fits the UTF-8 text it cuts.
    EXPECT_EQ(log.GetText().ToUtf8().substr(0, Intro.size()), Intro);
}

} // namespace

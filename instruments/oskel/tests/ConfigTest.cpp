// The oscilloscope's settings text through commands 101 and 200: which keys
// each variant writes and reads, what a saved text restores, older key names
// and values that are kept out.
#include "OskelRigSupport.h"

#include "OskelTrigger.h"
#include "SettingsKeys.h"

#include <map>
#include <string>

namespace {

using oskel_rig::OfType;
using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

// Copies the lines as UTF-8, so the text of one window can be given to a second one as its saved
// settings.
std::vector<std::string> AsText(TStringList& lines) {
    std::vector<std::string> text;
    for (int i = 0; i < lines.Count(); ++i)
        text.push_back(lines[i].ToUtf8());
    return text;
}

// Looks at position 0 only, so a prefix in the middle of a key does not count. The underscore
// matters to the callers: "yt_" does not match the key "ytHoldResult". An empty map gives false.
bool HasKeyStarting(const std::map<std::string, std::string>& keys, const std::string& prefix) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const auto& kv) { return kv.first.rfind(prefix, 0) == 0; });
}

// ---------------------------------------------------------------- writing

TEST(ScopeSettings, KeysPerVariant) {
    // Keys that each variant must write, even where the control behind them is hidden. Key names
    // that end in a number count from 0.
    const char* const always[] = {
        "ScopeMode",  "Tab",          "NumChannels",   "DInput 0",      "YGrid",
        "YMove",      "YAutoScale",   "YZoomMode",     "tGrid",         "tMove",
        "tAutoScale", "tMin",         "tMax",          "TriggerSources", "TriggerSource",
        "TriggerMode", "TriggerEdge", "TriggerLevel",  "PreTrigger",    "PostTrigger",
        "Adaptive",   "PostTrigger2n", "TriggerDeadTimeMode", "CursorOn 0", "Cursor_t 0",
        "CursorOn 1", "Cursor_t 1",   "TabAutoOpen",   "DataDestination", "Filename",
        "DataFormat", "StorageMethod", "BlockStorageTime", "FFTMode",    "Outputs"};
    // These must be missing in the other variants, not just written with a neutral value.
    const char* const fullOnly[] = {"StatMode", "EvalType", "ytHoldResult"};
    const struct {
        unsigned type;
        bool full;
    } cases[] = {{301, false}, {300, false}, {310, true}};
    for (const auto& c : cases) {
        OskelRig rig(OfType(c.type));
        TStringList written = rig.Written();
        const auto keys = SettingsKeys(written);
        for (const char* key : always)
            EXPECT_EQ(keys.count(key), 1u) << c.type << " " << key;
        for (const char* key : fullOnly)
            EXPECT_EQ(keys.count(key), c.full ? 1u : 0u) << c.type << " " << key;
        // The memory-depth panels write under their prefixes in the full
        // variant only.
        EXPECT_EQ(HasKeyStarting(keys, "yt_"), c.full) << c.type;
        EXPECT_EQ(HasKeyStarting(keys, "xy_"), c.full) << c.type;
        // at() throws for a missing key, so an absent line ends the test with an error and is not
        // mistaken for an empty value.
        EXPECT_EQ(keys.at("IDNr"), std::to_string(c.type));
        EXPECT_EQ(keys.at("Version"), "1.9");
        EXPECT_EQ(keys.at("NumChannels"), "1");
        EXPECT_EQ(keys.at("ScopeMode"), "0");
        EXPECT_EQ(keys.at("Outputs"), "0");
    }
}

TEST(ScopeSettings, KeysInWrittenOrder) {
    OskelRig rig(OfType(310));
    TStringList written = rig.Written();
    const auto text = AsText(written);
    // Gives the index of the first line with this key, or -1. The "=" belongs to the comparison:
    // without it "Tab" would also match "TabAutoOpen" and could report the wrong line.
    auto position = [&text](const std::string& key) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i].rfind(key + "=", 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    // A selection of the keys, not the full text. Other lines may stand between them; only the
    // relative order is fixed.
    const char* const order[] = {"EnumIndex",    "ScopeMode",   "Tab",        "NumChannels",
                                 "DInput 0",     "YGrid",       "StatMode",   "tMax",
                                 "TriggerSources", "TriggerDeadTimeMode", "CursorOn 0",
                                 "CursorOn 1",   "TabAutoOpen", "DataFormat", "BlockStorageTime",
                                 "FFTMode",      "EvalType",    "ytHoldResult", "Outputs"};
    int last = -1;
    for (const char* key : order) {
        const int at = position(key);
        ASSERT_GE(at, 0) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
}

// ---------------------------------------------------------------- reading

TEST(ScopeSettings, WrittenTextReadsBackUnchanged) {
    const std::vector<std::string> saved = {
        "NumChannels=3",    "TriggerSources=1", "TriggerMode=2", "TriggerEdge=0",
        "TriggerDeadTimeMode=1", "FFTMode=2",   "YGrid=1",       "tGrid=1",
        "YMove=2",          "tMove=3",          "YZoomMode=3",   "TabAutoOpen=1",
        "DataDestination=1", "Filename=scope_%n", "DataFormat=2", "StatMode=4",
        "ytHoldResult=1",   "YAutoScale=1",     "tAutoScale=1"};
    OskelRig rig(OfType(310), saved);
    TForm_Oskel& form = *rig.form;
    EXPECT_EQ(form.channelCount, 3);
    // The numbers in the text stand for these controls: TriggerSources=1 is digital, TriggerMode=2
    // single, TriggerEdge=0 falling and FFTMode=2 the transfer function. Where a counterpart is
    // checked too, it must have been released.
    EXPECT_TRUE(form.RadioButton_digital->Checked());
    EXPECT_FALSE(form.RadioButton_analog->Checked());
    EXPECT_EQ(form.triggerMode, 2);
    EXPECT_TRUE(form.RadioButton_TriggerSingle->Checked());
    EXPECT_TRUE(form.RadioButton_Falling->Checked());
    EXPECT_FALSE(form.RadioButton_Rising->Checked());
    EXPECT_TRUE(form.SpeedButton_FRF->Down());
    EXPECT_FALSE(form.SpeedButton_FFT->Down());
    EXPECT_EQ(form.yZoomMode, 3);
    EXPECT_EQ(form.dataFormat, 2);

    TStringList written = rig.Written();
    const auto keys = SettingsKeys(written);
    for (const std::string& line : saved) {
        // Splits at the first "=". "Filename=scope_%n" gives the key "Filename" and the value
        // "scope_%n", which must come back with its placeholder unexpanded.
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq);
        ASSERT_EQ(keys.count(key), 1u) << key;
        EXPECT_EQ(keys.at(key), line.substr(eq + 1)) << key;
    }
    // Each shown channel writes under its own index.
    EXPECT_EQ(keys.count("Color 2"), 1u);
    // Three channels have the indices 0 to 2, so nothing may be written for index 3.
    EXPECT_EQ(keys.count("Color 3"), 0u);

    // What the window wrote makes a second window write the same again.
    OskelRig again(OfType(310), AsText(written));
    TStringList rewritten = again.Written();
    auto second = SettingsKeys(rewritten);
    auto first = keys;
    // Window placement and numbering may differ between two windows.
    for (const char* volatileKey : {"Left", "Top", "EnumIndex"}) {
        // Removed from both sides, or the comparison would fail on the key that only one map still
        // had.
        first.erase(volatileKey);
        second.erase(volatileKey);
    }
    // The report tree reads every variable back with a font, also a picture
    // written without one.
    for (auto* keys : {&first, &second})
        std::erase_if(*keys, [](const auto& entry) {
            // Both conditions are needed: only font entries of the report are dropped, and the
            // other report lines still have to match.
            return entry.first.rfind("Report", 0) == 0 &&
                   entry.first.find("_Font") != std::string::npos;
        });
    // Compares keys and values, so a line that only one of the windows writes fails here as well.
    EXPECT_EQ(first, second);
}

TEST(ScopeSettings, FullVariantKeysAreIgnoredInOtherVariants) {
    const std::vector<std::string> saved = {"ScopeMode=1", "StatMode=3", "ytHoldResult=1",
                                            "EvalType=1"};
    const struct {
        unsigned type;
        bool full;
    } cases[] = {{301, false}, {300, false}, {310, true}};
    for (const auto& c : cases) {
        OskelRig rig(OfType(c.type), saved);
        TForm_Oskel& form = *rig.form;
        EXPECT_EQ(form.CheckBox_KeepEval->Checked(), c.full) << c.type;
        // Compared with the saved index 3, not with a fixed default: the other variants may show
        // any other entry, but not the saved one.
        EXPECT_EQ(form.ComboBox_StatisticMode->ItemIndex() == 3, c.full) << c.type;
        // The standard and basic variants stay in y-t mode.
        if (!c.full) {
            EXPECT_EQ(form.displayMode, 0) << c.type;
        }
    }
}

TEST(ScopeSettings, DataFormatValues) {
    const struct {
        const char* line;
        int format;
    } cases[] = {
        {"DataFormat=0", 0}, {"DataFormat=1", 1}, {"DataFormat=2", 2}, {"DataFormat=3", 3},
        // Wave has a value of its own.
        {"DataFormat=4", 4},
        // Unknown values leave the current choice (bitmap after construction).
        {"DataFormat=7", 0}, {"DataFormat=-1", 0}, {"DataFormat=PNG", 0},
        // A missing key means bitmap.
        {"Filename=x", 0},
    };
    for (const auto& c : cases) {
        OskelRig rig(OfType(310), {c.line});
        EXPECT_EQ(rig.form->dataFormat, c.format) << c.line;
        TStringList written = rig.Written();
        // The value in use is written, not the one that was read: a text with DataFormat=7 comes
        // back as DataFormat=0.
        EXPECT_EQ(SettingsKeys(written).at("DataFormat"), std::to_string(c.format)) << c.line;
    }
}

TEST(ScopeSettings, StorageKeysByVersion) {
    // The first two texts hold the older and the newer keys with different times, so the result
    // shows which set was read: 00:05:00 under version 1.7, 00:07:00 under 1.9. The sets are not
    // mixed, since StorageMethod=0 has no effect on the check box under 1.7.
    const struct {
        std::vector<std::string> saved;
        const char* time;
        bool atTrigger;
    } cases[] = {
        {{"Version=1.7", "PeriodOfSave=00:05:00", "PeriodicSave=1",
          "BlockStorageTime=00:07:00", "StorageMethod=0"},
         "00:05:00", true},
        {{"Version=1.9", "PeriodOfSave=00:05:00", "PeriodicSave=1",
          "BlockStorageTime=00:07:00", "StorageMethod=0"},
         "00:07:00", false},
        // Without a version the newer keys are read.
        {{"PeriodOfSave=00:05:00", "BlockStorageTime=00:09:00"}, "00:09:00", false},
    };
    for (const auto& c : cases) {
        OskelRig rig(OfType(310), c.saved);
        EXPECT_EQ(rig.form->MaskEdit_BlockStorageTime->Text().ToUtf8(), c.time) << c.saved[0];
        EXPECT_EQ(rig.form->CheckBox_SaveAtTrigger->Checked(), c.atTrigger) << c.saved[0];
    }
}

TEST(ScopeSettings, ChannelCountIsLimited) {
    // Numbers outside 1 to 4 are moved to the nearest limit: 9 becomes 4, and 0 and -2 become 1.
    // For the text "x" the result is 1, which is also the count a fresh window starts with.
    const struct {
        const char* line;
        int count;
    } cases[] = {{"NumChannels=3", 3}, {"NumChannels=9", 4}, {"NumChannels=0", 1},
                 {"NumChannels=-2", 1}, {"NumChannels=x", 1}};
    for (const auto& c : cases) {
        OskelRig rig(OfType(310), {c.line});
        EXPECT_EQ(rig.form->channelCount, c.count) << c.line;
    }
}

TEST(ScopeSettings, TimeAxisNeedsBothLimits) {
    OskelRig rig(OfType(310));
    // The limits of the fresh window, against which each refused text is compared.
    const double min0 = rig.form->timeAxis->Minimum();
    const double max0 = rig.form->timeAxis->Maximum();
    // A single limit is ignored, and so is a pair in the wrong order. Only the first text names
    // its type; the element type of the list is deduced from it, and the bare braces after it are
    // converted.
    for (const std::vector<std::string>& text :
         {std::vector<std::string>{"tMin=-50"}, {"tMax=50"}, {"tMin=50", "tMax=-50"}}) {
        rig.Apply(text);
        EXPECT_DOUBLE_EQ(rig.form->timeAxis->Minimum(), min0) << text[0];
        EXPECT_DOUBLE_EQ(rig.form->timeAxis->Maximum(), max0) << text[0];
    }
    rig.Apply({"tMin=-200", "tMax=300"});
    // Only asks that the axis reaches beyond -100 and 200, not that it ends exactly at the -200
    // and 300 of the text.
    EXPECT_LT(rig.form->timeAxis->Minimum(), -100.0);
    EXPECT_GT(rig.form->timeAxis->Maximum(), 200.0);
}

TEST(ScopeSettings, TabOnlyOnAVisiblePage) {
    OskelRig rig(OfType(301));
    TPageControl& pages = *rig.form->PageControl_Settings;
    // A refused page must leave this one active, not fall back to the first page.
    const int start = pages.ActivePageIndex();
    // Page 1 (memory depth) is hidden in the basic variant, 40 does not exist.
    for (const char* line : {"Tab=1", "Tab=40", "Tab=-1"}) {
        rig.Apply({line});
        EXPECT_EQ(pages.ActivePageIndex(), start) << line;
    }
    // The key counts hidden pages too: page 1 is hidden here, and the value 4 still leads to the
    // page with index 4.
    rig.Apply({"Tab=4"});
    EXPECT_EQ(pages.ActivePageIndex(), 4);
}

TEST(ScopeSettings, MissingKeysKeepTheControls) {
    OskelRig rig(OfType(310), {"TriggerMode=0", "TriggerEdge=0", "YMove=3"});
    // Names none of the three settings from the start, so each of them must survive a text that
    // leaves it out.
    rig.Apply({"Filename=other"});
    EXPECT_EQ(rig.form->triggerMode, 0);
    EXPECT_TRUE(rig.form->RadioButton_Falling->Checked());
    EXPECT_EQ(rig.form->ComboBox_YDiff->ItemIndex(), 3);
    // Out-of-range values are kept out.
    rig.Apply({"TriggerMode=5", "YMove=17", "YZoomMode=9"});
    // A value out of range is dropped and not moved to the nearest limit: 5 leaves the mode at 0.
    EXPECT_EQ(rig.form->triggerMode, 0);
    EXPECT_EQ(rig.form->ComboBox_YDiff->ItemIndex(), 3);
    // No zoom mode was set before, so only the valid range 0 to 3 is checked, not a particular
    // value.
    EXPECT_GE(rig.form->yZoomMode, 0);
    EXPECT_LT(rig.form->yZoomMode, 4);
}

TEST(ScopeSettings, SwitchedOnStartsInPassTwo) {
    // The text is applied while the rig is built, so the scope is already running at the next line
    // without a call of SwitchOn().
    OskelRig rig(OfType(310), {"SwitchedOn=1"});
    EXPECT_TRUE(rig.form->SwitchedOn);
    // A window of its own, so the stopped state comes from this text and not from switching off
    // the running scope.
    OskelRig stopped(OfType(310), {"SwitchedOn=0"});
    EXPECT_FALSE(stopped.form->SwitchedOn);
}

} // namespace

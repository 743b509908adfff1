/*
 * Checks that the texts of a form's components can be translated through gettext catalogues and
 * turned back into the German originals. Before each test the fixture writes one English catalogue
 * under two domains, binds both and builds a form with German texts. The tests then switch the
 * language, walk the form with TranslateComponent or RetranslateComponent, and compare the
 * results. Language, bindings and ignore lists live outside the fixture, so they are reset after
 * each test.
 */
#include "FileCtrl.h"
#include "MoCatalogue.h"
#include "TempDir.h"
#include "Translate.h"

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Gettext.h"
#include "ListCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both domains get identical catalogues, so a difference between them can only come from state
// kept per domain, such as the ignore lists.
const char* const kDomain = "PxUiTranslateTest";
const char* const kOtherDomain = "PxUiTranslateOther";

// A .mo catalogue of the entries at file.
void WriteMo(const fs::path& file,
             const std::vector<std::pair<std::string, std::string>>& entries) {
    // An ofstream does not create missing directories, and the language and LC_MESSAGES levels are
    // new for each test.
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its domain is bound.
    std::ofstream(file, std::ios::binary) << MoCatalogue(entries);
}

// A class of another library with a translatable title of its own.
class TTitledThing : public TComponent {
public:
    using TComponent::TComponent;
    UnicodeString ClassName() const override { return "TTitledThing"; }
    UnicodeString Title;
};

class Translation : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep the directories of tests running in parallel apart.
        dir = fs::temp_directory_path() /
              ("uitranslate_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The entry with the empty key is the catalogue header, which declares the charset of the
        // umlauts. "Zeile 2" has no entry on purpose, to show that an unknown text stays as it is.
        const std::vector<std::pair<std::string, std::string>> en = {
            {"", "Content-Type: text/plain; charset=UTF-8\n"},
            {"Bereit", "Ready"},
            {"Datei", "File"},
            {"Größe", "Size"},
            {"Hinweis", "Note"},
            {"Kanal", "Channel"},
            {"Messung", "Measurement"},
            {"Titel", "Title"},
            {"Weg", "Distance"},
            {"Zeile 1", "Line 1"},
            {"Öffnen", "Open"},
        };
        for (const char* domain : {kDomain, kOtherDomain}) {
            WriteMo(dir / "en" / "LC_MESSAGES" / (std::string(domain) + ".mo"), en);
            BindTextDomain(domain, UnicodeString(dir.string().c_str()));
        }
        BuildForm();
    }
    void TearDown() override {
        // The form goes first, while the bindings and the catalogue directory still exist; the
        // directory is removed only after both domains are unbound.
        form.reset();
        UseLanguage("de");
        for (const char* domain : {kDomain, kOtherDomain}) {
            TP_ClearIgnores(domain);
            BindTextDomain(domain, UnicodeString());
        }
        fs::remove_all(dir);
    }

    // Apart from foreign, the components are owned by the form directly or through its menu, so
    // the raw pointers are valid only until form is reset.
    void BuildForm() {
        form = std::make_unique<TForm>(nullptr);
        form->SetCaption("Messung");
        label = new TLabel(form.get());
        label->SetParent(form.get());
        label->SetCaption("Größe");
        label->Hint = "Hinweis";
        button = new TButton(form.get());
        button->SetParent(form.get());
        button->SetCaption("Öffnen");
        edit = new TEdit(form.get());
        edit->SetParent(form.get());
        edit->SetText("Datei");
        memo = new TMemo(form.get());
        memo->SetParent(form.get());
        memo->Lines.Add("Zeile 1");
        memo->Lines.Add("Zeile 2");
        combo = new TComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetStyle(csDropDownList);
        combo->Items()->Add("Kanal");
        combo->Items()->Add("Weg");
        // The second entry is selected so that a test can see whether the selection survives when
        // the items are replaced.
        combo->SetItemIndex(1);
        auto* pages = new TPageControl(form.get());
        pages->SetParent(form.get());
        sheet = new TTabSheet(form.get());
        sheet->SetPageControl(pages);
        sheet->SetCaption("Kanal");
        status = new TStatusBar(form.get());
        status->SetParent(form.get());
        status->Panels()->Add()->SetText("Bereit");
        auto* menu = new TPopupMenu(form.get());
        menuItem = new TMenuItem(menu);
        menuItem->SetCaption("Datei");
        menu->Items()->Add(menuItem);
        // A control placed on the form that the form does not own.
        foreign = new TLabel(nullptr);
        foreign->SetParent(form.get());
        foreign->SetCaption("Weg");
    }

    // Joins the texts in a fixed order, with "|" between components and "," between lines or
    // items. kGerman and kEnglish follow the same order, so a new text has to be added in all
    // three places. Only the first two memo lines are read.
    std::string Texts() const {
        std::string s = form->Caption().ToUtf8() + "|" + label->Caption().ToUtf8() + "|" +
                        label->Hint.ToUtf8() + "|" + button->Caption().ToUtf8() + "|" +
                        edit->Text().ToUtf8() + "|" + memo->Lines[0].ToUtf8() + "," +
                        memo->Lines[1].ToUtf8() + "|" + combo->Items()->Strings(0).ToUtf8() + "," +
                        combo->Items()->Strings(1).ToUtf8() + "|" + sheet->Caption().ToUtf8() +
                        "|" + status->Panels()->Items(0)->Text().ToUtf8() + "|" +
                        menuItem->Caption().ToUtf8() + "|" + foreign->Caption().ToUtf8();
        return s;
    }

    fs::path dir;
    std::unique_ptr<TForm> form;
    TLabel* label = nullptr;
    TButton* button = nullptr;
    TEdit* edit = nullptr;
    TMemo* memo = nullptr;
    TComboBox* combo = nullptr;
    TTabSheet* sheet = nullptr;
    TStatusBar* status = nullptr;
    TMenuItem* menuItem = nullptr;
    TLabel* foreign = nullptr;
};

const char* const kGerman = "Messung|Größe|Hinweis|Öffnen|Datei|Zeile 1,Zeile 2|Kanal,Weg|Kanal|"
                            "Bereit|Datei|Weg";
// The second memo line stays German here because the catalogue has no entry for it.
const char* const kEnglish = "Measurement|Size|Note|Open|File|Line 1,Zeile 2|Channel,Distance|"
                             "Channel|Ready|File|Distance";

TEST_F(Translation, SwitchesLanguageBackAndForthAtRunTime) {
    TranslateComponent(form.get(), kDomain);
    EXPECT_EQ(Texts(), kGerman); // German is the source language

    UseLanguage("en");
    RetranslateComponent(form.get(), kDomain);
    EXPECT_EQ(Texts(), kEnglish);
    // Replacing the item strings must keep the selected index, and the shown text must follow from
    // "Weg" to "Distance".
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), UnicodeString("Distance"));

    UseLanguage("de");
    RetranslateComponent(form.get(), kDomain);
    EXPECT_EQ(Texts(), kGerman);

    // Translating again is the same as retranslating.
    UseLanguage("en");
    TranslateComponent(form.get(), kDomain);
    // The second call meets texts that are already English and must leave them alone.
    TranslateComponent(form.get(), kDomain);
    EXPECT_EQ(Texts(), kEnglish);
}

// The caption goes from "Größe" to "Size", then the program sets "Weg". That becomes "Distance" in
// English and must return to "Weg" in German, not to the older "Größe".
TEST_F(Translation, ATextTheProgramChangedBecomesTheNewOriginal) {
    UseLanguage("en");
    TranslateComponent(form.get(), kDomain);
    label->SetCaption("Weg");
    memo->Lines.Add("Kanal");
    RetranslateComponent(form.get(), kDomain);
    EXPECT_EQ(label->Caption(), UnicodeString("Distance"));
    EXPECT_EQ(memo->Lines[2], UnicodeString("Channel"));
    UseLanguage("de");
    RetranslateComponent(form.get(), kDomain);
    EXPECT_EQ(label->Caption(), UnicodeString("Weg"));
    EXPECT_EQ(memo->Lines[0], UnicodeString("Zeile 1"));
    EXPECT_EQ(memo->Lines[2], UnicodeString("Kanal"));
}

TEST_F(Translation, EachDomainKeepsItsOwnIgnoreList) {
    // These entries hold for kDomain alone. The lower-case names further down show that class and
    // property names match regardless of case.
    TP_GlobalIgnoreClassProperty(kDomain, "TComboBox", "Items");
    TP_GlobalIgnoreClassProperty(kDomain, "TControl", "Hint");
    // A class stands for its descendants: buttons are window controls,
    // labels are not.
    TP_GlobalIgnoreClassProperty(kDomain, "twincontrol", "caption");
    UseLanguage("en");
    TranslateComponent(form.get(), kDomain);
    EXPECT_EQ(combo->Items()->Strings(0), UnicodeString("Kanal"));
    EXPECT_EQ(label->Hint, UnicodeString("Hinweis"));
    EXPECT_EQ(button->Caption(), UnicodeString("Öffnen"));
    EXPECT_EQ(sheet->Caption(), UnicodeString("Kanal"));
    EXPECT_EQ(label->Caption(), UnicodeString("Size"));
    // A form is a window control too, so its caption falls under the same entry as those of the
    // button and the tab sheet.
    EXPECT_EQ(form->Caption(), UnicodeString("Messung"));

    // The other domain has no ignore entries, so this pass translates what the first one skipped
    // and keeps what is already English.
    TranslateComponent(form.get(), kOtherDomain);
    EXPECT_EQ(Texts(), kEnglish);
}

TEST_F(Translation, OtherLibrariesAddPropertiesAndClasses) {
    RegisterTranslatableProperty(
        {"TTitledThing", "Title",
         [](TComponent* c) { return dynamic_cast<TTitledThing*>(c) != nullptr; },
         [](TComponent* c) {
             // The cast relies on the predicate above having accepted the component. A single text
             // is passed as a list of one.
             return std::vector<UnicodeString>{static_cast<TTitledThing*>(c)->Title};
         },
         [](TComponent* c, const std::vector<UnicodeString>& t) {
             static_cast<TTitledThing*>(c)->Title = t.at(0);
         }});
    // Makes "TThing" usable in ignore lists although no ClassName returns it; the predicate
    // decides which components it covers.
    RegisterTranslationClass(
        "TThing", [](TComponent* c) { return dynamic_cast<TTitledThing*>(c) != nullptr; });
    auto* thing = new TTitledThing(form.get());
    thing->Title = "Titel";
    UseLanguage("en");
    TranslateComponent(form.get(), kDomain);
    EXPECT_EQ(thing->Title, UnicodeString("Title"));

    TP_GlobalIgnoreClassProperty(kOtherDomain, "TThing", "Title");
    UseLanguage("de");
    TranslateComponent(form.get(), kOtherDomain);
    // The ignore entry under the registered name applies, so the switch to German does not touch
    // the title.
    EXPECT_EQ(thing->Title, UnicodeString("Title"));
}

// A class whose title setter registers the title of TLateThing, as a library
// that registers its properties on first use.
class TRegisteringThing : public TTitledThing {
public:
    using TTitledThing::TTitledThing;
    UnicodeString ClassName() const override { return "TRegisteringThing"; }
};
class TLateThing : public TTitledThing {
public:
    using TTitledThing::TTitledThing;
    UnicodeString ClassName() const override { return "TLateThing"; }
};

// Builds the entry for the title of T. The setter runs onSet after storing the text, which lets a
// test act in the middle of a walk.
template <class T>
TTranslatableProperty TitleOf(const char* className, std::function<void()> onSet) {
    return {className, "Title", [](TComponent* c) { return dynamic_cast<T*>(c) != nullptr; },
            [](TComponent* c) { return std::vector<UnicodeString>{static_cast<T*>(c)->Title}; },
            [onSet](TComponent* c, const std::vector<UnicodeString>& t) {
                static_cast<T*>(c)->Title = t.at(0);
                // Calling an empty std::function throws, and TLateThing's entry passes nullptr.
                if (onSet)
                    onSet();
            }};
}

TEST_F(Translation, APropertyRegisteredDuringAWalkIsTranslatedFromTheNextComponentOn) {
    RegisterTranslatableProperty(TitleOf<TRegisteringThing>("TRegisteringThing", [] {
        // The setter runs on every translation of the title, so the flag limits the registration
        // to the first one.
        static bool registered = false;
        if (!std::exchange(registered, true))
            RegisterTranslatableProperty(TitleOf<TLateThing>("TLateThing", nullptr));
    }));
    // Created before the other one, so that its setter registers the second property before the
    // walk gets there.
    auto* first = new TRegisteringThing(form.get());
    auto* late = new TLateThing(form.get());
    first->Title = "Titel";
    late->Title = "Weg";
    UseLanguage("en");
    TranslateComponent(form.get(), kDomain);
    EXPECT_EQ(first->Title, UnicodeString("Title"));
    EXPECT_EQ(late->Title, UnicodeString("Distance"));
    // Both are remembered under their own property: back to German.
    UseLanguage("de");
    TranslateComponent(form.get(), kDomain);
    EXPECT_EQ(first->Title, UnicodeString("Titel"));
    EXPECT_EQ(late->Title, UnicodeString("Weg"));
}

TEST_F(Translation, FileNamesInAFileListStayAsTheyAre) {
    TempDirT files("px-translate");
    // The name has a catalogue entry, so it would turn into "Distance" if the list were handled
    // like the combo box.
    files.write("Weg", "");
    auto* list = new TFileListBox(form.get());
    list->SetParent(form.get());
    list->SetDirectory(files.upath());
    ASSERT_EQ(list->Items()->Count(), 1);
    UseLanguage("en");
    TranslateComponent(form.get(), kDomain);
    // Proves that the walk did translate items, so the unchanged file name is not just the result
    // of a pass that did nothing.
    EXPECT_EQ(combo->Items()->Strings(1), UnicodeString("Distance"));
    EXPECT_EQ(list->Items()->Strings(0), UnicodeString("Weg"));
}

TEST_F(Translation, NothingToTranslate) {
    UseLanguage("en");
    // A null component or a null domain must be accepted and change nothing, even with English
    // selected.
    TranslateComponent(nullptr, kDomain);
    TranslateComponent(form.get(), nullptr);
    EXPECT_EQ(Texts(), kGerman);
    // A domain without a catalogue leaves every text.
    TranslateComponent(form.get(), "PxUiNoSuchDomain");
    EXPECT_EQ(Texts(), kGerman);
}

} // namespace

/*
 * Looks up the texts of a component tree in a text domain and writes the results back through a
 * table of property accessors. TranslateComponent gathers the components, TranslateOne tries the
 * registered properties on each, and TranslateProperty does the lookup and the write. Two
 * function-level statics hold the state: the registry of properties, classes and ignore lists, and
 * the memory of originals and written texts. That memory tells a text written here from one the
 * program set, which makes repeated runs possible.
 */
#include "Translate.h"

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "FileCtrl.h"
#include "Gettext.h"
#include "Grids.h"
#include "ListCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

// The test is a dynamic_cast, so descendants of T pass as well, and a null component yields false.
template <class T> std::function<bool(TComponent*)> IsA() {
    return [](TComponent* c) { return dynamic_cast<T*>(c) != nullptr; };
}

std::vector<UnicodeString> ListTexts(const TStringList& list) {
    std::vector<UnicodeString> texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.push_back(list.Strings(i));
    return texts;
}

// A copy of list with new texts and the same objects.
TStringList WithTexts(const TStringList& list, const std::vector<UnicodeString>& texts) {
    // Goes by the length of list, not of texts: surplus texts are dropped and a missing one leaves
    // the old string. With items a, b, c and texts x, y the copy holds x, y, c.
    TStringList copy;
    for (int i = 0; i < list.Count(); ++i)
        copy.AddObject(i < static_cast<int>(texts.size()) ? texts[i] : list.Strings(i),
                       list.Objects(i));
    return copy;
}

// The control's one text is its caption, except where the class has a text of
// its own kind (an edit's text, a list's items, a memo's lines).
bool HasCaption(TComponent* c) {
    return dynamic_cast<TControl*>(c) && !dynamic_cast<TEdit*>(c) &&
           !dynamic_cast<TCustomListControl*>(c) && !dynamic_cast<TMemo*>(c);
}

// Get and Set of an entry must agree on the order of the texts, because TranslateProperty pairs
// them by position. The single-text setters read t.at(0), which throws on an empty list, so their
// getters return exactly one element. The static casts rely on TranslateOne asking Applies first.
std::vector<TTranslatableProperty> BuiltInProperties() {
    std::vector<TTranslatableProperty> p;
    p.push_back({"TControl", "Caption", HasCaption,
                 [](TComponent* c) {
                     return std::vector<UnicodeString>{static_cast<TControl*>(c)->Caption()};
                 },
                 [](TComponent* c, const std::vector<UnicodeString>& t) {
                     static_cast<TControl*>(c)->SetCaption(t.at(0));
                 }});
    p.push_back(
        {"TEdit", "Text", IsA<TEdit>(),
         [](TComponent* c) { return std::vector<UnicodeString>{static_cast<TEdit*>(c)->Text()}; },
         [](TComponent* c, const std::vector<UnicodeString>& t) {
             static_cast<TEdit*>(c)->SetText(t.at(0));
         }});
    p.push_back(
        {"TControl", "Hint", IsA<TControl>(),
         [](TComponent* c) { return std::vector<UnicodeString>{static_cast<TControl*>(c)->Hint}; },
         [](TComponent* c, const std::vector<UnicodeString>& t) {
             static_cast<TControl*>(c)->Hint = t.at(0);
         }});
    p.push_back(
        {"TCustomListControl", "Items",
         // A file list shows file names: never translated.
         [](TComponent* c) {
             return dynamic_cast<TCustomListControl*>(c) != nullptr &&
                    dynamic_cast<TFileListBox*>(c) == nullptr;
         },
         [](TComponent* c) { return ListTexts(*static_cast<TCustomListControl*>(c)->Items()); },
         [](TComponent* c, const std::vector<UnicodeString>& t) {
             auto* list = static_cast<TCustomListControl*>(c);
             // Read before Assign, since replacing the items may lose the selection.
             const int chosen = list->ItemIndex();
             list->Items()->Assign(WithTexts(*list->Items(), t));
             // The shown position again, past any class's own setter (which
             // may take another kind of index).
             list->TCustomListControl::SetItemIndex(chosen);
         }});
    p.push_back({"TMemo", "Lines", IsA<TMemo>(),
                 [](TComponent* c) { return ListTexts(static_cast<TMemo*>(c)->Lines); },
                 [](TComponent* c, const std::vector<UnicodeString>& t) {
                     auto* memo = static_cast<TMemo*>(c);
                     memo->Lines.Assign(WithTexts(memo->Lines, t));
                 }});
    p.push_back({"TStatusBar", "Panels", IsA<TStatusBar>(),
                 [](TComponent* c) {
                     std::vector<UnicodeString> texts;
                     TStatusPanels* panels = static_cast<TStatusBar*>(c)->Panels();
                     for (int i = 0; i < panels->Count(); ++i)
                         texts.push_back(panels->Items(i)->Text());
                     return texts;
                 },
                 [](TComponent* c, const std::vector<UnicodeString>& t) {
                     TStatusPanels* panels = static_cast<TStatusBar*>(c)->Panels();
                     // Bounded by both counts, so panels without a text keep theirs and the number
                     // of panels does not change.
                     for (int i = 0; i < panels->Count() && i < static_cast<int>(t.size()); ++i)
                         panels->Items(i)->SetText(t[i]);
                 }});
    p.push_back({"TStatusBar", "SimpleText", IsA<TStatusBar>(),
                 [](TComponent* c) {
                     return std::vector<UnicodeString>{static_cast<TStatusBar*>(c)->SimpleText};
                 },
                 [](TComponent* c, const std::vector<UnicodeString>& t) {
                     static_cast<TStatusBar*>(c)->SimpleText = t.at(0);
                 }});
    p.push_back({"TMenuItem", "Caption", IsA<TMenuItem>(),
                 [](TComponent* c) {
                     return std::vector<UnicodeString>{static_cast<TMenuItem*>(c)->Caption()};
                 },
                 [](TComponent* c, const std::vector<UnicodeString>& t) {
                     static_cast<TMenuItem*>(c)->SetCaption(t.at(0));
                 }});
    p.push_back(
        {"TMenuItem", "Hint", IsA<TMenuItem>(),
         [](TComponent* c) { return std::vector<UnicodeString>{static_cast<TMenuItem*>(c)->Hint}; },
         [](TComponent* c, const std::vector<UnicodeString>& t) {
             static_cast<TMenuItem*>(c)->Hint = t.at(0);
         }});
    return p;
}

std::map<UnicodeString, std::function<bool(TComponent*)>> BuiltInClasses() {
    // Keys must be upper case: IsOfClass looks names up as TP_GlobalIgnoreClassProperty stored
    // them, after UpperCase.
    std::map<UnicodeString, std::function<bool(TComponent*)>> m;
    m["TCOMPONENT"] = IsA<TComponent>();
    m["TCONTROL"] = IsA<TControl>();
    m["TGRAPHICCONTROL"] = IsA<TGraphicControl>();
    m["TWINCONTROL"] = IsA<TWinControl>();
    m["TCUSTOMCONTROL"] = IsA<TCustomControl>();
    m["TFORM"] = IsA<TForm>();
    m["TFRAME"] = IsA<TFrame>();
    m["TLABEL"] = IsA<TLabel>();
    m["TBUTTON"] = IsA<TButton>();
    m["TBITBTN"] = IsA<TBitBtn>();
    m["TSPEEDBUTTON"] = IsA<TSpeedButton>();
    m["TCHECKBOX"] = IsA<TCheckBox>();
    m["TRADIOBUTTON"] = IsA<TRadioButton>();
    m["TEDIT"] = IsA<TEdit>();
    m["TMEMO"] = IsA<TMemo>();
    m["TGROUPBOX"] = IsA<TGroupBox>();
    m["TPANEL"] = IsA<TPanel>();
    m["TCUSTOMLISTCONTROL"] = IsA<TCustomListControl>();
    m["TLISTBOX"] = IsA<TListBox>();
    m["TCOMBOBOX"] = IsA<TComboBox>();
    m["TPAGECONTROL"] = IsA<TPageControl>();
    m["TTABSHEET"] = IsA<TTabSheet>();
    m["TSTATUSBAR"] = IsA<TStatusBar>();
    m["TTREEVIEW"] = IsA<TTreeView>();
    m["TDRAWGRID"] = IsA<TDrawGrid>();
    m["TSTRINGGRID"] = IsA<TStringGrid>();
    m["TMENUITEM"] = IsA<TMenuItem>();
    return m;
}

struct Registry {
    std::vector<TTranslatableProperty> properties = BuiltInProperties();
    std::map<UnicodeString, std::function<bool(TComponent*)>> classes = BuiltInClasses();
    // Per domain: (class, property), both upper case.
    std::map<std::string, std::vector<std::pair<UnicodeString, UnicodeString>>> ignores;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// What the last translation found and wrote, per component and property. The
// class and name guard against an address reused by a later component.
struct Memory {
    UnicodeString ClassName;
    UnicodeString Name;
    // The two lists run in parallel: Written[i] is what the component showed after Originals[i]
    // was translated.
    std::vector<UnicodeString> Originals;
    std::vector<UnicodeString> Written;
};

using MemoryMapT = std::map<std::pair<const TComponent*, UnicodeString>, Memory>;

void ForgetComponent(const TComponent* c);

// Never destroyed: components may still be freed while statics are torn down.
MemoryMapT& Memories() {
    static MemoryMapT* memories = new MemoryMapT;
    // The initialiser of a static runs once, so the hook is in place from the first access to the
    // map, before a memory can be stored.
    static const bool hooked = (TComponent::SetDestroyedHook(&ForgetComponent), true);
    (void)hooked;
    return *memories;
}

// A destroyed component's remembered texts go with it, so a later component
// at the same address starts afresh.
void ForgetComponent(const TComponent* c) {
    MemoryMapT& m = Memories();
    // The map orders by address first and key second, so the entries of one component lie side by
    // side. lower_bound finds the first of them and the loop erases until the address changes.
    for (auto it = m.lower_bound({c, UnicodeString()}); it != m.end() && it->first.first == c;)
        it = m.erase(it);
}

// A registered name is decided by its predicate alone; comparing class names is the fallback for a
// name without one. Both ways need upperClassName in upper case.
bool IsOfClass(TComponent* c, const UnicodeString& upperClassName) {
    const Registry& r = TheRegistry();
    auto it = r.classes.find(upperClassName);
    if (it != r.classes.end())
        return it->second(c);
    return UpperCase(c->ClassName()) == upperClassName;
}

bool Ignored(TComponent* c, const TTranslatableProperty& p, const std::string& domain) {
    const Registry& r = TheRegistry();
    auto it = r.ignores.find(domain);
    if (it == r.ignores.end())
        return false;
    const UnicodeString property = UpperCase(p.Property);
    // The cheap property comparison comes first, so the class test runs just for entries naming
    // this property. An entry (TCONTROL, HINT) stops the hint of TControl descendants too.
    for (const auto& [cls, prop] : it->second)
        if (prop == property && IsOfClass(c, cls))
            return true;
    return false;
}

std::vector<UnicodeString> Translated(const std::vector<UnicodeString>& originals,
                                      const char* domain) {
    std::vector<UnicodeString> translated;
    translated.reserve(originals.size());
    // Empty texts skip the lookup: gettext catalogues keep their header under the empty key, and a
    // lookup could put that header on the control.
    for (const UnicodeString& original : originals)
        translated.push_back(original.IsEmpty() ? original : PxDgettext(domain, original));
    return translated;
}

// Compares what the component shows now with what the last run wrote. Suppose Datei was written as
// File: if the component still shows File, the lookup starts from Datei again, but if the program
// has set Open since, Open becomes the original. key separates the properties of one component in
// the map.
void TranslateProperty(TComponent* c, const TTranslatableProperty& p, const UnicodeString& key,
                       const char* domain) {
    const std::vector<UnicodeString> current = p.Get(c);
    MemoryMapT& memories = Memories();
    std::pair<const TComponent*, UnicodeString> at{c, key};
    auto it = memories.find(at);
    if (it == memories.end()) {
        // Texts never translated are their own originals; when the language
        // leaves them as they are, a memory of them would tell the next
        // translation nothing more.
        std::vector<UnicodeString> translated = Translated(current, domain);
        if (translated == current)
            return;
        p.Set(c, translated);
        Memory& m = memories[std::move(at)];
        m.ClassName = c->ClassName();
        m.Name = c->Name();
        m.Originals = current;
        // Read back instead of storing translated, because a setter may alter what it is given;
        // the next run would then mistake the difference for a change by the program.
        m.Written = p.Get(c);
        return;
    }
    Memory& m = it->second;
    // Without a match the loop below is skipped and the entry is overwritten with the current
    // data. A renamed component is treated the same way.
    const bool same = m.ClassName == c->ClassName() && m.Name == c->Name();
    // Element by element: a text still as last written keeps its original,
    // any other (changed or added by the program) is a new original.
    std::vector<UnicodeString> originals = current;
    if (same)
        for (size_t i = 0; i < current.size() && i < m.Written.size() && i < m.Originals.size();
             ++i)
            if (current[i] == m.Written[i])
                originals[i] = m.Originals[i];
    const std::vector<UnicodeString> translated = Translated(originals, domain);
    // The setter is left out when nothing would change, so its side effects do not run; the memory
    // is refreshed either way.
    if (translated != current)
        p.Set(c, translated);
    m.ClassName = c->ClassName();
    m.Name = c->Name();
    m.Originals = std::move(originals);
    m.Written = p.Get(c);
}

// The registered properties with their memory keys, copied once per walk: a
// setter may run a handler that registers more, which the walk takes up from
// the next component on.
struct PropertiesT {
    void Refresh() {
        const std::vector<TTranslatableProperty>& registered = TheRegistry().properties;
        // Entries are appended to the registry and not removed or replaced, so equal lengths mean
        // equal lists.
        if (list.size() == registered.size())
            return;
        list = registered;
        keys.clear();
        for (const TTranslatableProperty& p : list)
            keys.push_back(p.ClassName + "." + p.Property);
    }
    std::vector<TTranslatableProperty> list;
    std::vector<UnicodeString> keys;
};

// Refresh runs before the loop and not inside it, which keeps the reference p valid while a setter
// registers further properties: those go into the registry's vector, not into this list.
void TranslateOne(TComponent* c, PropertiesT& properties, const char* domain) {
    properties.Refresh();
    for (size_t i = 0; i < properties.list.size(); ++i) {
        const TTranslatableProperty& p = properties.list[i];
        // An entry with an empty function is passed over, as calling an empty std::function
        // throws.
        if (p.Applies && p.Get && p.Set && p.Applies(c) && !Ignored(c, p, domain))
            TranslateProperty(c, p, properties.keys[i], domain);
    }
}

// Lists items depth first, each before its sub-items; the item passed in is not added. Collect
// descends into each item again and drops the repeats.
void CollectMenuItems(TMenuItem* item, std::vector<TComponent*>& out) {
    if (!item)
        return;
    for (int i = 0; i < item->Count(); ++i) {
        out.push_back(item->Items(i));
        CollectMenuItems(item->Items(i), out);
    }
}

// The component, what it owns, its child controls and menu items, each once.
void Collect(TComponent* c, std::set<TComponent*>& seen, std::vector<TComponent*>& out) {
    // seen prevents duplicates and also ends cycles: a button owned by the form and placed on it
    // is reached through Components and Controls, but listed once.
    if (!c || !seen.insert(c).second)
        return;
    out.push_back(c);
    for (int i = 0; i < c->ComponentCount(); ++i)
        Collect(c->Components(i), seen, out);
    if (auto* w = dynamic_cast<TWinControl*>(c))
        for (int i = 0; i < w->ControlCount(); ++i)
            Collect(w->Controls(i), seen, out);
    std::vector<TComponent*> items;
    if (auto* menu = dynamic_cast<TMenu*>(c))
        CollectMenuItems(menu->Items(), items);
    else if (auto* item = dynamic_cast<TMenuItem*>(c))
        CollectMenuItems(item, items);
    for (TComponent* item : items)
        Collect(item, seen, out);
}

} // namespace

void TranslateComponent(TComponent* component, const char* domain) {
    if (!component || !domain)
        return;
    // German leaves every text as it is: the walk could only give back the
    // originals of texts translated before, and there are none.
    if (Memories().empty() && GetCurrentLanguage() == "de")
        return;
    std::set<TComponent*> seen;
    // The list is complete before the first setter runs, so components that a handler creates
    // during the walk wait for the next call.
    std::vector<TComponent*> all;
    Collect(component, seen, all);
    PropertiesT properties;
    for (TComponent* c : all)
        TranslateOne(c, properties, domain);
}

void RetranslateComponent(TComponent* component, const char* domain) {
    TranslateComponent(component, domain);
}

// Storing the names in upper case makes them case-insensitive. A property already translated keeps
// its present text, because TranslateOne then skips it.
void TP_GlobalIgnoreClassProperty(const char* domain, const UnicodeString& className,
                                  const UnicodeString& propertyName) {
    if (!domain)
        return;
    auto& list = TheRegistry().ignores[domain];
    std::pair<UnicodeString, UnicodeString> entry{UpperCase(className), UpperCase(propertyName)};
    for (const auto& e : list)
        if (e == entry)
            return;
    list.push_back(entry);
}

void TP_ClearIgnores(const char* domain) {
    if (domain)
        TheRegistry().ignores.erase(domain);
}

void RegisterTranslatableProperty(const TTranslatableProperty& property) {
    TheRegistry().properties.push_back(property);
}

// A name registered before, built-in ones included, gets the new test. An empty isA is dropped,
// because IsOfClass calls what it finds without checking.
void RegisterTranslationClass(const UnicodeString& className,
                              const std::function<bool(TComponent*)>& isA) {
    if (isA)
        TheRegistry().classes[UpperCase(className)] = isA;
}

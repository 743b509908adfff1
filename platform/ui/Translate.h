// Translation of windows: the texts of a component, of everything it owns and
// of its child controls are looked up in a text domain. The German texts the
// program put there are remembered, so the same windows can be translated
// again after the language was switched (back to German as well).
//
// Translatable properties per class: Caption of controls (tab sheets and forms
// included), Text of edits, Hint of controls, Items of list and combo boxes,
// Lines of memos, the panel texts and SimpleText of status bars, Caption of
// menu items and their Hint; other libraries add theirs with RegisterTranslatableProperty.
// Each text domain keeps its own list of (class, property) pairs to leave
// alone; a class there stands for its descendants too.
//
// Main-thread only, like the windows themselves.
#pragma once

#include "Controls.h"

#include <functional>
#include <vector>

// Translates the texts of component and of all it owns and contains in the
// domain. Safe to repeat: a text that still holds what the last translation
// wrote is translated again from its German original; a text the program
// changed since is taken as the new original.
void TranslateComponent(TComponent* component, const char* domain);
// The same walk after a language switch.
void RetranslateComponent(TComponent* component, const char* domain);

// Leaves property of className (and its descendants) untranslated in domain.
void TP_GlobalIgnoreClassProperty(const char* domain, const UnicodeString& className,
                                  const UnicodeString& propertyName);
// Drops the domain's ignore list.
void TP_ClearIgnores(const char* domain);

// A translatable property of a class: its texts as a list (one element for a
// single text).
struct TTranslatableProperty {
    UnicodeString ClassName;
    UnicodeString Property;
    std::function<bool(TComponent*)> Applies;
    std::function<std::vector<UnicodeString>(TComponent*)> Get;
    std::function<void(TComponent*, const std::vector<UnicodeString>&)> Set;
};
void RegisterTranslatableProperty(const TTranslatableProperty& property);
// Lets ignore lists name a class by its name and mean its descendants too;
// isA tells whether a component belongs to the class. Classes not registered
// match by their exact ClassName().
void RegisterTranslationClass(const UnicodeString& className,
                              const std::function<bool(TComponent*)>& isA);

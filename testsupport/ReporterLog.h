// An event reporter for tests that logs what it is handed: "on", "off",
// "state <n>", "value <text>" and "file <name>", in order. Full name: name,
// a blank, the index.
#pragma once

#include "Classes.h"
#include "ComCtrls.h"
#include "OutputGeneric.h"

#include <string>
#include <vector>

class ReporterLog : public OutputGenericT {
public:
    ReporterLog(int kind, const char* name, int index = 1) : OutputGenericT(nullptr) {
        Kind = kind;
        Name = name;
        EnumIndex = index;
        CreateFullName();
        Init();
    }
    int Activate() override {
        events.push_back("on");
        return OutputGenericT::Activate();
    }
    int Deactivate() override {
        events.push_back("off");
        return OutputGenericT::Deactivate();
    }
    int OutputState(int state) override {
        events.push_back("state " + std::to_string(state));
        return 0;
    }
    int OutputValue(UnicodeString& text) override {
        events.push_back("value " + text.ToUtf8());
        return 0;
    }
    int OutputFiles(TStringList* files) override {
        for (int i = 0; i < files->Count(); ++i)
            events.push_back("file " + files->Strings(i).ToUtf8());
        return 0;
    }
    // The states told, in order.
    std::vector<int> States() const {
        std::vector<int> states;
        for (const std::string& event : events)
            if (event.rfind("state ", 0) == 0)
                states.push_back(std::stoi(event.substr(6)));
        return states;
    }
    // The files handed on, in order.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const std::string& event : events)
            if (event.rfind("file ", 0) == 0)
                files.push_back(event.substr(5));
        return files;
    }
    std::vector<std::string> events;
};

// The node of the reporter among root's children in a window's reporter tree;
// null when it is not there.
inline TTreeNode* ReporterNode(TTreeNode* root, const OutputGenericT* output) {
    for (TTreeNode* node = root ? root->getFirstChild() : nullptr; node;
         node = node->getNextSibling())
        if (node->Data() == output)
            return node;
    return nullptr;
}

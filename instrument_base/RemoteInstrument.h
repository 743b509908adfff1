// The remote windows of an instrument: instruments of other types that the
// manager created for it, which it feeds with commands, saves with its own
// settings and closes with itself.
#pragma once

#include "UnicodeString.h"

#include <map>
#include <vector>

class ConfigIOT;
class TControl;
class TForm_VAZInstrument;
class TStringList;

class RemoteInstrumentManagerT {
public:
    // More remote windows than one main instrument ever drives.
    static constexpr int MaxRemoteInstruments = 1000;

    // mainInstrument owns this manager; managerWindow receives requests 2, 5,
    // 12 and 13.
    RemoteInstrumentManagerT(TForm_VAZInstrument* mainInstrument, TControl* managerWindow);
    // Every remote window forgets its main instrument, leaves the manager's
    // lists (request 2) and is freed.
    ~RemoteInstrumentManagerT();

    RemoteInstrumentManagerT(const RemoteInstrumentManagerT&) = delete;
    RemoteInstrumentManagerT& operator=(const RemoteInstrumentManagerT&) = delete;

    // Has the manager create an instrument of the type; the new window or
    // null. The caller registers it (AddRI) and gives it its main (SetMI).
    TForm_VAZInstrument* CreateRI(unsigned typeNumber);
    int AddRI(unsigned typeNumber, TForm_VAZInstrument* window);
    void RemoveRI(unsigned typeNumber, TForm_VAZInstrument* window);
    // Removes the window from every type's list (a window that is gone must
    // not stay listed under any number).
    void ForgetRI(TForm_VAZInstrument* window);
    int GetNumRIsOfType(unsigned typeNumber) const;
    // Null when the type has no window at that position.
    TForm_VAZInstrument* GetRI(unsigned typeNumber, int position) const;
    // The first window of the lowest type; null when there are none.
    TForm_VAZInstrument* GetFirstRI() const;
    // VirtF(code, arg) of every remote window, types ascending.
    void SendMessageToRIs(int code, void* arg);
    int AddChannelAtRIs(unsigned typeNumber);
    int UpdateCaptions();
    // Closes every remote window through its own close path.
    int CloseRIs();
    // Appends "RI_Type_i=", "RI_Index_i=" per window, then "NumRI=".
    void GetConfiguration(TStringList* list);
    // Finds the saved remote windows among the manager's instruments.
    void SetConfiguration(ConfigIOT* config);

private:
    // Every window, types ascending, each type in list order (a snapshot).
    std::vector<TForm_VAZInstrument*> AllWindows() const;
    bool Holds(const TForm_VAZInstrument* window) const;

    std::map<unsigned, std::vector<TForm_VAZInstrument*>> windows_;
    TForm_VAZInstrument* mainInstrument_;
    TControl* managerWindow_;
};

// The sensor manager window: owns the sensor database (groups of sensors and
// the quantity catalogue they share), shows it as a tree with a state per
// sensor, and offers the commands and dialogs to edit it. Everything else
// reaches the database through the look-ups declared here.
//
// The members are implemented in several units: the window and its tree
// here (sensormanager.cpp), the database file (sensordatabase.cpp), the
// TEDS import (sensorteds.cpp) and the look-ups (sensorlookup.cpp).
#pragma once

#include "ComCtrls.h"
#include "Controls.h"

#include <functional>
#include <list>
#include <memory>
#include <vector>

class QuantityDBT;
class Sensor;
class TCustomImageList;
class TMenuItem;
class TPopupMenu;
class TSpeedButton;
class TVrCopyFile;
class VAZInput;

// One named group of the database. The group owns its sensors; a list keeps
// their addresses while sensors come and go, so inputs, instruments and the
// tree can point at them.
struct SensorGroup {
    UnicodeString Name;
    UnicodeString Note;
    std::list<Sensor> Sensors;
    // Number of sensors in Sensors, kept alongside as the file records it.
    int Count = 0;
    // The group's tree node; none while the tree filter hides the group.
    TTreeNode* Node = nullptr;
};

// What the sensor manager needs of the main window and the instrument
// manager, which live in libraries built on top of this one. The main window
// fills it before it creates the manager; unset entries do nothing.
struct SManagerHostT {
    // The configuration directory without a trailing delimiter. Empty (or
    // unset): the database lives in memory only, no file is read or written.
    std::function<UnicodeString()> ConfigDir;
    // Sends a numeric command with an argument to every instrument.
    std::function<int(int code, void* arg)> SendToAllInstruments;
    // Sends a command with an argument to the instruments that use the input.
    std::function<int(int code, void* arg, VAZInput* input)> SendToInstrumentsOfInput;
    // Places the window above the main window (on show).
    std::function<void(TForm* window)> PlaceManagerWindow;
    // Keeps the main window docked below the moved window (on WM_MOVE).
    std::function<void(TForm* window)> SyncManagerButtons;
    // The window was closed: the main window's sensor button goes up.
    std::function<void(TForm* window)> ManagerWindowClosed;
    // Whether the user has chosen a language (first translation or retranslation).
    std::function<bool()> LanguageChosen;
    // The main window's node pictures, shared with the channel tree.
    TCustomImageList* NodeImages = nullptr;
};
extern SManagerHostT SManagerHost;

class TForm_SManager : public TForm {
public:
    explicit TForm_SManager(TComponent* AOwner);
    ~TForm_SManager() override;
    UnicodeString ClassName() const override { return "TForm_SManager"; }

    // ---- window (sensormanager.cpp)

    // Translates the window with the text domain "Master".
    void TranslateForm();
    // Applies the style to the window and, while it is disabled, to its open
    // dialog.
    void SetStayOnTop(TFormStyle style);
    // Closes the open dialog while the window is disabled by it.
    void CloseDialogWhenDisabled();
    // Rebuilds the tree; 0, or -105 while the window is not alive.
    int FillSensorTree();
    // Brings one sensor's node up to date (connection or activity changed);
    // 0, or the rebuild's result when it rebuilds.
    int UpdateSensorNode(Sensor* sensor);
    // 0 offline, 1 connected to an input that is not active, 2 active.
    int SensorState(const Sensor* sensor) const;
    // Whether a state passes the filter of the pressed filter button.
    bool PassesFilter(int state) const;
    // Hands the window to the main window's docking (WM_MOVE).
    void NotifyMoved();
    // While a properties dialog is open and a sensor node is selected, the
    // open sensor dialog shows the sensor's sensitivity and calibration state
    // again (called by the database save).
    void RefreshOpenSensorDialog();
    // The configuration directory from the host; empty when none.
    UnicodeString ConfigDir() const;

    // ---- database file (sensordatabase.cpp)

    // Reads "Sensors.ini"; 0, -105 for a file of a newer layout (the
    // database in memory stays as it was), -103 for a file that cannot be
    // read or is no sensor database (no [General] GroupCount, no layout
    // version; memory as it was), and for one with a count out of range,
    // lines that do not parse, a last line without its line end or, in the
    // current layout, a counted section missing or a record without a key
    // the writer puts into every record (what was read of it stays in
    // memory, such a record not). Each refuses every later save into the
    // file and its backup.
    int LoadSensorDatabase();
    // Writes "Sensors.ini" (keeping "Sensors.Backup.ini"), then hands the
    // sensor list to the instruments; 0, negative when the file could not
    // be written.
    int SaveSensorDatabase();

    // ---- TEDS import (sensorteds.cpp)

    // The database sensor that stands for the TEDS sensor on the input
    // (found and updated, or created in the group "TEDS"); none on failure.
    Sensor* ImportTEDSSensor(VAZInput* input);

    // ---- look-ups and services (sensorlookup.cpp)

    Sensor* FindSensor(const UnicodeString& name);
    Sensor* FindSensorAndGroup(const UnicodeString& name, SensorGroup*& group);
    bool IsNameFree(const UnicodeString& name);
    SensorGroup* FindGroup(const UnicodeString& name);
    bool IsGroupNameFree(const UnicodeString& name);
    // none when missing and 100 groups exist.
    SensorGroup* FindOrCreateGroup(const UnicodeString& name);
    // Appends a sensor, saves and rebuilds the tree; none when the group can
    // neither be found nor created.
    Sensor* AddSensorToGroup(const UnicodeString& groupName, const UnicodeString& type,
                             const UnicodeString& serial);
    // Empty the container, then a pointer to every sensor in database order; 0.
    int GetAllSensors(std::vector<Sensor*>& sensors);
    int GetAllSensorPointers(std::list<Sensor*>& sensors);
    // The manager shell's name for GetAllSensorPointers.
    int ListAllSensors(std::list<Sensor*>& sensors) { return GetAllSensorPointers(sensors); }
    // Sets the dB reference of every quantity slot of that quantity id; 0.
    int SetdBReference(double reference, int quantityID);

    // ---- replay (IS) ----
    // The replay build keeps no database file: its sensors come from the
    // recording and live in one group of their own (sensorreplay.cpp).

    // A new sensor of the recording in the recorded sensors' group (made on
    // first use); kind 1 only, none for every other kind.
    Sensor* AddRecordedSensor(int kind, const UnicodeString& type, const UnicodeString& serial);
    // The recorded sensors' group name, translated.
    static UnicodeString RecordedSensorGroupName();
    // The replay tree menu: a sensor's properties and nothing else.
    void ReplaySensContextPopup(TPoint MousePos);

    // ---- the database

    std::list<SensorGroup> Groups;
    std::unique_ptr<QuantityDBT> Quantities;
    // Set when the file on disk has a layout newer than this program reads,
    // cannot be read or is damaged: saves then leave it and its backup alone
    // (reported once each).
    bool FileRefused = false;

    // ---- controls

    TTreeView* TreeView_Sens = nullptr;
    TSpeedButton* SpeedButton_AllOn = nullptr;
    TSpeedButton* SpeedButton_OnlineOnly = nullptr;
    TSpeedButton* SpeedButton_ActiveOnly = nullptr;
    TPopupMenu* PopupMenu_SensorTree = nullptr;
    TMenuItem* MenuItem_NewGroup = nullptr;
    TMenuItem* MenuItem_NewSensor = nullptr;
    TMenuItem* MenuItem_Separator = nullptr;
    TMenuItem* MenuItem_DeleteGroup = nullptr;
    TMenuItem* MenuItem_DeleteSensor = nullptr;
    TMenuItem* MenuItem_PropsGroup = nullptr;
    TMenuItem* MenuItem_PropsSensor = nullptr;
    TVrCopyFile* VrCopyFile1 = nullptr;

    // ---- window state

    bool ClickOffItem = false;
    bool DragArmed = false;
    int DragStartX = 0;
    int DragStartY = 0;
    // The sensor of the press that armed a drag; the channel tree's drop
    // handler connects it to the channel dropped on.
    Sensor* DraggedSensor = nullptr;
    // Set when the pointer moved far enough for the tree's drag to start;
    // the end of the drag clears it.
    bool DragStarted = false;
    bool ExpandingByProgram = false;
    bool Alive = false;
    // The properties dialog opened last; meaningful only while the window is
    // disabled, which is exactly while such a dialog is open.
    TForm* OpenDialog = nullptr;

    // ---- event handlers (public so that tests play the user through them)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButton_Click(TObject* Sender);
    void TreeView_SensContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void TreeView_SensMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y);
    void TreeView_SensMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void TreeView_SensDblClick(TObject* Sender);
    void TreeView_SensExpanding(TObject* Sender, TTreeNode* Node, bool& AllowExpansion);
    void TreeView_SensCollapsing(TObject* Sender, TTreeNode* Node, bool& AllowCollapse);
    void MenuItem_NewGroupClick(TObject* Sender);
    void MenuItem_NewSensorClick(TObject* Sender);
    void MenuItem_DeleteGroupClick(TObject* Sender);
    void MenuItem_DeleteSensorClick(TObject* Sender);
    void MenuItem_PropsGroupClick(TObject* Sender);
    void MenuItem_PropsSensorClick(TObject* Sender);
    void TreeView_SensCustomDrawItem(TTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                     bool& DefaultDraw);
    // The colour the tree paints a node's background with (selected with and
    // without focus, or not selected).
    TColor NodeBackground(TTreeNode* node) const;

    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // More groups are neither created nor read from the file.
    static constexpr int MaxGroups = 100;

    // Appends the group's node at the top of the tree and keeps it in the
    // group.
    TTreeNode* AddGroupNode(SensorGroup& group);
    // Whether the point lies left of the node's text (expand button, indent).
    bool LeftOfText(TTreeNode* node, int x) const;
    // The mouse position in tree coordinates at the last press or move.
    int mouseX_ = 0;
    int mouseY_ = 0;
};

extern TForm_SManager* Form_SManager;

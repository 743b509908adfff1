// Workflow items of a balancing job: runs and the stages inside them. Every
// item keeps its state, caption, tree row and panels and tells its panels
// about every change; a stage also hands over to its neighbours.
#pragma once

#include "UnicodeString.h"

#include <memory>

class TForm_Equon;
class TFrame_RunManager;
class TFrame_SidePanel;
class TFrame_MainPanel;
class TcxTreeListNode;
class RunT;

enum class ProcedureItemStateT : int {
    Pending = 0,
    Running = 1,
    Done = 2,
    Discarded = 3,
    Interrupted = 4,
};

class ProcedureItemT {
public:
    explicit ProcedureItemT(TForm_Equon* window);
    virtual ~ProcedureItemT();
    ProcedureItemT(const ProcedureItemT&) = delete;
    ProcedureItemT& operator=(const ProcedureItemT&) = delete;

    virtual void Show();
    virtual void Hide();
    virtual void SetPending();
    virtual void SetDone();
    virtual void SetDiscarded();
    virtual void SetRunning();
    virtual void SetInterrupted();
    virtual void HideNode();
    virtual void ShowNode();
    virtual RunT* GetRun() = 0;

    void SetCaption(const UnicodeString& text);
    void NotifyStateChanged();
    // Names, places and binds a side panel the item has just created.
    void AttachSidePanel();
    void Lock();
    void Unlock();
    void ScrollIntoView();

    // For a stage its index in the run plus one; 0 for a run.
    int Position = 0;
    TForm_Equon* Window;
    TFrame_RunManager* Frame_RunManager;
    ProcedureItemStateT State = ProcedureItemStateT::Pending;
    std::unique_ptr<TFrame_SidePanel> SidePanel;
    std::unique_ptr<TFrame_MainPanel> MainPanel;
    // The item's row of the run tree (the tree holds it; the item deletes it).
    TcxTreeListNode* Node = nullptr;
    UnicodeString Caption;
    int HelpContext = 4220;
    // 0 none, 1 the main panel, 2 the side panel.
    int FocusPanel = 0;

private:
    void SetState(ProcedureItemStateT state);
    // Unique among live items; names the side panel.
    int identity_;
};

class RunStageT : public ProcedureItemT {
public:
    RunStageT(TForm_Equon* window, RunT* run);

    void SetPending() override;
    void SetDone() override;
    void SetDiscarded() override;
    void SetRunning() override;
    void SetInterrupted() override;
    RunT* GetRun() override { return Run; }

    // The owning run; not owned.
    RunT* Run;

private:
    // The hand-over after a state other than Done.
    void HandOverOpen();
};

#pragma once
// The project window as the core sees it: one tab per child project, each
// with the element tree of that project. The application installs it;
// without one the core works on and only the window updates are skipped.
#include "platform/Types.h"

class CBaseProject;
class CMElement;

class IProjectWindow {
public:
    virtual ~IProjectWindow() = default;
    // Adds an element to the tree of a tab (-1: the active tab); the
    // element is already a child of an element of that tab's project.
    virtual LRESULT AddElement(int tab, CMElement* element) = 0;
    // Takes an element (and its items) out of the tree of a tab (-1: the
    // active tab) before it is deleted.
    virtual LRESULT RemoveElement(int tab, CMElement* element) = 0;
    // Appends a tab named after the project, with the project as the root
    // of its tree.
    virtual void AddProjectTab(CBaseProject* project) = 0;
    // Removes the tab at that index with its tree.
    virtual void RemoveTab(int index) = 0;
    // Removes every tab.
    virtual void RemoveAllTabs() = 0;
    // Makes the tab at that index the active one.
    virtual void ActivateTab(int index) = 0;
};

// The window in use, or null.
IProjectWindow* ProjectWindow();
// Installs a window (not owned; null removes it); gives the one before.
IProjectWindow* SetProjectWindow(IProjectWindow* window);

// Creates the tab of one child project (nothing without a window).
void AddProjectTab(CBaseProject* project);

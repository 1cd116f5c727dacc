#pragma once
// The steps of making a new project that need the application: the
// new-project dialog, the model import and the windows shown afterwards.
// The application installs the handler.
#include <QString>

class CModelProject;
class CVARNODoc;

class INewProjectHandler {
public:
    virtual ~INewProjectHandler() = default;
    // Asks for the parent folder and the name of the new project; false
    // when cancelled.
    virtual bool AskNewProject(QString& folder, QString& name) = 0;
    // Makes the model project of the document's root project; null when
    // the import failed or was cancelled.
    virtual CModelProject* ImportModel(CVARNODoc& doc) = 0;
    // Shows the model of the new project.
    virtual void OpenModelView(CModelProject*) {}
    // Refreshes the main window's title.
    virtual void UpdateFrameTitle() {}
};

// The handler in use, or null.
INewProjectHandler* NewProjectHandler();
// Installs a handler (not owned; null removes it); gives the one before.
INewProjectHandler* SetNewProjectHandler(INewProjectHandler* handler);

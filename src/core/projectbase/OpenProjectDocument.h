#pragma once
// The open project document as the child projects see it: the project
// document registers itself while it is the open one.
#include "platform/Types.h"

#include <QString>

class IProjectDocument {
public:
    virtual ~IProjectDocument() = default;
    virtual void SetModifiedFlag(BOOL modified = TRUE) = 0;
    // The path of the project file; empty before the first save.
    virtual const QString& GetPathName() const = 0;
};

// The open project document, or null.
IProjectDocument* OpenProjectDocument();
// Registers the open document (not owned; null removes it); gives the one before.
IProjectDocument* SetOpenProjectDocumentLink(IProjectDocument* document);

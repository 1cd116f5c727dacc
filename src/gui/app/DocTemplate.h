#pragma once
// The project document's template over the template bases of the view
// families (gui/views/DocTemplateBase.h).
#include "gui/views/DocTemplateBase.h"

#include <memory>
#include <vector>

class CHSEAOptions;
class CMElement;
class CVARNODoc;
class QMdiSubWindow;
class QObject;

// The project document's template: it holds at most one project document.
class CProjectDocTemplate : public CZuMultiDocTemplate {
public:
    CProjectDocTemplate();
    ~CProjectDocTemplate() override;

    // A new project (empty path) or the project file at path; null when
    // the document could not be made (nothing is kept then).
    CVARNODoc* OpenDocumentFile(const QString& path);
    CVARNODoc* GetFirstDoc() const { return m_doc.get(); }
    bool SaveAllModified() override;
    // Closes the document (its close step) and deletes it.
    void CloseDocument();

private:
    std::unique_ptr<CVARNODoc> m_doc;
};

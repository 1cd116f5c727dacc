#include "gui/app/DocTemplate.h"

#include "core/project/VARNODoc.h"
#include "gui/app/AppIds.h"

CProjectDocTemplate::CProjectDocTemplate() : CZuMultiDocTemplate(AppIds::ProjectTemplate) {}

CProjectDocTemplate::~CProjectDocTemplate()
{
    CloseDocument();
}

CVARNODoc* CProjectDocTemplate::OpenDocumentFile(const QString& path)
{
    auto doc = std::make_unique<CVARNODoc>();
    const BOOL ok = path.isEmpty() ? doc->OnNewDocument() : doc->OnOpenDocument(path);
    if (!ok) {
        // Whatever tabs a failed step made go with the document.
        doc->OnCloseDocument();
        return nullptr;
    }
    if (path.isEmpty())
        ++m_untitled;
    m_doc = std::move(doc);
    return m_doc.get();
}

bool CProjectDocTemplate::SaveAllModified()
{
    return !m_doc || m_doc->SaveModified();
}

void CProjectDocTemplate::CloseDocument()
{
    if (!m_doc)
        return;
    m_doc->OnCloseDocument();
    m_doc.reset();
}

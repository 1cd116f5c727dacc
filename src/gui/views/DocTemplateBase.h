#pragma once
// Document templates: each names its document kind by the fields of its
// document string (window title, document name, new-file name, filter
// name, filter extension, ...), kept in the language bundle under the
// template's resource id. The application holds them in a fixed order with
// the project document's template first; the view families below the
// application make their own.
#include "platform/Types.h"

#include <QString>
#include <QStringList>

class CDocTemplate {
public:
    enum DocStringIndex { windowTitle = 0, docName = 1, fileNewName = 2, filterName = 3, filterExt = 4, regFileTypeId = 5,
                          regFileTypeName = 6 };

    explicit CDocTemplate(UINT resourceId) : m_resourceId(resourceId) { LoadTemplate(); }
    virtual ~CDocTemplate() = default;

    UINT GetResourceId() const { return m_resourceId; }
    // Reads the document string from the bundle in use.
    virtual void LoadTemplate();
    // One newline-separated field of the document string; false when empty.
    bool GetDocString(QString& text, DocStringIndex index) const;
    void EmptyDocStrings() { m_fields.clear(); }
    // The file filter of the open dialog ("name|pattern|"); empty without one.
    QString GetFilter() const;
    // Whether the template's texts are reloaded on a language switch.
    virtual bool IsZuMultiDocTemplate() const { return false; }
    // Asks each modified document of the template whether to save it;
    // false when the user cancelled (the documents stay open).
    virtual bool SaveAllModified() { return true; }

    void ResetUntitledCount() { m_untitled = 0; }
    int UntitledCount() const { return m_untitled; }

protected:
    int m_untitled = 0;

private:
    UINT m_resourceId;
    QStringList m_fields;
};

class CZuMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    bool IsZuMultiDocTemplate() const override { return true; }
};

// The waterfall's template: one document at a time.
class CMSDITemplate : public CZuMultiDocTemplate {
public:
    using CZuMultiDocTemplate::CZuMultiDocTemplate;
};

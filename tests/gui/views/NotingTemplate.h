#pragma once
// A stand-in result-view template for the GUI tests.

#include "gui/views/DocTemplateBase.h"

#include <QString>
#include <vector>

class CMElement;
class QMdiSubWindow;

namespace testing_support {

// A "DataView" template that notes the elements it is asked to show and
// makes no window.
class NotingTemplate : public CViewTemplate {
public:
    explicit NotingTemplate(std::vector<CMElement*>& opened) : CViewTemplate(106), m_opened(opened)
    {
        SetDocString(QStringLiteral("\nDataView"));
    }
    QMdiSubWindow* OpenView(const ViewRequest& request) override
    {
        m_opened.push_back(request.element);
        return nullptr;
    }

private:
    std::vector<CMElement*>& m_opened;
};

} // namespace testing_support

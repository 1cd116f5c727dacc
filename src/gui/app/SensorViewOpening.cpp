#include "gui/app/SensorViewOpening.h"

#include "core/channels/SensorProject.h"
#include "gui/app/DocTemplate.h"
#include "gui/app/VARNOApp.h"
#include "gui/planning/SensorWindow.h"
#include "platform/Resources.h"
#include "gui/ui/CloseWithElement.h"

#include <QMdiSubWindow>

namespace {

// The sensor window's template: it opens the one sensor window on the
// sensor database of the request.
class CSensorViewTemplate : public CViewTemplate {
public:
    explicit CSensorViewTemplate(CVARNOApp& app) : CViewTemplate(SensorWindowIds::Template), m_app(app) {}

    QMdiSubWindow* OpenView(const ViewRequest& request) override
    {
        auto* project = dynamic_cast<CSensorProject*>(request.element);
        if (!project)
            return nullptr;
        QMdiSubWindow* frame = OpenSensorWindow(project, request.project, [this](CSensorFrame* frame) {
            return m_app.CreateViewFrame(frame, this);
        });
        // The sensor window edits the project's sensors: it goes before them.
        CloseWithElement(frame, project);
        return frame;
    }

private:
    CVARNOApp& m_app;
};

} // namespace

void RegisterSensorViewTemplate(CVARNOApp& app)
{
    app.RegisterTemplate(std::make_unique<CSensorViewTemplate>(app));
}

QMdiSubWindow* OpenSensorView(CVARNOApp& app, CSensorProject* project, QObject* window)
{
    return app.OpenSensorView(project, window);
}

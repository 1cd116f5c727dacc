#include "gui/app/SensorViewOpening.h"

#include "gui/app/VARNOApp.h"
#include "gui/planning/SensorWindow.h"
#include "platform/Resources.h"

#include <QMdiSubWindow>

void RegisterSensorViewTemplate(CZuWinApp& app)
{
    app.RegisterTemplate(std::make_unique<CZuMultiDocTemplate>(SensorWindowIds::Template));
}

QMdiSubWindow* OpenSensorView(CVARNOApp& app, CSensorProject* project, QObject* /*window*/)
{
    return OpenSensorWindow(project, app.GetProjectDocument(), [&app](CSensorFrame* frame) {
        const CDocTemplate* t = app.FindTemplateByDocName(QStringLiteral("SensorView"));
        // Without the template the window still carries its title.
        const QString title = t ? QString() : ResString(SensorWindowIds::Template).section(QLatin1Char('\n'), 0, 0);
        return app.CreateViewFrame(frame, t, title);
    });
}

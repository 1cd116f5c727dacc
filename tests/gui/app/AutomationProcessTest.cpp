// A client process drives the program over the session bus: it creates
// "VARNO.Application" (which starts the built program with /Automation),
// opens the demo project, walks its projects, RPM options, DAQ project and
// averaged results, meets the refusals with their codes, and ends the
// instance by leaving the bus.
#include "core/office/DispatchClient.h"
#include "core/project/DemoProjectMaker.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kModel = testing_support::TestDataPath("/models/small_car.xml");
const QString kClient = QStringLiteral("automation-test-client");

struct Refusal {
    int code = 0;
    unsigned stringId = 0;
    int arg = 0;
};
template <class F>
Refusal RefusalOf(F f)
{
    try {
        f();
    } catch (const COleDispatchException& e) {
        return {e.GetCode(), e.GetStringId(), e.GetArgPosition()};
    }
    return {};
}

bool OnBus(const QString& name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

TEST(AutomationProcess, AClientDrivesTheProgramThroughItsObjectModel)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session bus: the program cannot be driven from another process here";
    testing_support::TestEnvironment env;
    const QString project = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    ASSERT_FALSE(project.isEmpty());

    // The program runs headless and calls back nothing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CHookInstallations pointed;
    pointed.Install(CDispatch::SetServerProgram, QStringLiteral(VARNO_PROGRAM_PATH));
    // The client's own connection: the bus closes it only once no handle is left.
    ASSERT_TRUE(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kClient).isConnected());
    pointed.Install(CDispatch::SetConnectionName, kClient);
    QString service;
    {
        CDispatch app;
        ASSERT_TRUE(app.CreateDispatch(QStringLiteral("VARNO.Application")));
        service = app.GetService();
        EXPECT_TRUE(service.startsWith(QStringLiteral("VARNO.Application.p")));
        EXPECT_TRUE(app.GetPropertyDispatch("ProjectFile").IsNull()) << "no project open yet";
        EXPECT_EQ(app.CallMethodLong("GetHwnd"), 0) << "offscreen";
        EXPECT_EQ(QStringLiteral("%1.p%2").arg(QStringLiteral("VARNO.Application")).arg(app.CallMethodLong("GetProcessID")), service);

        CDispParams path(1);
        path.SetString(0, QString());
        EXPECT_FALSE(app.CallMethodBool("OpenProjectFile", &path));
        path.SetString(0, project);
        ASSERT_TRUE(app.CallMethodBool("OpenProjectFile", &path));
        CDispatch doc = app.GetPropertyDispatch("ProjectFile");
        ASSERT_FALSE(doc.IsNull());
        EXPECT_EQ(doc.GetPropertyString("FilePathName"), project);

        // Walk the child projects; find the RPM analysis and its DAQ project.
        const LONG count = doc.GetPropertyLong("ProjectCount");
        ASSERT_GE(count, 4) << "model, DAQ and two analyses";
        CDispatch rpmAnalysis;
        for (LONG i = 0; i < count; ++i) {
            CDispParams index(1);
            index.SetLong(0, i);
            CDispatch p = doc.GetPropertyDispatch("Project", &index);
            ASSERT_FALSE(p.IsNull()) << i;
            EXPECT_EQ(p.GetPropertyString("Name"), doc.GetPropertyString("ProjectName", &index));
            if (p.GetDispID("RPMOption") == 1 && p.GetPropertyLong("ProjectType") == 0)
                rpmAnalysis = p;
        }
        ASSERT_FALSE(rpmAnalysis.IsNull());
        EXPECT_EQ(rpmAnalysis.GetDispID("ProjectID"), 65537);

        for (LONG bad : {count, LONG(-1)}) {
            CDispParams index(1);
            index.SetLong(0, bad);
            const Refusal r = RefusalOf([&] { doc.GetPropertyDispatch("Project", &index); });
            EXPECT_EQ(r.code, 3) << bad;
            EXPECT_EQ(r.stringId, 11902u) << bad;
            EXPECT_EQ(r.arg, 1) << bad;
        }
        CDispParams unknown(1);
        unknown.SetString(0, QStringLiteral("No such DAQ project"));
        const Refusal missing = RefusalOf([&] { doc.GetPropertyDispatch("DAQProject", &unknown); });
        EXPECT_EQ(missing.code, 2);
        EXPECT_EQ(missing.stringId, 11901u);
        EXPECT_EQ(missing.arg, 1);

        // The demo's analysis runs from 1000 to 6000 RPM in steps of 50.
        CDispatch options = rpmAnalysis.GetPropertyDispatch("RPMOption");
        ASSERT_FALSE(options.IsNull());
        EXPECT_EQ(options.GetPropertyLong("Count"), 101);
        CDispParams last(1);
        last.SetLong(0, 100);
        EXPECT_EQ(options.GetPropertyDouble("RPM", &last), 6000.0);

        // Averaged energies of the target at 3000 RPM.
        CDispatch daq = rpmAnalysis.GetPropertyDispatch("DAQProject");
        ASSERT_FALSE(daq.IsNull());
        const LONG bands = daq.GetPropertyLong("FreqCountEx");
        ASSERT_GT(bands, 2);
        const QString target = doc.GetPropertyString("TargetSubsystem");
        CDispParams energy(2);
        energy.SetString(0, target);
        energy.SetLong(1, 3000);
        const QList<double> all = daq.CallMethodVariant("GetAveragedEnergy", &energy).value<QList<double>>();
        ASSERT_EQ(all.size(), bands);
        CDispParams one(3);
        one.SetString(0, target);
        one.SetLong(1, 3000);
        one.SetLong(2, 1);
        EXPECT_EQ(daq.CallMethodDouble("GetAveragedEnergy", &one), all[1]);
        one.SetString(2, QStringLiteral("abc"));
        const Refusal notNumber = RefusalOf([&] { daq.CallMethodDouble("GetAveragedEnergy", &one); });
        EXPECT_EQ(notNumber.code, 5);
        EXPECT_EQ(notNumber.stringId, 11904u);
        EXPECT_EQ(notNumber.arg, 3);

        // An RPM function: with no moving average SMAValue is Value.
        CDispParams range(4);
        range.SetString(0, target);
        range.SetDouble(1, 1000.0);
        range.SetDouble(2, 6000.0);
        range.SetDouble(3, 50.0);
        CDispatch f = daq.CallMethodDispatch("GetAveragedResultData2", &range);
        ASSERT_FALSE(f.IsNull());
        CDispParams zero(1);
        zero.SetLong(0, 0);
        f.SetProperty("RpmSMA", &zero);
        EXPECT_EQ(f.GetPropertyLong("RpmSMA"), 0);
        CDispParams cell(2);
        cell.SetLong(0, 10);
        cell.SetLong(1, 1);
        EXPECT_EQ(f.GetPropertyDouble("SMAValue", &cell), f.GetPropertyDouble("Value", &cell));

        // Writing a read-only property.
        CDispParams five(1);
        five.SetLong(0, 5);
        EXPECT_NE(RefusalOf([&] { doc.SetProperty("ProjectCount", &five); }).code, 0);
        EXPECT_EQ(doc.GetPropertyLong("ProjectCount"), count);
    }

    // Leaving the bus ends the instance.
    pointed.RestoreAll();
    QDBusConnection::disconnectFromBus(kClient);
    QDeadlineTimer deadline(20000);
    while (OnBus(service) && !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_FALSE(OnBus(service)) << "the instance ended when its client left";
}

// Starts a client connection of that name for the built program, which
// runs headless; the clients are pointed at both through pointed.
void ConnectClient(const QString& client, CHookInstallations& pointed)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    pointed.Install(CDispatch::SetServerProgram, QStringLiteral(VARNO_PROGRAM_PATH));
    ASSERT_TRUE(QDBusConnection::connectToBus(QDBusConnection::SessionBus, client).isConnected());
    pointed.Install(CDispatch::SetConnectionName, client);
}

// The first analysis project of that type (0 RPM, 1 order tracking) of the
// open project file; null when there is none.
CDispatch AnalysisOfType(CDispatch& doc, LONG type)
{
    CDispatch found;
    for (LONG i = 0; i < doc.GetPropertyLong("ProjectCount"); ++i) {
        CDispParams index(1);
        index.SetLong(0, i);
        CDispatch p = doc.GetPropertyDispatch("Project", &index);
        if (found.IsNull() && p.GetDispID("RPMOption") == 1 && p.GetPropertyLong("ProjectType") == type)
            found = p;
    }
    return found;
}

// Creates the application object of a new instance and opens the project
// file in it: the project document, or null when a step failed.
CDispatch StartWithProject(CDispatch& app, const QString& project, QString& service)
{
    if (!app.CreateDispatch(QStringLiteral("VARNO.Application")))
        return CDispatch();
    service = app.GetService();
    CDispParams path(1);
    path.SetString(0, project);
    if (!app.CallMethodBool("OpenProjectFile", &path))
        return CDispatch();
    return app.GetPropertyDispatch("ProjectFile");
}

// In an instance started for its client, a call whose work would show a
// box answers at once with the box's text as its error: the order export
// of an order no band of the model holds.
TEST(AutomationProcess, ACallOfAHiddenInstanceNeverWaitsForAClick)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session bus: the program cannot be driven from another process here";
    testing_support::TestEnvironment env;
    const QString project = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    ASSERT_FALSE(project.isEmpty());
    const QString client = kClient + QStringLiteral("-2");
    CHookInstallations pointed;
    ConnectClient(client, pointed);
    QString service;
    {
        CDispatch app;
        CDispatch doc = StartWithProject(app, project, service);
        ASSERT_FALSE(doc.IsNull());
        CDispatch orders = AnalysisOfType(doc, 1);
        ASSERT_FALSE(orders.IsNull());
        EXPECT_FALSE(app.GetPropertyBool("IsVisible"));

        CDispParams args(2);
        args.SetString(0, env.tempPath() + QStringLiteral("/powers.txt"));
        args.SetDouble(1, 1000.0);
        QElapsedTimer timer;
        timer.start();
        QString error;
        try {
            orders.CallMethodBool("ExportInputPower", &args);
        } catch (const COleException& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QStringLiteral("!!OUT_OF_FREQUENCY_RANGE!!"));
        EXPECT_LT(timer.elapsed(), 20000);
    }
    pointed.RestoreAll();
    QDBusConnection::disconnectFromBus(client);
    QDeadlineTimer deadline(20000);
    while (OnBus(service) && !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_FALSE(OnBus(service));
}

// The export of the input powers at one RPM is refused for an RPM that is
// not a point of the analysis, and CloseWindows ends an instance that
// was never made visible, while its client is still connected.
TEST(AutomationProcess, AnExportAtNoRpmPointFailsAndCloseWindowsEndsAHiddenInstance)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session bus: the program cannot be driven from another process here";
    testing_support::TestEnvironment env;
    const QString project = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    ASSERT_FALSE(project.isEmpty());
    const QString client = kClient + QStringLiteral("-3");
    CHookInstallations pointed;
    ConnectClient(client, pointed);
    QString service;
    {
        CDispatch app;
        CDispatch doc = StartWithProject(app, project, service);
        ASSERT_FALSE(doc.IsNull());
        CDispatch rpmAnalysis = AnalysisOfType(doc, 0);
        ASSERT_FALSE(rpmAnalysis.IsNull());
        // The demo's analysis runs from 1000 to 6000 RPM in steps of 50.
        const QString file = env.tempPath() + QStringLiteral("/powers.txt");
        CDispParams args(2);
        args.SetString(0, file);
        // Another RPM is refused with the argument and the points.
        for (double rpm : {2025.0, 99999.0, -5.0}) {
            args.SetDouble(1, rpm);
            QString error;
            try {
                rpmAnalysis.CallMethodBool("ExportInputPower", &args);
            } catch (const CException& e) {
                error = e.Message();
            }
            EXPECT_TRUE(error.contains(QStringLiteral("(argument 2)"))) << rpm << " " << error.toStdString();
            EXPECT_FALSE(QFile::exists(file));
        }
        args.SetDouble(1, 3000.0);
        EXPECT_TRUE(rpmAnalysis.CallMethodBool("ExportInputPower", &args));

        EXPECT_FALSE(app.GetPropertyBool("IsVisible"));
        app.CallMethod("CloseWindows");
        QDeadlineTimer deadline(60000);
        while (OnBus(service) && !deadline.hasExpired())
            QThread::msleep(100);
        EXPECT_FALSE(OnBus(service)) << "CloseWindows ended the instance";
    }
    pointed.RestoreAll();
    QDBusConnection::disconnectFromBus(client);
}

} // namespace

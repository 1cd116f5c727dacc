/*
 * Calls members of objects in other programs over D-Bus in the style of OLE automation. A
 * CDispatch holds just a service name and an object path; a call by name first asks the server for
 * the member's id, then sends Invoke with the arguments from CDispParams and coerces the answer to
 * the type asked for. Both requests wait in WaitFor, which runs a local event loop, so the
 * program's own events can be handled in the middle of a call. The time limit, wait window,
 * connection name and server program are process-wide settings kept in function statics. The
 * wrappers at the end keep an application and a project object: Create must succeed before
 * OpenFile, and OpenFile before the project queries, or the checks raise.
 */
#include "core/office/DispatchClient.h"

#include "core/office/DispatchWire.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <climits>
#include <cmath>
#include <functional>

// ---------------------------------------------------------------- CDispParams

void CDispParams::SetCount(int count)
{
    // A count of 0 or less drops the slots; any other count leaves m_slots at its largest size so
    // far, and m_count alone says how many are in use.
    if (count <= 0) {
        m_slots.clear();
        m_count = 0;
        return;
    }
    const size_t n = static_cast<size_t>(count);
    if (n > m_slots.size())
        m_slots.resize(n);
    // Growing keeps the old slots at the front, as the array did.
    for (size_t i = m_count; i < n; ++i)
        m_slots[i] = DispSlot();
    // Arguments are numbered from the back, so a new count renumbers the kept ones: growing from 2
    // to 3 turns argument 0 (slot 1) into argument 1 and leaves the new argument 0 empty.
    m_count = n;
}

// Stores argument i counted in call order, while the slots run backwards as in OLE automation:
// with 3 arguments, argument 0 lands in slot 2 and argument 2 in slot 0. An index out of range is
// ignored, so SetCount has to come first.
void CDispParams::Set(int i, int vt, const QVariant& value)
{
    if (i < 0 || static_cast<size_t>(i) >= m_count)
        return;
    DispSlot& slot = m_slots[m_count - 1 - static_cast<size_t>(i)];
    slot.vt = vt;
    slot.value = value;
}

// Undoes the reversal of Set by reading from the last slot down, which gives the list in call
// order, and turns each slot into the variant that its vt calls for.
QVariantList CDispParams::Arguments() const
{
    QVariantList args;
    for (size_t i = 0; i < m_count; ++i) {
        const DispSlot& slot = m_slots[m_count - 1 - i];
        switch (slot.vt) {
        // Any non-zero number counts as true, so both 1 and the automation value -1 are sent as
        // true.
        case VT_BOOL:
            args.append(QVariant(slot.value.toInt() != 0));
            break;
        case VT_DISPATCH:
            // D-Bus has no empty object path, so a null object travels as an empty string;
            // InvokeHelper reads an empty string in a result the same way.
            if (slot.value.toString().isEmpty())
                args.append(QVariant(QString()));
            else
                args.append(QVariant::fromValue(QDBusObjectPath(slot.value.toString())));
            break;
        // An argument that was left unset keeps its place as a missing-value marker, so that the
        // ones after it do not move up.
        case VT_EMPTY:
            args.append(DispMissingValue());
            break;
        default:
            args.append(slot.value);
        }
    }
    return args;
}

// ---------------------------------------------------------------- CDispatch

namespace {

QString& ServerProgram()
{
    static QString program;
    return program;
}

// The first setting that is not empty wins: the program given to SetServerProgram, then the
// environment variable, then the file VARNO in this application's own directory.
QString ProgramToStart()
{
    if (!ServerProgram().isEmpty())
        return ServerProgram();
    const QString env = qEnvironmentVariable("VARNO_PROGRAM");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("VARNO"));
}

QString& ConnectionName()
{
    static QString name;
    return name;
}

// An empty name means the session bus. Any other name must belong to a connection already
// registered with Qt under it; an unknown name gives an unconnected object, which CreateDispatch
// and HasService test for.
QDBusConnection Bus()
{
    return ConnectionName().isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(ConnectionName());
}

// Blocks for the bus daemon's answer. A failed query yields the default value false, so an error
// counts as "not registered".
bool HasService(const QString& name)
{
    QDBusConnection bus = Bus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(name).value();
}

int& CallTimeout()
{
    static int ms = CDispatch::kCallTimeout;
    return ms;
}

IDispatchWait*& WaitView()
{
    static IDispatchWait* view = nullptr;
    return view;
}

// How WaitFor ended; only done means that the awaited condition held.
enum class WaitEnd { done, timedOut, cancelled };

// Waits in a local event loop until done() holds (looked at on every tick
// and whenever watcher reports), the time limit passes or the user cancels
// the wait window. Until the window opens, user input waits for later; the
// window itself keeps input away from the other windows.
WaitEnd WaitFor(const std::function<bool()>& done, QDBusPendingCallWatcher* watcher, int timeoutMs, const QString& service)
{
    if (done())
        return WaitEnd::done;
    QCoreApplication* app = QCoreApplication::instance();
    // A wait window can be used on the application's main thread only. On other threads, or
    // without an application object, view stays null, so the wait can end by completion or timeout
    // but not by cancelling.
    IDispatchWait* view = app && QThread::currentThread() == app->thread() ? WaitView() : nullptr;
    const QDeadlineTimer deadline(timeoutMs);
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(20);
    WaitEnd end = WaitEnd::done;
    bool shown = false;
    bool showNow = false;
    // The order of the tests matters: completion comes first, so an answer that arrives together
    // with the deadline or a cancel still counts. IsCancelled is asked only once the window is
    // shown, which also guarantees that view is not null.
    auto look = [&] {
        if (done())
            end = WaitEnd::done;
        else if (deadline.hasExpired())
            end = WaitEnd::timedOut;
        else if (shown && view->IsCancelled())
            end = WaitEnd::cancelled;
        else if (view && !shown && waited.elapsed() >= CDispatch::kShowAfterMs)
            showNow = true;
        else
            return;
        loop.quit();
    };
    // The 20 ms tick is what notices the deadline, a cancel and the moment to open the window;
    // with no watcher it also finds completion.
    QObject::connect(&tick, &QTimer::timeout, &loop, look);
    if (watcher)
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &loop, look);
    tick.start();
    for (;;) {
        // Each pass ends when look() quits the loop. Once the window is up the loop must take user
        // input, or its cancel button could not be pressed.
        loop.exec(shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        // Without showNow the loop ended for good and end holds the result. Otherwise the window
        // is opened here, outside the running loop, and waiting goes on against the same deadline.
        // A completion during Begin is picked up by the next tick.
        if (!showNow)
            break;
        showNow = false;
        shown = true;
        view->Begin(service);
    }
    tick.stop();
    // Begin and End are paired for every outcome, and the window closes before the caller can
    // raise its exception.
    if (shown)
        view->End();
    return end;
}

// Sends the call and waits for its answer; a wait without an answer raises.
QDBusMessage CallAndWait(const QDBusMessage& call, const QString& service)
{
    // Near INT_MAX the extra second would overflow, so the bus limit is capped: 5000 gives 6000,
    // while INT_MAX - 500 gives INT_MAX.
    const int timeoutMs = CallTimeout();
    // The bus's own limit lies beyond the wait's, which is the one that counts.
    const QDBusPendingCall pending = Bus().asyncCall(call, timeoutMs > INT_MAX - 1000 ? INT_MAX : timeoutMs + 1000);
    QDBusPendingCallWatcher watcher(pending);
    switch (WaitFor([&pending] { return pending.isFinished(); }, &watcher, timeoutMs, service)) {
    // An error message from the server also counts as an answer and is returned as it is; callers
    // have to look at the reply type.
    case WaitEnd::done:
        return pending.reply();
    case WaitEnd::timedOut:
        throw COleException(RPC_E_TIMEOUT, QStringLiteral("No answer from %1.").arg(service));
    case WaitEnd::cancelled:
        break;
    }
    throw COleException(RPC_E_CALL_CANCELED, QStringLiteral("The call to %1 was cancelled.").arg(service));
}

} // namespace

// Sets the limit for calls made from now on and gives the former one; 0 or less restores the
// default. A wait that is already running keeps the limit it started with.
int CDispatch::SetCallTimeout(int ms)
{
    return std::exchange(CallTimeout(), ms > 0 ? ms : kCallTimeout);
}

int CDispatch::GetCallTimeout() { return CallTimeout(); }

IDispatchWait* CDispatch::GetWaitView() { return WaitView(); }

// Gives the former view so that a caller can put it back. Only the pointer is kept here, so the
// view must outlive every wait that may use it; null means waiting without a window.
IDispatchWait* CDispatch::SetWaitView(IDispatchWait* view)
{
    return std::exchange(WaitView(), view);
}

QString CDispatch::SetConnectionName(QString name)
{
    return std::exchange(ConnectionName(), std::move(name));
}

QString CDispatch::SetServerProgram(QString path)
{
    return std::exchange(ServerProgram(), std::move(path));
}

// Attaches to a server and gives FALSE on failure, in which case the address held before stays
// unchanged.
BOOL CDispatch::CreateDispatch(const QString& progId)
{
    if (!Bus().isConnected())
        return FALSE;
    if (progId == QLatin1String("VARNO.Application")) {
        // Every creation starts an instance of its own.
        qint64 pid = 0;
        const QString program = ProgramToStart();
        // The file test looks at the path itself without searching PATH, so a bare name passes
        // only if such a file is in the current directory.
        if (!QFileInfo(program).isExecutable() || !QProcess::startDetached(program, {QStringLiteral("/Automation")}, QString(), &pid))
            return FALSE;
        // The new instance is recognised by its process id in the service name: process 4321 is
        // awaited as VARNO.Application.p4321. This keeps instances started side by side apart.
        const QString name = QStringLiteral("VARNO.Application.p%1").arg(pid);
        // The interface goes on while the new instance comes up; a start
        // that is not there in time, or whose wait is cancelled, fails.
        if (WaitFor([&name] { return HasService(name); }, nullptr, kStartTimeout, name) != WaitEnd::done)
            return FALSE;
        AttachDispatch(name, QStringLiteral("/"));
        return TRUE;
    }
    // Other programs are only attached to when they are on the bus.
    if (!HasService(progId))
        return FALSE;
    AttachDispatch(progId, QStringLiteral("/"));
    return TRUE;
}

// Just records the address; the bus is not asked whether the object exists, so a wrong address
// shows only at the first call.
void CDispatch::AttachDispatch(const QString& service, const QString& path)
{
    m_service = service;
    m_path = path;
}

// Forgets the address without telling the server, which goes on running.
void CDispatch::ReleaseDispatch()
{
    m_service.clear();
    m_path.clear();
}

// Asks the server for the id of a member. A null object, an error reply or an empty reply gives
// DISPID_UNKNOWN, but a timeout or a cancel raises from CallAndWait.
long CDispatch::GetDispID(const char* name) const
{
    if (IsNull())
        return DISPID_UNKNOWN;
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path, QLatin1String(dispwire::kInterface),
                                                       QStringLiteral("GetIDsOfNames"));
    call << QString::fromUtf8(name);
    const QDBusMessage reply = CallAndWait(call, m_service);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return DISPID_UNKNOWN;
    return reply.arguments().first().toInt();
}

// Sends one Invoke and coerces its answer. With a null object or an unknown id it returns without
// an error and leaves *result untouched; an error reply, a timeout, a cancel or an impossible
// conversion raises.
void CDispatch::InvokeHelper(long dispid, int flags, CDispParams* params, int vtResult, QVariant* result)
{
    if (IsNull() || dispid == DISPID_UNKNOWN)
        return;
    CDispParams none;
    CDispParams* p = params ? params : &none;
    // Rewritten on every call, so a parameter block used for a property put can be used again for
    // a get or a method without keeping the put mark.
    p->SetNamedArgs(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF) ? std::vector<long>{DISPID_PROPERTYPUT} : std::vector<long>{});
    dispwire::RegisterTypes();
    QVariantList wireArgs;
    for (const QVariant& a : p->Arguments())
        wireArgs.append(dispwire::ToWire(a, {}));
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path, QLatin1String(dispwire::kInterface), QStringLiteral("Invoke"));
    call << static_cast<qint32>(dispid) << static_cast<qint32>(flags) << wireArgs;
    const QDBusMessage reply = CallAndWait(call, m_service);
    if (reply.type() == QDBusMessage::ErrorMessage)
        dispwire::ThrowError(reply.errorName(), reply.errorMessage());
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw COleException(E_FAIL_SCODE, QStringLiteral("No answer from %1.").arg(m_service));
    // Comes after the error checks, so a call whose result is not wanted still raises when the
    // server reports an error.
    if (vtResult == VT_EMPTY || !result)
        return;
    bool isPath = false;
    // A reply without arguments becomes an invalid variant, which the conversions below turn into
    // an empty text, a null object, 0 or false.
    const QVariant value = reply.arguments().isEmpty() ? QVariant() : dispwire::FromWire(reply.arguments().first(), &isPath);
    if (vtResult == VT_VARIANT) {
        *result = value;
        return;
    }
    // An object path is passed on; an empty text or no value means "no object" and gives an empty
    // string. Anything else, such as a number, is a type mismatch.
    if (vtResult == VT_DISPATCH) {
        if (isPath || (value.typeId() == QMetaType::QString && value.toString().isEmpty()) || !value.isValid())
            *result = isPath ? value : QVariant(QString());
        else
            throw COleException(DISP_E_TYPEMISMATCH, QStringLiteral("The result is not an object."));
        return;
    }
    // Coerce to the requested type.
    if (vtResult == VT_BSTR) {
        // Booleans are spelled out here because Qt would write them in lower case, unlike
        // automation's True and False.
        if (value.typeId() == QMetaType::Bool)
            *result = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (value.metaType() == QMetaType::fromType<QList<double>>())
            throw COleException(DISP_E_TYPEMISMATCH, QStringLiteral("An array is not a text."));
        else
            *result = value.isValid() ? value.toString() : QString();
        return;
    }
    // The remaining types all go through a double: the text " 12.5 " becomes 12.5, while a text
    // that is no number raises, even "True" when a boolean is asked for.
    double d = 0.0;
    if (value.typeId() == QMetaType::Bool) {
        // Automation's true is -1, so a true result read through GetPropertyLong gives -1, not 1.
        d = value.toBool() ? -1.0 : 0.0;
    } else if (!value.isValid()) {
        d = 0.0;
    } else {
        bool ok = false;
        d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (!ok || value.metaType() == QMetaType::fromType<QList<double>>())
            throw COleException(DISP_E_TYPEMISMATCH, QStringLiteral("The result cannot be converted."));
    }
    switch (vtResult) {
    case VT_BOOL:
        *result = QVariant(d != 0.0);
        break;
    // nearbyint follows the current rounding mode, by default half to even as in automation: 2.5
    // gives 2 and 3.5 gives 4, where a plain cast would cut off to 2 and 3.
    case VT_I2:
        *result = QVariant::fromValue<qint16>(static_cast<qint16>(std::nearbyint(d)));
        break;
    case VT_I4:
    case VT_ERROR:
        *result = QVariant(static_cast<qint32>(std::nearbyint(d)));
        break;
    default:
        *result = QVariant(d);
    }
}

// Each call by name makes two round trips, GetIDsOfNames and Invoke, each with the full time
// limit. A member the server does not know leaves result invalid, so the typed getters below give
// 0, an empty text, FALSE or a null object.
QVariant CDispatch::Call(const char* name, int flags, CDispParams* params, int vt)
{
    QVariant result;
    InvokeHelper(GetDispID(name), flags, params, vt, &result);
    return result;
}

QVariant CDispatch::GetPropertyVariant(const char* name, CDispParams* params) { return Call(name, DISPATCH_PROPERTYGET, params, VT_VARIANT); }
LONG CDispatch::GetPropertyLong(const char* name, CDispParams* params) { return Call(name, DISPATCH_PROPERTYGET, params, VT_I4).toInt(); }
qint16 CDispatch::GetPropertyShort(const char* name, CDispParams* params)
{
    return static_cast<qint16>(Call(name, DISPATCH_PROPERTYGET, params, VT_I2).toInt());
}
double CDispatch::GetPropertyDouble(const char* name, CDispParams* params) { return Call(name, DISPATCH_PROPERTYGET, params, VT_R8).toDouble(); }
QString CDispatch::GetPropertyString(const char* name, CDispParams* params) { return Call(name, DISPATCH_PROPERTYGET, params, VT_BSTR).toString(); }
BOOL CDispatch::GetPropertyBool(const char* name, CDispParams* params)
{
    return Call(name, DISPATCH_PROPERTYGET, params, VT_BOOL).toBool() ? TRUE : FALSE;
}
// The path in the answer is taken to live in the same service as this object. An empty path gives
// a null CDispatch, which callers test with IsNull.
CDispatch CDispatch::GetPropertyDispatch(const char* name, CDispParams* params)
{
    const QString path = Call(name, DISPATCH_PROPERTYGET, params, VT_DISPATCH).toString();
    return path.isEmpty() ? CDispatch() : CDispatch(m_service, path);
}
QVariant CDispatch::CallMethodVariant(const char* name, CDispParams* params) { return Call(name, DISPATCH_METHOD, params, VT_VARIANT); }
LONG CDispatch::CallMethodLong(const char* name, CDispParams* params) { return Call(name, DISPATCH_METHOD, params, VT_I4).toInt(); }
double CDispatch::CallMethodDouble(const char* name, CDispParams* params) { return Call(name, DISPATCH_METHOD, params, VT_R8).toDouble(); }
QString CDispatch::CallMethodString(const char* name, CDispParams* params) { return Call(name, DISPATCH_METHOD, params, VT_BSTR).toString(); }
BOOL CDispatch::CallMethodBool(const char* name, CDispParams* params)
{
    return Call(name, DISPATCH_METHOD, params, VT_BOOL).toBool() ? TRUE : FALSE;
}
CDispatch CDispatch::CallMethodDispatch(const char* name, CDispParams* params)
{
    const QString path = Call(name, DISPATCH_METHOD, params, VT_DISPATCH).toString();
    return path.isEmpty() ? CDispatch() : CDispatch(m_service, path);
}
// VT_EMPTY discards the returned value, but errors from the server still raise.
void CDispatch::CallMethod(const char* name, CDispParams* params) { Call(name, DISPATCH_METHOD, params, VT_EMPTY); }
void CDispatch::SetProperty(const char* name, CDispParams* params) { Call(name, DISPATCH_PROPERTYPUT, params, VT_EMPTY); }

// ---------------------------------------------------------------- wrappers

namespace {
// Codes carried by the exceptions of CheckApplication and CheckProject, which tell a caller which
// of the two objects is lacking.
constexpr int kNoApplication = 1;
constexpr int kNoProject = 2;
} // namespace

// Clears the two addresses and sends nothing, so a server that is still running is not asked to
// quit.
CZuCOMWrapper::~CZuCOMWrapper()
{
    m_project.ReleaseDispatch();
    m_app.ReleaseDispatch();
}

void CZuCOMWrapper::Terminate()
{
    m_project.ReleaseDispatch();
    m_app.ReleaseDispatch();
}

void CZuCOMWrapper::ReleaseProject()
{
    if (!m_project.IsNull())
        m_project.ReleaseDispatch();
}

void CZuCOMWrapper::ReleaseAll()
{
    m_project.ReleaseDispatch();
    m_app.ReleaseDispatch();
}

// Looks at the stored address only. A program that has ended since it was attached passes this
// check, and the call that follows reports the failure.
void CZuCOMWrapper::CheckApplication() const
{
    if (m_app.IsNull())
        throw COleDispatchException(kNoApplication, 0, 0, 0, QStringLiteral("ZU_COM:Application not available"));
}

void CZuCOMWrapper::CheckProject() const
{
    if (m_project.IsNull())
        throw COleDispatchException(kNoProject, 0, 0, 0, QStringLiteral("ZU_COM:Project not available"));
}

namespace {
QString& MarloProgId()
{
    static QString progId = QString::fromLatin1(CMARLOWrapper::kProgId);
    return progId;
}
} // namespace

// Gives the former id; an empty text restores the built-in one. The id is read by Create, so a
// wrapper that is already attached stays with its program.
QString CMARLOWrapper::SetProgId(QString progId)
{
    return std::exchange(MarloProgId(), progId.isEmpty() ? QString::fromLatin1(kProgId) : std::move(progId));
}

QString CMARLOWrapper::GetProgId()
{
    return MarloProgId();
}

// An existing attachment is kept and reported as TRUE without asking the bus. After a failure
// m_app is still null, so Create can be tried again.
BOOL CMARLOWrapper::Create()
{
    if (!m_app.IsNull())
        return TRUE;
    return m_app.CreateDispatch(MarloProgId());
}

void CMARLOWrapper::SetVisible(BOOL show)
{
    CDispParams params(1);
    params.SetBool(0, show);
    CheckApplication();
    m_app.CallMethod("SetVisible", &params);
}

BOOL CMARLOWrapper::IsVisible()
{
    // No check comes first: without an application the call yields no value, and the answer is
    // FALSE instead of an exception.
    return m_app.GetPropertyBool("IsVisisble");
}

BOOL CMARLOWrapper::OpenFile(const QString& path)
{
    CDispParams params(1);
    params.SetString(0, path);
    CheckApplication();
    // When the call raises, m_project still holds the former project. When it returns no object,
    // the former project is replaced by a null one and the result is FALSE.
    CDispatch project = m_app.CallMethodDispatch("OpenDatabaseFile", &params);
    m_project = project;
    return m_project.IsNull() ? FALSE : TRUE;
}

void CMARLOWrapper::Terminate()
{
    if (!m_app.IsNull()) {
        // MARLO is asked to close its files and to quit. It is never ended
        // by a process id it reports: such an id could name any process.
        try {
            // Files are closed before the program is told to quit. If closing raises, quitting is
            // skipped, and both addresses are still cleared below.
            CheckApplication();
            m_app.CallMethod("CloseAllDatabaseFiles");
            CheckApplication();
            m_app.CallMethod("QuitApplication");
        } catch (const CException&) {
            // A program that does not answer is left to end on its own.
        }
    }
    m_project.ReleaseDispatch();
    m_app.ReleaseDispatch();
}

QString CMARLOWrapper::GetVersion()
{
    CheckApplication();
    CDispatch app = m_app;
    return app.GetPropertyString("Version");
}

LONG CMARLOWrapper::GetProcessID()
{
    CheckApplication();
    CDispatch app = m_app;
    return app.CallMethodLong("GetProcessID");
}

LONG CMARLOWrapper::GetHwnd()
{
    CheckApplication();
    CDispatch app = m_app;
    return app.CallMethodLong("GetHwnd");
}

QString CMARLOWrapper::GetAppVersion()
{
    CheckProject();
    CDispatch project = m_project;
    return project.GetPropertyString("AppVersion");
}

LONG CMARLOWrapper::GetModelDataCount()
{
    CheckProject();
    CDispatch project = m_project;
    return project.GetPropertyLong("ModelDataCount");
}

// The index goes to the server as the property's argument, unchanged and without a range check
// here.
QString CMARLOWrapper::GetModelDataName(LONG index)
{
    CDispParams params(1);
    params.SetLong(0, index);
    CheckProject();
    return m_project.GetPropertyString("ModelDataName", &params);
}

LONG CMARLOWrapper::GetCommonNameCount()
{
    CheckProject();
    CDispatch project = m_project;
    return project.GetPropertyLong("CommonNameCount");
}

QString CMARLOWrapper::GetCommonName(LONG index)
{
    CDispParams params(1);
    params.SetLong(0, index);
    CheckProject();
    return m_project.GetPropertyString("CommonName", &params);
}

LONG CMARLOWrapper::SearchCommonNameIndex(const QString& name)
{
    CDispParams params(1);
    params.SetString(0, name);
    CheckProject();
    return m_project.CallMethodLong("SearchCommonNameIndex", &params);
}

namespace {
// Shared by the two PvValue queries, which differ only in the member name. The argument order
// index, frequency, flag is the order sent to the server, so it must not change. The caller checks
// the project first, as a null one would quietly give 0.
double Limit(CDispatch& project, const char* member, LONG index, double frequency, BOOL flag)
{
    CDispParams params(3);
    params.SetLong(0, index);
    params.SetDouble(1, frequency);
    params.SetBool(2, flag);
    return project.CallMethodDouble(member, &params);
}

// The same for the two ratio queries, with the order index1, index2, frequency; swapping the
// indexes asks the server a different question.
double Ratio(CDispatch& project, const char* member, LONG index1, LONG index2, double frequency)
{
    CDispParams params(3);
    params.SetLong(0, index1);
    params.SetLong(1, index2);
    params.SetDouble(2, frequency);
    return project.CallMethodDouble(member, &params);
}
} // namespace

double CMARLOWrapper::GetMaxPvValue(LONG index, double frequency, BOOL flag)
{
    CheckProject();
    return Limit(m_project, "GetMaxPvValue", index, frequency, flag);
}

double CMARLOWrapper::GetMinPvValue(LONG index, double frequency, BOOL flag)
{
    CheckProject();
    return Limit(m_project, "GetMinPvValue", index, frequency, flag);
}

double CMARLOWrapper::GetMaxPv2RatioValue(LONG index1, LONG index2, double frequency)
{
    CheckProject();
    return Ratio(m_project, "GetMaxPv2RatioValue", index1, index2, frequency);
}

double CMARLOWrapper::GetMinPv2RatioValue(LONG index1, LONG index2, double frequency)
{
    CheckProject();
    return Ratio(m_project, "GetMinPv2RatioValue", index1, index2, frequency);
}

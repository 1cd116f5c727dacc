/*
 * Exposes the application's dispatch objects on D-Bus through one virtual node that receives the
 * calls for "/" and the paths below it. A call goes from Node::handleMessage to Answer, which may
 * collect message boxes, and on to Dispatch, which looks up the object by path, converts the
 * arguments, invokes it and turns the result or exception into a reply. Objects in a result get
 * their path from PathOf, and ObjectAt resolves that path when the client sends it back. Both
 * calls that take a bus name run Register first, so the objects are reachable before the name
 * appears.
 */
#include "core/project/AutomationServer.h"

#include "core/office/DispatchWire.h"
#include "platform/ScopedHook.h"
#include "platform/EventHold.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>

namespace {
// The texts this file shows.
constexpr UINT kNotRevoked = 7440; // "Failed to RevokeActiveObejct()"
} // namespace

namespace {

// Takes the messages of a call in place of the boxes: each is kept and
// answered with the button that leaves things as they are. File and folder
// prompts go on to the program's own sink.
class CCallMessages : public IUiSink {
public:
    explicit CCallMessages(IUiSink& next) : m_next(next) {}
    int MessageBox(const QString& text, const QString&, UINT type) override
    {
        m_texts << text;
        // The mask strips icon and default-button bits, so MB_YESNO | MB_ICONQUESTION is matched
        // as MB_YESNO and answered IDNO. Where a box offers both No and Cancel, Cancel is chosen.
        switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL: return IDCANCEL;
        case MB_YESNO: return IDNO;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        default: return IDOK;
        }
    }
    QStringList AskFileNames(const FilePrompt& prompt) override { return m_next.AskFileNames(prompt); }
    QString AskFolder(const QString& title, const QString& start, const QString& root) override
    {
        return m_next.AskFolder(title, start, root);
    }
    const QStringList& Texts() const { return m_texts; }

private:
    // Held by reference, so the wrapped sink has to outlive this object.
    IUiSink& m_next;
    QStringList m_texts;
};

} // namespace

// The bus endpoint shared by all objects. It keeps no state of its own and reaches the server by
// reference, so the server unregisters it before destroying it.
class CAutomationServer::Node : public QDBusVirtualObject {
public:
    explicit Node(CAutomationServer& server) : m_server(server) {}
    // The path is ignored: every object is driven through the same two methods, and what it can do
    // is found out by name through GetIDsOfNames.
    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\">"
                              "<method name=\"GetIDsOfNames\"><arg name=\"name\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"dispid\" type=\"i\" direction=\"out\"/></method>"
                              "<method name=\"Invoke\"><arg name=\"dispid\" type=\"i\" direction=\"in\"/>"
                              "<arg name=\"flags\" type=\"i\" direction=\"in\"/><arg name=\"args\" type=\"av\" direction=\"in\"/>"
                              "<arg name=\"result\" type=\"v\" direction=\"out\"/></method>"
                              "<signal name=\"%2\"><arg name=\"code\" type=\"i\"/><arg name=\"pid\" type=\"i\"/></signal>"
                              "</interface>")
            .arg(QLatin1String(dispwire::kInterface), QLatin1String(dispwire::kNotifySignal));
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String(dispwire::kInterface))
            return false;
        // A call that comes while a project file is read or written is
        // answered once that has ended, never in the middle of it.
        if (IsEventHeld()) {
            // The server may be destroyed before the hold ends, so the closure keeps a QPointer
            // and its own copies of message and connection. If the server is gone, the caller
            // still gets an UnknownObject error instead of waiting for its timeout.
            QPointer<CAutomationServer> server(&m_server);
            RunAfterEventHold([server, message, connection] {
                QDBusConnection(connection).send(server ? server->Answer(message)
                                                        : message.createErrorReply(QDBusError::UnknownObject, QString()));
            });
            // True tells QtDBus that the message is taken care of; the reply follows later.
            return true;
        }
        QDBusConnection(connection).send(m_server.Answer(message));
        return true;
    }

private:
    CAutomationServer& m_server;
};

CAutomationServer::CAutomationServer(AppProxyHost host, QDBusConnection connection)
    : m_objects(std::make_unique<CAutomationObjects>()), m_connection(std::move(connection))
{
    // The registry must exist first because AppProxy keeps a reference to it. AppProxy is entered
    // in both maps here, so PathOf answers "/" for it and never gives it a numbered path.
    m_app = std::make_unique<AppProxy>(*m_objects, std::move(host));
    m_node = std::make_unique<Node>(*this);
    m_paths.insert(m_app.get(), QStringLiteral("/"));
    m_byPath.insert(QStringLiteral("/"), m_app.get());
    dispwire::RegisterTypes();
}

CAutomationServer::~CAutomationServer()
{
    // The name goes first, while the objects still answer. The tree is then unregistered before
    // the members, the node among them, are destroyed.
    RevokeRunningObject();
    if (m_registered && m_connection.isConnected())
        m_connection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
}

bool CAutomationServer::Register()
{
    if (m_registered)
        return true;
    if (!m_connection.isConnected())
        return false;
    // SubPath routes calls for paths such as "/o1" to the same node, so objects handed out later
    // need no registration of their own.
    m_registered = m_connection.registerVirtualObject(QStringLiteral("/"), m_node.get(), QDBusConnection::SubPath);
    return m_registered;
}

bool CAutomationServer::RegisterRunningObject()
{
    if (!Register() || !m_connection.interface())
        return false;
    // Without queueing, a name that is already held is refused at once rather than granted later.
    const auto reply = m_connection.interface()->registerService(QLatin1String(kRunningName), QDBusConnectionInterface::DontQueueService,
                                                                 QDBusConnectionInterface::DontAllowReplacement);
    m_holdsRunningName = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    return m_holdsRunningName;
}

bool CAutomationServer::RevokeRunningObject()
{
    if (!m_holdsRunningName)
        return true;
    // Cleared before the attempt, so a failure is reported once and the destructor does not try
    // again.
    m_holdsRunningName = false;
    const bool revoked = m_connection.isConnected() && m_connection.interface() &&
                         m_connection.interface()->unregisterService(QLatin1String(kRunningName)).value();
    if (!revoked)
        AfxMessageBox(kNotRevoked, MB_OK);
    return revoked;
}

bool CAutomationServer::RegisterForClient()
{
    if (!Register() || !m_connection.interface())
        return false;
    m_watchClient = true;
    // Process 4711 takes "VARNO.Application.p4711". The letter is needed because an element of a
    // well-known bus name may not start with a digit.
    const QString name = QStringLiteral("%1.p%2").arg(QLatin1String(kRunningName)).arg(QCoreApplication::applicationPid());
    const auto reply = m_connection.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                                 QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

QString CAutomationServer::PathOf(CDispatchObject* object)
{
    if (!object)
        return QString();
    auto it = m_paths.find(object);
    if (it != m_paths.end())
        return *it;
    // Numbers start at 1 and are not reused: the first object handed out gets "/o1", the next
    // "/o2".
    const QString path = QStringLiteral("/o%1").arg(m_nextPath++);
    m_paths.insert(object, path);
    m_byPath.insert(path, object);
    return path;
}

CDispatchObject* CAutomationServer::ObjectAt(const QString& path) const
{
    // Null both for a path never given out and for one whose object has been destroyed, since the
    // QPointer clears itself.
    return m_byPath.value(path).data();
}

void CAutomationServer::Notify(int code)
{
    if (!m_connection.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/"), QLatin1String(dispwire::kInterface), QLatin1String(dispwire::kNotifySignal));
    // Every instance signals from the same path and interface, so the process id lets a receiver
    // tell them apart.
    signal << qint32(code) << qint32(QCoreApplication::applicationPid());
    m_connection.send(signal);
}

QDBusMessage CAutomationServer::Answer(const QDBusMessage& call)
{
    // The predicate is asked anew for each call, so the behaviour changes as soon as its answer
    // does.
    if (!m_messagesAsErrors || !m_messagesAsErrors())
        return Dispatch(call);
    CCallMessages messages(Ui());
    QDBusMessage reply;
    {
        // The hook covers only the dispatch, and the collector is declared outside this block so
        // that it outlives the hook and its texts can still be read.
        const CScopedHook scope = InstallHook(SetThreadUiSink, static_cast<IUiSink*>(&messages));
        reply = Dispatch(call);
    }
    // An error from the call itself takes precedence over collected texts. Otherwise a call that
    // showed "A" and then "B" is answered with both, one per line, and its result is dropped,
    // though whatever it did stands.
    if (messages.Texts().isEmpty() || reply.type() == QDBusMessage::ErrorMessage)
        return reply;
    return dispwire::ErrorReply(call, E_FAIL_SCODE, messages.Texts().join(QLatin1Char('\n')));
}

QDBusMessage CAutomationServer::Dispatch(const QDBusMessage& call)
{
    // The client that created this instance ends it by leaving the bus.
    if (m_watchClient && m_clientName.isEmpty() && !call.service().isEmpty() && m_connection.isConnected()) {
        // Only the first caller is recorded, even if its call then fails; later clients may come
        // and go without raising ClientGone.
        m_clientName = call.service();
        m_watcher = new QDBusServiceWatcher(m_clientName, m_connection, QDBusServiceWatcher::WatchForUnregistration, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { emit ClientGone(); });
    }
    CDispatchObject* object = ObjectAt(call.path());
    try {
        // Thrown inside the try so that an unknown path is answered through the same conversion as
        // an exception from the object.
        if (!object)
            throw COleDispatchException(6, kDispObjectGoneStringId, 0, 0, ResString(kDispObjectGoneStringId));
        const QVariantList in = call.arguments();
        if (call.member() == QLatin1String("GetIDsOfNames")) {
            if (in.size() != 1)
                throw COleException(DISP_E_BADPARAMCOUNT, QStringLiteral("GetIDsOfNames takes one name."));
            return call.createReply(QVariant(static_cast<qint32>(object->GetIDsOfNames(in[0].toString()))));
        }
        if (call.member() != QLatin1String("Invoke") || in.size() != 3)
            throw COleException(DISP_E_MEMBERNOTFOUND, QStringLiteral("Unknown call %1.").arg(call.member()));
        QVariantList args;
        const QVariantList list = dispwire::ArgumentsFromWire(in[2]);
        for (const QVariant& a : list) {
            bool isPath = false;
            const QVariant v = dispwire::FromWire(a, &isPath);
            // Clients pass objects as paths; each is turned back into the object it names before
            // the call.
            args.append(isPath ? DispObjectValue(ObjectAt(v.toString())) : v);
        }
        const QVariant result = object->Invoke(in[0].toInt(), in[1].toInt(), args);
        // An object in the result gets its path here if it has none yet, which is how a client
        // comes to reach it.
        const QVariant wire = dispwire::ToWire(result, [this](CDispatchObject* o) { return PathOf(o); });
        return call.createReply(QVariant::fromValue(QDBusVariant(wire)));
    } catch (const COleDispatchException& e) {
        // Handlers are tried in order, so the exceptions that carry their own codes are caught
        // ahead of the general ones, which are all answered with E_FAIL_SCODE and their text.
        return dispwire::ErrorReply(call, e);
    } catch (const COleException& e) {
        return dispwire::ErrorReply(call, e.GetSCode(), e.Message());
    } catch (const CException& e) {
        return dispwire::ErrorReply(call, E_FAIL_SCODE, e.Message());
    } catch (const std::exception& e) {
        return dispwire::ErrorReply(call, E_FAIL_SCODE, QString::fromLocal8Bit(e.what()));
    }
}

#pragma once
// The automation server on the D-Bus session bus: AppProxy at "/", every
// other dispatch object at a path of its own given when it is first handed
// out. An interactive start takes the name "VARNO.Application" only while
// it is free; a start by a client takes "VARNO.Application.p<pid>" and
// ends when the client that created it leaves the bus.
#include "core/project/AutomationObjects.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QDBusServiceWatcher;

class CAutomationServer : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kRunningName = "VARNO.Application";

    // Serves on the connection (the session bus by default).
    explicit CAutomationServer(AppProxyHost host, QDBusConnection connection = QDBusConnection::sessionBus());
    ~CAutomationServer() override;

    // Registers the objects; false without a bus.
    bool Register();
    // Takes the running name when it is free (false when another instance
    // holds it or there is no bus).
    bool RegisterRunningObject();
    // Gives the running name back; true when there was nothing to give.
    bool RevokeRunningObject();
    // Takes "VARNO.Application.p<pid>" and watches the first client that
    // calls: when it leaves the bus, ClientGone is sent.
    bool RegisterForClient();

    // The path of an object (given on first use); "/" for AppProxy.
    QString PathOf(CDispatchObject* object);
    CDispatchObject* ObjectAt(const QString& path) const;

    AppProxy* Application() const { return m_app.get(); }
    CAutomationObjects& Objects() { return *m_objects; }
    QDBusConnection Connection() const { return m_connection; }

    // Sends the client its notification (code, process id).
    void Notify(int code);

    // Answers one call; used by the bus and by tests.
    QDBusMessage Answer(const QDBusMessage& call);
    // While the predicate holds (an instance started for its client, no
    // window shown), a call never waits for a click: the messages it would
    // show are answered with the button that changes nothing (OK, Cancel,
    // No) and the call's reply is an error carrying their text.
    void SetMessagesAsErrors(std::function<bool()> predicate) { m_messagesAsErrors = std::move(predicate); }

signals:
    void ClientGone();

private:
    class Node;
    std::unique_ptr<CAutomationObjects> m_objects;
    std::unique_ptr<AppProxy> m_app;
    std::unique_ptr<Node> m_node;
    QDBusConnection m_connection;
    QHash<CDispatchObject*, QString> m_paths;
    QHash<QString, QPointer<CDispatchObject>> m_byPath;
    int m_nextPath = 1;
    bool m_registered = false;
    bool m_holdsRunningName = false;
    QString m_clientName;
    bool m_watchClient = false;
    QDBusServiceWatcher* m_watcher = nullptr;
    std::function<bool()> m_messagesAsErrors;

    QDBusMessage Dispatch(const QDBusMessage& call);
};

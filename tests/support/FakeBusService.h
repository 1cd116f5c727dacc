#pragma once
// A stand-in automation service on the session bus for tests: objects with
// member tables made on the spot, served under a well-known name by a
// connection and thread of their own (so that the test's blocking calls
// are answered). Include only where the test links the automation client.
#include "core/office/DispatchWire.h"
#include "platform/Dispatch.h"
#include "platform/ScopedHook.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace testing_support {

// A dispatch object with one table given at construction.
class FakeObject : public CDispatchObject {
public:
    explicit FakeObject(const char* className) { m_table.className = className; }
    std::vector<const DispTable*> GetDispatchTables() const override { return {&m_table}; }
    FakeObject& Method(const char* name, std::function<QVariant(const QVariantList&)> f)
    {
        m_table.members.push_back({name, DispMember::method, [f](CDispatchObject&, const QVariantList& a) { return f(a); }, {}});
        return *this;
    }
    FakeObject& Property(const char* name, std::function<QVariant(const QVariantList&)> f)
    {
        m_table.members.push_back({name, DispMember::property, [f](CDispatchObject&, const QVariantList& a) { return f(a); }, {}});
        return *this;
    }

private:
    DispTable m_table;
};

class FakeBusService {
public:
    // Serves the root object at "/" under the name; makeRoot runs in the
    // service's thread and keeps ownership of what it makes in owned.
    FakeBusService(const QString& name, std::function<CDispatchObject*(std::vector<std::unique_ptr<CDispatchObject>>& owned)> makeRoot)
        : m_name(name)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this, makeRoot] {
                m_connectionName = QStringLiteral("fake-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
                m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName));
                if (!m_connection->isConnected())
                    return;
                m_root = makeRoot(m_owned);
                m_paths.insert(m_root, QStringLiteral("/"));
                m_byPath.insert(QStringLiteral("/"), m_root);
                m_node = std::make_unique<Node>(*this);
                m_ok = m_connection->registerVirtualObject(QStringLiteral("/"), m_node.get(), QDBusConnection::SubPath) &&
                       m_connection->interface()->registerService(m_name).value() == QDBusConnectionInterface::ServiceRegistered;
            },
            Qt::BlockingQueuedConnection);
    }
    ~FakeBusService()
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                if (m_connection && m_connection->isConnected()) {
                    m_connection->interface()->unregisterService(m_name);
                    m_connection->unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
                }
                m_node.reset();
                m_owned.clear();
                m_connection.reset();
                QDBusConnection::disconnectFromBus(m_connectionName);
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool ok() const { return m_ok; }
    // A hung peer: from now on the calls are taken and never answered;
    // with namesToo false the name lookups are still answered.
    void StopAnswering(bool namesToo = true) { m_silent.store(namesToo ? 2 : 1); }
    // Keeps an installation while the service lives (the client pointed at
    // it); it goes as the service has stopped.
    void Keep(CScopedHook installation) { m_installations.Add(std::move(installation)); }

private:
    class Node : public QDBusVirtualObject {
    public:
        explicit Node(FakeBusService& service) : m_service(service) {}
        QString introspect(const QString&) const override { return QString(); }
        bool handleMessage(const QDBusMessage& call, const QDBusConnection& connection) override
        {
            const int silent = m_service.m_silent.load();
            if (silent == 2 || (silent == 1 && call.member() != QLatin1String("GetIDsOfNames")))
                return true;
            QDBusConnection(connection).send(m_service.Answer(call));
            return true;
        }

    private:
        FakeBusService& m_service;
    };

    QString PathOf(CDispatchObject* o)
    {
        if (!o)
            return QString();
        if (!m_paths.contains(o)) {
            const QString path = QStringLiteral("/f%1").arg(m_paths.size());
            m_paths.insert(o, path);
            m_byPath.insert(path, o);
        }
        return m_paths.value(o);
    }

    QDBusMessage Answer(const QDBusMessage& call)
    {
        CDispatchObject* object = m_byPath.value(call.path());
        if (!object)
            return dispwire::ErrorReply(call, DISP_E_MEMBERNOTFOUND, QStringLiteral("no object"));
        const QVariantList in = call.arguments();
        try {
            if (call.member() == QLatin1String("GetIDsOfNames"))
                return call.createReply(QVariant(static_cast<qint32>(object->GetIDsOfNames(in.value(0).toString()))));
            QVariantList args;
            // An object argument reaches the member as the object it names.
            for (const QVariant& a : dispwire::ArgumentsFromWire(in.value(2))) {
                bool isPath = false;
                const QVariant v = dispwire::FromWire(a, &isPath);
                args.append(isPath ? DispObjectValue(m_byPath.value(v.toString())) : v);
            }
            const QVariant r = object->Invoke(in.value(0).toInt(), in.value(1).toInt(), args);
            return call.createReply(QVariant::fromValue(QDBusVariant(dispwire::ToWire(r, [this](CDispatchObject* o) { return PathOf(o); }))));
        } catch (const COleDispatchException& e) {
            return dispwire::ErrorReply(call, e);
        } catch (const COleException& e) {
            return dispwire::ErrorReply(call, e.GetSCode(), e.Message());
        }
    }

    QString m_name;
    QString m_connectionName;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<QDBusConnection> m_connection;
    std::unique_ptr<Node> m_node;
    std::vector<std::unique_ptr<CDispatchObject>> m_owned;
    CDispatchObject* m_root = nullptr;
    QHash<CDispatchObject*, QString> m_paths;
    QHash<QString, CDispatchObject*> m_byPath;
    bool m_ok = false;
    std::atomic<int> m_silent{0};
    CHookInstallations m_installations;
};

// Whether the tests have a session bus.
inline bool HasSessionBus()
{
    return QDBusConnection::sessionBus().isConnected();
}

} // namespace testing_support

// libFuzzer entry of the automation server's message handling: whole
// D-Bus method calls, sent over a private peer-to-peer connection to a
// server of a small project, so that they reach it marshalled and
// unmarshalled as from the bus (paths, interface and member names,
// arguments of every D-Bus type, nested variants and arrays). Every call
// must be answered, with a reply or an error reply; a call the server
// leaves unanswered (the bus reports no reply) is a fault.
//
// Input, per call: a byte choosing the path ("/", a path handed out by an
// earlier reply, "/o<n>", or a text), a byte choosing the interface (the
// automation interface or a text), a byte choosing the member
// (GetIDsOfNames, Invoke, or a text), then the arguments: a byte of count
// (modulo 5; 7 for a well-formed Invoke of a 32-bit member id, flags and
// an 'av' list) and per argument a kind byte and its bytes.
#include "FuzzSupport.h"

#include "core/measurement/DaqProject.h"
#include "core/model/ModelProject.h"
#include "core/office/DispatchWire.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/project/AutomationObjects.h"
#include "core/project/AutomationServer.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "platform/ScopedHook.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::uint32_t Word()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return v;
    }
    double Double()
    {
        const std::uint64_t bits = (static_cast<std::uint64_t>(Word()) << 32) | Word();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    QByteArray Raw()
    {
        const int n = Byte() % 32;
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes.append(static_cast<char>(Byte()));
        return bytes;
    }
    QString Text() { return QString::fromUtf8(Raw()); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The server of the example model's project on the far end of a private
// connection, made once.
struct World {
    CVARNODoc doc;
    std::unique_ptr<QDBusServer> bus;
    std::optional<QDBusConnection> serverSide;
    std::unique_ptr<CAutomationServer> server;
    std::optional<QDBusConnection> client;
    std::vector<QString> handedOut{QStringLiteral("/")};

    World()
    {
        CVARNOProject* root = doc.GetProject();
        auto* model = new CModelProject(QStringLiteral("Model"));
        root->AddProject(model);
        model->CreateASEAModelData(fuzz::TestDataPath("/models/small_car.xml"));
        root->SetTargetSubsystem(QStringLiteral("Cabin"));
        root->AddProject(new CDaqProject(QStringLiteral("DAQ1")));
        auto* ext = new CExtUFDaqProject(QStringLiteral("UF1"));
        ext->GetFileList().Add(QStringLiteral("/data/run.unv"));
        ext->GetNodeTable().SetAt(7, CUFNode(7, QStringLiteral("Cabin"), 0));
        root->AddProject(ext);

        bus = std::make_unique<QDBusServer>(QStringLiteral("unix:tmpdir=") + fuzz::Folder());
        QObject::connect(bus.get(), &QDBusServer::newConnection,
                         [this](const QDBusConnection& connection) { serverSide.emplace(connection); });
        client.emplace(QDBusConnection::connectToPeer(bus->address(), QStringLiteral("fuzz-client")));
        QElapsedTimer clock;
        clock.start();
        while (!serverSide && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
        if (!serverSide || !client->isConnected())
            __builtin_trap(); // no private connection: nothing can be fuzzed
        AppProxyHost host;
        host.openDocument = [this] { return &doc; };
        host.isVisible = [] { return false; };
        host.setVisible = [](bool, bool) {};
        host.getOpenFilename = [](const QString&, const QString&, const QString&) { return QString(); };
        host.openProjectFile = [](const QString&) { return false; };
        host.closeAll = [] {};
        host.hwnd = [] { return qint32(0); };
        host.closeWindows = [] {};
        host.clientHwnd = [] { return qint32(0); };
        host.setClientHwnd = [](qint32) {};
        host.version = [] { return QStringLiteral("1.0"); };
        server = std::make_unique<CAutomationServer>(std::move(host), *serverSide);
        if (!server->Register())
            __builtin_trap();
    }
};

QVariant Value(Bytes& in, World& world, int depth)
{
    const int kinds = depth < 3 ? 16 : 11;
    switch (in.Byte() % kinds) {
    case 0: return QVariant(static_cast<qint32>(in.Word()));
    case 1: return QVariant::fromValue(static_cast<qint16>(in.Word()));
    case 2: return QVariant::fromValue(static_cast<quint32>(in.Word()));
    case 3: return QVariant::fromValue((static_cast<qint64>(in.Word()) << 32) | in.Word());
    case 4: return QVariant(in.Double());
    case 5: return QVariant((in.Byte() & 1) != 0);
    case 6: return QVariant::fromValue(static_cast<uchar>(in.Byte()));
    case 7: return QVariant(in.Text());
    case 8: {
        const std::uint8_t b = in.Byte();
        return QVariant::fromValue(QDBusObjectPath(b & 0x80 ? world.handedOut[b % world.handedOut.size()]
                                                            : QStringLiteral("/o%1").arg(b)));
    }
    case 9: return QVariant::fromValue(QDBusSignature(in.Text()));
    case 10: return QVariant(in.Raw());
    case 11: return QVariant::fromValue(QDBusVariant(Value(in, world, depth + 1)));
    case 12: {
        QVariantList list;
        for (int n = in.Byte() % 5; n > 0; --n)
            list.append(QVariant::fromValue(QDBusVariant(Value(in, world, depth + 1))));
        return QVariant(list);
    }
    case 13: {
        QList<double> numbers;
        for (int n = in.Byte() % 5; n > 0; --n)
            numbers.append(in.Double());
        return QVariant::fromValue(numbers);
    }
    case 14: {
        QStringList texts;
        for (int n = in.Byte() % 4; n > 0; --n)
            texts.append(in.Text());
        return QVariant(texts);
    }
    default: {
        QVariantMap map;
        for (int n = in.Byte() % 3; n > 0; --n)
            map.insert(in.Text(), QVariant::fromValue(QDBusVariant(Value(in, world, depth + 1))));
        return QVariant(map);
    }
    }
}

// Members of the document that write files: not here.
bool WritesFiles(World& world, const QString& path, const QString& member, const QVariantList& args)
{
    CDispatchObject* document = world.server->Objects().OfDocument(&world.doc);
    if (member != QLatin1String("Invoke") || args.isEmpty() || world.server->ObjectAt(path) != document)
        return false;
    const int dispid = args[0].toInt();
    return dispid == 8 || dispid == 9;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    static World world;
    const CScopedHook open = InstallHook(SetOpenProjectDocumentLink, &world.doc);
    Bytes in(data, size);
    for (int calls = 0; in.More() && calls < 16; ++calls) {
        QString path;
        const std::uint8_t p = in.Byte();
        switch (p % 4) {
        case 0: path = QStringLiteral("/"); break;
        case 1: path = world.handedOut[p % world.handedOut.size()]; break;
        case 2: path = QStringLiteral("/o%1").arg(in.Byte()); break;
        default: path = in.Text(); break;
        }
        const QString interface = in.Byte() % 8 == 0 ? in.Text() : QString::fromLatin1(dispwire::kInterface);
        QString member;
        switch (in.Byte() % 4) {
        case 0: member = QStringLiteral("GetIDsOfNames"); break;
        case 3: member = in.Text(); break;
        default: member = QStringLiteral("Invoke"); break;
        }
        QVariantList args;
        const int count = in.Byte() % 8;
        if (count == 7) {
            args << QVariant(static_cast<qint32>(in.Word() % 0x40040)) << QVariant(static_cast<qint32>(in.Byte() & 0x0F));
            QVariantList list;
            for (int n = in.Byte() % 5; n > 0; --n)
                list.append(QVariant::fromValue(QDBusVariant(Value(in, world, 1))));
            args << QVariant(list);
        } else {
            for (int i = 0; i < count % 5; ++i)
                args.append(Value(in, world, 0));
        }
        if (WritesFiles(world, path, member, args))
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(QString(), path, interface, member);
        call.setArguments(args);
        const QDBusMessage reply = world.client->call(call, QDBus::BlockWithGui, 20000);
        if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
            __builtin_trap(); // the server left the call unanswered
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QVariant result = reply.arguments()[0].value<QDBusVariant>().variant();
            if (result.metaType() == QMetaType::fromType<QDBusObjectPath>() && world.handedOut.size() < 64)
                world.handedOut.push_back(result.value<QDBusObjectPath>().path());
        }
    }
    return 0;
}

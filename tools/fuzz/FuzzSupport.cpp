#include "FuzzSupport.h"

#include "platform/CoreStatus.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/UiSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace fuzz {
namespace {

// Answers every message box with its first button and every prompt with
// "cancelled", keeping nothing.
class QuietUiSink : public IUiSink {
public:
    int MessageBox(const QString&, const QString&, UINT type) override
    {
        const UINT buttons = type & MB_TYPEMASK;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
    }
    QStringList AskFileNames(const FilePrompt&) override { return {}; }
    QString AskFolder(const QString&, const QString&, const QString&) override { return {}; }
};

class QuietProgressSink : public IProgressSink {
public:
    void SetRange(int, int, int) override {}
    void Show() override {}
    void Hide() override {}
    void Step() override {}
    void SetText(const QString&) override {}
};

std::unique_ptr<QTemporaryDir>& Dir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

} // namespace

void Init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Settings and the other user folders stay inside the run's own folder.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString path = Folder() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives until the process ends
    static QuietUiSink ui;
    static QuietProgressSink progress;
    // For the rest of the process.
    CHookInstallations sinks;
    sinks.Install(SetUiSink, &ui);
    sinks.Install(SetProgressSink, &progress);
    // The English texts: some of them name files and folders.
    if (qEnvironmentVariableIsEmpty("VARNO_BUNDLE_DIR"))
        qputenv("VARNO_BUNDLE_DIR", VARNO_FUZZ_BUNDLE_DIR);
    if (auto bundle = CResourceBundle::Load(BundleFolder() + QLatin1Char('/') + BundleFileName(9))) {
        sinks.Install(SetCurrentBundle, std::move(bundle));
        // Unmounted while Qt's resource registry is still there.
        std::atexit(UnloadCurrentBundle);
    }
    sinks.MoveTo(nullptr);
}

QString Folder()
{
    auto& dir = Dir();
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        std::atexit([] { Dir().reset(); });
    }
    return dir->path();
}

QString WriteFile(const QString& name, const std::uint8_t* data, std::size_t size)
{
    return WriteFile(name, Bytes(data, size));
}

QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = Folder() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

void WritePath(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(Bytes(data, size));
}

QString TestDataPath(const char* tail)
{
    return QStringLiteral(VARNO_TEST_DATA_DIR) + QString::fromUtf8(tail);
}

void Tell(const CoreStatus& status)
{
    // The lengths are summed and kept, so the formatting cannot be left out.
    static volatile qsizetype told = 0;
    told = told + status.Text().size() + status.Detail().size();
    for (const CoreStatus& next : status.FollowOn())
        told = told + next.Text().size() + next.Detail().size();
}

} // namespace fuzz

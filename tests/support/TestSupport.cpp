/*
 * Runs test callbacks against in-memory archives and sets up the process-wide state that tests
 * lean on. Store and Load each wrap a QBuffer in a CArchive for one callback. The English bundle
 * stays installed once loaded, while FileSizeLimit undoes its changes when its scope ends.
 */
#include "support/TestSupport.h"

#include "platform/Resources.h"
#include "platform/ScopedHook.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace testing_support {

QByteArray Store(const std::function<void(CArchive&)>& fn)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        fn(ar);
        ar.Close();
    }
    return bytes;
}

void Load(const QByteArray& bytes, const std::function<void(CArchive&)>& fn, bool expectAllRead)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    fn(ar);
    if (expectAllRead) {
        EXPECT_EQ(ar.BytesLeft(), 0) << "bytes left over after reading";
    }
}

bool UseEnglishBundle()
{
    // The result is kept on failure too: a bundle missing at the first call is not looked for
    // again.
    static bool loaded = [] {
        auto b = CResourceBundle::Load(BundleFolder() + QStringLiteral("/") + BundleFileName(9));
        if (!b)
            return false;
        // For the rest of the program.
        InstallHook(SetCurrentBundle, std::move(b)).Release();
        return true;
    }();
    return loaded;
}

// SIGXFSZ ends the process by default; ignored, it lets the write fail with EFBIG instead.
FileSizeLimit::FileSizeLimit(long long bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN))
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_soft = static_cast<long long>(limit.rlim_cur);
    // Only the soft limit moves; the hard one is kept, so the destructor can raise the soft limit
    // back without privileges.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_soft);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_signal);
}

TestEnvironment::TestEnvironment()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    UseEnglishBundle();
    m_sinks.Install(SetUiSink, &m_ui);
    m_sinks.Install(SetProgressSink, &m_progress);
}

} // namespace testing_support

/*
 * Routes the message boxes and prompts of core code to a sink, and holds the recording sink that
 * answers them from queues. Ui() picks the sink anew at each call: the calling thread's own, else
 * the program's, else the default one. The AfxMessageBox functions go through it and count as open
 * until it returns. Both setters hand back the pointer they replace, null included, so a caller
 * can restore it and installations can nest.
 */
#include "platform/UiSink.h"

#include "platform/Resources.h"

#include <QDir>

namespace {
IUiSink* g_sink = nullptr;
thread_local IUiSink* t_sink = nullptr;
} // namespace

CRecordingUiSink& DefaultUiSink()
{
    static CRecordingUiSink sink;
    return sink;
}

IUiSink& Ui()
{
    if (t_sink)
        return *t_sink;
    return g_sink ? *g_sink : DefaultUiSink();
}

IUiSink* SetThreadUiSink(IUiSink* sink)
{
    IUiSink* before = t_sink;
    t_sink = sink;
    return before;
}

IUiSink* SetUiSink(IUiSink* sink)
{
    IUiSink* before = g_sink;
    g_sink = sink;
    return before;
}

int CRecordingUiSink::MessageBox(const QString& text, const QString& caption, UINT type)
{
    return MessageBoxWithDetail(text, QString(), caption, type);
}

int CRecordingUiSink::MessageBoxWithDetail(const QString& text, const QString& detail, const QString& caption, UINT type)
{
    m_calls.push_back(Call{Call::Message, text, caption, type, detail, QString(), QString()});
    // A queued answer is returned as it stands, whatever buttons the type offers.
    if (!m_answers.empty()) {
        int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // The mask drops the icon bits: MB_YESNO with MB_ICONQUESTION is 0x24, which leaves 0x4 and
    // gives IDYES.
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

QStringList CRecordingUiSink::AskFileNames(const FilePrompt& prompt)
{
    m_calls.push_back(Call{Call::Files, prompt.title, prompt.fileName, prompt.open ? 1u : 0u, QString(), prompt.filter, QString()});
    if (m_files.empty())
        return {};
    QStringList f = m_files.front();
    m_files.pop_front();
    return f;
}

QString CRecordingUiSink::AskFolder(const QString& title, const QString& start, const QString& root)
{
    m_calls.push_back(Call{Call::Folder, title, start, 0, QString(), QString(), root});
    if (m_folders.empty())
        return {};
    QString f = m_folders.front();
    m_folders.pop_front();
    // The queued folder is already used up here, so a refused one is not offered to the next
    // prompt.
    if (!root.isEmpty() && !IsInsideFolder(f, root))
        return {};
    return f;
}

bool IsInsideFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString p = QDir::cleanPath(path);
    QString f = QDir::cleanPath(folder);
    if (p == f)
        return true;
    // Without the closing slash "/data/run2" would count as inside "/data/run". A cleaned "/"
    // already ends in one and must not get a second.
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return p.startsWith(f);
}

std::vector<QString> CRecordingUiSink::Messages() const
{
    std::vector<QString> out;
    for (const Call& c : m_calls)
        if (c.kind == Call::Message)
            out.push_back(c.text);
    return out;
}

namespace {
QString MessageCaption()
{
    QString caption = ResString(Ids::AppTitle);
    return caption.isEmpty() ? QStringLiteral("VARNO") : caption;
}

thread_local int t_openMessageBoxes = 0;

// Counts a message box of this thread while it waits for its answer.
class OpenMessageBox {
public:
    OpenMessageBox() { ++t_openMessageBoxes; }
    ~OpenMessageBox() { --t_openMessageBoxes; }
    OpenMessageBox(const OpenMessageBox&) = delete;
    OpenMessageBox& operator=(const OpenMessageBox&) = delete;
};
} // namespace

int OpenMessageBoxes()
{
    return t_openMessageBoxes;
}

int AfxMessageBox(const QString& text, UINT type)
{
    // Lives until the answer is returned, so the count also drops when the sink throws.
    const OpenMessageBox open;
    return Ui().MessageBox(text, MessageCaption(), type);
}

int AfxMessageBox(const QString& text, const QString& detail, UINT type)
{
    const OpenMessageBox open;
    return Ui().MessageBoxWithDetail(text, detail, MessageCaption(), type);
}

int AfxMessageBox(UINT stringId, UINT type)
{
    QString text;
    if (!LoadResString(stringId, text))
        text = QStringLiteral("Message %1").arg(stringId);
    // The text overload does the counting, so this box counts once.
    return AfxMessageBox(text, type);
}

/*
 * Drives another program over COM automation to open a project file, read its history and model
 * lists, and export models to files. Open builds the connection, and the destructor closes the
 * file and lets the objects go. Calls made on the opened project pass through Ask, which turns
 * exceptions into a false result and records a timeout or cancellation in m_ending. Hybrid models
 * must be listed, and the analytical model selected, before they can be exported.
 */
#include "core/project/PeltraConnection.h"

#include "platform/Exceptions.h"

#include <utility>

namespace {
QString& PeltraProgId()
{
    static QString progId = QString::fromLatin1(CPeltraConnection::kProgId);
    return progId;
}
} // namespace

QString CPeltraConnection::SetProgId(QString progId)
{
    // An empty id restores the default. The change reaches later Open calls only, as a connection
    // reads the id once, when it is created.
    return std::exchange(PeltraProgId(), progId.isEmpty() ? QString::fromLatin1(kProgId) : std::move(progId));
}

QString CPeltraConnection::GetProgId()
{
    return PeltraProgId();
}

template <class Calls>
bool CPeltraConnection::Ask(Calls&& calls)
{
    // Once the connection no longer counts as answering, later steps fail here at once without
    // another call.
    if (!IsAnswering())
        return false;
    try {
        return calls();
    } catch (const COleException& e) {
        // Only these two codes change m_ending; after another COM error the step fails but the
        // connection can still be used.
        if (e.GetSCode() == RPC_E_TIMEOUT)
            m_ending = PeltraEnd::TimedOut;
        else if (e.GetSCode() == RPC_E_CALL_CANCELED)
            m_ending = PeltraEnd::Cancelled;
    } catch (const CException&) {
        // A refusal or a result of another type fails the step.
    }
    return false;
}

std::unique_ptr<CPeltraConnection> CPeltraConnection::Open(const QString& projectFile, PeltraEnd* ending)
{
    // Set first, so an empty path returns null with Answering: no connection was tried.
    if (ending)
        *ending = PeltraEnd::Answering;
    if (projectFile.isEmpty())
        return nullptr;
    std::unique_ptr<CPeltraConnection> c(new CPeltraConnection);
    if (!c->m_app.CreateDispatch(GetProgId())) {
        if (ending)
            *ending = PeltraEnd::NotRunning;
        return nullptr;
    }
    const bool opened = c->Ask([&c, &projectFile] {
        CDispParams path(1);
        path.SetString(0, projectFile);
        // Stored in the member before anything else can fail, so that the destructor finds the
        // file and closes it if a later step returns false.
        c->m_projectFile = c->m_app.CallMethodDispatch("OpenProjectFile", &path);
        if (c->m_projectFile.IsNull())
            return false;
        c->m_project = c->m_projectFile.GetPropertyDispatch("Project");
        if (c->m_project.IsNull())
            return false;
        // A project without a history object gives no history entry.
        CDispatch history = c->m_project.GetPropertyDispatch("ProjectHistory");
        if (history.IsNull())
            return true;
        auto entry = std::make_unique<CProjectHistory>();
        if (!entry->LoadFromDispatch(history))
            return false;
        c->m_history = std::move(entry);
        return true;
    });
    // A file that opened is closed again when the rest failed.
    if (!opened) {
        // Copied out before the return, which destroys the connection and m_ending with it.
        if (ending)
            *ending = c->m_ending;
        return nullptr;
    }
    return c;
}

CPeltraConnection::~CPeltraConnection()
{
    // Going through Ask keeps a COM exception from leaving the destructor, and skips Close when
    // the program has stopped answering. The objects obtained from the application are released
    // before the application itself.
    if (!m_projectFile.IsNull())
        Ask([this] {
            m_projectFile.CallMethod("Close");
            return true;
        });
    m_analyticalModel.ReleaseDispatch();
    m_hybridModels.ReleaseDispatch();
    m_project.ReleaseDispatch();
    m_projectFile.ReleaseDispatch();
    m_app.ReleaseDispatch();
}

std::unique_ptr<CProjectHistory> CPeltraConnection::TakeHistory()
{
    // Ownership passes to the caller, so a second call gives null, as does a project without a
    // history.
    return std::move(m_history);
}

QStringList CPeltraConnection::HybridModelNames()
{
    QStringList names;
    // Zeroed before reading, so after a failed read ExportHybridModel refuses every index.
    m_hybridCount = 0;
    const bool read = Ask([this, &names] {
        m_hybridModels = m_project.GetPropertyDispatch("HSEAModelData");
        if (m_hybridModels.IsNull())
            return false;
        const LONG n = m_hybridModels.GetPropertyLong("Count");
        // A count outside the range rejects the whole list instead of cutting it short.
        if (n < 0 || n > kMaxHybridModels)
            return false;
        for (LONG i = 0; i < n; ++i) {
            CDispParams index(1);
            index.SetLong(0, i);
            CDispatch item = m_hybridModels.GetPropertyDispatch("Item", &index);
            names << item.GetPropertyString("Name");
        }
        return true;
    });
    // Names read before a failure are dropped: if the third of five fails, the result is empty,
    // not two names.
    if (!read)
        return {};
    m_hybridCount = static_cast<int>(names.size());
    return names;
}

bool CPeltraConnection::SelectAnalyticalModel()
{
    // The earlier selection goes first, so a failed attempt cannot leave ExportAnalyticalModel
    // writing the old model.
    m_analyticalModel.ReleaseDispatch();
    m_noAnalyticalModel = false;
    return Ask([this] {
        CDispatch models = m_project.GetPropertyDispatch("ASEAModelData");
        if (models.IsNull())
            return false;
        if (models.GetPropertyLong("Count") <= 0) {
            // Tells a project that has no analytical model from a call that failed, since both
            // return false.
            m_noAnalyticalModel = true;
            return false;
        }
        CDispParams first(1);
        first.SetLong(0, 0);
        m_analyticalModel = models.GetPropertyDispatch("Item", &first);
        return !m_analyticalModel.IsNull();
    });
}

int CPeltraConnection::ModelFileType()
{
    int type = -1;
    m_refusedModelFileType.reset();
    const bool answered = Ask([this, &type] {
        type = m_project.GetPropertyLong("ModelFileType");
        return true;
    });
    if (!answered)
        return -1;
    // A negative answer is kept here, so that a -1 the program really gave can be told from the -1
    // returned when the call failed.
    if (type < 0)
        m_refusedModelFileType = type;
    return type;
}

bool CPeltraConnection::Export(const QString& path, const CDispatch& item)
{
    return Ask([this, &path, &item] {
        CDispParams params(3);
        params.SetString(0, path);
        params.SetDispatch(1, item.GetPath());
        params.SetBool(2, FALSE);
        return m_project.CallMethodBool("ExportData", &params) != FALSE;
    });
}

bool CPeltraConnection::ExportAnalyticalModel(const QString& dataPath)
{
    // Without a successful SelectAnalyticalModel the pointer is null and nothing is asked of the
    // program.
    return !m_analyticalModel.IsNull() && Export(dataPath, m_analyticalModel);
}

bool CPeltraConnection::ExportHybridModel(int index, const QString& textPath)
{
    // Valid indexes come from the last HybridModelNames: after three names, 0 to 2 pass and 3 is
    // refused.
    if (index < 0 || index >= m_hybridCount)
        return false;
    CDispatch item;
    const bool found = Ask([this, index, &item] {
        CDispParams i(1);
        i.SetLong(0, index);
        item = m_hybridModels.GetPropertyDispatch("Item", &i);
        return !item.IsNull();
    });
    // Fetching the item and exporting it are separate Ask steps, and the export runs only when the
    // item was found.
    return found && Export(textPath, item);
}

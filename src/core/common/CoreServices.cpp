/*
 * Keeps one process-wide slot for each service that the upper layers install for the core.
 * Interface services sit in plain pointers that are not owned, and their setters swap the slot and
 * hand back the former pointer. Callback services sit in std::function objects inside small
 * accessor functions, and their setters replace the callback and return nothing. The slots are
 * used without a lock, so installing must not overlap with use on another thread.
 */
#include "core/common/CoreServices.h"

#include <utility>

namespace {
// Null is a constant initialiser, so a getter called while other files' statics are still being
// built already gives null. Nothing here deletes these objects: whoever installs one must put null
// or the former pointer back before destroying it.
IProjectProvider* g_project = nullptr;
IModelProvider* g_model = nullptr;
ISensorProvider* g_sensor = nullptr;
IResultUpgrader* g_upgrader = nullptr;
IProjectDocument* g_document = nullptr;
IProjectWindow* g_window = nullptr;
IResultEnvironment* g_environment = nullptr;
INewProjectHandler* g_newProjectHandler = nullptr;
IPictureWindows* g_pictureWindows = nullptr;
IExperimentShell* g_experimentShell = nullptr;

// Built at the first call, so a setter that runs during static initialisation finds a constructed
// object. It stays empty until something is set.
AnalysisBandSetHook& BandSetHook()
{
    static AnalysisBandSetHook hook;
    return hook;
}
ChannelRangeReader& RangeReader()
{
    static ChannelRangeReader reader;
    return reader;
}
RpmSettingPrompt& RpmPrompt()
{
    static RpmSettingPrompt prompt;
    return prompt;
}
ModelInfoPrompt& ModelPrompt()
{
    static ModelInfoPrompt prompt;
    return prompt;
}
} // namespace

// Because the former pointer comes back, a temporary replacement can be undone: keep the result,
// and pass it to the same setter afterwards.
IProjectProvider* SetProjectProvider(IProjectProvider* provider) { return std::exchange(g_project, provider); }
IProjectProvider* GetProjectProvider() { return g_project; }
IModelProvider* SetModelProvider(IModelProvider* provider) { return std::exchange(g_model, provider); }
IModelProvider* GetModelProvider() { return g_model; }
ISensorProvider* SetSensorProvider(ISensorProvider* provider) { return std::exchange(g_sensor, provider); }
ISensorProvider* GetSensorProvider() { return g_sensor; }
IResultUpgrader* SetResultUpgrader(IResultUpgrader* upgrader) { return std::exchange(g_upgrader, upgrader); }
IResultUpgrader* GetResultUpgrader() { return g_upgrader; }

IProjectDocument* OpenProjectDocument() { return g_document; }
IProjectDocument* SetOpenProjectDocumentLink(IProjectDocument* document) { return std::exchange(g_document, document); }

IProjectWindow* ProjectWindow() { return g_window; }
IProjectWindow* SetProjectWindow(IProjectWindow* window) { return std::exchange(g_window, window); }

IPictureWindows* PictureWindows() { return g_pictureWindows; }
IPictureWindows* SetPictureWindows(IPictureWindows* windows) { return std::exchange(g_pictureWindows, windows); }

IResultEnvironment* ResultEnvironment() { return g_environment; }
IResultEnvironment* SetResultEnvironment(IResultEnvironment* environment)
{
    return std::exchange(g_environment, environment);
}

// Assigning destroys the former callback with all it captured. The getter returns a reference to
// the slot itself, so a kept reference sees later replacements; test it before calling, since an
// empty std::function throws.
void SetAnalysisBandSetHook(AnalysisBandSetHook hook) { BandSetHook() = std::move(hook); }
const AnalysisBandSetHook& GetAnalysisBandSetHook() { return BandSetHook(); }

void SetChannelRangeReader(ChannelRangeReader reader) { RangeReader() = std::move(reader); }
const ChannelRangeReader& GetChannelRangeReader() { return RangeReader(); }

void SetRpmSettingPrompt(RpmSettingPrompt prompt) { RpmPrompt() = std::move(prompt); }
const RpmSettingPrompt& GetRpmSettingPrompt() { return RpmPrompt(); }

void SetModelInfoPrompt(ModelInfoPrompt prompt) { ModelPrompt() = std::move(prompt); }
const ModelInfoPrompt& GetModelInfoPrompt() { return ModelPrompt(); }

INewProjectHandler* NewProjectHandler() { return g_newProjectHandler; }
INewProjectHandler* SetNewProjectHandler(INewProjectHandler* handler)
{
    return std::exchange(g_newProjectHandler, handler);
}

namespace {
OpenDAQRawDataHook& OpenDAQRawData()
{
    static OpenDAQRawDataHook hook;
    return hook;
}
} // namespace

void SetOpenDAQRawDataHook(OpenDAQRawDataHook hook)
{
    OpenDAQRawData() = std::move(hook);
}
const OpenDAQRawDataHook& GetOpenDAQRawDataHook() { return OpenDAQRawData(); }

IExperimentShell* ExperimentShell() { return g_experimentShell; }
IExperimentShell* SetExperimentShell(IExperimentShell* shell) { return std::exchange(g_experimentShell, shell); }

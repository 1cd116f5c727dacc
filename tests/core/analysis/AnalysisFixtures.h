#pragma once
// Shared pieces of the analysis tests: a project window that records what
// it is told, and a root project with a model project made from a small
// model file.
#include "core/common/CoreServices.h"
#include "core/elements/MElement.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNOProject.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace analysis_test {

// Records "add <name>" and "remove <name>", the latter with "(attached)"
// when the element was still in its owner's child list.
class RecordingWindow : public IProjectWindow {
public:
    LRESULT AddElement(int, CMElement* element) override
    {
        calls << QStringLiteral("add %1").arg(element->GetName());
        return 1;
    }
    LRESULT RemoveElement(int, CMElement* element) override
    {
        const CMElement* owner = element->GetOwner();
        const bool attached = owner && owner->GetChildIndex(element) >= 0;
        calls << QStringLiteral("remove %1%2").arg(element->GetName(), attached ? " (attached)" : "");
        return 1;
    }
    void AddProjectTab(CBaseProject* project) override { calls << QStringLiteral("tab %1").arg(project->GetName()); }
    void RemoveTab(int) override {}
    void RemoveAllTabs() override {}
    void ActivateTab(int) override {}

    QStringList calls;
};

class ScopedWindow {
public:
    explicit ScopedWindow(IProjectWindow* window) : m_before(SetProjectWindow(window)) {}
    ~ScopedWindow() { SetProjectWindow(m_before); }

private:
    IProjectWindow* m_before;
};

inline void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
}

// A root project whose first child is a model project made from a model
// file and its companion, both written to the folder.
class ModelRoot {
public:
    // bands: the model file's band type, lowest and highest centre;
    // subsystems: the model file's <Subsystems> lines; companion: the
    // companion's lines.
    ModelRoot(const QString& folder, const QByteArray& bands, const QByteArray& subsystems, const QByteArray& companion)
    {
        const QString xml = QDir(folder).filePath(QStringLiteral("model.xml"));
        WriteText(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnoModel version=\"1\">\n" + bands +
                           "\n  <Subsystems>\n" + subsystems + "  </Subsystems>\n</VarnoModel>\n");
        WriteText(QDir(folder).filePath(QStringLiteral("model.dat")), "#@Test model\n" + companion);
        model = new CModelProject(QStringLiteral("Model"));
        root.AddProject(model);
        analytical = model->CreateASEAModelData(xml) != nullptr;
    }

    CVARNOProject root;
    CModelProject* model = nullptr;
    bool analytical = false;
};

} // namespace analysis_test

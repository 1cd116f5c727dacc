#pragma once
// A root project whose model project is made the program's way: a model file
// with its ".dat" companion, then a model data text made from that model,
// whose "[Src]" lines name the source subsystems. The target is set as the
// source / target definition sets it: one model subsystem that is not a
// source.
#include "core/elements/StdioFile.h"
#include "core/model/ASEAModelData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNOProject.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace measurement_test {

struct ModelSubsystem {
    const char* name;
    bool cavity;
};

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Writes folder/model.xml (three one-third-octave bands, 100 to 160 Hz) with
// the subsystems and an empty companion, makes the root's model project
// from them with the sources, and sets the target. The model project, or
// null (a test failure) when it could not be made.
inline CModelProject* MakeModelProject(CVARNOProject& root, const QString& folder,
                                       const std::vector<ModelSubsystem>& subsystems, const QStringList& sources,
                                       const QString& target)
{
    EXPECT_FALSE(sources.contains(target)) << "the target is never a source";
    QByteArray xml = "<VarnoModel version=\"1\"><Bands type=\"0\" start=\"100\" end=\"160\"/><Subsystems>";
    for (const ModelSubsystem& s : subsystems)
        xml += s.cavity ? "<Cavity name=\"" + QByteArray(s.name) + "\" type=\"CA\" volume=\"3\"/>"
                        : "<Shell name=\"" + QByteArray(s.name) + "\" type=\"FP\"/>";
    xml += "</Subsystems></VarnoModel>";
    const QString modelFile = QDir(folder).filePath(QStringLiteral("model.xml"));
    const QString dataFile = QDir(folder).filePath(QStringLiteral("model_data.txt"));
    if (!WriteFile(modelFile, xml) || !WriteFile(QDir(folder).filePath(QStringLiteral("model.dat")), "#@Model\n")) {
        ADD_FAILURE() << "model files not written";
        return nullptr;
    }

    QByteArray data = "#Hybrid SEA Model\r\n";
    {
        CModelProject scratch(QStringLiteral("Scratch"));
        CASEAModelData* analytical = scratch.CreateASEAModelData(modelFile);
        if (analytical == nullptr) {
            ADD_FAILURE() << "model file not read";
            return nullptr;
        }
        CHSEAModelData hybrid(analytical, nullptr, 1, 1, FALSE, FALSE);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            CStdioFile text(&buffer);
            EXPECT_TRUE(hybrid.Export(text));
        }
        data += buffer.data();
    }
    for (const QString& s : sources)
        data += "[Src]\t" + s.toUtf8() + "\n";
    if (!WriteFile(dataFile, data)) {
        ADD_FAILURE() << "model data not written";
        return nullptr;
    }
    CModelProject* model = root.CreateModelProjectFromFiles(modelFile, dataFile);
    EXPECT_NE(model, nullptr);
    EXPECT_EQ(root.GetSubsystemTable()->Names(), sources);
    root.SetTargetSubsystem(target);
    return model;
}

} // namespace measurement_test

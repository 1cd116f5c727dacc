#pragma once
// The project the universal-file import is tried on, by its tests and its
// fuzz target.

#include "core/elements/ZuStringList.h"
#include "core/planning/SensorAssignment.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/ProjectProviders.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/ScopedHook.h"

#include <QDir>
#include <QString>

namespace uf_import_project {

inline const QString kDash = QStringLiteral("Dash Panel");
inline const QString kSide = QStringLiteral("Side Frame -L");
inline const QString kCabin = QStringLiteral("Cabin");

// The document becomes the open project "project.vrn" in the folder, with
// the model's dash panel and left side frame, the cabin as the target, and
// a sensor assignment of local points "<subsystem>-<k>": two for each
// structure, one for the cabin. Null when the model cannot be made.
inline CVARNOProject* MakeProject(CVARNODoc& doc, const QString& folder, const QString& modelFile)
{
    doc.SetPathName(QDir(folder).filePath(QStringLiteral("project.vrn")));
    // For good: the document takes itself out as it goes.
    InstallHook(SetOpenProjectDocument, &doc).Release();
    InstallOpenProjectProviders();
    MakeProjectDataFolder(doc.GetPathName());
    const QString dataFile = QDir(folder).filePath(QStringLiteral("model.txt"));
    CVARNOProject* root = doc.GetProject();
    if (!demo::WriteModelDataFile(modelFile, dataFile, {kDash, kSide}).ok() ||
        !root->CreateModelProjectFromFiles(modelFile, dataFile))
        return nullptr;
    root->SetTargetSubsystem(kCabin);
    CZuSubsystemTable all;
    for (const QString& s : {kDash, kSide, kCabin})
        all.Add(s);
    CSensorAssignment* assignment = root->GetSensorAssignment();
    assignment->AddSubsystems(&all);
    for (const QString& s : {kDash, kSide, kCabin}) {
        const int i = assignment->FindSubsystem(s);
        const int n = s == kCabin ? 1 : 2;
        assignment->SetLocalPointCount(i, n);
        for (int k = 0; k < n; ++k)
            assignment->SetLocalPoint(i, k, QStringLiteral("%1-%2").arg(s).arg(k));
    }
    return root;
}

} // namespace uf_import_project

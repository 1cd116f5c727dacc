/*
 * Connects the lower layers, which ask about the open project through interfaces, with the project
 * document that is open at the moment of the question. Two stateless objects answer by looking up
 * the document's root anew on each call, then going on to its model, sensor or assignment part. A
 * missing document or part gives a neutral answer instead of an error. InstallOpenProjectProviders
 * hooks up both objects together with a reader for the data file names of other project files.
 */
#include "core/project/ProjectProviders.h"

#include "core/bands/OctaveManager.h"
#include "core/common/OpenProjectProviders.h"
#include "core/results/ResultEnvironment.h"
#include "core/model/HSEAOptions.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/channels/Sensor.h"
#include "core/planning/SensorAssignment.h"
#include "core/channels/SensorProject.h"
#include "core/project/DataFileReaders.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/ScopedHook.h"

namespace {

// Looked up on every call and not kept, so that the answers follow a project being opened, closed
// or exchanged. Null without an open document.
CVARNOProject* OpenRoot()
{
    CVARNODoc* doc = GetOpenProjectDocument();
    return doc ? doc->GetProject() : nullptr;
}

class COpenProjectProvider : public IProjectProvider {
public:
    const COctaveManager* GetOctaveManager() const override
    {
        // The band set of the model data.
        const CVARNOProject* root = OpenRoot();
        return root ? root->GetOctaveManager() : nullptr;
    }
    int GetChannelCount() const override
    {
        const CVARNOProject* root = OpenRoot();
        return root ? root->GetChannelCount() : 0;
    }
    void SetChannelCount(int count) override
    {
        if (CVARNOProject* root = OpenRoot())
            root->SetChannelCount(count);
    }
    // Falls back to the name itself, so callers can show the result without checking whether a
    // model is there.
    QString GetSubsystemAlias(const QString& name) const override
    {
        const CVARNOProject* root = OpenRoot();
        const CModelProject* model = root ? root->GetModelProject() : nullptr;
        return model ? model->GetSubsystemAlias(name) : name;
    }
    // On false the three outputs are left untouched, so the caller must test the result before
    // using them. On true a value that the subsystem's class does not carry is 0: a shell reports
    // its mass, a cavity its volume.
    bool GetModelSubsystem(const QString& name, int& typeCode, double& mass, double& volume) const override
    {
        // The model subsystem of the model file of the model project.
        const CVARNOProject* root = OpenRoot();
        const CModelProject* model = root ? root->GetModelProject() : nullptr;
        const CModelSubsystem* subsystem = model ? model->GetModelSubsystem(name, FALSE, FALSE) : nullptr;
        if (!subsystem)
            return false;
        typeCode = subsystem->GetType();
        mass = 0.0;
        volume = 0.0;
        if (const auto* shell = dynamic_cast<const CModelShell*>(subsystem))
            mass = shell->m_dMass;
        if (const auto* cavity = dynamic_cast<const CModelCavity*>(subsystem))
            volume = cavity->m_dVolume;
        return true;
    }

    // Writes sensitivity only when the sensor is found in the project's sensor list.
    bool GetSensorSensitivity(const QString& sensorId, double& sensitivity) const override
    {
        const CVARNOProject* root = OpenRoot();
        const CSensorProject* sensors = root ? root->GetSensorProject() : nullptr;
        const CSensor* sensor = sensors ? sensors->FindSensor(sensorId) : nullptr;
        if (!sensor)
            return false;
        sensitivity = sensor->GetSensorInfo().channel.fSensitivity;
        return true;
    }
    // Gives -1 when the subsystem has no assignment, which differs from 0, an assignment without
    // local points. The ids are appended to sensorIds without clearing it, so a caller that reuses
    // a list must empty it first.
    int GetSensorAssignment(const QString& subsystem, QStringList& sensorIds) const override
    {
        const CVARNOProject* root = OpenRoot();
        const CSensorAssignment* assignment = root ? root->GetSensorAssignment() : nullptr;
        const int index = assignment ? assignment->FindSubsystem(subsystem) : -1;
        if (index < 0)
            return -1;
        const int n = assignment->GetLocalPointCount(index);
        for (int k = 0; k < n; ++k)
            sensorIds << assignment->GetLocalPoint(index, k);
        return n;
    }
};

// The hooks keep a plain pointer to this object, so it needs static storage to outlive every use
// of them.
COpenProjectProvider g_provider;

// The display options and subsystem classes of the open project for the
// result tables.
class COpenProjectResultEnvironment : public IResultEnvironment {
public:
    // FALSE, like the 0 of the weighting filter, stands in when no project is open, so result
    // tables can be asked without one.
    BOOL GetShowDataInDB() const override
    {
        CVARNOProject* root = OpenRoot();
        return root ? root->GetHSEAOptions()->GetShowDataInDB() : FALSE;
    }
    int GetWeightingFilter() const override
    {
        CVARNOProject* root = OpenRoot();
        return root ? root->GetHSEAOptions()->GetWeightingFilter() : 0;
    }
    BOOL IsStructure(const QString& subsystemName) const override
    {
        const CVARNOProject* root = OpenRoot();
        return root ? root->IsStructure(subsystemName) : FALSE;
    }
    BOOL IsAcoustic(const QString& subsystemName) const override
    {
        const CVARNOProject* root = OpenRoot();
        return root ? root->IsAcoustic(subsystemName) : FALSE;
    }
};

COpenProjectResultEnvironment g_resultEnvironment;

} // namespace

// The three hooks are gathered in a local object and handed over together at the end, so the
// caller's object receives them in one step.
void InstallOpenProjectProviders(CHookInstallations* installed)
{
    CHookInstallations hooks;
    hooks.Install(SetProjectProvider, static_cast<IProjectProvider*>(&g_provider));
    hooks.Install(SetResultEnvironment, static_cast<IResultEnvironment*>(&g_resultEnvironment));
    // An empty optional reports a file that could not be read; a file that was read but names no
    // data files gives an empty list instead.
    hooks.Install(SetProjectDataFilesReader, ProjectDataFilesReader([](const QString& path) -> std::optional<QStringList> {
                      CoreStatus read;
                      QStringList names = ReadDataFilesOfProjectFile(path, read);
                      if (!read.ok())
                          return std::nullopt;
                      return names;
                  }));
    hooks.MoveTo(installed);
}

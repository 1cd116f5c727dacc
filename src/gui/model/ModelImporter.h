#pragma once
// The model importer: runs the user's choice of model source for a new
// project, a new analytical model or a new hybrid model. Files exported by
// PELTRA are written into a private temporary folder that is removed with
// the importer, whatever way the import ends.
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class CoreStatus;
class CProjectHistory;
class CDlgImportHSEAModel;
class CMElement;
class CModelProject;
class CVARNODoc;
class CVARNOProject;
class CZuData;

class CModelImporter {
public:
    explicit CModelImporter(CVARNODoc* doc);
    virtual ~CModelImporter();
    CModelImporter(const CModelImporter&) = delete;
    CModelImporter& operator=(const CModelImporter&) = delete;

    // New model project for a new project; nonzero on success.
    int ImportModel();
    // The model project made or filled.
    CMElement* GetResult() const { return m_pResult; }

    // New analytical model data for the open project's model project; null
    // when cancelled or failed.
    CMElement* ImportASEAModel();
    // New hybrid model data for the open project's model project.
    CZuData* ImportHSEAModel();

    int ImportModelFromPeltra();
    int ImportModelFromFiles();

    // Deletes the exported files (model file, its ".dat" companion, text file).
    void DeleteTempFiles();
    QString ModelFilePath() const { return m_modelFilePath; }
    QString TextFilePath() const { return m_textFilePath; }
    // The private folder of exported files (empty when it could not be made).
    QString WorkFolder() const;

private:
    // The PELTRA project file, asked for in an open dialog; empty when cancelled.
    QString AskPeltraProjectFile() const;
    // The source chosen in the new-model dialog: 0 PELTRA, 1 model files,
    // -1 none or cancelled.
    int AskSource() const;

    // The steps in which the imports of a new analytical and a new hybrid
    // model differ.
    struct ModelImportSteps {
        // Exports the model from PELTRA with the dialog; false when
        // cancelled or failed (after the PELTRA error).
        std::function<bool(CDlgImportHSEAModel&)> exportFromPeltra;
        // Reads the exported files into the model project; null when they
        // do not read, with the reason in the status.
        std::function<CZuData*(CModelProject&, CoreStatus&)> readExported;
        // Imports from files the user chooses (the prompts of its flow
        // tell what went wrong); null when cancelled or failed.
        std::function<CZuData*(CModelProject&)> importFromFiles;
    };
    // New model data for the open project's model project from the source
    // the user chooses: from PELTRA through the private folder (the reason
    // why the exported files do not read is shown, and the files are
    // deleted however the import ends), or from files.
    CZuData* ImportModelData(const ModelImportSteps& steps);
    // Adds the history of the PELTRA project a model came from to the
    // document's project history (nothing without one).
    void AddToProjectHistory(std::unique_ptr<CProjectHistory> entry);

    CVARNODoc* m_pDoc;
    CVARNOProject* m_pRoot;
    QString m_modelFilePath;
    QString m_textFilePath;
    CMElement* m_pResult = nullptr;
    QTemporaryDir m_work;
};

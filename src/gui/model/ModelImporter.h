#pragma once
// The model importer: runs the user's choice of model source for a new
// project, a new analytical model or a new hybrid model. Files exported by
// PELTRA are written into a private temporary folder that is removed with
// the importer, whatever way the import ends.
#include <QString>
#include <QTemporaryDir>

class CMElement;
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

    CVARNODoc* m_pDoc;
    CVARNOProject* m_pRoot;
    QString m_modelFilePath;
    QString m_textFilePath;
    CMElement* m_pResult = nullptr;
    QTemporaryDir m_work;
};

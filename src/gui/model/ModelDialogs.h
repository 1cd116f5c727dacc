#pragma once
// The dialogs of a new model: the choice of the source (PELTRA or model
// files), the model file choice and the export of models from a PELTRA
// project.
#include "platform/Types.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ModelIds {
constexpr UINT PeltraFilter = 6245;
constexpr UINT PeltraTitle = 6247;
constexpr UINT ModelFileTitle = 6158;
constexpr UINT ModelFileFilter = 6280;
} // namespace ModelIds

// The source of a new model: 0 from PELTRA, 1 from model files, -1 none.
// OK is enabled only while a source is chosen.
class CDlgNewModel : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4096, IDC_SOURCE = 3206 };
    explicit CDlgNewModel(QWidget* parent = nullptr);
    int Choice() const;
    void SetChoice(int choice);
    QPushButton* OkButton() const { return m_ok; }

private:
    QButtonGroup* m_group;
    QPushButton* m_ok = nullptr;
};

// The analytical model file: OK is enabled exactly while a path is given.
class CModelInformationDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4036, IDC_BROWSE = 3172, IDC_PATH = 3173, IDC_CHECK = 3047 };
    explicit CModelInformationDlg(BOOL flag, QWidget* parent = nullptr);

    QString ModelFilePath() const { return m_path; }
    void SetModelFilePath(const QString& path);
    int CheckValue() const { return m_check; }
    BOOL Flag() const { return m_flag; }
    bool OkEnabled() const;
    QLineEdit* PathEdit() const { return m_edit; }
    void UpdateControls();
    void OnBrowse();

private:
    void UpdateData(bool fromControls);
    QString m_path;
    int m_check = 1;
    BOOL m_flag;
    QLineEdit* m_edit;
    QCheckBox* m_checkBox;
    QPushButton* m_ok;
};

// What the dialog asks of the PELTRA program over automation. PELTRA is
// absent on this system: without a connector every connection fails.
class IPeltraProject {
public:
    virtual ~IPeltraProject() = default;
    // Names of the hybrid models of the project.
    virtual QStringList HybridModelNames() = 0;
    // The type of the model file (1 XML, otherwise the text form); -1 unknown.
    virtual int ModelFileType() = 0;
    // Writes the analytical model (model file and its ".dat" companion
    // named after dataPath); false on failure or without one.
    virtual bool ExportAnalyticalModel(const QString& dataPath) = 0;
    // Writes hybrid model index into a text file.
    virtual bool ExportHybridModel(int index, const QString& textPath) = 0;
};

class CDlgImportHSEAModel : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4094, IDC_MODELS = 3163, IDC_PATH = 3137 };
    using Connector = std::function<std::unique_ptr<IPeltraProject>(const QString& projectFile)>;
    static Connector SetConnector(Connector connector);

    // Exported files are written into workFolder (a private temporary folder).
    CDlgImportHSEAModel(const QString& workFolder, QWidget* parent = nullptr);
    ~CDlgImportHSEAModel() override;

    void SetProjectFilePath(const QString& path);
    // Connects and fills the model list; false when PELTRA cannot be reached.
    bool Connect();
    bool ConnectAndExportASEAModel();
    bool ExportModels();
    QString GetModelFilePath() const { return m_modelFilePath; }
    QString GetTextFilePath() const { return m_textFilePath; }
    // Whether the chosen hybrid model was written (false also when none was chosen).
    bool HybridExported() const { return m_hybridExported; }
    bool HybridChosen() const;
    QListWidget* ModelList() const { return m_list; }
    QString WorkFolder() const { return m_workFolder; }

    int exec() override;
    // Connects and runs the dialog through the dialog runner.
    int Run();
    void accept() override;

private:
    bool ExportASEAModel();
    bool ExportHSEAModel(int index);

    QString m_workFolder;
    QString m_projectFilePath;
    QString m_modelFilePath;
    QString m_textFilePath;
    bool m_hybridExported = false;
    std::unique_ptr<IPeltraProject> m_project;
    QLineEdit* m_pathEdit;
    QListWidget* m_list;
};

// The message of a failed PELTRA conversation.
QString PeltraComError();

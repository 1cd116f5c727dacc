#pragma once
// The dialogs of a new model: the choice of the source (PELTRA or model
// files), the model file choice and the export of models from a PELTRA
// project.
#include "core/project/PeltraConnection.h"
#include "platform/CoreStatus.h"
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

// The export of models from a PELTRA project. The connector opens the
// project in PELTRA (the program installs one that speaks to a PELTRA
// service on the session bus); without one every connection fails.
class CDlgImportHSEAModel : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4094, IDC_MODELS = 3163, IDC_PATH = 3137 };
    // Gives the project opened in PELTRA, or null; then ending says
    // whether PELTRA stopped answering (it is Answering on entry).
    using Connector = std::function<std::unique_ptr<IPeltraProject>(const QString& projectFile, PeltraEnd& ending)>;
    static Connector SetConnector(Connector connector);

    // Exported files are written into workFolder (a private temporary folder).
    CDlgImportHSEAModel(const QString& workFolder, QWidget* parent = nullptr);
    ~CDlgImportHSEAModel() override;

    void SetProjectFilePath(const QString& path);
    // Whether OK needs a chosen hybrid model (the flows that read one):
    // without one OK says what is missing and the dialog stays open.
    void SetHybridRequired(bool required) { m_hybridRequired = required; }
    // Connects and fills the model list; false when PELTRA cannot be reached.
    // The history of the PELTRA project is kept as the history element.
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
    // The history element made from the PELTRA project's history, for the
    // caller to take on success (null without one); it stays with the
    // dialog otherwise.
    CProjectHistory* GetHistoryElement() const { return m_history.get(); }
    std::unique_ptr<CProjectHistory> TakeHistoryElement() { return std::move(m_history); }

    // Both connect first unless this dialog has tried already: a dialog
    // opens the project in PELTRA once, however it is run.
    int exec() override;
    // Connects (under the wait cursor) and runs the dialog through the
    // dialog runner; when PELTRA stopped answering while it connected (no
    // answer in time, or the wait cancelled) that is told and the dialog
    // is not shown (Rejected).
    int Run();
    void accept() override;

    // Whether PELTRA stopped answering in this dialog's conversation.
    PeltraEnd Ending() const;
    // What a failed step tells: "PELTRA COM Error!" with why below it when
    // PELTRA is not running, did not answer in time, the project holds no
    // analytical model or PELTRA gave no type of model file (the type it
    // gave named); that the wait was cancelled when the user cancelled it.
    CoreStatus Failure() const;

private:
    // Opens the project through the connector and takes its history.
    bool ConnectProject();
    // Connect under the wait cursor, unless this dialog has tried already.
    void ConnectOnce();
    void FillModelList();
    bool ExportASEAModel();
    bool ExportHSEAModel(int index);

    QString m_workFolder;
    QString m_projectFilePath;
    QString m_modelFilePath;
    QString m_textFilePath;
    bool m_hybridExported = false;
    bool m_hybridRequired = false;
    bool m_connectTried = false;
    PeltraEnd m_connectEnding = PeltraEnd::Answering;
    std::unique_ptr<IPeltraProject> m_project;
    std::unique_ptr<CProjectHistory> m_history;
    QLineEdit* m_pathEdit;
    QListWidget* m_list;
};

// The message of a failed PELTRA conversation ("PELTRA COM Error!").
constexpr UINT kPeltraComErrorId = 7615;
QString PeltraComError();

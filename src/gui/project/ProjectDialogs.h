#pragma once
// The project dialogs of the new-analysis-project command and the list of
// imported-file versions.
#include "core/elements/MElement.h"
#include "platform/Types.h"

#include <QDialog>
#include <QString>
#include <vector>

class QButtonGroup;
class QComboBox;
class QTreeWidget;
class CVARNOProject;

// The DAQ project of a new analysis project: the candidates, then an entry
// for none.
class CDlgSelectDaqProject : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4066, IDC_PROJECTS = 3063 };
    enum : UINT { NoneEntry = 6233 };
    explicit CDlgSelectDaqProject(QWidget* parent = nullptr);

    // Filled by the caller before the dialog shows.
    CMElementList& Candidates() { return m_candidates; }
    // Fills the combo box from the candidates (done when the dialog shows).
    void OnInitDialog();
    QComboBox* Combo() const { return m_combo; }
    // The chosen project; null for the extra entry, Cancel or no selection.
    CMElement* GetSelectedProject() const { return m_selected; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CMElementList m_candidates;
    CMElement* m_selected = nullptr;
    QComboBox* m_combo;
    bool m_initialised = false;
};

// The kind of a new analysis project: 0 RPM, 1 order tracking.
class CDlgSelectAnalysisProjectType : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4061, IDC_TYPE = 3217 };
    explicit CDlgSelectAnalysisProjectType(QWidget* parent = nullptr);
    int GetType() const { return m_type; }
    void SetType(int type);
    void accept() override;

private:
    int m_type = 0;
    QButtonGroup* m_group;
};

// The imported-file versions (key 39) of the root project and of the
// elements one and two levels below each child project.
class CDlgImportedFileList : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4031, IDC_LIST = 3159 };
    static constexpr int kVersionKey = 39;

    struct Row {
        QString name;
        int image = -1;  // the element kind, -1 for none
        QString version;
    };
    explicit CDlgImportedFileList(CVARNOProject* root, QWidget* parent = nullptr);
    // The rows in display order.
    static std::vector<Row> CollectRows(const CVARNOProject* root);
    QTreeWidget* List() const { return m_list; }

private:
    QTreeWidget* m_list;
};

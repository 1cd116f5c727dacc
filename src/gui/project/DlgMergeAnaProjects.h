#pragma once
// Merges results into an analysis project: the user picks a compatible
// analysis project of the same root and the RPM points to take; OK copies
// its input energies and input powers at those points and marks the
// document modified.
#include <QDialog>
#include <vector>

class CAnalysisProject;
class CVARNODoc;
class QComboBox;
class QListWidget;
class QPushButton;

class CDlgMergeAnaProjects : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4035, IDC_SOURCE = 3059, IDC_POINTS = 3159 };

    CDlgMergeAnaProjects(CVARNODoc* doc, CAnalysisProject* target, QWidget* parent = nullptr);

    QComboBox* SourceBox() const { return m_source; }
    QListWidget* PointList() const { return m_points; }
    QPushButton* OkButton() const { return m_ok; }
    const std::vector<CAnalysisProject*>& Candidates() const { return m_candidates; }

    void accept() override;

private:
    CVARNODoc* m_doc;
    CAnalysisProject* m_target;
    std::vector<CAnalysisProject*> m_candidates;
    QComboBox* m_source;
    QListWidget* m_points;
    QPushButton* m_ok;
};

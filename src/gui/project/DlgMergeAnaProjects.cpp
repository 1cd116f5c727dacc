#include "gui/project/DlgMergeAnaProjects.h"

#include "core/analysis/AnalysisProject.h"
#include "core/project/AnalysisExchange.h"
#include "core/project/VARNODoc.h"
#include "platform/Format.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDlgMergeAnaProjects::CDlgMergeAnaProjects(CVARNODoc* doc, CAnalysisProject* target, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_target(target)
{
    setObjectName(QStringLiteral("CDlgMergeAnaProjects"));
    auto* layout = new QVBoxLayout(this);
    m_source = new QComboBox(this);
    m_points = new QListWidget(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(m_source);
    layout->addWidget(m_points);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgMergeAnaProjects::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_ok->setEnabled(false);
    if (m_doc && m_target) {
        m_candidates = exchange::MergeCandidates(*m_doc->GetProject(), *m_target);
        for (CAnalysisProject* p : m_candidates)
            m_source->addItem(p->GetName());
        for (double rpm : exchange::MergeRpmPoints(*m_target)) {
            auto* item = new QListWidgetItem(Sprintf(QStringLiteral("%g"), {rpm}), m_points);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    m_source->setCurrentIndex(-1);
    // Choosing a source project allows OK.
    connect(m_source, &QComboBox::activated, this, [this](int) { m_ok->setEnabled(true); });
}

void CDlgMergeAnaProjects::accept()
{
    const int index = m_source->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_candidates.size()) || !m_target)
        return;
    std::vector<bool> checked;
    for (int i = 0; i < m_points->count(); ++i)
        checked.push_back(m_points->item(i)->checkState() == Qt::Checked);
    exchange::MergeAnalysisResults(*m_target, *m_candidates[index], checked);
    // The copied values are part of the project only once it is saved.
    if (m_doc)
        m_doc->SetModifiedFlag(TRUE);
    QDialog::accept();
}

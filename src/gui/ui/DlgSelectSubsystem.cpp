#include "gui/ui/DlgSelectSubsystem.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDlgSelectSubsystem::CDlgSelectSubsystem(QWidget* parent) : QDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(tr("Select Subsystem"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CDlgSelectSubsystem::UpdateOk);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (!GetSelectedName().isEmpty())
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    UpdateOk();
}

void CDlgSelectSubsystem::SetSubsystems(const QStringList& names)
{
    m_list->clear();
    m_list->addItems(names);
    m_list->clearSelection();
    m_list->setCurrentRow(-1);
    UpdateOk();
}

QStringList CDlgSelectSubsystem::GetSubsystems() const
{
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i)
        names << m_list->item(i)->text();
    return names;
}

bool CDlgSelectSubsystem::SelectSubsystem(const QString& name)
{
    const QList<QListWidgetItem*> found = m_list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    m_list->setCurrentItem(found.front());
    found.front()->setSelected(true);
    return true;
}

QString CDlgSelectSubsystem::GetSelectedName() const
{
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.front()->text();
}

void CDlgSelectSubsystem::UpdateOk()
{
    if (m_ok)
        m_ok->setEnabled(!GetSelectedName().isEmpty());
}

/*
 * Lets the user tick sensor bundles in a two-column list and hands back the ticked ones. The
 * setters gather the candidates, the preset ticks and the sensor database in members, and each
 * refills the list from them, so they can be called in any order before the dialog runs. Accepting
 * replaces the preset selection with the ticks; cancelling leaves it as it was, and GetSelection
 * reads whichever stands. The dialog holds plain pointers and never deletes a bundle.
 */
#include "gui/experiment/DlgSelectBundle.h"

#include "core/channels/Sensor.h"
#include "core/experiment/SensorTable.h"
#include "gui/ui/DataExchange.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr UINT kBundleCaption = 23221;
}

CDlgSelectBundle::CDlgSelectBundle(QWidget* parent) : QDialog(parent), m_list(new QTreeWidget(this))
{
    setWindowTitle(ResString(kBundleCaption));
    ddx::Name(m_list, "list", 1000);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Bundle"), ResString(SensorTableIds::MissingMembersHeader)});
    m_list->header()->resizeSection(0, 100);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectBundle::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectBundle::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(360, 300);
}

void CDlgSelectBundle::SetCandidates(const std::vector<CSensorBundle*>& bundles)
{
    m_offered.insert(m_offered.end(), bundles.begin(), bundles.end());
    OnInitDialog();
}

void CDlgSelectBundle::SetSelection(const std::vector<CSensorBundle*>& bundles)
{
    m_selection.insert(m_selection.end(), bundles.begin(), bundles.end());
    OnInitDialog();
}

void CDlgSelectBundle::SetSensorDatabase(const CSensorProject* sensors)
{
    m_sensors = sensors;
    OnInitDialog();
}

int CDlgSelectBundle::GetSelection(std::vector<CSensorBundle*>& bundles) const
{
    bundles.insert(bundles.end(), m_selection.begin(), m_selection.end());
    return static_cast<int>(bundles.size());
}

// Rebuilds the rows from the stored vectors alone, so ticks the user has made but not yet accepted
// are lost when a setter runs.
void CDlgSelectBundle::OnInitDialog()
{
    m_list->clear();
    for (CSensorBundle* bundle : m_offered) {
        // Without a database there is nothing to look the members up in, and the column stays
        // empty.
        const QString missing = m_sensors ? MissingBundleMembers(bundle, m_sensors).join(QStringLiteral(", ")) : QString();
        auto* row = new QTreeWidgetItem(m_list, {bundle ? bundle->GetName() : QString(), missing});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // The pointer is kept in the row as an integer; accept casts it back, so the bundles must
        // outlive the dialog's use of the rows.
        row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(bundle)));
        const bool ticked = std::find(m_selection.begin(), m_selection.end(), bundle) != m_selection.end();
        row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void CDlgSelectBundle::accept()
{
    // Starting from nothing drops a preset bundle that was not offered, since it has no row. With
    // A, B, C offered and C, A preset, accepting unchanged gives A, C.
    m_selection.clear();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_list->topLevelItem(i);
        auto* bundle = reinterpret_cast<CSensorBundle*>(row->data(0, Qt::UserRole).value<quintptr>());
        if (row->checkState(0) == Qt::Checked && bundle)
            m_selection.push_back(bundle);
    }
    QDialog::accept();
}

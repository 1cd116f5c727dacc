/*
 * Builds the tree of a project's history and runs it as a dialog. The constructor sets up the
 * columns and hands the head entry to Fill, which writes one row and then calls itself for the
 * entry's children, so the rows nest as the entries do. ShowProjectHistory gets the head from the
 * document and opens nothing when there is none.
 */
#include "gui/project/DlgProjectHistory.h"

#include "core/project/ProjectHistory.h"
#include "core/project/VARNODoc.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/UiResources.h"
#include "platform/Resources.h"

#include <QBitmap>
#include <QDateTime>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

CDlgProjectHistory::CDlgProjectHistory(CProjectHistory* head, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgProjectHistory"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("IDC_TREE"));
    m_tree->setColumnCount(5);
    QStringList titles;
    for (unsigned id : kColumnTitles)
        titles << ResString(id);
    m_tree->setHeaderLabels(titles);
    const int widths[5] = {300, 120, 120, 120, 300};
    for (int c = 0; c < 5; ++c)
        m_tree->setColumnWidth(c, widths[c]);
    // The tree fills the dialog.
    layout->addWidget(m_tree);
    // Without a head the tree shows just its column titles.
    if (head) {
        auto* root = new QTreeWidgetItem(m_tree);
        Fill(head, root);
    }
    m_tree->expandAll();
    resize(980, 300);
}

QIcon CDlgProjectHistory::OriginIcon(int origin)
{
    constexpr int kSize = 16;
    // The colour the strip draws where its images are transparent.
    const QColor mask(0, 128, 128);
    const QImage strip = LoadBundleImage(QStringLiteral("bitmaps"), kOriginBitmap);
    // An origin needs its full 16-pixel cell in the strip: origin 3 needs a width of at least (3 +
    // 1) * 16 = 64.
    if (origin < 0 || strip.isNull() || strip.width() < (origin + 1) * kSize)
        return QIcon();
    // Origin 2 copies the columns 32 to 47. A strip lower than 16 pixels gives a lower image
    // instead of one padded below.
    QPixmap image = QPixmap::fromImage(strip.copy(origin * kSize, 0, kSize, std::min(kSize, strip.height())));
    image.setMask(QBitmap::fromImage(image.toImage().createMaskFromColor(mask.rgb(), Qt::MaskInColor)));
    return QIcon(image);
}

QString CDlgProjectHistory::FormatTime(long long seconds)
{
    // A time of 0 is not taken as missing: it shows the start of 1970 in local time.
    return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().toString(QStringLiteral("yyyy/MM/dd [HH:mm:ss]"));
}

void CDlgProjectHistory::Fill(CProjectHistory* entry, QTreeWidgetItem* item)
{
    QString name = entry->GetFileName();
    if (entry->GetKind() == CProjectHistory::kOriginTRA)
        name = QStringLiteral("%1 [%2]").arg(name, entry->GetStringProperty(CProjectHistory::kTRAModelName));
    item->setText(0, name);
    item->setIcon(0, OriginIcon(entry->GetKind()));
    item->setText(1, entry->GetStringProperty(CProjectHistory::kAppVersion));
    item->setText(2, FormatTime(entry->GetLongProperty(CProjectHistory::kCreationDate)));
    item->setText(3, FormatTime(entry->GetLongProperty(CProjectHistory::kModifiedDate)));
    item->setText(4, entry->GetStringProperty(CProjectHistory::kPathName));
    // A child that is not a history entry is skipped, together with whatever lies below it.
    for (int i = 0; i < entry->GetChildCount(); ++i)
        if (auto* child = dynamic_cast<CProjectHistory*>(entry->GetChild(i)))
            Fill(child, new QTreeWidgetItem(item));
}

void ShowProjectHistory(CVARNODoc& doc, QWidget* parent)
{
    CProjectHistory* head = doc.GetProjectHistory();
    if (!head)
        return;
    CDlgProjectHistory dlg(head, parent);
    RunDialog(dlg);
}

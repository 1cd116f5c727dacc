#include "gui/experiment/DlgCheckExpPics.h"

#include "core/experiment/DaqPictures.h"
#include "gui/experiment/DlgDaqPicture.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CheckPicturesIds;

CDlgCheckExpPics::CDlgCheckExpPics(const CZuSubsystemTable& subsystems, QWidget* parent)
    : QDialog(parent), m_subsystems(subsystems), m_listBox(new QListWidget(this)),
      m_pictures(new QPushButton(ResString(PicturesText), this))
{
    setWindowTitle(ResString(Caption));
    ddx::Name(m_listBox, "list", IDC_LIST);
    ddx::Name(m_pictures, "button", IDC_PICTURES);
    m_pictures->setAutoDefault(false);
    connect(m_pictures, &QPushButton::clicked, this, &CDlgCheckExpPics::OpenPictures);
    connect(m_listBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OpenPictures(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(m_pictures);
    row->addStretch(1);
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ResString(Prompt), this));
    layout->addWidget(m_listBox, 1);
    layout->addLayout(row);
    resize(300, 320);
}

void CDlgCheckExpPics::Refill()
{
    m_listBox->clear();
    const QString folder = DaqPicturesFolder();
    for (const QString& name : m_subsystems.Names())
        if (ScanDaqPictures(folder, name).isEmpty())
            m_listBox->addItem(name);
    if (m_listBox->count() == 0)
        accept();
}

void CDlgCheckExpPics::OpenPictures()
{
    const QListWidgetItem* item = m_listBox->currentItem();
    if (!item)
        return;
    CDlgDaqPicture pictures(item->text(), this);
    RunDialog(pictures);
    Refill();
}

int CDlgCheckExpPics::DoModal()
{
    Refill();
    if (m_listBox->count() == 0)
        return IDOK;
    return RunDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

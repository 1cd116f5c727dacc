#include "gui/app/AboutDlg.h"

#include "core/common/VerRes.h"
#include "platform/Format.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    auto* layout = new QVBoxLayout(this);
    m_version = new QLabel(this);
    m_notice = new QLabel(this);
    layout->addWidget(m_version);
    layout->addWidget(m_notice);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    CVerRes res;
    res.Open(CModuleInfo::Current());
    setWindowTitle(Sprintf(QStringLiteral("About %s"), {res.GetFileDescription()}));
    m_version->setText(Sprintf(QStringLiteral("%s\r\nVersion. %s"), {res.GetFileDescription(), res.GetVersionText()}));
    m_notice->setText(res.GetLegalNotice());
}

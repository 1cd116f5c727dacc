/*
 * Edits one line of text and lets it out through two gates: OK is enabled only while the trimmed
 * text is not empty, and accept then runs the optional check, whose refusal keeps the dialog open.
 * Both gates and the caller read the text through GetName, so they judge the same trimmed string.
 */
#include "gui/ui/DlgRename.h"

#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr UINT kRenameTitle = 23790;
} // namespace

CDlgRename::CDlgRename(const QString& name, QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(name, this))
{
    setWindowTitle(ResString(kRenameTitle));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An empty name cannot be confirmed.
    auto update = [this, buttons] { buttons->button(QDialogButtonBox::Ok)->setEnabled(!GetName().isEmpty()); };
    connect(m_edit, &QLineEdit::textChanged, this, update);
    // The edit got its text before the connection was made, so the first state of OK has to be set
    // by hand.
    update();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    m_edit->selectAll();
}

void CDlgRename::accept()
{
    if (m_check) {
        const CoreStatus checked = m_check(GetName());
        if (!checked.ok()) {
            ShowStatus(checked, MB_OK | MB_ICONEXCLAMATION);
            m_edit->setFocus();
            m_edit->selectAll();
            return;
        }
    }
    QDialog::accept();
}

QString CDlgRename::GetName() const
{
    return m_edit->text().trimmed();
}

void CDlgRename::SetName(const QString& name)
{
    m_edit->setText(name);
}

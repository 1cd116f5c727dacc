#include "gui/ui/DlgInputBox.h"

#include "gui/ui/DialogRunner.h"
#include "platform/UiSink.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CDlgInputBox::CDlgInputBox(const QString& prompt, const QString& value, const QString& caption, QWidget* parent)
    : QDialog(parent), m_prompt(new QLabel(prompt, this)), m_edit(new QLineEdit(value, this))
{
    setWindowTitle(caption);
    m_prompt->setObjectName(QStringLiteral("static%1").arg(IDC_PROMPT));
    m_edit->setObjectName(QStringLiteral("edit%1").arg(IDC_VALUE));
    m_prompt->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    m_edit->selectAll();
}

QString CDlgInputBox::GetValue() const
{
    return m_edit->text();
}

void CDlgInputBox::accept()
{
    if (m_check && !m_check(m_edit))
        return;
    QDialog::accept();
}

int InputBox(const QString& prompt, const QString& caption, QWidget* parent,
             const std::function<bool(QLineEdit*)>& check)
{
    CDlgInputBox dlg(prompt, QString(), caption, parent);
    dlg.SetCheck(check);
    if (RunDialog(dlg) != QDialog::Accepted)
        return IDCANCEL;
    // A runner may end the box as accepted without OK: its text is read here
    // as well (a text OK took reads again without a word).
    return check(dlg.ValueEdit()) ? IDOK : IDCANCEL;
}

int InputBox(const QString& prompt, QString& value, const QString& caption, QWidget* parent)
{
    CDlgInputBox dlg(prompt, value, caption, parent);
    const int result = RunDialog(dlg) == QDialog::Accepted ? IDOK : IDCANCEL;
    value = result == IDOK ? dlg.GetValue() : QString();
    return result;
}

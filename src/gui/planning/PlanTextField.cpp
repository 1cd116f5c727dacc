/*
 * Keeps stored texts that exceed a plan's limit from being lost when a window shows them
 * shortened. The field remembers both the stored text and what it showed for it, and undoes an
 * over-long user edit from the last fitting text. The note gathers formatted sentences that reach
 * its label only on Update, so a refresh runs Clear, Add, then Update.
 */
#include "gui/planning/PlanTextField.h"

#include "core/planning/PlanExport.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidgetItem>

#include <algorithm>
#include <limits>

CPlanTextField::CPlanTextField(QLineEdit* edit, UINT refusal, UINT told, qsizetype longest)
    : QObject(edit), m_edit(edit), m_refusal(refusal), m_told(told), m_longest(longest)
{
    // One character more than is kept, so that a longer paste is seen
    // (and refused) rather than cut by the field.
    const qsizetype room = std::min<qsizetype>(longest + 1, std::numeric_limits<int>::max());
    m_edit->setMaxLength(static_cast<int>(room));
    // Qt sends textEdited for user edits only, while textChanged also follows setText, so Show is
    // not refused but can still renew m_before.
    connect(m_edit, &QLineEdit::textEdited, this, &CPlanTextField::OnEdited);
    // The text an edit over the limit goes back to: the last the field
    // held within it, however it came there.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // With a limit of 10 the field accepts 11 characters; those 11 fail this test, so m_before
        // keeps the earlier text.
        if (text.size() <= m_longest)
            m_before = text;
    });
}

void CPlanTextField::Show(const QString& stored)
{
    m_stored = stored;
    m_shown = ShownText(stored, m_longest);
    m_shortened = stored.size() > m_longest;
    m_edit->setText(m_shown);
    m_edit->setCursorPosition(0);
    m_edit->setToolTip(m_shortened ? FormatResString(m_told, {static_cast<qint64>(stored.size()),
                                                             static_cast<qint64>(m_longest)})
                                   : QString());
}

QString CPlanTextField::Taken() const
{
    const QString shown = m_edit->text();
    // Texts are compared, not edits: a user who changes the shortened text and then restores it
    // still gets the whole stored text.
    return m_shortened && shown == m_shown ? m_stored : shown;
}

void CPlanTextField::OnEdited(const QString& text)
{
    if (text.size() <= m_longest)
        return;
    m_edit->setText(m_before);
    const int longest = static_cast<int>(m_longest);
    const QString message = FormatResString(m_refusal, {longest, longest});
    // The zero timer lets the edit signal return before the modal box opens; with m_edit as
    // context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_edit, [message] { AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION); });
}

void CShortenedNote::Add(UINT id, std::initializer_list<FmtArg> args)
{
    m_lines.push_back(FormatResString(id, args));
}

std::unique_ptr<CShortenedNote> CShortenedNote::AddTo(QBoxLayout* layout, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("shortenedNote"));
    label->setWordWrap(true);
    label->hide();
    layout->addWidget(label);
    return std::make_unique<CShortenedNote>(label);
}

void CShortenedNote::Update()
{
    constexpr std::size_t kSaid = 3;
    QStringList said;
    for (std::size_t i = 0; i < m_lines.size() && i < kSaid; ++i)
        said << m_lines[i];
    // Five lines give three sentences and a count of 2.
    if (m_lines.size() > kSaid)
        said << FormatResString(PlanTextIds::MoreShortened, {static_cast<int>(m_lines.size() - kSaid)});
    m_label->setText(said.join(QLatin1Char('\n')));
    m_label->setVisible(!said.isEmpty());
}

void SetPlanTextCell(QTreeWidgetItem* item, int column, const QString& stored, UINT told)
{
    item->setText(column, ShownText(stored, kLongestPlanNameOrComment));
    // The empty tip clears one left by an earlier, longer text.
    item->setToolTip(column, stored.size() > kLongestPlanNameOrComment
                                 ? FormatResString(told, {static_cast<qint64>(stored.size()),
                                                          static_cast<qint64>(kLongestPlanNameOrComment)})
                                 : QString());
}

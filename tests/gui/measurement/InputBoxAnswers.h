#pragma once
// Answers the input boxes that a page asks, as the user would type.
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgInputBox.h"
#include "platform/ScopedHook.h"

#include <QLineEdit>
#include <QString>
#include <deque>

namespace measurement_testing {

// Answers each input box with the next text (OK), or cancels when none is
// left; every other dialog is cancelled. The runner before comes back with
// the object's end.
class InputBoxAnswers {
public:
    explicit InputBoxAnswers(std::deque<QString> texts) : m_texts(std::move(texts)) {}
    InputBoxAnswers(const InputBoxAnswers&) = delete;
    InputBoxAnswers& operator=(const InputBoxAnswers&) = delete;

private:
    std::deque<QString> m_texts;
    CScopedHook m_runner = InstallHook(SetDialogRunner, [this](QDialog& d) {
        auto* box = dynamic_cast<CDlgInputBox*>(&d);
        if (!box || m_texts.empty())
            return int(QDialog::Rejected);
        box->ValueEdit()->setText(m_texts.front());
        m_texts.pop_front();
        return int(QDialog::Accepted);
    });
};

} // namespace measurement_testing

#pragma once
// The one-line input box: a prompt, one edit line, OK and Cancel; its title
// is the caption it is given.
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

namespace InputBoxIds {
// The input box of a dump's free parameter: its prompt and caption.
constexpr unsigned ParameterPrompt = 21305; // "Please, input the parameter."
constexpr unsigned ParameterCaption = 21306; // "Parameter"
} // namespace InputBoxIds

class CDlgInputBox : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4032, IDC_VALUE = 3103, IDC_PROMPT = 3255 };

    CDlgInputBox(const QString& prompt, const QString& value, const QString& caption, QWidget* parent = nullptr);

    QString GetValue() const;
    // What OK asks of the text before the box closes: a reader of the edit
    // (ddx::Read...) that says a refusal itself; the box stays open then.
    void SetCheck(std::function<bool(QLineEdit*)> check) { m_check = std::move(check); }
    void accept() override;
    QLineEdit* ValueEdit() const { return m_edit; }
    QLabel* PromptLabel() const { return m_prompt; }

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
    std::function<bool(QLineEdit*)> m_check;
};

// Runs the input box modally (through the dialog runner) with the value,
// the prompt and the caption. On OK the value takes the edited text, on any
// other end it is emptied. Gives IDOK or IDCANCEL.
int InputBox(const QString& prompt, QString& value, const QString& caption, QWidget* parent = nullptr);

// The same for a number: OK closes the box only when the check (a reader of
// the edit through ddx::Read..., which takes the number it reads) takes the
// text; a text it refuses is said and the box stays open with the text
// selected. Gives IDOK once the check has taken the text, else IDCANCEL.
int InputBox(const QString& prompt, const QString& caption, QWidget* parent,
             const std::function<bool(QLineEdit*)>& check);

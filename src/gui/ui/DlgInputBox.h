#pragma once
// The one-line input box: a prompt, one edit line, OK and Cancel; its title
// is the caption it is given.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class CDlgInputBox : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4032, IDC_VALUE = 3103, IDC_PROMPT = 3255 };

    CDlgInputBox(const QString& prompt, const QString& value, const QString& caption, QWidget* parent = nullptr);

    QString GetValue() const;
    QLineEdit* ValueEdit() const { return m_edit; }
    QLabel* PromptLabel() const { return m_prompt; }

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
};

// Runs the input box modally (through the dialog runner) with the value,
// the prompt and the caption. On OK the value takes the edited text, on any
// other end it is emptied. Gives IDOK or IDCANCEL.
int InputBox(const QString& prompt, QString& value, const QString& caption, QWidget* parent = nullptr);

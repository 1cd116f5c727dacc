#pragma once
// The chooser of a result calculation: one radio per kind of result, each
// enabled only while the command it stands for can run. The caller reads
// the choice (-1 when cancelled) and sends the command of that position.
#include "platform/Types.h"

#include <QDialog>
#include <QTimer>
#include <functional>

class QButtonGroup;
class QPushButton;
class QRadioButton;

class CDlgSelectResultType : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4082 };
    static constexpr int kPositions = 5;
    // The radios by position and the commands they stand for: vibration
    // level, SPL, dominant path, power contribution, power-contribution output.
    static constexpr int kRadioIds[kPositions] = {3223, 3221, 3214, 3219, 3213};
    static constexpr UINT kCommands[kPositions] = {1067, 1057, 1003, 1036, 1077};
    // Whether a command can run now.
    using CommandState = std::function<bool(UINT)>;

    explicit CDlgSelectResultType(CommandState state, QWidget* parent = nullptr);

    // The chosen position, -1 before a choice and after Cancel.
    int GetChoice() const { return m_nChoice; }
    void SetChoice(int position);
    // The command of the choice, 0 without one.
    UINT GetCommand() const { return m_nChoice >= 0 && m_nChoice < kPositions ? kCommands[m_nChoice] : 0; }
    // Enables each radio by its command's state (also on every idle tick).
    void UpdateStates();

    QRadioButton* Radio(int position) const;
    QPushButton* OkButton() const { return m_ok; }

    void reject() override;

private:
    CommandState m_state;
    QButtonGroup* m_group;
    QPushButton* m_ok;
    QTimer m_idle;
    int m_nChoice = -1;
};

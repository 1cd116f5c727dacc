#pragma once
// The texts of a plan window that come from the project or the settings
// rather than from the user: a stored text longer than the window keeps is
// shown shortened (ShownText) and said in the window's note, and kept
// whole in the project until the user changes it.
#include "platform/Format.h"
#include "platform/Types.h"

#include <QObject>
#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;
class QWidget;

namespace PlanTextIds {
// A name or comment typed or pasted longer than the plan keeps ("%d %d":
// the longest kept, twice).
constexpr UINT NameTooLong = 8254;
constexpr UINT CommentTooLong = 8255;
// Stored texts shown shortened: a layout label ("%d %d %d": the row, its
// length, the longest a title keeps), a column title ("%d %d %d": the
// column, its length, what is shown), a cell ("%d %d %d %d": the plan row,
// the column, its length, what is shown), the plan's name and comment
// ("%d %d": its length, what is shown), and the count of more.
constexpr UINT LayoutLabelShortened = 8256;
constexpr UINT ColumnTitleShortened = 8257;
constexpr UINT CellShortened = 8258;
constexpr UINT NameShortened = 8259;
constexpr UINT CommentShortened = 8260;
constexpr UINT MoreShortened = 8261;
// A sensor or a subsystem of the plan map ("%d %d %d": the channel, its
// length, what is shown).
constexpr UINT MapSensorShortened = 8262;
constexpr UINT MapSubsystemShortened = 8263;
} // namespace PlanTextIds

// A field of a plan's name or comment. Show puts a stored text in it: whole,
// or shortened when it is longer than the plan keeps, the field's tip then
// saying so (told: NameShortened or CommentShortened). Taken gives the
// stored text while the field still shows it shortened and unchanged, else
// what the field shows. A text typed or pasted longer than the plan keeps
// is refused: the field goes back to its text before the edit, and the
// refusal (with the limit) is told after the edit.
class CPlanTextField : public QObject {
    Q_OBJECT
public:
    CPlanTextField(QLineEdit* edit, UINT refusal, UINT told, qsizetype longest);

    void Show(const QString& stored);
    QString Taken() const;
    bool IsShortened() const { return m_shortened; }
    qsizetype StoredLength() const { return m_stored.size(); }
    qsizetype Longest() const { return m_longest; }

private:
    void OnEdited(const QString& text);

    QLineEdit* m_edit;
    UINT m_refusal;
    UINT m_told;
    qsizetype m_longest;
    QString m_stored;
    QString m_shown;
    bool m_shortened = false;
    QString m_before; // the field's last text within the limit
};

// The note of a plan window below its table: what is shown shortened, the
// first three texts each in its sentence, then how many more; hidden when
// nothing is.
class CShortenedNote {
public:
    explicit CShortenedNote(QLabel* label) : m_label(label) {}
    // A note on a label of its own at the end of the layout, hidden until
    // something is shortened.
    static std::unique_ptr<CShortenedNote> AddTo(QBoxLayout* layout, QWidget* parent);
    void Clear() { m_lines.clear(); }
    void Add(UINT id, std::initializer_list<FmtArg> args);
    // Shows the sentences added since Clear.
    void Update();

private:
    QLabel* m_label;
    std::vector<QString> m_lines;
};

// A plan's name or comment in a column of a list row: whole, or shortened
// when it is longer than the plan keeps, the row's tip for that column then
// saying so (told: NameShortened or CommentShortened).
void SetPlanTextCell(QTreeWidgetItem* item, int column, const QString& stored, UINT told);

#pragma once
// Small helpers of the application's commands and view opening.
#include "gui/ui/WaitCursor.h"
#include "platform/Types.h"

#include <QCursor>
#include <QGuiApplication>
#include <QByteArray>
#include <QString>

class CMElement;
class CObject;

namespace app_helpers {
// The filter of the text-file prompts.
inline constexpr const char* kTextFilter = "Text Files(*.txt)|*.txt|All Files(*.*)|*.*||";
// Asks for a text file to save (extension "txt"); empty when cancelled.
QString AskTextFileToSave();
// Writes the element's text dump (its data writer, option "0") to path;
// false when the element has none or the file cannot be opened or written,
// which the user is told (a file there before stays as it was).
bool WriteElementText(CMElement* element, const QString& path);
// A result by its name, followed by the names of what was computed from
// it (its children) in parentheses when there are any.
QString ResultWithDerived(const CMElement& result);
// The bytes the object writes into a project file: two records with the
// same bytes store the same.
QByteArray StoredForm(CObject& object);
} // namespace app_helpers

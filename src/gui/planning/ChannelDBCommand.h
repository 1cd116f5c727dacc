#pragma once
// The channel database command of the project: with Shift, Ctrl and Alt
// held it exports the channel database to a text file, otherwise it
// imports one from a workbook (.xlsx) or a text file. A failed transfer
// leaves its error report beside the file (the file's name with ".err.txt"
// appended) and says where.
#include "platform/Types.h"

#include <Qt>

class CVARNOProject;
class QWidget;

namespace ChannelDBIds {
constexpr UINT Done = 6168;
constexpr UINT NotDone = 6169;
constexpr UINT ImportFilter = 21825;
constexpr UINT ExportFilter = 21826;
} // namespace ChannelDBIds

// Whether the modifiers ask for the export (Shift, Ctrl and Alt together).
bool IsChannelDBExport(Qt::KeyboardModifiers modifiers);

// Asks for the file and runs the import or export. On success message 6168
// (an import also marks the project modified), otherwise 6169. FALSE when
// cancelled or when the transfer failed.
BOOL RunChannelDBCommand(CVARNOProject& root, QWidget* parent, Qt::KeyboardModifiers modifiers);

#pragma once
// Resource and string ids of the application shell (its command ids are
// in platform/Messages.h).
#include "platform/Types.h"

namespace AppIds {
constexpr UINT MainResource = 101;        // main menu, toolbar and frame title
constexpr UINT ShortcutMenu = 110;        // popups of the shortcut bar
constexpr UINT ProjectTemplate = 108;     // document string of the project template
constexpr UINT OpenFileTitle = 0xF000;
constexpr UINT MarloTooOld = 7143;
constexpr UINT MarloNotRun = 7144;        // "Failed to run MARLO."
constexpr UINT MarloFileNotOpened = 7145; // "Failed to open the file of MARLO!\n%s"
constexpr UINT ReadyText = 20917;
constexpr UINT ProjectWindowTitle = 20955; // "Project Window"
constexpr UINT ShortcutBarTitle = 20956;   // "ShortcutBar"
constexpr UINT ProjectNotMade = 20957;
} // namespace AppIds

#pragma once
// Command and string ids of the application shell.
#include "platform/Types.h"

namespace AppCmd {
constexpr UINT DumpData = 1104;
constexpr UINT DumpDataWithParameter = 1105;
constexpr UINT AppExit = 57665;
constexpr UINT ViewToolbar = 59392;
constexpr UINT ViewStatusBar = 59393;
constexpr UINT WindowCloseAll = 57648;
constexpr UINT WindowCascade = 57650;
constexpr UINT WindowTile = 57651;
constexpr UINT RecentCount = 4;
} // namespace AppCmd

namespace AppIds {
constexpr UINT MainResource = 101;        // main menu, toolbar and frame title
constexpr UINT ShortcutMenu = 110;        // popups of the shortcut bar
constexpr UINT ProjectTemplate = 108;     // document string of the project template
constexpr UINT OpenFileTitle = 0xF000;
constexpr UINT MarloTooOld = 7143;
constexpr UINT ReadyText = 20917;
constexpr UINT ProjectWindowTitle = 20955; // "Project Window"
constexpr UINT ShortcutBarTitle = 20956;   // "ShortcutBar"
constexpr UINT ProjectNotMade = 20957;
} // namespace AppIds

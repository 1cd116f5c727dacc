#pragma once
// Window messages of the program, delivered to QObjects as events that
// carry (id, wParam, lParam), and the command ids of its menus.
#include "platform/Types.h"

#include <QEvent>
#include <QObject>
#include <functional>
#include <map>

namespace Msg {
// Progress protocol (sent to the main frame).
constexpr UINT ProgressRange = 0x52C;
constexpr UINT ProgressShow = 0x52D;
constexpr UINT ProgressHide = 0x52E;
constexpr UINT ProgressStep = 0x52F;
constexpr UINT ProgressText = 0x530;
// Project tree protocol (sent to the project window).
constexpr UINT AddElement = 0x4C8;
constexpr UINT RemoveElement = 0x4C9;
// The input-power editor: wParam Cmd::InputPowerEditor or Cmd::InputPowerSolve
// (lParam the element to solve in) shows it; InputPowerEditorDestroy, which
// the editor sends as it closes, destroys it.
constexpr UINT InputPowerEditor = 0x0FC1;
constexpr WPARAM InputPowerEditorDestroy = 2;
constexpr UINT SubsystemPickerA = 0x0FE5;
constexpr UINT SubsystemPickerB = 0x0FE6;
constexpr UINT BuildResultTables = 0x0FE1;
// The result chooser's OK (the same number as BuildResultTables, another window).
constexpr UINT ResultChosen = 0x0FE1;
// Requests to the main frame.
constexpr UINT SetModified = 0x2405;
constexpr UINT RunInputIdentification = 0x2410;
constexpr UINT RunHseaSolve = 0x2411;
constexpr UINT OtPowerContributionMode1 = 0x2414;
constexpr UINT OtPowerContributionMode2 = 0x2415;
constexpr UINT RenameResult = 0x2416;
constexpr UINT ResultMenuDown = 0x2417;
constexpr UINT ResultMenuUp = 0x2418;
constexpr UINT ResultMenuDoubleClick = 0x2419;
constexpr UINT AnalysisFromExternalData = 0x241C;
constexpr UINT ReloadTexts = 0x06D3;
constexpr UINT CloseApplication = 0x1400;
// A command as a message: wParam the command id.
constexpr UINT Command = 0x0111;
// Acquisition protocol.
constexpr UINT AcqStarted = 0x240B;
constexpr UINT AcqStopped = 0x240C;
constexpr UINT AcqCloseRpmMonitor = 0x240D;
constexpr UINT AcqDataReady = 0x240E;
constexpr UINT AcqRequestStop = 0x241A;
constexpr UINT AcqDataBlock = 0x240F;
// 0x241A (AcqRequestStop above) is what the RPM monitor's record button
// sends: run control starts recording on it.
constexpr UINT AcqRecordStart = 0x241A;
constexpr UINT AcqRecordStop = 0x241B;
constexpr UINT MultiUnitTransferBegin = 0xA304;
constexpr UINT MultiUnitTransferEnd = 0xA305;
// The framework's user message base. An automation client's window gets it
// with the process id as lParam and ClientFrameClosed as wParam when the
// user closes the main frame.
constexpr UINT User = 0x0400;
constexpr WPARAM ClientFrameClosed = 16;
} // namespace Msg

namespace Cmd {
// The framework's commands.
constexpr UINT FileNew = 57600;
constexpr UINT FileOpen = 57601;
constexpr UINT FileClose = 57602;
constexpr UINT RecentFileFirst = 57616; // the entries of the recent-file list, in list order
constexpr UINT RecentFileLast = 57631;
constexpr UINT EditCopy = 57634;
constexpr UINT EditDelete = 57635;      // deletes the project tree's selection
constexpr UINT WindowCloseAll = 57648;
constexpr UINT WindowCascade = 57650;
constexpr UINT WindowTile = 57651;
constexpr UINT AppExit = 57665;
constexpr UINT ViewToolbar = 59392;
constexpr UINT ViewStatusBar = 59393;
// The program's commands.
constexpr UINT InputPowerEditor = 1034; // the input-power editor in close mode
constexpr UINT InputPowerSolve = 1056;  // the input-power editor in solve mode
constexpr UINT DumpData = 1104;
constexpr UINT DumpDataWithParameter = 1105;
constexpr UINT ProjectNew = 1206;
constexpr UINT ProjectOpen = 1207;
constexpr UINT ProjectSave = 1122;
constexpr UINT ProjectSaveAs = 1123;
constexpr UINT OpenSelection = 1191;
constexpr UINT ShowProjectWindow = 1200;
constexpr UINT ShowShortcutBar = 1202;
constexpr UINT LanguageEnglish = 1232;
constexpr UINT LanguageJapanese = 1233;
} // namespace Cmd

// A message delivered as an event. A handler sets the result.
class CMessageEvent : public QEvent {
public:
    CMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
    static QEvent::Type EventType();

    UINT Message() const { return m_message; }
    WPARAM WParam() const { return m_wParam; }
    LPARAM LParam() const { return m_lParam; }
    LRESULT Result() const { return m_result; }
    void SetResult(LRESULT r) { m_result = r; }

private:
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    LRESULT m_result = 0;
};

// Delivers at once and gives the handler's result (0 when there is no
// receiver or it did not handle the message).
LRESULT SendMessage(QObject* receiver, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues the message for the receiver's thread; false without a receiver.
bool PostMessage(QObject* receiver, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// A QObject that dispatches messages to handlers registered by id, like a
// message map. Windows and tests derive from it or use it directly.
class CMessageTarget : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<LRESULT(WPARAM, LPARAM)>;
    explicit CMessageTarget(QObject* parent = nullptr) : QObject(parent) {}
    void OnMessage(UINT message, Handler handler) { m_handlers[message] = std::move(handler); }

protected:
    bool event(QEvent* e) override;
    // Called for messages without a registered handler; false when unhandled.
    virtual bool OnUnhandledMessage(CMessageEvent&) { return false; }

private:
    std::map<UINT, Handler> m_handlers;
};

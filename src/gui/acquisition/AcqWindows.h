#pragma once
// What the acquisition windows share: the messages they exchange with their
// parents and the acquisition side, and the readiness check of the
// acquisition system that the application installs.
#include "platform/Types.h"

#include <functional>

namespace AcqMsg {
// The sampling progress form to its parent (sent, wParam and lParam 0).
constexpr UINT FormStart = 0xA201;
constexpr UINT FormStop = 0xA202;
constexpr UINT FormCancel = 0xA203;
// The acquisition side to the sampling progress form.
constexpr UINT FormTransferWait = 0xA302;
constexpr UINT FormTransferBegin = 0xA304;
constexpr UINT FormTransferEnd = 0xA305;
constexpr UINT FormDestroy = 0xA307;
// To the acceleration diagnosis chart.
constexpr UINT AccelRpm = 0x2500;      // wParam: const float* RPM (null ignored)
constexpr UINT AccelNothing1 = 0x2501;
constexpr UINT AccelNothing2 = 0x2502;
constexpr UINT AccelRedraw = 0x2503;
constexpr UINT AccelDestroy = 0x2504;
constexpr UINT AccelEnable = 0x2505;   // lParam: enable flag
constexpr UINT AccelTimeText = 0x2506; // lParam: const QString*
constexpr UINT AccelRecordStart = 0x2507;
constexpr UINT AccelRecordStop = 0x2508;
constexpr UINT AccelReset = 0x2509;
constexpr UINT AccelSamples = 0x250A;  // wParam: const float*, lParam: count
// To the real-time monitor: the monitored channel may have changed.
constexpr UINT MonitorChannel = 0x2600;
} // namespace AcqMsg

// Makes the acquisition system ready: with no unit registered it offers the
// connection dialog; force opens every unit again, ask asks the user first
// whether to. TRUE when the system is ready. The application installs its
// own; without one ConnectTLXSystem decides (without a parent window).
using AcqReadyCheck = std::function<BOOL(int force, int ask)>;
AcqReadyCheck SetAcqReadyCheck(AcqReadyCheck check);
BOOL MakeAcqSystemReady(int force, int ask);

/*
 * Tells the user of an exception that nothing else caught, with a text chosen by its type.
 * ReportEscapedException must be called from inside a catch block, because it rethrows the current
 * exception to sort it.
 */
#include "platform/Exceptions.h"

#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <exception>

namespace {
QString UnexpectedErrorText()
{
    const QString text = ResString(Ids::UnexpectedError);
    return text.isEmpty() ? QStringLiteral("An unexpected error occurred.") : text;
}
} // namespace

void ReportEscapedException() noexcept
{
    try {
        Progress().HideAll();
    } catch (...) {
    }
    try {
        throw;
    } catch (const CUserException&) {
        // Its message has been shown.
    } catch (const CException& e) {
        // The function is noexcept, so a box that throws must be caught here or the program ends.
        try {
            AfxMessageBox(e.Message(), MB_OK | MB_ICONERROR);
        } catch (...) {
        }
    } catch (const std::exception& e) {
        try {
            AfxMessageBox(UnexpectedErrorText(), QString::fromLocal8Bit(e.what()), MB_OK | MB_ICONERROR);
        } catch (...) {
        }
    } catch (...) {
        try {
            AfxMessageBox(UnexpectedErrorText(), MB_OK | MB_ICONERROR);
        } catch (...) {
        }
    }
}

#pragma once
// Typed exceptions of the program: archive, file and user exceptions, and
// the last-resort report of an exception that nothing else caught.
#include <QString>
#include <stdexcept>

class CException : public std::runtime_error {
public:
    explicit CException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// Thrown by an archive that meets data it cannot read or write.
class CArchiveException : public CException {
public:
    enum Cause {
        generic = 1,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
    };
    CArchiveException(Cause cause, const QString& message) : CException(message), m_cause(cause) {}
    Cause GetCause() const { return m_cause; }

private:
    Cause m_cause;
};

// Thrown when a file cannot be opened, read or written.
class CFileException : public CException {
public:
    enum Cause { generic = 1, fileNotFound, accessDenied, endOfFile, diskFull };
    CFileException(Cause cause, const QString& path, const QString& message)
        : CException(message), m_cause(cause), m_path(path) {}
    Cause GetCause() const { return m_cause; }
    const QString& GetPath() const { return m_path; }

private:
    Cause m_cause;
    QString m_path;
};

// Ends an operation quietly after it has shown its own message.
class CUserException : public CException {
public:
    CUserException() : CException(QStringLiteral("operation cancelled")) {}
};

// An automation refusal: a dispatch exception with code, string id and the
// 1-based position of the argument it concerns (0 when none).
class COleDispatchException : public CException {
public:
    COleDispatchException(int code, unsigned stringId, unsigned helpId, int argPosition, const QString& text)
        : CException(text), m_code(code), m_stringId(stringId), m_helpId(helpId), m_argPosition(argPosition) {}
    int GetCode() const { return m_code; }
    unsigned GetStringId() const { return m_stringId; }
    unsigned GetHelpId() const { return m_helpId; }
    int GetArgPosition() const { return m_argPosition; }

private:
    int m_code;
    unsigned m_stringId;
    unsigned m_helpId;
    int m_argPosition;
};

// The last resort of the command routing and the message delivery, called
// from a catch block with the exception in flight: ends any progress display
// left shown and tells the user what went wrong: the exception's message, or
// "an unexpected error" with the text of an exception the program does not
// know (nothing for a user exception, whose message has been shown). The
// open document is left as it is. Never throws.
void ReportEscapedException() noexcept;

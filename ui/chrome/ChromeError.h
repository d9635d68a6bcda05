#pragma once
// Failures of the window-chrome classes. They carry the object-error number (code added to
// 0x80040000), a source naming the program and a fixed description, like the errors that
// callers of these classes already expect.

#include <QString>
#include <stdexcept>

class ChromeError : public std::runtime_error
{
public:
    enum Code {
        CantSubclassWindow = 13081,
        MessageAlreadyHandled = 13082,
        InvalidWindow = 13083,
        CantModifyExternalWindow = 13084,
        TooManyTimers = 13651,
        CantCreateSystemTimer = 13652,
    };
    static constexpr quint32 ObjectErrorBase = 0x80040000u;

    explicit ChromeError(int code);

    int code() const { return m_code; }
    quint32 number() const { return ObjectErrorBase + quint32(m_code); }
    QString source() const { return m_source; }
    QString description() const { return m_description; }

    static QString descriptionFor(int code);
    // The executable's name followed by ".WindowProc".
    static QString errorSource();

private:
    int m_code;
    QString m_source;
    QString m_description;
};

[[noreturn]] void raiseChromeError(int code);

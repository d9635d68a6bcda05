#pragma once
// A run-time error that a component raises to its caller: the error number, the name of
// the component that raised it, and a description for the person reading it.

#include <QString>
#include <stdexcept>

class ComponentError : public std::runtime_error
{
public:
    ComponentError(qint32 number, const QString &source, const QString &description)
        : std::runtime_error(description.toStdString())
        , m_number(number)
        , m_source(source)
        , m_description(description)
    {
    }

    qint32 number() const { return m_number; }
    QString source() const { return m_source; }
    QString description() const { return m_description; }

private:
    qint32 m_number;
    QString m_source;
    QString m_description;
};

// A property was given a value outside its range.
constexpr qint32 kErrInvalidPropertyValue = 380;

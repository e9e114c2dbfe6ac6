/*
 * GoogleTest finds these overloads through the global namespace, where the Qt types live, when it
 * prints the values of a failed assertion.
 */
#pragma once

// Readable GoogleTest failure messages for Qt values.
#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QVariant &value, std::ostream *out)
{
    *out << "QVariant(" << value.metaType().name() << ", \"" << value.toString().toStdString()
         << "\")";
}

#pragma once

#include <QString>

namespace kd::frame {

// The reversible scrambling of passwords that other programs read from the shared tables
// (cash-register and employee passwords). Not a protection against anyone who has the key:
// our own log-in passwords are hashed instead. The key is a setting, by default the fixed
// one every reading program shares.
class Cript
{
public:
    static QString defaultKey();

    // An empty key falls back to the default one.
    explicit Cript(const QString &key = defaultKey());

    // The key from the settings file (section "Cript", key "Chave" of ini/com.ini), or the
    // default when the file or the key is missing.
    static Cript fromSettings(const QString &comIniPath);

    // "C" scrambles, "D" unscrambles (exactly those upper-case words); anything else, or an
    // empty `Src`, gives the empty text. Text that is not a scrambled form also gives it.
    QString operator()(const QString &Action, const QString &Src) const;

    // Two hexadecimal digits of a random start value, then two per character.
    QString scramble(const QString &plain) const;
    QString unscramble(const QString &scrambled) const;

private:
    QByteArray m_key;
};

} // namespace kd::frame

#pragma once

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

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

// Sets a shop's own key (section "Cript", key "Chave" of the settings file): every value kept
// in the scrambled form (the checkout operators' copies in UCTabUsers, the employees'
// passwords of c000008, the cash registers' passwords not yet hashed in c000045) is read with
// the key in use and scrambled again with the new one in one unit of work, then the key is
// written; a failure changes neither. Answers how many values were scrambled again. Throws
// kd::Error for a key shorter than 8 characters or with a line break, a settings file that
// cannot be written, or a database error.
int changeCriptKey(db::Connection &connection, const QString &comIniPath, const QString &newKey);

} // namespace kd::frame

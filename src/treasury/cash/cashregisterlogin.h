#pragma once

// The log-in to a cash register behind autentica_caixa: the typed code is zero-filled and
// looked up, the general cash "000099" must be open for an individual register (it may be
// logged into while closed, so that a closed day can be opened), and the password must
// match (the general cash of a fresh install has none: its first log-in sets it). On success the data module's qrcaixa_operador stands on the register, which is
// then the current register. Shows nothing: the window shows the texts below.

#include "treasury/cash/registerpasswords.h"

#include <QString>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cash {

class CashRegisterLogin
{
public:
    enum class Check {
        Nothing,       // "000000": nothing typed
        Unknown,       // unknownText(), asked Yes/No
        GeneralClosed, // generalClosedText()
        Chosen,        // the password is awaited
    };

    CashRegisterLogin(frame::Tfrmmodulo &modulo, RegisterPasswords passwords);

    // The show: reopens qrcaixa_operador with every register in code order; nothing chosen.
    void start();
    // Leaving the code field; *shown receives the zero-filled code.
    Check chooseRegister(const QString &typed, QString *shown = nullptr);
    // True when a register was chosen and the password is its own; qrcaixa_operador then
    // stands on it. A password still scrambled the old way is stored hashed at once.
    bool enter(const QString &password);

    const QString &chosen() const { return m_chosen; }

    // The general cash chosen and no password stored yet (a fresh install): its first
    // log-in sets one instead of checking one.
    bool needsFirstPassword() const;
    // Stores the general cash's first password hashed and logs in with it; qrcaixa_operador
    // then stands on it. False for an empty password, or when another workstation set one
    // meanwhile (that one must then be typed).
    bool setFirstPassword(const QString &password);

    static QString unknownText()
    {
        return QStringLiteral("Caixa não cadastrado!\nDeseja tentar outra vez?");
    }
    // Says which register to open first and where.
    static QString generalClosedText()
    {
        return QStringLiteral(
            "O Caixa Geral está fechado! Impossível acessar caixa individual!\nAbra primeiro o "
            "Caixa Geral: Financeiro | Livro Caixa, entre no caixa 000099 e escolha Menu | "
            "Abertura de Novo Caixa. Depois abra este caixa da mesma forma, entrando nele.");
    }
    static QString noCodeText()
    {
        return QStringLiteral("Informe o número do caixa!\nOs caixas são cadastrados em "
                              "Configurações | Operadores de Caixa.");
    }
    static QString wrongPasswordText(const QString &code)
    {
        return QStringLiteral("Senha incorreta para o caixa %1!\nA senha do caixa é cadastrada "
                              "em Configurações | Operadores de Caixa.")
            .arg(code);
    }

private:
    void storeHashed(const QString &password, const QString &old);

    frame::Tfrmmodulo &m_modulo;
    RegisterPasswords m_passwords;
    QString m_chosen;
};

} // namespace kd::cash

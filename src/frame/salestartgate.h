#pragma once

// The gate before a counter sale ("Vendas", F5): the data module is put into sale mode and the
// sale is booked only on an open cash register. With USA_CAIXA_PADRAO_USUARIO = 1 that is the
// logged-in user's default register (c000003.COD_CAIXA), on which qrcaixa_operador is placed
// before its state is read; otherwise the register the operator logs into. A shop that lacks
// what every sale needs (an active seller, a cash register with a password, a payment
// condition) is told which one and gets its register opened.

#include <QString>

#include <functional>

class QWidget;

namespace kd::frame {

class Tfrmmodulo;

class SaleStartGate
{
public:
    struct Hooks
    {
        QWidget *owner = nullptr;
        // The log-in name of the session's user (c000003.USUARIO).
        QString currentLogin;
        // The cash-register log-in; empty: no register can be accepted.
        std::function<bool(QWidget *owner, const QString &funcao, int nivel)> autenticaCaixa;
        // Opens the sale start window modally.
        std::function<void()> openSaleStart;
        // Opens a register window by its class name, modally.
        std::function<void(const QString &formClass)> openRegister;
    };

    SaleStartGate(Tfrmmodulo &modulo, Hooks hooks);

    // True when the sale start was opened.
    bool run();

    static QString noDefaultRegisterText()
    {
        return QStringLiteral(
            "Voce não possui um caixa padrão! Favor verificar com o Administrador!");
    }
    static QString closedRegisterText()
    {
        return QStringLiteral("Este caixa está fechado! Favor verificar...");
    }
    // The register logged into is closed: why the sale does not start and how to open it.
    static QString generalCashClosedText()
    {
        return QStringLiteral(
            "O Caixa Geral está fechado! Nenhuma venda pode ser feita.\nPara abri-lo: "
            "Financeiro | Livro Caixa, entre no caixa 000099 e escolha Menu | Abertura de "
            "Novo Caixa.");
    }
    static QString registerClosedText()
    {
        return QStringLiteral(
            "Este caixa está fechado! Nenhuma venda pode ser feita nele.\nPara abri-lo: "
            "Financeiro | Livro Caixa, entre neste caixa e escolha Menu | Abertura de Novo "
            "Caixa.");
    }

    // What a sale needs and the shop lacks: the message and the register that supplies it.
    struct Missing
    {
        QString text;
        QString formClass;
    };
    // Empty text when nothing is missing.
    Missing missingPrerequisite() const;

private:
    QString defaultRegisterOfUser() const;
    // False when the register has no row.
    bool placeOnRegister(const QString &code);
    bool openIfRegisterOpen();

    Tfrmmodulo &m_modulo;
    Hooks m_hooks;
};

} // namespace kd::frame

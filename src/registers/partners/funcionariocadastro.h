#pragma once

#include "frame/cript.h"

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::partners {

// What the employee register asks of the employees table (c000008) and of the tables that
// name an employee, apart from the window. Database errors throw kd::db::Error.
class FuncionarioCadastro
{
public:
    FuncionarioCadastro(db::Connection &conexao, frame::Cript cript);

    const frame::Cript &cript() const { return m_cript; }

    // A new point-of-sale password of `digits` random decimal digits, in clear, that no
    // other employee (codigo excluded) has. Stored passwords are scrambled with a random
    // start, so they are compared unscrambled. Empty when every such password is taken.
    QString gerarSenha(int digits, const QString &codigo) const;

    // Why the employee may not be deleted: the message naming the sales, purchases or
    // service orders that refer to it; empty when none does.
    QString impedimentoExclusao(const QString &codigo) const;

private:
    db::Connection &m_conexao;
    frame::Cript m_cript;
};

} // namespace kd::partners

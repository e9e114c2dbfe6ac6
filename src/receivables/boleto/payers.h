#pragma once

#include <QList>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables::boleto {

// A customer as the stand-alone slip form offers it.
struct Pagador
{
    QString codigo;
    QString nome;
    QString cpf;
    QString endereco;
    QString bairro;
    QString cidade;
    QString uf;
    QString cep;

    // name + "       CPF/CNPJ: " + CPF, as the "SACADO" field shows it.
    QString linhaSacado() const;
    // address + ", " + district + " - " + city + "/" + state + "   CEP: " + CEP.
    QString linhaEndereco() const;
};

// Every customer, by name.
QList<Pagador> listarPagadores(db::Connection &connection);

} // namespace kd::receivables::boleto

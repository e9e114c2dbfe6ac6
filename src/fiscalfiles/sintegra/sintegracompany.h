#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::fiscalfiles::sintegra {

// The informant of a Sintegra file: the columns of its row of c000004 that the run, the
// header records and the fills read, as stored (an empty column gives an empty text).
struct SintegraCompany
{
    QString CODIGO;
    QString CNPJ;
    QString IE;
    QString FILIAL;
    QString CIDADE;
    QString UF;
    QString FAX;
    QString ENDERECO;
    QString NUMERO;
    QString COMPLEMENTO;
    QString BAIRRO;
    QString CEP;
    QString RESPONSAVEL;
    QString TELEFONE;
    QString ECF;
    QString CONTRIBUINTE_IPI;
    QString SUBSTITUTO_TRIBUTARIO;

    // A flag counts as set only when it is exactly "S".
    bool ecf() const { return ECF == QLatin1String("S"); }
    bool contribuinteIpi() const { return CONTRIBUINTE_IPI == QLatin1String("S"); }
    bool substitutoTributario() const { return SUBSTITUTO_TRIBUTARIO == QLatin1String("S"); }

    // The company of that code; throws db::Error on a database failure and
    // std::runtime_error when there is no such company.
    static SintegraCompany read(db::Connection &connection, const QString &codigo);
};

} // namespace kd::fiscalfiles::sintegra

namespace kd::fiscalfiles::sintegra {

// The companies of c000004 for the company box: code and name, by code.
QList<QPair<QString, QString>> sintegraCompanies(db::Connection &connection);

} // namespace kd::fiscalfiles::sintegra

#pragma once

// What the quote's text layouts print, gathered once from the saved quote, the customer block
// and the issuer, so that each layout is a pure function of it.

#include "quotes/quotedraft.h"

#include <QString>
#include <QTime>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::quotes::printing {

// The customer as the quote printouts show it: the register row, or "CLIENTE ESPECIAL" for
// the walk-in customer "S/CLIE".
struct QuoteCustomerBlock
{
    QString codigo, nome, endereco, bairro, cidade, uf, cep, telefone, cpf, rg;
};

inline const QString kWalkInCustomer = QStringLiteral("S/CLIE");

QuoteCustomerBlock customerBlock(db::Connection &connection, const QString &codcliente);

// The data module's qrcliente on the quote's customer, and that customer's block.
QuoteCustomerBlock positionCustomer(frame::Tfrmmodulo &modulo, const QString &quote);

struct QuoteIssuer
{
    QString fantasia, endereco, cidade, cep, telefone;
};

struct QuotePrintData
{
    QuoteDraft quote;
    QString vendedor; // the seller's name
    QuoteCustomerBlock customer;
    QuoteIssuer issuer;
    QString mascaraValor = QStringLiteral("###,###,##0.00");
    QString mascaraQtde = QStringLiteral("###,##0.000");
    QTime hora;         // printed on the roll's header
    int subirPapel = 0; // BOBINA_SUBIRPAPEL
    int codePage = 437; // the text printer's, VENDA_PAGINA_CODIGO
};

// A date as the text printouts show it ("dd/MM/yyyy"); empty for none.
QString printDate(const QDate &date);

// The saved quote of that code with the data module's issuer and masks; the customer block
// is the caller's (the windows fill it when shown).
QuotePrintData loadPrintData(frame::Tfrmmodulo &modulo, const QString &quote,
                             const QuoteCustomerBlock &customer);

} // namespace kd::quotes::printing

/*
 * Builds fixed delivery notes for layout tests: saleNote fills a complete note tied to a sale, and
 * avulsaNote takes that same note and blanks what belongs to the sale.
 */
#pragma once

// Delivery notes as the two delivery windows hand them to the layouts.

#include "salefixture.h"

#include "salesdocs/delivery/deliverynote.h"

namespace kd::testing {

inline salesdocs::DeliveryLine noteLine(int n, const QString &produto, double entregue,
                                        double vendido = 10.0)
{
    return {QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')),
            QStringLiteral("%1").arg(100 + n),
            produto,
            QStringLiteral("UN"),
            vendido,
            entregue};
}

inline salesdocs::DeliveryNoteContext saleNote(int items)
{
    salesdocs::DeliveryNoteContext n;
    n.saleCode = QStringLiteral("123");
    n.saleDate = QStringLiteral("05/03/2022");
    n.caixa = QStringLiteral("000001");
    n.vendedor = QStringLiteral("JOSE CARLOS");
    n.customerCode = QStringLiteral("45");
    n.customerName = QStringLiteral(u"JOÃO DA SILVA");
    // A reference, so the assignments below fill the note itself.
    salesdocs::DeliveryNoteCustomer &c = n.cliente;
    c.codigo = QStringLiteral("000045");
    c.nome = n.customerName;
    c.endereco = QStringLiteral("RUA B, 45");
    c.bairro = QStringLiteral("CENTRO");
    c.cidade = QStringLiteral("CAMPINAS");
    c.uf = QStringLiteral("SP");
    c.cep = QStringLiteral("13010-000");
    c.telefone1 = QStringLiteral("3232-1010");
    c.celular = QStringLiteral("99999-0000");
    c.complemento = QStringLiteral(u"PRÓXIMO À PRAÇA");
    // Delivered quantities cycle through 2.5, 3.5 and 1.5, all below the 10 sold. Zero items gives
    // a note without lines.
    for (int i = 1; i <= items; ++i)
        n.lines << noteLine(i, QStringLiteral("PRODUTO %1").arg(i), i % 3 + 1.5);
    n.emitente = {QStringLiteral("LOJA MODELO"), QStringLiteral("(11) 3333-4444"),
                  QStringLiteral("RUA DAS FLORES, 100"), QStringLiteral("SAO PAULO/SP"),
                  QStringLiteral("01001-000")};
    n.mascaraQtde = QStringLiteral("###,##0.000");
    // A fixed time keeps the output the same on every run.
    n.clock = [] { return QDateTime(QDate(2022, 3, 7), QTime(9, 5, 41)); };
    return n;
}

inline salesdocs::DeliveryNoteContext avulsaNote(int items)
{
    salesdocs::DeliveryNoteContext n = saleNote(items);
    n.avulsa = true;
    n.saleCode.clear();
    n.saleDate.clear();
    n.caixa.clear();
    n.vendedor.clear();
    // Takes the padded "000045" in place of the sale's "45".
    n.customerCode = n.cliente.codigo;
    return n;
}

} // namespace kd::testing

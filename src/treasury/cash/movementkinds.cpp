/*
 * Answers questions about a movement kind from its integer code alone: its caption, whether it
 * moves the drawer and which setting names its account. The lookups share no state, so a new code
 * has to be entered separately in the caption table and in each switch that concerns it. A code
 * left out of one of them raises no error: it gets empty text or false.
 */
#include "treasury/cash/movementkinds.h"

#include <QHash>

namespace kd::cash {

namespace {

const QHash<int, QString> &captions()
{
    // Being local to the function, the table is built on the first call and not at program start;
    // later calls share it.
    static const QHash<int, QString> table = {
        {0, QStringLiteral("IMPLANTAÇÃO DE SALDO")},
        {1, QStringLiteral("LANCTO. ENTRADA")},
        {2, QStringLiteral("LANCTO. SAÍDA")},
        {3, QStringLiteral("VENDA DINHEIRO")},
        {4, QStringLiteral("VENDA CREDIÁRIO")},
        {5, QStringLiteral("VENDA CHEQUE À VISTA")},
        {6, QStringLiteral("VENDA CHEQUE À PRAZO")},
        {7, QStringLiteral("VENDA CARTÃO CRÉDITO")},
        {8, QStringLiteral("VENDA CARTÃO DÉBITO")},
        {9, QStringLiteral("RECEBTO. DINHEIRO")},
        {10, QStringLiteral("RECEBTO. CHEQUE A.V.")},
        {11, QStringLiteral("RECEBTO. CHEQUE A.P.")},
        {12, QStringLiteral("RECEBTO. CARTAO")},
        {13, QStringLiteral("RECEBTO. JUROS")},
        {14, QStringLiteral("DESCONTO NO RECEBTO")},
        {15, QStringLiteral("RECEBTO. BOLETO")},
        {16, QStringLiteral("OUTRAS ENTRADAS")},
        {17, QStringLiteral("OUTRAS SAÍDAS")},
        {18, QStringLiteral("O.S. DINHEIRO")},
        {19, QStringLiteral("O.S. CREDIÁRIO")},
        {20, QStringLiteral("O.S. CHEQUE À VISTA")},
        {21, QStringLiteral("O.S. CHEQUE À PRAZO")},
        {22, QStringLiteral("O.S. CARTÃO CRÉDITO")},
        {23, QStringLiteral("O.S. CARTÃO DÉBITO")},
        {25, QStringLiteral("PAGTO - CAIXA")},
        {26, QStringLiteral("PAGTO - BANCO")},
        {27, QStringLiteral("PAGTO - CHEQUE TERC.")},
        {40, QStringLiteral("VENDA CONVÊNIO")},
        {41, QStringLiteral("VENDA CONVÊNIO VIDALINK")},
        {42, QStringLiteral("VENDA FINANCEIRA")},
    };
    return table;
}

} // namespace

QString movementCaption(int kind)
{
    // value() gives a default-constructed QString for a missing key and inserts nothing: 25
    // answers "PAGTO - CAIXA", 24 an empty string.
    return captions().value(kind);
}

bool movesDrawer(int kind)
{
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 9:
    case 18:
    case 25:
        return true;
    // Sales by card (7, 8) or cheque (5, 6) end here along with unknown codes.
    default:
        return false;
    }
}

QString defaultAccountSetting(int kind)
{
    switch (kind) {
    case 3:
    case 5:
        return QStringLiteral("PLANO_VENDA_AV");
    case 4:
    case 6:
    case 7:
    case 8:
    case 40:
    case 42:
        return QStringLiteral("PLANO_VENDA_AP");
    case 18:
    case 20:
        return QStringLiteral("PLANO_OS_AV");
    case 19:
    case 21:
    case 22:
    case 23:
        return QStringLiteral("PLANO_OS_AP");
    default:
        return {};
    }
}

} // namespace kd::cash

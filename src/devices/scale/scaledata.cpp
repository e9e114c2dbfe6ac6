/*
 * Builds the scale export's product list from three datasets. Products and recipes must be open
 * before the read, which opens the nutrition rows itself. Recipe texts and nutrition are first
 * indexed in memory by code, then joined in one pass over the products. Products and recipes end
 * back on their first row, while the nutrition cursor is left past its last one.
 */
#include "devices/scale/scaledata.h"

#include "platform/db/dataset.h"

#include <QHash>

namespace kd::devices {

namespace {

// Positional: entry i fills valores[i], so reordering the names moves values to other slots, and
// the table needs at least as many entries as valores has.
const char *const kNutritionColumns[] = {"VALOR_CALORICO",
                                         "VALOR_CALORICO_VD",
                                         "CARBOIDRATOS",
                                         "CARBOIDRATOS_VD",
                                         "PROTEINAS",
                                         "PROTEINAS_VD",
                                         "GORDURASTOTAIS",
                                         "GORDURASTOTAIS_VD",
                                         "GORDURASSATURADAS",
                                         "GORDURASSATURADAS_VD",
                                         "COLESTEROL",
                                         "COLESTEROL_VD",
                                         "FIBRA",
                                         "FIBRA_VD",
                                         "CALCIO",
                                         "CALCIO_VD",
                                         "FERRO",
                                         "FERRO_VD",
                                         "SODIO",
                                         "SODIO_VD"};

// The four decimals written in tenths.
bool balancaDecimal(const char *column)
{
    // Whole names are compared, so CALCIO matches while CALCIO_VD does not and is passed on as
    // trimmed text.
    const QLatin1String c(column);
    return c == QLatin1String("GORDURASTOTAIS") || c == QLatin1String("GORDURASSATURADAS")
           || c == QLatin1String("CALCIO") || c == QLatin1String("FERRO");
}

ScaleNutrition balancaNutrition(const db::Dataset &d)
{
    ScaleNutrition n;
    n.porcao = d.field(QStringLiteral("PORCAO")).asString();
    for (std::size_t i = 0; i < n.valores.size(); ++i) {
        const db::Field f = d.field(QString::fromLatin1(kNutritionColumns[i]));
        // A null in one of the tenths columns is formatted as zero, while a null in another column
        // becomes an empty string.
        if (balancaDecimal(kNutritionColumns[i]))
            n.valores[i] = decimalEmDecimos(f.isNull() ? 0.0 : f.asDouble());
        else
            n.valores[i] = f.isNull() ? QString() : f.asString().trimmed();
    }
    return n;
}

} // namespace

void openScaleProducts(db::Dataset &qrproduto)
{
    // The dataset is shared, so whatever selection it was on is closed before the new one is set.
    qrproduto.close();
    // Only the columns the export reads: the product table is wide, and all of it for 20,000
    // products takes seconds.
    qrproduto.setSql(QStringLiteral(
        "SELECT CODIGO, CODBARRA, PRODUTO, UNIDADE, PRECOVENDA, PRECO_PROMOCAO, DATA_PROMOCAO, "
        "FIM_PROMOCAO, VALIDADE, CODRECEITA, SITUACAO, USA_BALANCA FROM C000025 "
        "WHERE SITUACAO = 0 AND USA_BALANCA = 1 ORDER BY CODIGO"));
    qrproduto.open();
    qrproduto.first();
}

void openScaleRecipes(db::Dataset &qrreceita)
{
    qrreceita.close();
    qrreceita.setSql(QStringLiteral("SELECT * FROM C000024 ORDER BY CODIGO"));
    qrreceita.open();
}

QList<ScaleProduct> readScaleProducts(db::Dataset &p, db::Dataset &qrreceita, db::Dataset &qrnutri,
                                      const QDate &hoje)
{
    QHash<QString, QString> receitas;
    {
        const db::Field codigo = qrreceita.field(QStringLiteral("CODIGO"));
        const db::Field receita = qrreceita.field(QStringLiteral("RECEITA"));
        // A later row replaces an earlier one with the same code, the opposite of the nutrition
        // rows below, where the first is kept.
        for (qrreceita.first(); !qrreceita.eof(); qrreceita.next())
            receitas.insert(codigo.asString(), receita.asString());
        qrreceita.first();
    }

    // One statement for every product's facts, the first row of each kept, in place of a
    // query per product.
    QHash<QString, ScaleNutrition> nutricao;
    qrnutri.close();
    // The inner SELECT repeats the filter of openScaleProducts; change both together, or some
    // products lose their nutrition facts. The ordering by CODIGO within a product decides which
    // row counts as the first.
    qrnutri.setSql(QStringLiteral("SELECT * FROM C000028 WHERE CODPRODUTO IN (SELECT CODIGO "
                                  "FROM C000025 WHERE SITUACAO = 0 AND USA_BALANCA = 1) "
                                  "ORDER BY CODPRODUTO, CODIGO"));
    qrnutri.open();
    {
        const db::Field codproduto = qrnutri.field(QStringLiteral("CODPRODUTO"));
        for (qrnutri.first(); !qrnutri.eof(); qrnutri.next()) {
            const QString code = codproduto.asString();
            if (!nutricao.contains(code))
                nutricao.insert(code, balancaNutrition(qrnutri));
        }
    }

    // The fields are looked up by name once, before the loop, and then read from whichever row the
    // cursor is on.
    const db::Field codigo = p.field(QStringLiteral("CODIGO"));
    const db::Field codbarra = p.field(QStringLiteral("CODBARRA"));
    const db::Field produto = p.field(QStringLiteral("PRODUTO"));
    const db::Field unidade = p.field(QStringLiteral("UNIDADE"));
    const db::Field precovenda = p.field(QStringLiteral("PRECOVENDA"));
    const db::Field promocao = p.field(QStringLiteral("PRECO_PROMOCAO"));
    const db::Field dataPromocao = p.field(QStringLiteral("DATA_PROMOCAO"));
    const db::Field fimPromocao = p.field(QStringLiteral("FIM_PROMOCAO"));
    const db::Field validade = p.field(QStringLiteral("VALIDADE"));
    const db::Field codreceita = p.field(QStringLiteral("CODRECEITA"));
    QList<ScaleProduct> products;
    products.reserve(p.recordCount());
    for (p.first(); !p.eof(); p.next()) {
        ScaleProduct s;
        s.codigo = codigo.asString();
        s.codbarra = codbarra.asString().trimmed();
        s.produto = produto.asString();
        s.unidade = unidade.asString().trimmed();
        // A null price is passed as 0.0 and a null date as an invalid QDateTime; precoDoDia
        // chooses between the sale and the promotional price for the day `hoje`.
        s.preco = precoDoDia(precovenda.isNull() ? 0.0 : precovenda.asDouble(),
                             promocao.isNull() ? 0.0 : promocao.asDouble(),
                             dataPromocao.isNull() ? QDateTime() : dataPromocao.asDateTime(),
                             fimPromocao.isNull() ? QDateTime() : fimPromocao.asDateTime(), hoje);
        s.validade = validade.asString().trimmed();
        s.codreceita = codreceita.asString().trimmed();
        // A code with no matching recipe leaves the text empty but stays set, and exportFilizola
        // writes its recipe line on the strength of the code alone.
        if (!s.codreceita.isEmpty())
            s.receita = receitas.value(s.codreceita);
        const auto n = nutricao.constFind(s.codigo);
        // A product without a nutrition row keeps nutricao unset, which exportFilizola takes as
        // the sign to write no nutrition line.
        if (n != nutricao.constEnd())
            s.nutricao = *n;
        products.append(s);
    }
    p.first();
    return products;
}

} // namespace kd::devices

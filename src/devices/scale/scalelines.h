#pragma once

// The records of the scale makers' loading programs: each builder returns one line without
// its CR LF. Prices and decimals are written in fixed pt-BR form, never the workstation's.

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace kd::devices {

// Nutrition facts of a product, already as the texts of the file: the integers as stored,
// the four decimals (fats, saturated fats, calcium, iron) in tenths.
struct ScaleNutrition
{
    QString porcao;
    // VALOR_CALORICO, VALOR_CALORICO_VD, CARBOIDRATOS, CARBOIDRATOS_VD, PROTEINAS,
    // PROTEINAS_VD, GORDURASTOTAIS, GORDURASTOTAIS_VD, GORDURASSATURADAS,
    // GORDURASSATURADAS_VD, COLESTEROL, COLESTEROL_VD, FIBRA, FIBRA_VD, CALCIO, CALCIO_VD,
    // FERRO, FERRO_VD, SODIO, SODIO_VD.
    std::array<QString, 20> valores;
};

// One product as the scale files see it.
struct ScaleProduct
{
    QString codigo;
    QString codbarra;
    QString produto;
    QString unidade;
    double preco = 0; // the price of the day (precoDoDia)
    QString validade;
    QString codreceita;
    QString receita; // RECEITA of the product's recipe; empty when none
    std::optional<ScaleNutrition> nutricao;
};

// Fill text appended (direita) or put in front (esquerda) until the text has at least
// `width` characters; a longer text is kept whole.
QString completa_direita(const QString &text, int width, const QString &fill);
QString completa_esquerda(const QString &text, int width, const QString &fill);

// The promotion price when it is not 0 and `today` lies within its period (dates compared
// with today at 00:00), else the sale price.
double precoDoDia(double precovenda, double precoPromocao, const QDateTime &dataPromocao,
                  const QDateTime &fimPromocao, const QDate &today);

// The price as its cents in plain digits ("1250", "123456").
QString precoEmCentavos(double preco);
// A decimal in tenths without the comma ("###0.0": 2,5 -> "25").
QString decimalEmDecimos(double value);

// Weighed unless the distinction is asked and the unit is "UN", "Un" or "un".
bool pesado(const QString &unidade, bool distinguir);

QString filizolaProductLine(const ScaleProduct &p, bool distinguir);
QString filizolaSectorLine(const ScaleProduct &p);
QString filizolaRecipeLine(const ScaleProduct &p);
QString filizolaNutritionLine(const ScaleProduct &p);
QString toledoItemLine(const ScaleProduct &p, bool distinguir, bool mgv5);

// Filizola takes only codes of 1 to 5 characters.
bool filizolaTakes(const ScaleProduct &p);
// Whether the code and the price fit their zero-filled fields; a wider value would shift
// every later field of the line.
bool filizolaFits(const ScaleProduct &p);
bool toledoFits(const ScaleProduct &p);

} // namespace kd::devices

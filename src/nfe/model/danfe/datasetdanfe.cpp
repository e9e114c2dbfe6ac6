/*
 * Keeps a named table of typed fields and rows in memory for the DANFE. Fields are defined first;
 * then each record is opened with Append, filled with SetValor and stored with Post, or dropped
 * with Cancel. Until Post, the record lives in m_registro, apart from the rows in m_linhas. Both
 * follow the order of m_campos, so one field index serves them both.
 */
#include "nfe/model/danfe/datasetdanfe.h"

#include <QDateTime>

namespace kd::nfe::danfe {

TDataSetDANFE::TDataSetDANFE(QString nome, std::vector<TDefCampo> campos)
    : m_nome(std::move(nome))
{
    DefinirCampos(std::move(campos));
}

void TDataSetDANFE::DefinirCampos(std::vector<TDefCampo> campos)
{
    // Rows and any open record are laid out by the old fields, so they go before the fields
    // change.
    Close();
    m_campos = std::move(campos);
    m_indice.clear();
    // Keys are lower case, so lookups ignore case. If two names differ only in case, the later
    // field takes the key.
    for (int i = 0; i < int(m_campos.size()); ++i)
        m_indice.insert(m_campos[std::size_t(i)].Nome.toLower(), i);
    m_linhas = report::RowSet();
}

const TDefCampo *TDataSetDANFE::Campo(const QString &nome) const
{
    // The pointer leads into m_campos and is valid only until the fields are next defined.
    const int i = fieldIndex(nome);
    return i < 0 ? nullptr : &m_campos[std::size_t(i)];
}

int TDataSetDANFE::fieldIndex(const QString &name) const
{
    return m_indice.value(name.toLower(), -1);
}

QStringList TDataSetDANFE::nomesDosCampos() const
{
    QStringList nomes;
    for (const auto &c : m_campos)
        nomes << c.Nome;
    return nomes;
}

void TDataSetDANFE::Close()
{
    m_ativo = false;
    m_editando = false;
    m_registro.clear();
    m_linhas = report::RowSet();
}

void TDataSetDANFE::CreateDataSet()
{
    // Reopening starts empty: stored rows and an unposted record are lost, while the field
    // definitions stay.
    Close();
    m_linhas = report::RowSet(nomesDosCampos());
    m_ativo = true;
}

void TDataSetDANFE::Append()
{
    if (!m_ativo)
        CreateDataSet();
    // An open record is stored, not lost, when the next one begins.
    if (m_editando)
        Post();
    // One null value per field, so SetValor can write by index and unfilled fields stay null.
    m_registro = QVariantList(qsizetype(m_campos.size()));
    m_editando = true;
}

void TDataSetDANFE::Post()
{
    // A repeated Post adds no blank row.
    if (!m_editando)
        return;
    m_linhas.appendRow(m_registro);
    m_registro.clear();
    m_editando = false;
    m_linhas.first();
}

void TDataSetDANFE::Cancel()
{
    m_registro.clear();
    m_editando = false;
}

void TDataSetDANFE::SetValor(const QString &campo, const QVariant &valor)
{
    const int i = fieldIndex(campo);
    Q_ASSERT_X(i >= 0, "TDataSetDANFE::SetValor", qPrintable(m_nome + QLatin1Char('.') + campo));
    // An unknown field stops a build with assertions on; otherwise it is ignored, as is a write
    // with no open record.
    if (i < 0 || !m_editando)
        return;
    const TDefCampo &def = m_campos[std::size_t(i)];
    QVariant &destino = m_registro[i];
    // Null is kept as null; the conversions below would turn it into 0, False or empty text.
    if (!valor.isValid() || valor.isNull()) {
        destino = QVariant();
        return;
    }
    switch (def.Tipo) {
    case TTipoCampo::Texto:
        // Text is cut to the field's size: "ABCDEF" in a field of 4 becomes "ABCD".
        destino = valor.toString().left(def.Tamanho);
        break;
    case TTipoCampo::Float:
        // Text that is not a number becomes 0, and the decimal sign is a point: "1.5" gives 1.5,
        // "1,5" gives 0.
        destino = valor.toDouble();
        break;
    case TTipoCampo::Inteiro:
        destino = valor.toInt();
        break;
    case TTipoCampo::DataHora:
        destino = valor.toDateTime();
        break;
    case TTipoCampo::Booleano:
        destino = valor.toBool();
        break;
    case TTipoCampo::Blob:
    case TTipoCampo::Grafico:
        destino = valor.toByteArray();
        break;
    }
}

QVariant TDataSetDANFE::Valor(const QString &campo) const
{
    const int i = fieldIndex(campo);
    if (i < 0)
        return QVariant();
    // While a record is open its unposted values are read, not those of a stored row.
    if (m_editando)
        return m_registro.value(i);
    return m_linhas.value(i);
}

QVariant TDataSetDANFE::Valor(int registro, const QString &campo) const
{
    return m_linhas.at(registro, campo);
}

QString TDataSetDANFE::Despejo() const
{
    QString texto;
    // Only stored rows are listed; an open record is left out until Post.
    for (int r = 0; r < m_linhas.rowCount(); ++r) {
        for (const auto &c : m_campos) {
            const QVariant v = m_linhas.at(r, c.Nome);
            QString valor;
            // A null field still gets its line, with nothing after the equals sign.
            if (!v.isNull()) {
                switch (c.Tipo) {
                case TTipoCampo::Float:
                    // Four fixed decimals keep the output uniform: 12.5 becomes "12.5000".
                    valor = QString::number(v.toDouble(), 'f', 4);
                    break;
                case TTipoCampo::DataHora:
                    valor = v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
                    break;
                case TTipoCampo::Booleano:
                    valor = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
                    break;
                case TTipoCampo::Blob:
                case TTipoCampo::Grafico:
                    valor = QString::fromLatin1(v.toByteArray().toHex());
                    break;
                default:
                    valor = v.toString();
                    break;
                }
            }
            // Line breaks inside a value stay visible in the one-line form.
            valor.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
            valor.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            texto += m_nome + QLatin1Char('.') + c.Nome + QLatin1Char('=') + valor
                     + QLatin1Char('\n');
        }
    }
    return texto;
}

} // namespace kd::nfe::danfe

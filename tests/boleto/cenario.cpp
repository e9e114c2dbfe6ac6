/*
 * Supplies the sample beneficiary and titles, the file comparisons and the artifact store used by
 * the bank tests. A test fills a session with the sample data and has a file written;
 * guardarRemessa copies it to the test's folder and passes its bytes through faltasDaRemessa,
 * which checks the format without a golden. diferencasPosicionais compares a file with its golden
 * and reports the differing fields. Both checks return text, empty when there is nothing to
 * report. Positions count from 1 and include both ends, so slices start at de - 1.
 */
#include "cenario.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

namespace kd::boleto::testing {

// The bank is chosen before the beneficiary is filled in, the same order as in the other bank
// fixtures.
void prepararBradesco(TFisBoleto &boleto)
{
    boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobBradesco);
    preencherCedente(boleto);
}

// Values that tests expect digit by digit in their files, so a change here also means new goldens.
// Single tests replace fields afterwards, such as the agency or the account digit.
void preencherCedente(TFisBoleto &boleto)
{
    TFisCedente &c = boleto.Cedente();
    c.TipoInscricao = TFisPessoa::pOutras;
    c.Nome = QStringLiteral("Loja Exemplo Comércio Ltda");
    // Given with punctuation; the records carry the 14 bare digits.
    c.setCNPJCPF(QStringLiteral("11.222.333/0001-81"));
    c.setAgencia(QStringLiteral("1234"));
    c.AgenciaDigito = QStringLiteral("5");
    c.setConta(QStringLiteral("12345"));
    c.ContaDigito = QStringLiteral("6");
    c.CodigoCedente = QStringLiteral("4567890");
}

// The title of a person: 150,00 with a 2 % fine and daily interest, but no date for the fine, no
// protest and no discount. The reference is to the entry in the session's list, so callers adjust
// it in place before writing.
TFisTitulo &tituloPessoa(TFisBoleto &boleto)
{
    TFisTitulo &t = boleto.CriarTituloNaLista();
    t.setVencimento(QDate(2022, 5, 19));
    t.DataDocumento = QDate(2022, 5, 10);
    t.NumeroDocumento = QStringLiteral("000123-1");
    t.SeuNumero = QStringLiteral("REC000123");
    t.setCarteira(QStringLiteral("9"));
    t.setNossoNumero(QStringLiteral("2"));
    t.setValorDocumento(150.00);
    t.PercentualMulta = 2;
    t.ValorMoraJuros = 0.05;
    t.DataMoraJuros = QDate(2022, 5, 20);
    t.Sacado.NomeSacado = QStringLiteral("Maria da Conceição");
    t.Sacado.CNPJCPF = QStringLiteral("12345678909");
    t.Sacado.Logradouro = QStringLiteral("Rua das Flores");
    t.Sacado.Numero = QStringLiteral("100");
    // The line break exercises the cleaning of text: it must reach a record as blanks.
    t.Sacado.Complemento = QStringLiteral("Apto 5\r\nFundos");
    t.Sacado.Bairro = QStringLiteral("Centro");
    t.Sacado.Cidade = QStringLiteral("São Paulo");
    t.Sacado.UF = QStringLiteral("SP");
    t.Sacado.CEP = QStringLiteral("01310-100");
    t.Mensagem << QStringLiteral("Referente à compra 123");
    return t;
}

// The counterpart with a company as payer: protest given as a number of days, a dated discount,
// and no fine or interest set.
TFisTitulo &tituloEmpresa(TFisBoleto &boleto)
{
    TFisTitulo &t = boleto.CriarTituloNaLista();
    t.DiasDeProtesto = 5;
    t.setVencimento(QDate(2022, 6, 20));
    t.DataDocumento = QDate(2022, 5, 10);
    t.NumeroDocumento = QStringLiteral("000124-1");
    t.EspecieDoc = QStringLiteral("dm");
    t.setCarteira(QStringLiteral("09"));
    t.setNossoNumero(QStringLiteral("3"));
    // Rounded to 2,68 when set, so a total of both titles is 152,68.
    t.setValorDocumento(2.675);
    t.ValorDesconto = 0.5;
    t.DataDesconto = QDate(2022, 6, 10);
    t.Sacado.Pessoa = TFisPessoa::pJuridica;
    t.Sacado.NomeSacado = QStringLiteral("Padaria Pão Quente Ltda");
    t.Sacado.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    t.Sacado.Logradouro = QStringLiteral("Av. Afonso Pena");
    t.Sacado.Numero = QStringLiteral("1500");
    t.Sacado.Bairro = QStringLiteral("Centro");
    t.Sacado.Cidade = QStringLiteral("Belo Horizonte");
    t.Sacado.UF = QStringLiteral("MG");
    t.Sacado.CEP = QStringLiteral("30130-010");
    t.Mensagem << QStringLiteral("Pedido 77");
    return t;
}

QString golden(const QString &nome)
{
    // The macro is joined to the literal beside it at compile time, so it has to expand to a
    // string literal.
    return QStringLiteral(KARDOMIR_FIXTURES "/boleto/") + nome;
}

QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    // A file that cannot be opened looks the same as an empty one: a golden then differs from any
    // file with content, and a table has no entries.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

namespace {

// One named field of a record.
struct Campo
{
    int de;
    int ate;
    std::string nome;
};

// Reads a table of tab-separated rows: record kind, first position, last position, name. Comments,
// blank rows and rows without exactly four columns are skipped. Rows of the same kind gather under
// one key in the order of the table, which is also the order of the report.
std::map<std::string, std::vector<Campo>> lerCampos(const QString &arquivo)
{
    std::map<std::string, std::vector<Campo>> campos;
    const QStringList linhas = QString::fromUtf8(lerArquivo(golden(arquivo))).split(u'\n');
    for (const QString &linha : linhas) {
        if (linha.startsWith(u'#') || linha.trimmed().isEmpty())
            continue;
        const QStringList p = linha.split(u'\t');
        if (p.size() == 4)
            campos[p[0].toStdString()].push_back(
                {p[1].toInt(), p[2].toInt(), p[3].trimmed().toStdString()});
    }
    return campos;
}

// Gives the key under which the tables list a record. At a size of exactly 240 it is the character
// in position 8, and a detail 3 also takes its segment letter from position 14, as in 3P. Other
// sizes give their first character, and an empty line gives a question mark.
std::string tipoRegistro(const QByteArray &linha)
{
    if (linha.size() == 240) {
        std::string tipo(1, linha.at(7));
        if (tipo == "3")
            tipo += linha.at(13);
        return tipo;
    }
    return std::string(1, linha.isEmpty() ? '?' : linha.at(0));
}

} // namespace

// Equal files return at once, before the table is read. Otherwise lines are paired by index, so
// one missing record makes those after it differ as well; the line counts reported first help to
// recognise that.
std::string diferencasPosicionais(const QByteArray &esperado, const QByteArray &obtido,
                                  const QString &campos)
{
    if (esperado == obtido)
        return std::string();
    const auto tabela = lerCampos(campos);
    const QList<QByteArray> e = esperado.split('\n');
    const QList<QByteArray> o = obtido.split('\n');
    std::ostringstream out;
    // The final line break leaves an empty last element in each list, hence the minus one.
    if (e.size() != o.size())
        out << "linhas: esperadas " << e.size() - 1 << ", obtidas " << o.size() - 1 << "\n";
    // Stops at the shorter file, so neither list is read past its end.
    for (qsizetype i = 0; i < std::min(e.size(), o.size()); ++i) {
        if (e[i] == o[i])
            continue;
        const QByteArray le = e[i];
        const QByteArray lo = o[i];
        // The kind comes from the expected line, so a wrong kind in the written file is reported
        // against the fields it should have had.
        const std::string tipo = tipoRegistro(le);
        out << "linha " << i + 1 << " (registro " << tipo << ")";
        if (le.size() != lo.size())
            out << ": tamanho esperado " << le.size() << ", obtido " << lo.size();
        out << "\n";
        const auto it = tabela.find(tipo);
        // Without a table for this kind the line is still named, just without its fields.
        if (it == tabela.end())
            continue;
        for (const Campo &c : it->second) {
            // mid() cuts at the end of a short line, so a truncated record shows shorter text
            // instead of failing.
            const QByteArray ce = le.mid(c.de - 1, c.ate - c.de + 1);
            const QByteArray co = lo.mid(c.de - 1, c.ate - c.de + 1);
            if (ce != co)
                out << "  " << c.nome << " (" << c.de << "-" << c.ate << "): esperado ["
                    << QString::fromLatin1(ce).toStdString() << "] obtido ["
                    << QString::fromLatin1(co).toStdString() << "]\n";
        }
    }
    return out.str();
}

// Must be called while a test is running: GoogleTest has no current test info outside one. Suite
// and test name give each test a folder of its own.
QString pastaArtefatos()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString nome = QString::fromLatin1(info->test_suite_name()) + u'.'
                   + QString::fromLatin1(info->name());
    // Parameterised tests have slashes in their names, which would otherwise become nested
    // folders.
    nome.replace(u'/', u'_');
    const QString pasta = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/") + nome;
    QDir().mkpath(pasta);
    return pasta;
}

void guardarRemessa(const QString &caminho)
{
    const QString destino = pastaArtefatos() + u'/' + QFileInfo(caminho).fileName();
    // QFile::copy does not overwrite, so a copy left by an earlier run would stay in place of the
    // new one.
    QFile::remove(destino);
    QFile::copy(caminho, destino);
    // Every file a test leaves is one a bank would take.
    EXPECT_EQ(faltasDaRemessa(lerArquivo(caminho)), "") << caminho.toStdString();
}

void registrarBoleto(const TFisTitulo &titulo, const QString &codigoBarras, const QString &linha)
{
    // Started afresh by the first slip of each test in a run, then appended to: a second
    // run of the tests leaves the slips of that run only.
    static QSet<QString> comecados;
    QFile f(pastaArtefatos() + QStringLiteral("/boletos.tsv"));
    // The set lasts as long as the process. The test for existence covers a file removed in the
    // meantime, which then needs its heading again.
    const bool novo = !comecados.contains(f.fileName()) || !f.exists();
    comecados.insert(f.fileName());
    if (!f.open(novo ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::Append))
        return;
    if (novo)
        f.write("banco\tnosso_numero\tvencimento\tvalor\tcodigo_de_barras\tlinha_digitavel\n");
    const QString valor = QString::fromStdString(titulo.ValorDocumento().toString(2));
    // Padded to three digits, so 41 becomes 041.
    const QString l = QStringList{QStringLiteral("%1").arg(titulo.FisBoleto().Banco().Numero(), 3,
                                                           10, QLatin1Char('0')),
                                  titulo.NossoNumero(),
                                  titulo.Vencimento().toString(Qt::ISODate),
                                  valor,
                                  codigoBarras,
                                  QString(linha).remove(u' ').remove(u'.')}
                          .join(u'\t');
    f.write(l.toUtf8() + '\n');
}

} // namespace kd::boleto::testing

namespace kd::boleto::testing {

namespace {

using Faixas = std::vector<std::pair<int, int>>;

// numericos.tsv of a bank's golden folder: width and record kind to their numeric fields.
std::map<std::pair<int, std::string>, Faixas> lerNumericos(const QString &pasta)
{
    // Example: a row with 240, 3P and 9-13,86-100 stores the pairs (9, 13) and (86, 100) under the
    // key (240, 3P). Rows that repeat a key add to its ranges.
    std::map<std::pair<int, std::string>, Faixas> tabela;
    const QStringList linhas = QString::fromLatin1(
                                   lerArquivo(golden(pasta + QStringLiteral("/numericos.tsv"))))
                                   .split(u'\n');
    for (const QString &linha : linhas) {
        const QStringList p = linha.split(u'\t');
        if (linha.startsWith(u'#') || p.size() != 3)
            continue;
        Faixas &f = tabela[{p[0].toInt(), p[1].toStdString()}];
        for (const QString &faixa : p[2].split(u',', Qt::SkipEmptyParts))
            f.emplace_back(faixa.section(u'-', 0, 0).toInt(), faixa.section(u'-', 1, 1).toInt());
    }
    return tabela;
}

// Finds the folder from the first record: the bank's number is in positions 1-3 of a CNAB 240
// header and 77-79 of a CNAB 400 one. An unknown number gives an empty name, and the trailer
// checks tied to a bank are then passed over.
QString pastaDoBanco(const QByteArray &primeira)
{
    const QByteArray numero = primeira.size() == 240 ? primeira.left(3) : primeira.mid(76, 3);
    static const std::map<QByteArray, QString> pastas = {
        {"001", QStringLiteral("bb")},       {"033", QStringLiteral("santander")},
        {"041", QStringLiteral("banrisul")}, {"104", QStringLiteral("caixa")},
        {"237", QStringLiteral("bradesco")}, {"341", QStringLiteral("itau")}};
    const auto it = pastas.find(numero);
    return it == pastas.end() ? QString() : it->second;
}

// Text that is not a number reads as 0. The widest field used has 17 digits, which fits in 64
// bits.
qint64 numero(const QByteArray &linha, int de, int ate)
{
    return linha.mid(de - 1, ate - de + 1).toLongLong();
}

// An empty range counts as digits. Comparing the characters directly keeps blanks and signs out,
// which a number conversion would accept.
bool soDigitos(const QByteArray &texto)
{
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Collects the faults of a whole file, one per line, and returns early when the basic shape is
// wrong and later positions would mean nothing. The checks go from line ends and width to
// characters and numeric fields, then to the sequences and totals of the layout.
std::string faltasDaRemessa(const QByteArray &bytes)
{
    std::ostringstream out;
    if (!bytes.endsWith("\r\n")) {
        out << "o arquivo não termina em CR LF\n";
        return out.str();
    }
    // Dropping the last line feed first keeps split() from adding an empty record at the end.
    QList<QByteArray> linhas = bytes.chopped(1).split('\n');
    for (QByteArray &l : linhas) {
        if (!l.endsWith('\r'))
            out << "linha sem CR LF\n";
        // Cut after the check, so that from here on a record's size is its width.
        l.chop(l.endsWith('\r') ? 1 : 0);
    }
    // The first record sets the width for the whole file; the others are measured against it.
    const int largura = linhas.first().size();
    if (largura != 240 && largura != 400)
        return out.str() + "largura " + std::to_string(largura) + "\n";
    const QString pasta = pastaDoBanco(linhas.first());
    const auto numericos = lerNumericos(pasta);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QByteArray &l = linhas[i];
        const std::string onde = "linha " + std::to_string(i + 1) + " (" + tipoRegistro(l) + ")";
        if (l.size() != largura) {
            out << onde << ": " << l.size() << " posições\n";
            continue;
        }
        for (qsizetype p = 0; p < l.size(); ++p) {
            const char c = l.at(p);
            // Accepts printable ASCII without lower case, so an accent that was not replaced is
            // caught. A byte above 127 fails whether char is signed or not.
            if (c < ' ' || c > '~' || (c >= 'a' && c <= 'z')) {
                out << onde << ": caractere " << int(static_cast<unsigned char>(c))
                    << " na posição " << p + 1 << "\n";
                // One report per record is enough; a badly encoded text would otherwise give one
                // for each byte.
                break;
            }
        }
        const auto it = numericos.find({largura, tipoRegistro(l)});
        if (it == numericos.end())
            continue;
        for (const auto &[de, ate] : it->second)
            if (!soDigitos(l.mid(de - 1, ate - de + 1)))
                out << onde << ": campo numérico " << de << "-" << ate << " ["
                    << l.mid(de - 1, ate - de + 1).toStdString() << "]\n";
    }

    if (largura == 400) {
        if (linhas.first().at(0) != '0' || linhas.last().at(0) != '9')
            out << "400: sem header 0 ou trailer 9\n";
        qint64 total = 0;
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            if (numero(linhas[i], 395, 400) != i + 1)
                out << "400: sequencial da linha " << i + 1 << "\n";
            // Detail records alone carry a value in 127-139; message records of kind 2 stay out of
            // the sum. Whole cents keep it exact.
            if (linhas[i].at(0) == '1')
                total += numero(linhas[i], 127, 139);
        }
        // The trailers that carry the titles' total: Santander 8-20, Banrisul 28-40.
        const QByteArray &t = linhas.last();
        if (pasta == u"santander"
            && (numero(t, 8, 20) != total || numero(t, 2, 7) != linhas.size()))
            out << "400: trailer do Santander não soma os títulos\n";
        if (pasta == u"banrisul" && numero(t, 28, 40) != total)
            out << "400: trailer do Banrisul não soma os títulos\n";
        return out.str();
    }

    // CNAB 240: one batch; every P followed by its Q; sequence, counts and sums of the
    // trailers.
    if (linhas.size() < 4 || linhas[0].at(7) != '0' || linhas[1].at(7) != '1'
        || linhas[linhas.size() - 2].at(7) != '5' || linhas.last().at(7) != '9')
        return out.str() + "240: headers ou trailers fora de lugar\n";
    qint64 titulos = 0;
    qint64 soma = 0;
    // Starts after both headers and stops before both trailers. Index 2 is the first record of the
    // batch, so its sequence number is i - 1.
    for (qsizetype i = 2; i < linhas.size() - 2; ++i) {
        const QByteArray &l = linhas[i];
        if (l.at(7) != '3' || numero(l, 9, 13) != i - 1)
            out << "240: linha " << i + 1 << " fora da sequência do lote\n";
        if (l.at(13) == 'P') {
            ++titulos;
            soma += numero(l, 86, 100);
            // The last record before the trailers has no successor in the batch, so a P there is
            // reported without looking further.
            if (i + 1 >= linhas.size() - 2 || linhas[i + 1].at(13) != 'Q')
                out << "240: segmento P da linha " << i + 1 << " sem o seu Q\n";
        } else if (l.at(13) == 'Q' && linhas[i - 1].at(13) != 'P') {
            out << "240: segmento Q da linha " << i + 1 << " sem o seu P\n";
        }
    }
    const QByteArray &lote = linhas[linhas.size() - 2];
    // The batch counts itself with header and trailer, leaving out the file's own two records: ten
    // lines give 000008. The file trailer counts all ten.
    if (numero(lote, 18, 23) != linhas.size() - 2)
        out << "240: registros do lote " << numero(lote, 18, 23) << "\n";
    if (numero(linhas.last(), 24, 29) != linhas.size())
        out << "240: registros do arquivo " << numero(linhas.last(), 24, 29) << "\n";
    // Trailers that carry the titles' count and total (24-29, 30-46) must match them.
    if (soDigitos(lote.mid(23, 23)) && numero(lote, 24, 29) != 0
        && (numero(lote, 24, 29) != titulos || numero(lote, 30, 46) != soma))
        out << "240: trailer do lote com " << numero(lote, 24, 29) << " títulos e "
            << numero(lote, 30, 46) << " em vez de " << titulos << " e " << soma << "\n";
    return out.str();
}

} // namespace kd::boleto::testing

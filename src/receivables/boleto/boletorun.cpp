/*
 * Turns receivables into bank slips: it numbers them, prints them and writes the bank's
 * remittance. executarBoletos drives a run: the constructor loads and checks the billing account,
 * numerar fills m_titulos, and imprimirPdfs, visualizar and gravarRemessa read that list, so
 * numerar has to come first. Each of those three builds its own TFisBoleto through montar.
 * Numbering and remittance both run inside retryOnLostRace and begin by updating the account row.
 * Their lambdas may run more than once, so they must reset whatever an earlier attempt left
 * behind.
 */
#include "receivables/boleto/boletorun.h"

#include "boleto/print/tfisboletofcfr.h"
#include "boleto/titulo.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "receivables/instalments.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

namespace kd::receivables::boleto {

using kd::boleto::TFisBoleto;
using kd::boleto::TFisTitulo;

namespace {

const QString kTituloAtencao = QStringLiteral("Atenção!");

// Strips dots, hyphens and slashes so that the digits can be counted: "12.345.678/0001-90" becomes
// the 14 characters "12345678000190". Blanks inside the text stay, outer ones go.
QString semPontuacao(QString texto)
{
    texto.remove(u'.');
    texto.remove(u'-');
    texto.remove(u'/');
    return texto.trimmed();
}

// Parses strictly: empty, non-numeric, negative or overflowing text throws instead of becoming 0,
// so an account without a next number stops numerar rather than starting it at 0.
qint64 numeroDe(const QString &texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        throw kd::Error(QStringLiteral("Nosso Número inválido: ") + texto);
    return n;
}

} // namespace

BoletoModelRun::BoletoModelRun(db::Connection &connection, QString contaCodigo, Opcoes opcoes)
    : m_connection(connection)
    , m_contaCodigo(std::move(contaCodigo))
    , m_opcoes(std::move(opcoes))
{
    // Every TFisBoleto of the run is given this clock, so an empty one is replaced here, once, by
    // the system time.
    if (!m_opcoes.relogio)
        m_opcoes.relogio = [] { return QDateTime::currentDateTime(); };
    auto conta = loadBillingAccount(m_connection, m_contaCodigo);
    if (!conta || conta->tipo != QLatin1String("3"))
        throw kd::Error(QStringLiteral("O layout para emissão de boletos bancários esta "
                                       "incorreto.\r\n\r\nEntre em contato com Suporte "
                                       "Técnico!"));
    m_conta = *conta;
    const QString problema = problemaDoBoleto(m_connection, m_conta.descricao, m_conta.codconta);
    if (!problema.isEmpty())
        throw kd::Error(problema);
    // Dereferenced without a test because problemaDoBoleto has already reported a bank without a
    // slip layout. Moved above that check, this line could read an empty optional.
    m_banco = *cobrancaDoBanco(m_conta.codigoBanco);
}

// Sets the bank and beneficiary once, then adds one title per receivable, so it expects a fresh
// boleto. It neither numbers nor touches the database: r.nossoNumero must already be filled.
void BoletoModelRun::montar(TFisBoleto &boleto, const QList<TituloReceber> &titulos) const
{
    boleto.Banco().setTipoCobranca(m_banco);
    boleto.Banco().setCasasDecimaisMoraJuros(2);
    auto &cedente = boleto.Cedente();
    cedente.TipoInscricao = kd::boleto::TFisPessoa::pOutras;
    cedente.IdentDistribuicao = kd::boleto::TFisIdentDistribuicao::tbBancoDistribui;
    cedente.Convenio = m_conta.convenio;
    cedente.setAgencia(m_conta.agencia);
    cedente.AgenciaDigito = m_conta.agenciaDigConta;
    cedente.setConta(m_conta.conta);
    cedente.ContaDigito = m_conta.contaDig;
    cedente.setCNPJCPF(m_conta.cnpj);
    cedente.Nome = m_conta.descricao;
    cedente.CodigoCedente = m_conta.codigoCedente;
    // Taken after setTipoCobranca, so that the name is that of the account's bank.
    const QString local = QStringLiteral("PAGAR PREFERENCIALMENTE NAS AGENCIAS DO(A) ")
                          + boleto.Banco().Nome().toUpper();
    for (const TituloReceber &r : titulos) {
        TFisTitulo &t = boleto.CriarTituloNaLista();
        t.setVencimento(r.vencimento);
        t.DataDocumento = r.emissao;
        t.DataProcessamento = boleto.Agora();
        t.EspecieDoc = QStringLiteral("DM");
        t.EspecieMod = QStringLiteral("R$");
        t.NumeroDocumento = r.numeroDocumento;
        t.setCarteira(m_conta.variacaoModalidade);
        t.setNossoNumero(r.nossoNumero);
        t.setValorDocumento(r.valor);
        t.Sacado.NomeSacado = r.nome;
        t.Sacado.CNPJCPF = semPontuacao(r.cpf);
        // Kind from the document: 11 digits a person, 14 a company.
        t.Sacado.Pessoa = kd::boleto::pessoaEfetiva(kd::boleto::TFisPessoa::pOutras,
                                                    t.Sacado.CNPJCPF);
        t.Sacado.Logradouro = r.endereco;
        t.Sacado.Numero = r.numero;
        t.Sacado.Bairro = r.bairro;
        t.Sacado.Cidade = r.cidade;
        t.Sacado.UF = r.uf;
        t.Sacado.CEP = r.cep;
        t.Mensagem = QStringList{m_conta.instrucoes[0], m_conta.instrucoes[1],
                                 m_conta.instrucoes[2]};
        t.LocalPagamento = local;
    }
}

// Locks the account row, reads its next number, hands out consecutive numbers in the order of
// codigos and stores the one after the last used. With next number 50 and codes A and B, A being
// kept at 12, A stays 12, B gets 50 and 51 is stored.
void BoletoModelRun::numerar(const QStringList &codigos, bool manterNumerados)
{
    QList<TituloReceber> feitos;
    db::retryOnLostRace(m_connection, [&] {
        // Joins the retry's unit of work, which commits.
        db::Transaction unitOfWork(m_connection);
        // After a lost race the lambda runs again; without this the titles of the failed attempt
        // would stay in the list beside the new ones.
        feitos.clear();
        // The account row first: a second workstation waits here, not halfway.
        db::exec(m_connection,
                 QStringLiteral("UPDATE C000064 SET NOSSONUMERO_PROXIMO = NOSSONUMERO_PROXIMO "
                                "WHERE CODIGO = ?"),
                 {m_contaCodigo});
        // Read again under the lock taken above: the value in m_conta dates from the constructor,
        // and another workstation may have moved the counter since.
        const QString proximo = db::scalar(m_connection,
                                           QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM "
                                                          "C000064 WHERE CODIGO = ?"),
                                           {m_contaCodigo})
                                    .toString();
        qint64 numero = numeroDe(proximo);
        const QString fim = m_conta.nossoNumeroFim;
        // -1 stands for no upper limit. It cannot clash with a real one, because numeroDe refuses
        // negative numbers.
        const qint64 limite = fim.isEmpty() ? -1 : numeroDe(fim);
        // Checks each own number against the bank's rules before it is stored.
        TFisBoleto prova(m_opcoes.relogio);
        prova.Banco().setTipoCobranca(m_banco);
        prova.Cedente().Convenio = m_conta.convenio;
        const QString banco = prova.Banco().Nome();
        int posicao = 0;
        for (const QString &codigo : codigos) {
            // The LEFT JOIN keeps a receivable whose customer is missing; its name and address
            // come back null and turn into empty strings. Only a missing receivable stops the run.
            QSqlQuery q = db::exec(
                m_connection,
                QStringLiteral("SELECT r.CODIGO, r.CODVENDA, r.DATA_VENCIMENTO, r.DATA_EMISSAO, "
                               "r.VALOR_ATUAL, r.NOSSONUMERO, r.CODCEDENTE, c.NOME, c.CPF, "
                               "c.ENDERECO, c.NUMERO, c.BAIRRO, c.CIDADE, c.UF, c.CEP FROM "
                               "C000049 r LEFT JOIN C000007 c ON c.CODIGO = r.CODCLIENTE "
                               "WHERE r.CODIGO = ?"),
                {codigo});
            if (!q.next())
                throw kd::Error(QStringLiteral("Conta a receber não encontrada: ") + codigo);
            TituloReceber t;
            t.codigo = q.value(0).toString().trimmed();
            t.codVenda = q.value(1).toString().trimmed();
            t.vencimento = q.value(2).toDate();
            t.emissao = q.value(3).toDate();
            t.valor = text::Money::fromDouble(q.value(4).toDouble());
            t.nome = q.value(7).toString().trimmed();
            t.cpf = q.value(8).toString().trimmed();
            t.endereco = q.value(9).toString().trimmed();
            t.numero = q.value(10).toString().trimmed();
            t.bairro = q.value(11).toString().trimmed();
            t.cidade = q.value(12).toString().trimmed();
            t.uf = q.value(13).toString().trimmed();
            t.cep = q.value(14).toString().trimmed();
            // Counts positions within this run, kept titles included: the third code, of sale 815,
            // gives "815/03". Two digits is a minimum width, so position 100 gives "/100".
            t.numeroDocumento = t.codVenda + u'/'
                                + QStringLiteral("%1").arg(++posicao, 2, 10, QLatin1Char('0'));
            const QString jaNumerado = q.value(5).toString().trimmed();
            const QString cedente = q.value(6).toString().trimmed();
            // A number is kept only if it was given under this same billing account. Keeping it
            // uses up no new number and writes nothing to the receivable. Without manterNumerados
            // even a numbered receivable gets a new number.
            if (manterNumerados && !jaNumerado.isEmpty() && cedente == m_conta.codigo) {
                t.nossoNumero = jaNumerado;
            } else {
                // The limit itself can still be issued: with a limit of 100, number 100 goes out
                // and the next title needing one finds 101 and throws, which undoes the numbers
                // given earlier in the run. Kept titles skip this test and pass even when the
                // range is used up.
                if (limite >= 0 && numero > limite)
                    throw kd::Error(QStringLiteral("Faixa de Nosso Número esgotada: ") + fim);
                TFisTitulo &p = prova.CriarTituloNaLista();
                p.setCarteira(m_conta.variacaoModalidade);
                p.setNossoNumero(QString::number(numero));
                // Read back from the title, so that the receivable stores the number in the form
                // the component holds it.
                t.nossoNumero = p.NossoNumero();
                ++numero;
                InstalmentRepository(m_connection)
                    .numberModelSlip(unitOfWork, t.codigo, t.nossoNumero, banco, m_conta.codigo);
            }
            feitos.append(t);
            // Also called for kept titles, with the title's index in feitos, while the transaction
            // is still open.
            if (m_opcoes.aposGravarTitulo)
                m_opcoes.aposGravarTitulo(int(feitos.size()) - 1);
        }
        // numero already stands one past the last number used. Storing it in the same transaction
        // as the receivables means that a rollback takes back both.
        db::exec(m_connection,
                 QStringLiteral("UPDATE C000064 SET NOSSONUMERO_PROXIMO = ? WHERE CODIGO = ?"),
                 {QString::number(numero), m_contaCodigo});
        unitOfWork.commit();
    });
    // Reached only when the retry has succeeded; if it throws, m_titulos keeps its former content.
    m_titulos = feitos;
}

QStringList BoletoModelRun::imprimirPdfs()
{
    QStringList feitos;
    QDir().mkpath(m_opcoes.pastaPdf);
    for (const TituloReceber &t : std::as_const(m_titulos)) {
        TFisBoleto boleto(m_opcoes.relogio);
        // A list of one title, which is why Objects(0) below is the slip being printed.
        montar(boleto, {t});
        kd::boleto::TFisBoletoFCFR impressora;
        boleto.setFisBoletoFC(&impressora);
        impressora.FastReportFile = m_opcoes.pastas.report;
        impressora.setDirLogo(m_opcoes.pastas.imagens);
        // Setup, progress and preview are off because this runs once per title and would otherwise
        // open windows for each.
        impressora.MostrarSetup = false;
        impressora.MostrarProgresso = false;
        impressora.MostrarPreview = false;
        impressora.Filtro = kd::boleto::TFisBoletoFCFiltro::fiPDF;
        const QString caminho = m_opcoes.pastaPdf + u'/'
                                + boleto.ListadeBoletos().Objects(0).NossoNumero()
                                + QStringLiteral(".pdf");
        impressora.setNomeArquivo(caminho);
        impressora.Imprimir();
        feitos << caminho;
    }
    return feitos;
}

// Puts all titles into one TFisBoleto, unlike imprimirPdfs, and sets no export filter or file
// name.
void BoletoModelRun::visualizar(const QString &nomeDocumento)
{
    TFisBoleto boleto(m_opcoes.relogio);
    montar(boleto, m_titulos);
    kd::boleto::TFisBoletoFCFR impressora;
    boleto.setFisBoletoFC(&impressora);
    impressora.FastReportFile = m_opcoes.pastas.report;
    impressora.setDirLogo(m_opcoes.pastas.imagens);
    impressora.MostrarSetup = false;
    // A long run shows its progress and may be cancelled there (the printer's default).
    impressora.MostrarProgresso = true;
    impressora.Filtro = kd::boleto::TFisBoletoFCFiltro::fiNenhum;
    impressora.MostrarPreview = true;
    impressora.TituloPreview = nomeDocumento;
    impressora.Imprimir();
}

// Takes the sequence number, builds the file in memory, writes it, and only then lets the
// transaction commit. caminho lives outside the lambda so that a retry or the final catch can find
// and remove the file of an attempt that did not commit.
QString BoletoModelRun::gravarRemessa()
{
    // Resolved before the transaction, so a refused layout throws without using up a sequence
    // number.
    const auto layout = layoutDaRemessa(m_conta.remessaLayout);
    // The folder typed in the billing configuration; without one, the workstation's.
    QString digitada = m_conta.remessaLocal.trimmed();
    digitada.replace(u'\\', u'/');
    const QString pasta = QDir::cleanPath(digitada.isEmpty() ? m_opcoes.pastas.remessa : digitada);
    QString caminho;
    try {
        db::retryOnLostRace(m_connection, [&] {
            // Removes the file of the attempt before. Otherwise the search for a free name would
            // pass over it and leave a remittance on disk whose sequence number was not committed.
            if (!caminho.isEmpty())
                QFile::remove(caminho);
            caminho.clear();
            db::exec(m_connection,
                     QStringLiteral("UPDATE C000064 SET REMESSA_SEQUENCIA = "
                                    "COALESCE(REMESSA_SEQUENCIA, 0) + 1 WHERE CODIGO = ?"),
                     {m_contaCodigo});
            // Gives the value before the increment: a stored 7 becomes 8 in the table and 7 goes
            // to GerarRemessaStream. A null counter counts as 0, so it becomes 1 and 0 is passed.
            const int sequencia = db::scalar(m_connection,
                                             QStringLiteral("SELECT REMESSA_SEQUENCIA FROM "
                                                            "C000064 WHERE CODIGO = ?"),
                                             {m_contaCodigo})
                                      .toInt()
                                  - 1;
            TFisBoleto boleto(m_opcoes.relogio);
            montar(boleto, m_titulos);
            boleto.LayoutRemessa = layout;
            if (!QDir().mkpath(pasta))
                throw kd::Error(QStringLiteral("Diretório inválido:\r\n") + pasta);
            const QString nome = proximoArquivoRemessa(pasta, boleto.Agora().date());
            boleto.DirArqRemessa = pasta;
            boleto.NomeArqRemessa = nome;
            // The content is complete in memory before the disk is touched, so an error while
            // generating leaves no partial file.
            QBuffer bytes;
            bytes.open(QIODevice::WriteOnly);
            boleto.GerarRemessaStream(sequencia, bytes);
            gravarInteiro(pasta + u'/' + nome, bytes.data());
            // Set only once the file is written. If it were set earlier, a rename refused because
            // the name is taken would make the catch block delete a file this run did not create.
            caminho = pasta + u'/' + nome;
        });
    } catch (...) {
        // A path here means the file was written but the transaction then failed.
        if (!caminho.isEmpty())
            QFile::remove(caminho);
        throw;
    }
    return caminho;
}

QString remessaGeradaTexto(const QString &caminho)
{
    return QStringLiteral("Remessa gerada com sucesso!\r\n\r\nArquivo: ")
           + QDir::toNativeSeparators(QFileInfo(caminho).absoluteFilePath());
}

// The name carries only the day of the month, so files from the 5th of earlier months still occupy
// theirs: with E050001.REM present the answer is E050002.REM. The first gap is taken, not the
// number after the highest.
QString proximoArquivoRemessa(const QString &pasta, const QDate &dia)
{
    const QString prefixo = QStringLiteral("E%1").arg(dia.day(), 2, 10, QLatin1Char('0'));
    for (int n = 1; n <= 9999; ++n) {
        const QString nome = prefixo + QStringLiteral("%1.REM").arg(n, 4, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(pasta + u'/' + nome))
            return nome;
    }
    throw kd::Error(QStringLiteral("Sem nome livre para a remessa em ") + pasta);
}

// Splits at the last dot only: a taken "a.b.pdf" gives "a.b_2.pdf", and a name without a dot gets
// the suffix at its end. The name is not reserved, merely free when checked.
QString proximoNomeLivre(const QString &pasta, const QString &nome)
{
    if (!QFileInfo::exists(pasta + u'/' + nome))
        return nome;
    const qsizetype ponto = nome.lastIndexOf(u'.');
    const QString base = ponto < 0 ? nome : nome.left(ponto);
    const QString ext = ponto < 0 ? QString() : nome.mid(ponto);
    for (int n = 2;; ++n) {
        const QString outro = base + QStringLiteral("_%1").arg(n) + ext;
        if (!QFileInfo::exists(pasta + u'/' + outro))
            return outro;
    }
}

// Writes beside the target and renames at the end, so the final name does not appear with half its
// content. On failure the temporary file is removed and kd::Error thrown.
void gravarInteiro(const QString &caminho, const QByteArray &bytes)
{
    const QString temporario = caminho + QStringLiteral(".tmp");
    QFile f(temporario);
    // write may accept the bytes into a buffer and fail only on flush, so both are tested before
    // the file gets its final name.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()
        || !f.flush()) {
        f.remove();
        throw kd::Error(QStringLiteral("Não foi possível gravar ") + caminho);
    }
    // Closed before the rename because Windows does not normally rename an open file.
    f.close();
    // rename refuses an existing target: an earlier file is never replaced.
    if (!QFile::rename(temporario, caminho)) {
        QFile::remove(temporario);
        throw kd::Error(QStringLiteral("Não foi possível gravar ") + caminho);
    }
}

// Remittance modes keep existing numbers and go straight to the file. Slip modes number every
// title anew, may show the preview and ask before making a remittance. PDFs are written in both.
void executarBoletos(db::Connection &connection, const QString &contaCodigo, ModoBoleto modo,
                     const QStringList &codigos, BoletoModelRun::Opcoes opcoes,
                     bool mostrarPreview, const QString &nomeDocumento)
{
    // Tested ahead of the constructor, which throws for the same case, so that the clerk gets a
    // warning and the caller no exception.
    const auto conta = loadBillingAccount(connection, contaCodigo);
    if (!conta || conta->tipo != QLatin1String("3")) {
        dialogs::warning(kTituloAtencao,
                         QStringLiteral("O layout para emissão de boletos bancários esta "
                                        "incorreto.\r\n\r\nEntre em contato com Suporte "
                                        "Técnico!"));
        return;
    }
    BoletoModelRun run(connection, contaCodigo, std::move(opcoes));
    const bool direto = geraRemessaDireto(modo);
    run.numerar(codigos, direto);
    run.imprimirPdfs();
    if (!direto) {
        if (mostrarPreview)
            run.visualizar(nomeDocumento);
        if (dialogs::question(kTituloAtencao,
                              QStringLiteral("O Boleto foi gerado com Sucesso!\r\n\r\nDeseja "
                                             "remessa deste agora?"))
            != dialogs::Button::Yes)
            return;
    }
    // Comes after numbering and printing, so the committed numbers and the PDFs remain when this
    // warning ends the run.
    if (run.conta().remessaUtiliza != 1) {
        dialogs::warning(kTituloAtencao,
                         direto ? QStringLiteral("O Sistema não esta configurado para gerar "
                                                 "remessas.\r\nEntre em contato com Suporte "
                                                 "Técnico!")
                                : QStringLiteral("O Sistema não esta configurado para gerar "
                                                 "remessas.\r\n\r\nEntre em contato com Suporte "
                                                 "Técnico!"));
        return;
    }
    const QString caminho = run.gravarRemessa();
    dialogs::information(kTituloAtencao, remessaGeradaTexto(caminho));
}

} // namespace kd::receivables::boleto

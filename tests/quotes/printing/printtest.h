#pragma once

// The billing workstation of the quote tests with the print side registered: the print window,
// the billing options and the check sheets over the real form registry, text printouts into a
// file of the test's folder as the sale printer, reports caught instead of previewed, and the
// templates of the repository's runtime folder.

#include "../billing/billingtest.h"
#include "platform/report/report.h"
#include "quotes/printing/registerforms.h"
#include "quotes/tfrmorcamento.h"
#include "support/golden.h"

#include <QDir>
#include <QFile>

namespace kd::testing {

inline QString artifactFolder(const QString &test)
{
    return QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/") + test;
}

inline QString fixture(const QString &name)
{
    return QStringLiteral(KARDOMIR_FIXTURES "/printing/") + name;
}

class PrintTest : public BillingTest
{
public:
    void SetUp() override
    {
        BillingTest::SetUp();
        m_printer = m_folder.filePath(QStringLiteral("impressora.prn"));
        sql(QStringLiteral("update c000001 set VENDA_PORTA_IMPRESSORA = ?, BOBINA_SUBIRPAPEL = 0"),
            {m_printer});
        m_print.billing.modulo = m_modulo.get();
        m_print.billing.forms = &m_forms;
        m_print.billing.autenticaCaixa = [](QWidget *, const QString &, int) { return true; };
        m_print.billing.clock = [] { return kNow; };
        m_print.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
        m_print.preview = [this](report::Report &r) {
            ++m_previews;
            m_pageTexts.clear();
            for (const report::PreparedPage &page : r.pages())
                for (const report::PageItem &item : page.items)
                    if (item.kind == report::PageItem::Text)
                        m_pageTexts << item.text();
            m_variables.clear();
            for (const char *name : {"checklist", "observacoes"})
                m_variables << r.variable(QString::fromLatin1(name)).toString();
            m_pageCount = r.pageCount();
        };
        m_print.openDocument = [this](const QString &path) { m_opened << path; };
        quotes::printing::addForms(m_forms, m_print);
    }

    QByteArray printed() const
    {
        QFile f(m_printer);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<quotes::TfrmOrcamento> quoteWindow()
    {
        quotes::QuoteServices s(*m_modulo);
        s.autentica = [](const QString &, int) { return true; };
        s.forms = &m_forms;
        s.today = [] { return kQuoteDate; };
        auto w = std::make_unique<quotes::TfrmOrcamento>(s, *m_services);
        w->show();
        return w;
    }

    QString m_printer;
    quotes::printing::PrintServices m_print;
    int m_previews = 0;
    int m_pageCount = 0;
    QStringList m_pageTexts;
    QStringList m_variables;
    QStringList m_opened;
};

} // namespace kd::testing

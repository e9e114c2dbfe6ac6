#pragma once

// A data module over a fresh catalogue database with a logged-in user, the report services
// of the list windows (real user log, scripted authorisation and look-ups) and the texts
// of prepared pages.

#include "registers/lookups/reportwindow.h"

#include "frame/datamodule.h"
#include "frame/userlog.h"
#include "platform/access/accesscontrol.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "support/catalogue_template.h"

#include <QHash>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kd::testing {

class TestReportServices : public lookups::ReportServices
{
public:
    explicit TestReportServices(frame::UserLog &log)
        : m_log(log)
    {
    }

    QString programFolder() const override { return folder; }
    void writeUserLog(const QString &text, int kind) override { m_log.logUC(text, kind); }
    bool authorise(const QString &text, int level) override
    {
        authorisations << QStringLiteral("%1/%2").arg(text).arg(level);
        return granted;
    }
    bool openForm(const QString &className, QWidget *) override
    {
        opened << className;
        const auto it = forms.constFind(className);
        if (it == forms.constEnd())
            return false;
        (*it)();
        return true;
    }

    QString folder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    bool granted = false;
    QStringList authorisations;
    QStringList opened;
    // What each "registered" look-up does while it is open.
    QHash<QString, std::function<void()>> forms;

private:
    frame::UserLog &m_log;
};

// Every text of a page, in the order drawn.
inline QStringList pageTexts(const report::PreparedPage &page)
{
    QStringList out;
    for (const report::PageItem &item : page.items) {
        if (item.kind == report::PageItem::Text && !item.text().isEmpty())
            out << item.text();
    }
    return out;
}

inline QStringList reportTexts(const report::Report &report)
{
    QStringList out;
    for (const report::PreparedPage &page : report.pages())
        out << pageTexts(page);
    return out;
}

class ListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_modulo.Conexao.open(m_db.params());
        access::AccessSettings settings;
        settings.hashIterations = 1000;
        m_access = std::make_unique<access::AccessControl>(m_modulo.Conexao, settings);
        m_access->initialise();
        ASSERT_TRUE(m_access->logIn(QStringLiteral("admin"), QStringLiteral("123456")));
        m_userLog = std::make_unique<frame::UserLog>(*m_access);
        m_services = std::make_unique<TestReportServices>(*m_userLog);
        sql("DELETE FROM c999999");
        sql("INSERT INTO c999999 (CODIGO, NOME, CNPJ) VALUES "
            "('000001', 'LOJA MODELO LTDA', '11.222.333/0001-81')");
    }

    void sql(const char *statement, const QVariantList &params = {})
    {
        db::exec(m_modulo.Conexao, QString::fromUtf8(statement), params);
    }

    // The UCLog rows as "kind:text".
    QStringList userLog()
    {
        QStringList out;
        QSqlQuery rows = db::exec(
            m_modulo.Conexao, QStringLiteral("SELECT NIVEL, MSG FROM UCLog ORDER BY NIVEL, MSG"));
        while (rows.next())
            out << rows.value(0).toString() + ':' + rows.value(1).toString();
        return out;
    }

    // Previews record the texts of the pages shown instead of waiting for a person.
    void capturePreviews(lookups::ReportWindow &form)
    {
        form.setPreviewRunner(
            [this](report::Report &report) { m_previews << reportTexts(report).join('|'); });
    }

    TestDatabase m_db = catalogueDatabase();
    frame::Tfrmmodulo m_modulo;
    std::unique_ptr<access::AccessControl> m_access;
    std::unique_ptr<frame::UserLog> m_userLog;
    std::unique_ptr<TestReportServices> m_services;
    dialogs::ScopedDialogScript m_script;
    QStringList m_previews;
};

} // namespace kd::testing

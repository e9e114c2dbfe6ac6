/*
 * Prepares the services a transfer window needs and drives that window through its buttons, with
 * the answers to its dialogs queued beforehand. SetUp doesn't open the window, so a test can first
 * write its tables or change m_services; open() must then come before click(), transfer() or
 * close(), which work on m_window.
 */
#pragma once

// A workstation with a folder of legacy tables (written by pxlib's own writer in each test)
// and the transfer window opened on its own database.

#include "exchange/legacy/tfrmtransf_dados.h"

#include "platform/paradox/fixturetable.h"
#include "support/workstation.h"

#include "platform/db/query.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {

class LegacyTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would use a workstation that was not set up.
        if (HasFatalFailure())
            return;
        QDir(m_folder.path()).mkpath(QStringLiteral("legado"));
        m_services.settings.tarvelmoFolder = legacyPath(QString());
        m_services.settings.gradesFolder = legacyPath(QString());
        m_services.settings.target = m_modulo->Conexao.params();
        m_services.mainConnection = m_modulo->Conexao.params();
        // Records the request as name/level and reads m_authorised at the time of the call, so a
        // test can change the answer after the window is open.
        m_services.autentica = [this](const QString &funcao, int nivel) {
            m_authorisations << funcao + QLatin1Char('/') + QString::number(nivel);
            return m_authorised;
        };
        m_services.backupFolder = m_folder.path() + QStringLiteral("/BD/copias");
    }

    void TearDown() override
    {
        // The window must go first, while the workstation whose database it uses still exists.
        m_window.reset();
        WorkstationTest::TearDown();
    }

    QString legacyPath(const QString &file) const
    {
        return m_folder.path() + QStringLiteral("/legado/") + file;
    }

    exchange::legacy::Tfrmtransf_dados &open()
    {
        // The new window is created before reset() destroys an earlier one, so a second open() has
        // both alive for a moment.
        m_window.reset(exchange::legacy::Tfrmtransf_dados::create(m_services));
        EXPECT_NE(m_window, nullptr);
        return *m_window;
    }

    void click(const QString &name)
    {
        auto *b = m_window->findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
    }

    // A transfer button with its closing message.
    void transfer(const QString &target)
    {
        m_script.answer(dialogs::Button::Ok);
        click(QStringLiteral("btransf_") + target);
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("PROCESSAMENTO CONCLUÍDO !!!"));
    }

    // Keeping the changes takes one answer, Yes. Dropping them takes two, No and then Ok for the
    // message that follows, queued in that order before the click.
    void close(bool keep)
    {
        m_script.answer(keep ? dialogs::Button::Yes : dialogs::Button::No);
        if (!keep)
            m_script.answer(dialogs::Button::Ok);
        click(QStringLiteral("bfechar"));
    }

    QStringList column(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = db::exec(m_modulo->Conexao, sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    exchange::legacy::LegacyServices m_services;
    bool m_authorised = true;
    QStringList m_authorisations;
    std::unique_ptr<exchange::legacy::Tfrmtransf_dados> m_window;
};

} // namespace kd::testing

/*
 * Gives each look-up test its own database with a current data module on it, and shows windows so
 * that typing and focus checks reach them.
 */
#pragma once

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "support/catalogue_template.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// A fresh catalogue database with the data module's main connection open on it.
class LookupTest : public ::testing::Test
{
protected:
    LookupTest()
        : m_db(kd::testing::catalogueDatabase())
    {
        m_modulo.Conexao.open(m_db.params());
        kd::frame::Tfrmmodulo::setCurrent(&m_modulo);
    }
    // Withdraws the pointer while m_modulo still exists, so none is left dangling.
    ~LookupTest() override { kd::frame::Tfrmmodulo::setCurrent(nullptr); }

    void exec(const QString &sql, const QVariantList &params = {})
    {
        kd::db::exec(m_db.connection(), sql, params);
    }

    // Waits because focusWidget() is tied to the active window.
    static void activate(QWidget &window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    kd::testing::TestDatabase m_db;
    kd::frame::Tfrmmodulo m_modulo;
};

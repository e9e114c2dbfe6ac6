#pragma once

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

// Runs a test under the locale given as its parameter ("pt_BR", "en_US"): the DANFE's
// texts must come out the same under any of them.
class SobLocal : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        m_anterior = QLocale();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
        std::setlocale(LC_ALL, (std::string(GetParam()) + ".UTF-8").c_str());
    }
    void TearDown() override
    {
        QLocale::setDefault(m_anterior);
        std::setlocale(LC_ALL, "C");
    }

private:
    QLocale m_anterior;
};

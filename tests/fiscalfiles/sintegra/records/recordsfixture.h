#pragma once

#include "sintegrafixture.h"

#include "fiscalfiles/sintegra/records/sintegrabuilders.h"
#include "fiscalfiles/sintegra/sintegrarun.h"
#include "support/sintegralayout/sintegralayout.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace kd::fiscalfiles::sintegra::testing {

// A whole generation with every builder installed, its file kept under test-artifacts.
class RecordsRunTest : public SintegraShopTest
{
protected:
    void SetUp() override
    {
        SintegraShopTest::SetUp();
        output = artifactFolder() + QStringLiteral("/sintegra.txt");
        services.log = [this](const QString &text, const QColor &) { log << text; };
        services.acesso = [](const QString &) { return true; };
        services.now = [] { return QDateTime(QDate(2025, 1, 10), QTime(9, 30)); };
    }

    void flags(const char *ipi, const char *st, const char *ecf = "N")
    {
        db::exec(db.connection(),
                 "UPDATE C000004 SET CONTRIBUINTE_IPI = ?, SUBSTITUTO_TRIBUTARIO = ?, ECF = ?",
                 {ipi, st, ecf});
        company = SintegraCompany::read(db.connection(), QStringLiteral("000001"));
    }

    bool run(QSet<QString> ticked = {"50", "90"})
    {
        SintegraRunOptions o;
        o.company = company;
        o.first = first;
        o.last = last;
        o.ticked = ticked;
        o.outputPath = output;
        o.terminal = QStringLiteral("001");
        SintegraRun r(db.connection(), library, services);
        builders.install(r);
        if (beforeRun)
            beforeRun(r);
        return r.btgerarClick(o);
    }

    QByteArray file() const { return readFile(output); }

    // The lines of one type ("50", "60D"...) of the written file.
    QList<QByteArray> lines(const QByteArray &type) const
    {
        QList<QByteArray> out;
        for (const QByteArray &l : file().split('\n')) {
            const QByteArray line = l.trimmed();
            if (line.startsWith(type.left(2))
                && (type.size() == 2 || line.mid(2, 1) == type.mid(2, 1)))
                out << line;
        }
        return out;
    }

    // A field of a line by its 1-based start and width.
    static QByteArray at(const QByteArray &line, int start, int width)
    {
        return line.mid(start - 1, width);
    }

    // The log's counts by two-digit type ("60" sums 60M/60A, 60D, 60I and 60R) equal the
    // pairs of record 90.
    void expectCountsMatchTrailer()
    {
        const QList<QByteArray> trailer = lines("90");
        ASSERT_FALSE(trailer.isEmpty());
        QMap<QString, int> inTrailer;
        for (const QByteArray &t : trailer) {
            const QByteArray pairs = t.mid(30, 90);
            for (int i = 0; i + 10 <= pairs.size(); i += 10) {
                const QString type = QString::fromLatin1(pairs.mid(i, 2));
                if (type.trimmed().isEmpty() || type == QLatin1String("99"))
                    break;
                if (type != QLatin1String("10") && type != QLatin1String("11")
                    && type != QLatin1String("90"))
                    inTrailer[type] += pairs.mid(i + 2, 8).toInt();
            }
        }
        static const QRegularExpression logged(
            QStringLiteral("^(\\d+) Registro(?:\\(s\\))? tipo (\\w+) gerado"));
        QMap<QString, int> inLog;
        for (const QString &l : log) {
            const auto m = logged.match(l);
            if (m.hasMatch() && !m.captured(2).startsWith(QLatin1String("90"))
                && m.captured(2) != QLatin1String("10") && m.captured(2) != QLatin1String("11"))
                inLog[m.captured(2).left(2)] += m.captured(1).toInt();
        }
        EXPECT_EQ(inLog, inTrailer) << log.join('\n').toStdString();
    }

    QDate first = kFirst;
    QDate last = kLast;
    QString output;
    SintegraRun::Services services;
    QStringList log;
    records::SintegraRecordBuilders builders;
    std::function<void(SintegraRun &)> beforeRun;
};

} // namespace kd::fiscalfiles::sintegra::testing

/*
 * Connects the thirteen record builders to a generation run: installRecordBuilders leaves a
 * callback with the generation window class, and that callback gives the run pointers to one
 * shared set of builders, keyed by record name.
 */
#include "fiscalfiles/sintegra/records/sintegrabuilders.h"

#include "fiscalfiles/sintegra/tfrmsintegra_gerar.h"

namespace kd::fiscalfiles::sintegra::records {

// The run receives the addresses of members, so this object has to outlive the run's use of them.
void SintegraRecordBuilders::install(SintegraRun &run)
{
    run.setBuilder(QStringLiteral("50"), &m_r50);
    run.setBuilder(QStringLiteral("51"), &m_r51);
    run.setBuilder(QStringLiteral("53"), &m_r53);
    run.setBuilder(QStringLiteral("54"), &m_r54);
    run.setBuilder(QStringLiteral("55"), &m_r55);
    run.setBuilder(QStringLiteral("60"), &m_r60);
    run.setBuilder(QStringLiteral("60R"), &m_r60R);
    run.setBuilder(QStringLiteral("61"), &m_r61);
    run.setBuilder(QStringLiteral("61R"), &m_r61R);
    run.setBuilder(QStringLiteral("70"), &m_r70);
    run.setBuilder(QStringLiteral("71"), &m_r71);
    run.setBuilder(QStringLiteral("74"), &m_r74);
    run.setBuilder(QStringLiteral("75"), &m_r75);
}

void installRecordBuilders()
{
    Tfrmsintegra_gerar::setRecordBuilders([](SintegraRun &run) {
        // The builders hold nothing between runs: one set serves every window.
        static SintegraRecordBuilders builders;
        builders.install(run);
    });
}

} // namespace kd::fiscalfiles::sintegra::records

#include "fiscalfiles/sintegra/records/sintegrabuilders.h"

namespace kd::fiscalfiles::sintegra::records {

void SintegraRecordBuilders::install(SintegraRun &run)
{
    run.setBuilder(QStringLiteral("50"), &m_r50);
    run.setBuilder(QStringLiteral("51"), &m_r51);
    run.setBuilder(QStringLiteral("53"), &m_r53);
}

} // namespace kd::fiscalfiles::sintegra::records

/*
 * Picks the engine from the environment on the first call and keeps it for the life of the
 * process; unset or with another value, Firebird.
 */
#include "support/engine.h"

#include <QtGlobal>

namespace kd::testing {

Engine testEngine()
{
    static const Engine engine = qEnvironmentVariable("KARDOMIR_TEST_ENGINE")
                                             .compare(QLatin1String("mariadb"),
                                                      Qt::CaseInsensitive)
                                         == 0
                                     ? Engine::MariaDb
                                     : Engine::Firebird;
    return engine;
}

} // namespace kd::testing

#pragma once

// What the device tests share: the private CUPS scheduler (the machine's is never asked),
// a per-user settings file of the run's own, the golden jobs and the artifact folders.

#include "support/privatecups.h"

#include <QByteArray>
#include <QString>

namespace kd::testing {

// The scheduler of the run, started once; null with *reason when it cannot run here.
PrivateCups *devicesCups(QString *reason);
// Points the CUPS client at a server with no queues (a closed loopback port), then back.
void useServerWithoutPrinters();
void usePrivateServer();

QString devicesScratch(const QString &name); // an empty folder of the test's own
QByteArray goldenJob(const QString &file);
// Leaves the bytes a test sent under build/test-artifacts/<suite>.<test>/<file>.
void keepArtifact(const QString &file, const QByteArray &bytes);

} // namespace kd::testing

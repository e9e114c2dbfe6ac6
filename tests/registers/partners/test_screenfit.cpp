/*
 * Builds each partner register window in turn and checks that it fits a usual shop monitor with
 * its close button in sight. The minimum size is compared with fixed limits before the window is
 * shown; the real size is compared with the screen only where that screen is large enough. On
 * request, a picture of each window is saved as well.
 */
#include "funcionariofixture.h"
#include "partnerwindows.h"

#include "registers/partners/cliente.h"
#include "registers/partners/fornecedor.h"
#include "registers/partners/funcionario.h"
#include "registers/partners/transportador.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <functional>

namespace {

// A usual shop monitor, less a task bar and the title bar.
const QSize kShopScreen(1366, 768 - 40 - 30);

using kd::testing::maker;
using kd::testing::WindowMaker;

// Adds nothing to the base fixture; it only gives the test a suite name of its own.
class ScreenFitTest : public kd::testing::CadastroFixture
{};

} // namespace

TEST_F(ScreenFitTest, PartnerRegistersFitAShopScreenWithTheirButtonBarInSight)
{
    const struct
    {
        const char *name;
        WindowMaker make;
    } windows[] = {{"Tfrmcliente", maker<kd::partners::Tfrmcliente>()},
                   {"Tfrmfornecedor", maker<kd::partners::Tfrmfornecedor>()},
                   {"Tfrmtransportador", maker<kd::partners::Tfrmtransportador>()},
                   {"Tfrmfuncionario", maker<kd::partners::Tfrmfuncionario>()}};
    // KARDOMIR_SCREENS names a folder for a picture of each window, to look at.
    const QString screens = qEnvironmentVariable("KARDOMIR_SCREENS");
    for (const auto &row : windows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<kd::ui::RegisterWindow> window = row.make(*m_modulo, *m_services,
                                                                  &m_forms);
        // The height limit is 768 - 40 - 30 = 698. A layout that needs more could not be shrunk to
        // fit, whatever size it opened at.
        EXPECT_LE(window->minimumSizeHint().height(), kShopScreen.height());
        EXPECT_LE(window->minimumSizeHint().width(), kShopScreen.width());
        window->show();
        QApplication::processEvents();
        // A screen of that size at least (the test platform's may be smaller): the window
        // opens within it.
        const QRect room = window->screen()->availableGeometry();
        if (room.width() >= kShopScreen.width() && room.height() >= kShopScreen.height()) {
            EXPECT_LE(window->height(), room.height());
            EXPECT_LE(window->width(), room.width());
        }
        QPushButton *close = window->button(QStringLiteral("bfechar"));
        // Fatal, so that a missing button is not used below.
        ASSERT_TRUE(close && close->isVisible());
        // The bottom right corner is the part cut off first when the bar runs past the lower or
        // right edge.
        const QPoint corner = close->mapTo(window.get(), close->rect().bottomRight());
        EXPECT_TRUE(window->rect().contains(corner));
        if (!screens.isEmpty()) {
            QDir().mkpath(screens);
            window->grab().save(screens + QLatin1Char('/') + QString::fromLatin1(row.name)
                                + QStringLiteral(".png"));
        }
        window->close();
    }
}

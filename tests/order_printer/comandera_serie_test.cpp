// The order ticket through the database and a real serial line: socat makes a
// pseudo-terminal pair, "COM3" is mapped to one end and the test reads the
// other end at 9600 8N1.
#include "order_printer/comanderas.h"
#include "support/servicios_prueba.h"
#include "data/instalacion.h"
#include "data/db_dll.h"
#include "order_printer/imprime_comandera.h"
#include "order_printer/ticket_comanda.h"
#include "platform/dialogs.h"
#include "platform/inhouse/sistema.h"
#include "platform/runtime.h"
#include "platform/serial.h"
#include "support/base_global.h"
#include "support/linea_serie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using data::AjustesInstalacion, data::Instalacion, data::LeeAjustesInstalacion;
using order_printer::ArmaTicketComanda, order_printer::ConfigComandera, order_printer::ExisteComandera,
      order_printer::ImprimeEnComandera, order_printer::ItemComanda, order_printer::PedidoComanda,
      order_printer::gComandera;

namespace {

// Order id shared by ImprimeEnComandera, which reads the order from the demo database, and
// PedidoDemo, which rebuilds the same order by hand; the two tickets match only if the demo holds
// an order with this id.
const QString kOrden = QStringLiteral("000100000001X");

ConfigComandera Registro(const QString& nombre, const QString& puerto, bool dosLineas) {
    ConfigComandera c;
    // Workstation key built as machine name, '|', Windows user. ExisteComandera only takes records
    // with this key, so the record is found on whichever machine runs the test.
    c.ClaveEstacion = gSistema().NombreEquipo() + QLatin1Char('|') + gSistema().UsuarioWindows();
    c.Nombre = nombre;
    c.Puerto = puerto;
    c.ImprimeEncabezado1 = QStringLiteral("S");
    c.Encabezado1 = QStringLiteral("Parrilla Los Álamos");
    c.ImprimeEncabezado2 = QStringLiteral("S");   // empty: the company's address from the settings
    c.ImprimeComprobante = QStringLiteral("S");
    c.ImprimeCliente = QStringLiteral("S");
    c.ImprimePie = QStringLiteral("S");
    c.Pie = QStringLiteral("¡Gracias por su visita!");
    c.ItemDosLineas = dosLineas ? QStringLiteral("S") : QStringLiteral("N");
    // The round trip through the fixed-width record pads each field the way reading the file does
    // (Puerto "COM3" comes back as "COM3 "). The expected ticket is therefore built from the same
    // values the printing path reads from Comanderas.cfg.
    return ConfigComandera::DesdeBytes(c.ABytes());
}

// The demo's first restaurant order (demo/subsistemas/10_comandas.py), as the ticket should read it.
PedidoComanda PedidoDemo(bool cocina, bool barra) {
    PedidoComanda p;
    p.TC = QStringLiteral("PE");
    p.IdComprobante = kOrden;
    // With both false the full ticket is built, with prices and total; a true value selects the
    // kitchen or bar ticket, which lists only what is left.
    p.cocina = cocina;
    p.barra = barra;
    // Same instant that SetUp pins on proceso_, so the date line printed through the database
    // matches this one.
    p.ahora = QDateTime(QDate(2026, 12, 16), QTime(21, 30));
    // The header total 69900 equals the items below: 2×14500 + 6×1600 + 2×1900 + 18500 + 2×4500 =
    // 29000 + 9600 + 3800 + 18500 + 9000.
    p.cabecera = {QStringLiteral("12"), QStringLiteral("Carlos Gómez"), QStringLiteral("Familia Pérez"), QStringLiteral("69900")};
    p.empresa = {QString(), QStringLiteral("Av. Pellegrini"), QStringLiteral("1520"), QStringLiteral("Rosario, Santa Fe")};
    // prep and serv are the amounts already prepared and served. The kitchen ticket prints c minus
    // prep and the bar ticket c minus serv, e.g. empanadas 6 − 2 = 4 and water 2 − 1 = 1. Talle C
    // is the kitchen's, B the bar's, CB both.
    auto item = [](const char* d, double c, double prep, double serv, double precio, const char* talle) {
        return ItemComanda{QString::fromUtf8(d), c, prep, serv, precio, QString::fromUtf8(talle), 0};
    };
    p.items = {item("Bife de chorizo con papas fritas", 2, 0, 0, 14500, "C"),
               item("Empanada de carne cortada a cuchillo", 6, 2, 0, 1600, "C"),
               item("Agua mineral sin gas 500 ml", 2, 0, 1, 1900, "B"),
               item("Vino Malbec reserva Valle de Uco 750 ml", 1, 0, 0, 18500, "B"),
               item("Flan casero con dulce de leche", 2, 0, 0, 4500, "CB")};
    return p;
}

// Each test gets a temporary program folder for Comanderas.cfg, a pseudo-terminal pair from
// LineaSerie, and COM3 pointed at the pair's device. TearDown puts back the port table, the
// regional settings and the database connection.
class ComanderaSerieTest : public ::testing::Test {
protected:
    // Its ahora is pinned in SetUp so the printed date and time are fixed.
    prueba::ProcesoPropio proceso_;
    void SetUp() override {
        // A fatal assertion in SetUp skips the test body, so a missing demo database or missing
        // socat is reported once, plainly, instead of as serial timeouts.
        const QString ruta = prueba::BaseDemoGenerada();
        ASSERT_FALSE(ruta.isEmpty()) << "the demo generator did not run";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) << "socat is missing: scripts/setup installs it";
        ASSERT_TRUE(prueba::ConectaBaseGlobal(ruta));
        // Points the program folder at dir_, so the Comanderas.cfg written by Comanderas() is the
        // one the printer lookup reads.
        qputenv("REPARTOS_CARPETA_PROGRAMA", QDir::toNativeSeparators(dir_.path()).toLocal8Bit());
        proceso_->ahora = QDateTime(QDate(2026, 12, 16), QTime(21, 30));
        // A dot decimal separator and comma thousands separator make amounts read "14500.00".
        rt::ConfiguracionRegional().separadorDecimal = QLatin1Char('.');
        rt::ConfiguracionRegional().separadorMiles = QLatin1Char(',');

        linea_.Abre(dir_.path(), QStringLiteral("com3"));
        // Abre asserts internally; if the pair could not be made, COM3 stays unmapped and the body
        // is skipped.
        if (HasFatalFailure()) return;
        // Copy of the table, restored in TearDown, because tests add entries (COM3 here, COM7 in
        // one test).
        puertos_ = Instalacion().puertosSerie;
        Instalacion().puertosSerie.insert(3, linea_.Dispositivo());
    }
    void TearDown() override {
        linea_.Cierra();
        Instalacion().puertosSerie = puertos_;
        rt::RestablecerRegional();
        prueba::DesconectaBaseGlobal();
        qunsetenv("REPARTOS_CARPETA_PROGRAMA");
    }
    // Records are written back to back after truncation, so the file holds exactly these records
    // in this order. The order decides which match is found first.
    void Comanderas(const QList<ConfigComandera>& registros) {
        QFile f(dir_.filePath(QStringLiteral("Comanderas.cfg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const auto& r : registros) f.write(r.ABytes());
    }
    // What reaches the reading end: until `esperados` bytes came or `limite` ms passed.
    QByteArray Leido(qsizetype esperados, int limite = 10000) {
        // Returns as soon as at least esperados bytes have arrived, or whatever came before the
        // limit, so a short ticket shows up as a truncated result rather than a hang.
        return linea_.Leido([esperados](const QByteArray& b) { return b.size() >= esperados; }, limite);
    }

    QTemporaryDir dir_;
    prueba::LineaSerie linea_;
    QMap<int, QString> puertos_;
};


}  // namespace

TEST_F(ComanderaSerieTest, DemoOrderReachesThePrinterByteForByte) {
    // The record that must be chosen sits second, after a Barra record on COM9, so the name passed
    // in the title has to select it.
    const ConfigComandera registro = Registro(QStringLiteral("Cocina"), QStringLiteral("COM3"), true);
    Comanderas({Registro(QStringLiteral("Barra"), QStringLiteral("COM9"), false), registro});
    dlg::Respondedor r;
    // The name after "Comandera :" picks the record regardless of case, so "cocina" finds
    // "Cocina".
    ImprimeEnComandera(QStringLiteral("PE"), kOrden, QStringLiteral("COMANDERA : cocina"), false, false);
    // gtest builds the message only on failure, so front() is reached only when a box exists.
    EXPECT_TRUE(r.Cajas().empty()) << r.Cajas().front().texto.toStdString();
    // Every port opened for printing has been closed again.
    EXPECT_EQ(serie::Puerto::Abiertos(), 0);
    PedidoComanda esperado = PedidoDemo(false, false);
    // The expected bytes come from the same builder. The contains checks confirm they carry the
    // demo's data, so the equality is not between two empty tickets.
    const QByteArray bytes = ArmaTicketComanda(esperado, registro);
    EXPECT_TRUE(bytes.contains("[2.00 X $ 14500.00]"));
    EXPECT_TRUE(bytes.contains("TOTAL $ 69900.00"));
    EXPECT_EQ(Leido(bytes.size()), bytes);
}

TEST_F(ComanderaSerieTest, KitchenAndBarTicketsOfTheDemoOrder) {
    // Lower case and a trailing blank in the stored port name still reach COM3.
    const ConfigComandera registro = Registro(QStringLiteral("Cocina"), QStringLiteral("com3 "), false);
    Comanderas({registro});
    dlg::Respondedor r;
    // The fourth argument asks for the kitchen ticket and the fifth the bar ticket. Each ticket is
    // read before the next one is printed.
    ImprimeEnComandera(QStringLiteral("PE"), kOrden, QStringLiteral("Comandera :"), true, false);
    const QByteArray cocina = ArmaTicketComanda(PedidoDemo(true, false), registro);
    // 6 ordered − 2 prepared = 4. The description breaks after 27 characters, ending at "a", so
    // the continuation is six spaces plus " cuchillo".
    EXPECT_TRUE(cocina.contains("4.00  Empanada de carne cortada a\n       cuchillo\n"));
    // Water has talle B, the bar's, so it is left off the kitchen ticket.
    EXPECT_FALSE(cocina.contains("Agua"));
    EXPECT_EQ(Leido(cocina.size()), cocina);
    ImprimeEnComandera(QStringLiteral("PE"), kOrden, QStringLiteral("Comandera :"), false, true);
    const QByteArray barra = ArmaTicketComanda(PedidoDemo(false, true), registro);
    // 2 ordered − 1 served = 1, and the description fits on one line.
    EXPECT_TRUE(barra.contains("1.00  Agua mineral sin gas 500 ml\n"));
    EXPECT_EQ(Leido(barra.size()), barra);
    EXPECT_TRUE(r.Cajas().empty());
}

TEST_F(ComanderaSerieTest, NoPrinterForThisWorkstation) {
    ConfigComandera otra = Registro(QStringLiteral("Cocina"), QStringLiteral("COM3"), false);
    // Same name and port, but another workstation's key.
    otra.ClaveEstacion = QStringLiteral("OTRA-PC|mozo");
    // A record for this workstation with no printer name, which does not answer for "Cocina"
    // either.
    Comanderas({otra, Registro(QString(), QStringLiteral("COM3"), false)});
    dlg::Respondedor r;
    ImprimeEnComandera(QStringLiteral("PE"), kOrden, QStringLiteral("Comandera : Cocina"), false, false);
    ASSERT_EQ(r.Cajas().size(), 1u);
    EXPECT_EQ(r.Cajas()[0].texto,
              QStringLiteral("No se ha configurado una comandera en este equipo, verifiquelo y vuelva a intentarlo!!!"));
    // The title ends in "- 7", which tells this warning apart from the one for a port that cannot
    // be opened.
    EXPECT_EQ(r.Cajas()[0].titulo, QStringLiteral("Aviso al operador!!! - 7"));
    EXPECT_EQ(r.Cajas()[0].estilo, dlg::vbCritical);
    EXPECT_EQ(serie::Puerto::Abiertos(), 0);
    // Waits 500 ms for a single byte; nothing may reach the line.
    EXPECT_TRUE(Leido(1, 500).isEmpty());
}

TEST_F(ComanderaSerieTest, PortThatCannotBeOpened) {
    Comanderas({Registro(QStringLiteral("Cocina"), QStringLiteral("COM7"), false)});
    // COM7 maps to a path that does not exist, so opening it fails.
    Instalacion().puertosSerie.insert(7, dir_.filePath(QStringLiteral("no-existe")));
    dlg::Respondedor r;
    ImprimeEnComandera(QStringLiteral("PE"), kOrden, QStringLiteral("Comandera : Cocina"), false, false);
    ASSERT_EQ(r.Cajas().size(), 1u);
    // The message shows the port as stored, padded to "COM7 ".
    EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("Error de Comunicacion con el Puerto seleccionado (COM7 ) verifiquelo "
                                                 "y vuelva a intentarlo. EL COMPROBANTE NO SE HA IMPRESO"));
    EXPECT_EQ(r.Cajas()[0].titulo, QStringLiteral("Aviso al operador!!"));
    EXPECT_EQ(r.Cajas()[0].estilo, dlg::vbCritical);
    EXPECT_EQ(serie::Puerto::Abiertos(), 0);
}

TEST_F(ComanderaSerieTest, BlankPortGoesToTheErrorDialogAndNothingIsWritten) {
    Comanderas({Registro(QStringLiteral("Cocina"), QString(), false)});
    dlg::Respondedor r;
    // The error dialog is answered with Abort so the routine leaves.
    r.Responde(dlg::vbAbort);
    ImprimeEnComandera(QStringLiteral("PE"), kOrden, QStringLiteral("Comandera : Cocina"), false, false);
    ASSERT_EQ(r.Cajas().size(), 1u);
    // A blank port ends in the general error dialog with error 13, whose title names the routine.
    EXPECT_TRUE(r.Cajas()[0].texto.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (13)")));
    EXPECT_TRUE(r.Cajas()[0].titulo.contains(QStringLiteral("ImprimeEnComandera")));
    EXPECT_EQ(serie::Puerto::Abiertos(), 0);
    EXPECT_TRUE(Leido(1, 500).isEmpty());
}

TEST_F(ComanderaSerieTest, AnOrderWithoutHeaderRowAbandonedClosesThePortUnwritten) {
    Comanderas({Registro(QStringLiteral("Cocina"), QStringLiteral("COM3"), false)});
    dlg::Respondedor r;
    r.Responde(dlg::vbAbort);
    // No order has this id, so its header row is missing. The MsgBox raised for that is answered
    // with Abort.
    ImprimeEnComandera(QStringLiteral("PE"), QStringLiteral("999999999999X"), QStringLiteral("Comandera :"), false, false);
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    EXPECT_EQ(serie::Puerto::Abiertos(), 0);
    EXPECT_TRUE(Leido(1, 500).isEmpty());
}

TEST(PuertoSerie, ComNumbersMapToDevices) {
    QMap<int, QString> tabla{{3, QStringLiteral("/dev/ttyUSB0")}};
    // A table entry wins over the default device name.
    EXPECT_EQ(serie::Dispositivo(3, tabla), QStringLiteral("/dev/ttyUSB0"));
    // Without an entry, COMn maps to /dev/ttyS(n−1): COM1 gives ttyS0 and COM10 gives ttyS9.
    EXPECT_EQ(serie::Dispositivo(1, tabla), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(serie::Dispositivo(10, {}), QStringLiteral("/dev/ttyS9"));
    // COM0 has no device and raises a runtime error.
    EXPECT_THROW(serie::Dispositivo(0, tabla), rt::ErrorEjecucion);
}

TEST(PuertoSerie, InstallationTableFromTheSettingsFile) {
    QTemporaryDir d;
    const QString ruta = QDir(d.path()).filePath(QStringLiteral("repartos.conf"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // COM keys are read regardless of case, with blanks around "=" ignored. LPT1 and COMX are not
    // COM numbers and are dropped.
    f.write("[PuertosSerie]\nCOM3=/dev/ttyUSB0\ncom10 = /dev/ttyACM1\nLPT1=/dev/lp0\nCOMX=/dev/null\n");
    f.close();
    const AjustesInstalacion a = LeeAjustesInstalacion(ruta);
    // Keys come back in ascending order: 3, then 10.
    EXPECT_EQ(a.puertosSerie.keys(), (QList<int>{3, 10}));
    EXPECT_EQ(a.puertosSerie.value(3).toStdString(), "/dev/ttyUSB0");
    EXPECT_EQ(a.puertosSerie.value(10).toStdString(), "/dev/ttyACM1");
}

TEST(ComanderasDemo, TheDemoFileHoldsThisWorkstationsKitchenAndBar) {
    QTemporaryDir d;
    const QString archivo = QDir(d.path()).filePath(QStringLiteral("Comanderas.cfg"));
    QProcess p;
    // Runs the demo's own generator script into a temporary file, so the check covers the file the
    // demo writes.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(REPARTOS_SOURCE_DIR "/demo/subsistemas/10_comandas.py"), archivo});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Two whole records, kitchen and bar.
    EXPECT_EQ(QFileInfo(archivo).size(), 2 * ConfigComandera::kLargo);
    qputenv("REPARTOS_CARPETA_PROGRAMA", QDir::toNativeSeparators(d.path()).toLocal8Bit());
    bool existe = false;
    // Finding "barra" shows that the script wrote this workstation's key.
    ExisteComandera(existe, QStringLiteral("barra"));
    // Unset before the assertions, so a failing ASSERT cannot leave the variable set for later
    // tests.
    qunsetenv("REPARTOS_CARPETA_PROGRAMA");
    ASSERT_TRUE(existe);
    EXPECT_EQ(gComandera.Puerto, QStringLiteral("COM2 "));
    EXPECT_EQ(gComandera.Encabezado1.trimmed(), QStringLiteral("Parrilla Los Álamos"));
}

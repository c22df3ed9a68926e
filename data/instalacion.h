#pragma once
// Deployment settings of the installation, read from "repartos.conf" in the
// program folder (INI format). Logins and passwords that the suite's programs
// share live here, never in the code. Keys (section/key = default):
//
//   [BaseDeDatos]
//   UsuarioPorDefecto    = Quillar          user when the INI connection section has none
//   ClavePorDefecto      = (empty)          password when the INI connection section has none
//   UsuarioEstadisticas  = ZQ_ESTADISTICAS  login of the statistics database
//   ClaveEstadisticas    = (empty)          its password
//   ControladorSqlServer = FreeTDS          ODBC driver for SQL Server
//   ControladorOracle    = Oracle           ODBC driver for Oracle
//   PuertoSqlServer      = (empty)          port for SQL Server (empty: driver default)
//   CarpetaBaseDatos     = (empty)          folder of SQLite databases named without a folder
//   UsuarioRegistro      = (empty)          login the connection form tests a connection with
//   ClaveRegistro        = (empty)          before registering it (data/bases.h; no user: no test)
//   [Suite]
//   ProgramasVentas      = (empty)          sales programs that use "CantidadDecimalesVentas"
//   AliasProgramas       = (empty)          "VARIANTE=NOMBRE" pairs separated by "|": program
//                                           variants logged under their menu program's name
//   ProgramasSinTarea    = (empty)          programs whose start is logged with no task
//   ProgramasSinRegistro = (empty)          programs whose start is not logged
//   [Afip]                                    the tax authority's codes for the electronic-invoice QR
//   TiposComprobante     = FC A=1|ND A=2|NC A=3|FC B=6|ND B=7|NC B=8|FC C=11|ND C=12|NC C=13|
//                          FC A FCE=201|ND A FCE=202|NC A FCE=203|FC B FCE=206|ND B FCE=207|NC B FCE=208|
//                          FC C FCE=211|ND C FCE=212|NC C FCE=213   (one line in the file)
//                                           voucher type, letter and " FCE" for electronic credit
//                                           invoices = the authority's voucher code
//   TiposDocumento       = 80=80|86=86|96=96|99=99   customer document type = the authority's code
//                                           (CUIT 80, CUIL 86, DNI 96, none 99)
//   MonedaLocal          = 1                the suite's local currency (the authority's "PES")
//   Monedas              = 2=DOL|3=060      other currency codes = the authority's currency code
//   [PuertosSerie]
//   COM<n>               = /dev/ttyS<n-1>    device of the order printers' port "COM"<n>
//                                           (e.g. COM3 = /dev/ttyUSB0)
//   [Correo]
//   CuentaRespaldo       = (empty)          fallback sender account when no login is known: address
//   ServidorRespaldo     = (empty)          its SMTP host
//   ClaveRespaldo        = (empty)          its password
//   ServidorHotmail      = smtp.live.com    SMTP host of the provider "Hotmail"
//   ServidorGmail        = smtp.gmail.com   SMTP host of the provider "Gmail"
//   ArchivoCA            = (empty)          extra trusted certificates (PEM) for sites with their own
//   SegundosSinRespuesta = 60               longest wait of any step of a send without the server answering
//   ProgramaCierreCaja   = CierreCaja       executable whose mails carry the page without the typed text
//   PieEnlace            = https://example.com/  link of the mail footer
//   PieTexto             = Enviado con Repartos Pendientes  its text
//   [Documentos]                              the document server that WhatsApp links point to
//   ServidorPublico      = (empty)          its host as reached from outside: the upload target
//                                           outside the internal network and the host of every link
//   ServidorInterno      = (empty)          its host inside the internal network (empty: the public one)
//   ServidoresBaseInternos = (empty)        database servers of the internal network, "|"-separated:
//                                           a workstation connected to one uploads to the internal host
//   UsuarioFTP           = (empty)          FTP login on the document server
//   ClaveFTP             = (empty)          its password (never shown or logged)
//   PuertoFTP            = 21               FTP port of the document server
//   ServidorWhatsapp     = web.whatsapp.com host of WhatsApp Web's send link
//   [Transferencia]                           file transfer (transfer/)
//   FTPS                 = SI               TLS (explicit FTPS) when the server offers it
//   VerificarCertificado = SI               check the server's certificate
//   ArchivoCA            = (empty)          authorities to check it against (empty: the system's)
// Lists are names separated by "|". The file holds passwords: it must be readable
// only by the accounts that run the suite.
//
// This is the file's one reader: every folder takes its section from
// Instalacion() (or, for a file of its own, LeeAjustesInstalacion).

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace data {

// One typed struct per section of the file.
struct AjustesInstalacion {
    struct BaseDeDatos {
        QString usuarioPorDefecto = QStringLiteral("Quillar");
        QString clavePorDefecto;
        QString usuarioEstadisticas = QStringLiteral("ZQ_ESTADISTICAS");
        QString claveEstadisticas;
        QString controladorSqlServer = QStringLiteral("FreeTDS");
        QString controladorOracle = QStringLiteral("Oracle");
        QString puertoSqlServer;
        QString carpetaBaseDatos;
        QString usuarioRegistro;
        QString claveRegistro;
    } baseDatos;
    struct Suite {
        QStringList programasVentas;
        QList<QPair<QString, QString>> aliasProgramas;
        QStringList programasSinTarea;
        QStringList programasSinRegistro;
    } suite;
    // "key=value" pairs separated by "|".
    struct Afip {
        QString tiposComprobante = QStringLiteral(
            "FC A=1|ND A=2|NC A=3|FC B=6|ND B=7|NC B=8|FC C=11|ND C=12|NC C=13|"
            "FC A FCE=201|ND A FCE=202|NC A FCE=203|FC B FCE=206|ND B FCE=207|NC B FCE=208|"
            "FC C FCE=211|ND C FCE=212|NC C FCE=213");
        QString tiposDocumento = QStringLiteral("80=80|86=86|96=96|99=99");
        QString monedaLocal = QStringLiteral("1");
        QString monedas = QStringLiteral("2=DOL|3=060");
    } afip;
    QMap<int, QString> puertosSerie;   // "COM" number -> device; missing: /dev/ttyS(n-1)
    struct Correo {
        QString cuentaRespaldo;
        QString servidorRespaldo;
        QString claveRespaldo;
        QString servidorHotmail = QStringLiteral("smtp.live.com");
        QString servidorGmail = QStringLiteral("smtp.gmail.com");
        QString archivoCA;
        int segundosSinRespuesta = 60;
        QString programaCierreCaja = QStringLiteral("CierreCaja");
        QString pieEnlace = QStringLiteral("https://example.com/");
        QString pieTexto = QStringLiteral("Enviado con Repartos Pendientes");
    } correo;
    struct Documentos {
        QString servidorPublico;
        QString servidorInterno;
        QStringList servidoresBaseInternos;
        QString usuarioFTP;
        QString claveFTP;
        QString puertoFTP = QStringLiteral("21");
        QString servidorWhatsapp = QStringLiteral("web.whatsapp.com");
    } documentos;
    struct Transferencia {
        bool ftps = true;
        bool verificarCertificado = true;
        QString archivoCA;
    } transferencia;
};

// The pairs of a "key=value|key=value" setting (blanks around keys and values
// dropped; elements without "=" ignored).
QList<QPair<QString, QString>> ParesAjuste(const QString& texto);

// The file's name in the program folder.
QString ArchivoInstalacion();

// Reads the file at `ruta`; missing keys (or a missing file) keep the defaults.
AjustesInstalacion LeeAjustesInstalacion(const QString& ruta);

// The settings in force: read from the program folder on first use and again by
// start-up; tests may change them.
AjustesInstalacion& Instalacion();

// Hands the database layer its part (drivers, port, SQLite folder).
void AplicaAjustesBaseDatos(const AjustesInstalacion::BaseDeDatos& b);

}  // namespace data

// The batch runner against a real server: every mode, bError, the texts of the
// notification window, the error box, and names that try to leave the folder.
#include "fixture_ftp.h"

#include "core/errores.h"
#include "core/notificacion.h"
#include "platform/dialogs.h"
#include "platform/inhouse/sistema.h"
#include "platform/runtime.h"
#include "transfer/cftp.h"
#include "transfer/ejecutacomandoftp.h"
#include "transfer/frmmainftp.h"
#include "transfer/nombre_local.h"
#include "support/servicios_prueba.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

using core::FrmNotificacionRecepcioon, core::NotificacionCargada, core::ObservadorNotificacion, core::RutaLogErrores;
using transfer::CerrarFrmMainFTP, transfer::EjecutaComandoFTP, transfer::FrmMainFTPAbierto, transfer::LeerClave,
      transfer::MostrarFrmMainFTP, transfer::NombreLocalSeguro, transfer::gFTPAutomatico;

namespace {

// Fixture for EjecutaComandoFTP. Each test calls Prepara first, which starts the server, makes a
// program folder for the list file and a destination folder, and records every notification-window
// event into textos_. Tests then build a command with Comando, run it, and check the server's disk
// through Remoto, the local folder, textos_, barra_ and the error log.
class Corredor : public ConServidorFTP {
protected:
    // Called at the top of each test rather than from SetUp, so each test can pick the server
    // options. When the server is unavailable it returns before touching the environment and
    // leaves programa_ empty, which TearDown uses to skip the restore.
    void Prepara(const ServidorFTP::Opciones& o = {}) {
        Arranca(o);
        if (IsSkipped() || HasFatalFailure()) return;
        programa_ = base_ + QStringLiteral("/programa");
        destino_ = base_ + QStringLiteral("/destino/");
        QDir().mkpath(programa_);
        QDir().mkpath(destino_);
        // The old value is kept for TearDown. The tests expect the runner to read the list file
        // named by ARCHIVO from this folder.
        antes_ = qgetenv("REPARTOS_CARPETA_PROGRAMA");
        qputenv("REPARTOS_CARPETA_PROGRAMA", programa_.toLocal8Bit());
        // Each test starts with no log, so Log() holds only this run's entries.
        QFile::remove(RutaLogErrores());
        // Replaces the notification observer until TearDown resets observador_. A "textos" event
        // stores the title, the heading label and the info label joined by '|'. A "paso" event is
        // dropped. Any other event, such as "mostrar" or "descargar", is stored by its name.
        observador_.emplace(std::make_shared<prueba::ObservadorNotificacionDe>([this](const QString& suceso, QWidget& v) {
            if (suceso == QLatin1String("textos")) {
                auto& f = static_cast<FrmNotificacionRecepcioon&>(v);
                textos_ << f.windowTitle() + QLatin1Char('|') + f.LblTitulo()->text() + QLatin1Char('|') + f.LblInfo()->text();
            } else if (suceso != QLatin1String("paso")) {
                textos_ << suceso;
            }
            // The bar is read when "descargar" fires, which is the last event of each run in these
            // tests, so barra_ keeps the bar's final (value, maximum). A 1000-byte upload leaves
            // (1000, 1000).
            if (suceso == QLatin1String("descargar")) {
                const QProgressBar* b = static_cast<FrmNotificacionRecepcioon&>(v).pb();
                barra_ = {b->value(), b->maximum()};
            }
        }));
    }
    // The observer goes first, so nothing that closes afterwards is recorded. The variable is
    // restored only if Prepara got as far as setting it.
    void TearDown() override {
        observador_.reset();
        if (!programa_.isEmpty()) qputenv("REPARTOS_CARPETA_PROGRAMA", antes_);
        CerrarFrmMainFTP();
    }
    QString Comando(const QString& download, const QString& archivo, const QString& dirweb = QStringLiteral("docs/2024/")) const {
        return QStringLiteral("DOWNLOAD=%1;PUERTO=%2;SERVER=127.0.0.1;USUARIO=%3;PASSWORD=%4;ARCHIVO=%5;DIRWEB=%6;DIRDESTINO=%7;")
            .arg(download, Puerto(), servidor_.Usuario(), servidor_.Clave(), archivo, dirweb, destino_);
    }
    void Lista(const QByteArray& contenido) { Escribe(programa_ + QStringLiteral("/ComandosI.txt"), contenido); }
    // Path on the server's disk of a file under the default DIRWEB.
    QString Remoto(const QString& nombre) const { return raiz_ + QStringLiteral("/docs/2024/") + nombre; }
    QString Log() const { return QString::fromLatin1(Lee(RutaLogErrores())); }

    QString programa_, destino_;
    QByteArray antes_;
    // Optional so that TearDown can drop the substitute at a chosen moment.
    std::optional<servicios::Sustituto<ObservadorNotificacion>> observador_;
    dlg::Respondedor respondedor_;  // no real box ever waits
    QStringList textos_;
    std::pair<int, int> barra_{-1, -1};  // the bar (value, maximum) as the window went
};

// DOWNLOAD=NO with a .txt ARCHIVO runs a list, where each line names a file in DIRDESTINO to
// upload to DIRWEB. A list whose every item succeeds is the only case in these tests that leaves
// bError false, and it sets gFTPAutomatico.
TEST_F(Corredor, ListaDeUnNombreSube) {
    Prepara();
    if (IsSkipped()) return;
    Escribe(destino_ + QStringLiteral("doc1.pdf"), Aleatorio(1000));
    Lista("doc1.pdf\r\n");
    bool bError = false;
    EjecutaComandoFTP(Comando(QStringLiteral("NO"), QStringLiteral("ComandosI.txt")), bError);
    EXPECT_FALSE(bError);
    EXPECT_EQ(Lee(Remoto(QStringLiteral("doc1.pdf"))), Aleatorio(1000));
    EXPECT_EQ(textos_, (QStringList{QStringLiteral("||FTP Subiendo|||Subiendo 1 de 1|Subiendo doc1.pdf"),
                                    QStringLiteral("mostrar"), QStringLiteral("descargar")}));
    EXPECT_FALSE(NotificacionCargada());
    EXPECT_TRUE(gFTPAutomatico);
    // The transfer drove the window's bar.
    EXPECT_EQ(barra_, std::make_pair(1000, 1000));
    // The list is left as it was found.
    EXPECT_EQ(Lee(programa_ + QStringLiteral("/ComandosI.txt")), QByteArray("doc1.pdf\r\n"));
}

// With fallaPrimeraSubida set, each name shows FALLO, REINTENTANDO and OK under one counter before
// the next name. The blank middle line still counts, so the counter reads 1 of 3 and then 3 of 3.
// ARCHIVO written in another case still selects the list.
TEST_F(Corredor, UnaSubidaQueFallaSeReintentaUnaVez) {
    Prepara({.fallaPrimeraSubida = true});
    if (IsSkipped()) return;
    Escribe(destino_ + QStringLiteral("a.pdf"), "aaa");
    Escribe(destino_ + QStringLiteral("b.pdf"), "bbb");
    Lista("a.pdf\r\n\r\nb.pdf\r\n");
    bool bError = false;
    EjecutaComandoFTP(Comando(QStringLiteral("NO"), QStringLiteral("comandosi.TXT")), bError);
    EXPECT_FALSE(bError);
    EXPECT_EQ(Lee(Remoto(QStringLiteral("a.pdf"))), QByteArray("aaa"));
    EXPECT_EQ(Lee(Remoto(QStringLiteral("b.pdf"))), QByteArray("bbb"));
    const QString s = QStringLiteral("||FTP Subiendo||");
    EXPECT_EQ(textos_, (QStringList{s + QStringLiteral("|Subiendo 1 de 3|Subiendo a.pdf"), QStringLiteral("mostrar"),
                                    s + QStringLiteral("|Subiendo 1 de 3|** FALLO  a.pdf"),
                                    s + QStringLiteral("|Subiendo 1 de 3|** REINTENTANDO  a.pdf"),
                                    s + QStringLiteral("|Subiendo 1 de 3|** OK  a.pdf"), QStringLiteral("mostrar"),
                                    s + QStringLiteral("|Subiendo 3 de 3|Subiendo b.pdf"), QStringLiteral("mostrar"),
                                    s + QStringLiteral("|Subiendo 3 de 3|** FALLO  b.pdf"),
                                    s + QStringLiteral("|Subiendo 3 de 3|** REINTENTANDO  b.pdf"),
                                    s + QStringLiteral("|Subiendo 3 de 3|** OK  b.pdf"), QStringLiteral("mostrar"),
                                    QStringLiteral("descargar")}));
}

// Files absent from DIRDESTINO fail both attempts, so no OK text appears and bError stays true.
TEST_F(Corredor, SiFallanAmbosIntentosBErrorSigueVerdadero) {
    Prepara();
    if (IsSkipped()) return;
    Lista("no-esta-1.pdf\r\nno-esta-2.pdf\r\n");
    bool bError = false;
    EjecutaComandoFTP(Comando(QStringLiteral("NO"), QStringLiteral("ComandosI.txt")), bError);
    EXPECT_TRUE(bError);
    EXPECT_TRUE(textos_.contains(QStringLiteral("||FTP Subiendo|||Subiendo 2 de 2|** REINTENTANDO  no-esta-2.pdf")));
    EXPECT_FALSE(textos_.join(QLatin1Char('\n')).contains(QStringLiteral("** OK")));
}

// A list of one blank line transfers nothing. The window is never filled or shown, only unloaded,
// and bError is true.
TEST_F(Corredor, UnaListaEnBlancoNoMuestraLaVentana) {
    Prepara();
    if (IsSkipped()) return;
    Lista("\r\n");
    bool bError = false;
    EjecutaComandoFTP(Comando(QStringLiteral("NO"), QStringLiteral("ComandosI.txt")), bError);
    EXPECT_TRUE(bError);
    EXPECT_EQ(textos_, (QStringList{QStringLiteral("descargar")}));
}

// The single-file and all-files modes leave bError true even after a successful transfer.
TEST_F(Corredor, ModosDeUnArchivoYDeTodos) {
    Prepara();
    if (IsSkipped()) return;
    bool bError = false;
    // Upload one (keys and words in lower case).
    Escribe(destino_ + QStringLiteral("uno.txt"), "uno");
    // Lower-case keys and the value "no" still upload, so both are matched regardless of case. A
    // single file shows "Información" where a list shows the counter.
    QString minusculas = Comando(QStringLiteral("no"), QStringLiteral("uno.txt"));
    for (const char* clave : {"DOWNLOAD=", "PUERTO=", "SERVER=", "USUARIO=", "PASSWORD=", "ARCHIVO=", "DIRWEB=", "DIRDESTINO="})
        minusculas.replace(QString::fromLatin1(clave), QString::fromLatin1(clave).toLower());
    EjecutaComandoFTP(minusculas, bError);
    EXPECT_TRUE(bError);
    EXPECT_EQ(Lee(Remoto(QStringLiteral("uno.txt"))), QByteArray("uno"));
    EXPECT_TRUE(textos_.contains(QStringLiteral("||FTP Subiendo|||Subiendo Información|Subiendo uno.txt")));
    // Download one.
    Escribe(Remoto(QStringLiteral("dos.txt")), "dos");
    textos_.clear();
    EjecutaComandoFTP(Comando(QStringLiteral("Si"), QStringLiteral("dos.txt")), bError);
    EXPECT_TRUE(bError);
    EXPECT_EQ(Lee(destino_ + QStringLiteral("dos.txt")), QByteArray("dos"));
    EXPECT_TRUE(textos_.contains(QStringLiteral("||FTP Descargando|||Descargando Información|Descargando dos.txt")));
    // Delete one: the window is not shown.
    textos_.clear();
    // BORRAR with one name deletes it on the server without showing the window.
    EjecutaComandoFTP(Comando(QStringLiteral("BORRAR"), QStringLiteral("uno.txt")), bError);
    EXPECT_FALSE(QFileInfo::exists(Remoto(QStringLiteral("uno.txt"))));
    EXPECT_EQ(textos_, (QStringList{QStringLiteral("descargar")}));
    // A blank before SI, or before the separator: nothing is downloaded.
    Escribe(Remoto(QStringLiteral("tres.txt")), "tres");
    // LeerClave keeps blanks and takes the value from the character after the key. So " SI" is not
    // SI, "DOWNLOAD =" reads as "=SI", and neither run downloads.
    EjecutaComandoFTP(Comando(QStringLiteral(" SI"), QStringLiteral("tres.txt")), bError);
    EjecutaComandoFTP(Comando(QStringLiteral("SI"), QStringLiteral("tres.txt")).replace(QStringLiteral("DOWNLOAD="), QStringLiteral("DOWNLOAD =")), bError);
    EXPECT_FALSE(QFileInfo::exists(destino_ + QStringLiteral("tres.txt")));
    // Every file down: files only, folders left.
    QDir().mkpath(Remoto(QStringLiteral("subcarpeta")));
    QDir(destino_).removeRecursively();
    EjecutaComandoFTP(Comando(QStringLiteral("SI"), QStringLiteral("todos")), bError);
    EXPECT_TRUE(bError);
    EXPECT_EQ(QDir(destino_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("dos.txt"), QStringLiteral("tres.txt")}));
    // The missing local folder was made private before the transfer.
    EXPECT_EQ(QFileInfo(destino_).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner | QFile::ReadOwner),
              QFile::ReadOwner | QFile::WriteOwner);
    // Every file up, with DOWNLOAD BORRAR too.
    Escribe(destino_ + QStringLiteral("cuatro.txt"), "cuatro");
    EjecutaComandoFTP(Comando(QStringLiteral("BORRAR"), QStringLiteral("TODOS"), QStringLiteral("/otra")), bError);
    EXPECT_EQ(Lee(raiz_ + QStringLiteral("/otra/cuatro.txt")), QByteArray("cuatro"));
    EXPECT_EQ(Lee(raiz_ + QStringLiteral("/otra/dos.txt")), QByteArray("dos"));
    // A blank DIRWEB is the root.
    EjecutaComandoFTP(Comando(QStringLiteral("NO"), QStringLiteral("cuatro.txt"), QStringLiteral("  ")), bError);
    EXPECT_EQ(Lee(raiz_ + QStringLiteral("/cuatro.txt")), QByteArray("cuatro"));
}

// The hostile server lists names that leave the folder, such as ../x, which reaches the docs/x
// written below, and a/b. Only bueno.txt lands locally, nothing appears beside base_, and each
// rejected name is logged. The same holds for list lines and for ARCHIVO, and the password never
// appears in the log.
TEST_F(Corredor, NombresQueSalenDeLaCarpetaNoSeEscriben) {
    Prepara({.hostil = true});
    if (IsSkipped()) return;
    QDir().mkpath(raiz_ + QStringLiteral("/docs/2024"));
    Escribe(Remoto(QStringLiteral("bueno.txt")), "bueno");
    Escribe(raiz_ + QStringLiteral("/docs/x"), "mal");
    bool bError = false;
    EjecutaComandoFTP(Comando(QStringLiteral("SI"), QStringLiteral("TODOS")), bError);
    EXPECT_EQ(QDir(destino_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("bueno.txt")}));
    EXPECT_FALSE(QFileInfo::exists(base_ + QStringLiteral("/x")));
    EXPECT_FALSE(QFileInfo::exists(base_ + QStringLiteral("/y")));
    EXPECT_TRUE(Log().contains(QStringLiteral("rechazado (no es un nombre simple): ../x"))) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral(": a/b")));
    // From the list and from ARCHIVO as well.
    Escribe(base_ + QStringLiteral("/secreto.txt"), "secreto");
    Lista("../secreto.txt\r\n");
    EjecutaComandoFTP(Comando(QStringLiteral("NO"), QStringLiteral("ComandosI.txt")), bError);
    EXPECT_TRUE(bError);
    EXPECT_FALSE(QFileInfo::exists(Remoto(QStringLiteral("secreto.txt"))));
    EjecutaComandoFTP(Comando(QStringLiteral("SI"), QStringLiteral("..\\afuera.txt")), bError);
    EXPECT_TRUE(Log().contains(QStringLiteral(": ../secreto.txt")));
    EXPECT_TRUE(Log().contains(QStringLiteral(": ..\\afuera.txt")));
    EXPECT_FALSE(Log().contains(servidor_.Clave()));
}

// Each failure shows an Abort/Retry/Ignore box titled Atencion. Its text holds the error, ARCHIVO,
// DIRDESTINO, an empty imagen and DIRWEB, but never the password.
TEST_F(Corredor, CajaDeErrorConSusRespuestas) {
    Prepara();
    if (IsSkipped()) return;
    dlg::Respondedor r;
    bool bError = false;
    // Retry, then Ignore: the port is not converted and nothing is connected.
    r.Responde(dlg::vbRetry).Responde(dlg::vbIgnore);
    EjecutaComandoFTP(Comando(QStringLiteral("SI"), QStringLiteral("a.txt")).replace(QStringLiteral("PUERTO=") + Puerto(), QStringLiteral("PUERTO=abc")), bError);
    EXPECT_TRUE(bError);
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 2u);
    const dlg::Caja c = r.Cajas().at(0);
    EXPECT_EQ(c.titulo, QStringLiteral("Atencion"));
    EXPECT_EQ(c.estilo, dlg::vbAbortRetryIgnore);
    EXPECT_EQ(c.texto, QStringLiteral("Error No coinciden los tipos\r\nArchivo:a.txt\r\nDest: ") + destino_ +
                           QStringLiteral("\r\nimagen: \r\nDirWeb docs/2024/"));
    EXPECT_FALSE(c.texto.contains(servidor_.Clave()));
    EXPECT_EQ(textos_, (QStringList{QStringLiteral("descargar")}));
    // Abort: the runner leaves at once; the interactive window is not closed.
    MostrarFrmMainFTP();
    textos_.clear();
    r.Limpiar();
    // A command without its closing ';' raises error 5, as in the LeerClave test. Abort leaves at
    // once, so not even "descargar" is recorded, and the window opened above stays open.
    r.Responde(dlg::vbAbort);
    EjecutaComandoFTP(QStringLiteral("DOWNLOAD=NO;SERVER=127.0.0.1"), bError);  // no closing ";"
    ASSERT_EQ(r.Cajas().size(), 1u);
    EXPECT_TRUE(r.Cajas().at(0).texto.startsWith(QStringLiteral("Error Argumento o llamada a procedimiento no válida\r\n")));
    EXPECT_TRUE(textos_.isEmpty());
    EXPECT_NE(FrmMainFTPAbierto(), nullptr);
    // A missing list file: the box names its full path.
    r.Limpiar();
    // For a missing list file, the box names its full path in the program folder.
    r.Responde(dlg::vbIgnore);
    EjecutaComandoFTP(Comando(QStringLiteral("NO"), QStringLiteral("ComandosI.txt")), bError);
    ASSERT_EQ(r.Cajas().size(), 1u);
    EXPECT_TRUE(r.Cajas().at(0).texto.contains(QStringLiteral("Archivo:") + CarpetaPrograma() + QStringLiteral("ComandosI.txt")));
    EXPECT_TRUE(bError);
    // A local folder whose parent is missing.
    r.Limpiar();
    // A DIRDESTINO below a missing parent gives a path-not-found box, so the folder is not made
    // together with its parents.
    r.Responde(dlg::vbIgnore);
    EjecutaComandoFTP(Comando(QStringLiteral("SI"), QStringLiteral("a.txt")).replace(destino_, base_ + QStringLiteral("/no/hay/")), bError);
    ASSERT_EQ(r.Cajas().size(), 1u);
    EXPECT_TRUE(r.Cajas().at(0).texto.startsWith(QStringLiteral("Error No se ha encontrado la ruta de acceso")));
    // Every run closes the interactive window at its end.
    EXPECT_EQ(FrmMainFTPAbierto(), nullptr);
}

// A command of blanks transfers nothing. It opens the interactive window visible and non-modal,
// clears gFTPAutomatico, records no notification event and leaves bError true.
TEST_F(Corredor, UnComandoVacioAbreLaVentana) {
    Prepara();
    if (IsSkipped()) return;
    bool bError = false;
    EjecutaComandoFTP(QStringLiteral("   "), bError);
    EXPECT_TRUE(bError);
    EXPECT_FALSE(gFTPAutomatico);
    ASSERT_NE(FrmMainFTPAbierto(), nullptr);
    EXPECT_TRUE(FrmMainFTPAbierto()->isVisible());
    EXPECT_FALSE(FrmMainFTPAbierto()->isModal());
    EXPECT_TRUE(textos_.isEmpty());
}

// A key counts only at the start of the command (leading blanks allowed) or right after ';', and
// only as a whole name. So PROXY matches neither PROXYPASS, nor xPROXY, nor a PROXY after a blank.
// The first match wins. The value runs from the character after the key up to the next ';', and
// keeps blanks and '=' signs. A missing key or an empty command gives an empty string.
TEST(LeerClave, ClavesEnterasYValoresConBlancos) {
    struct Caso {
        const char* comando;
        const char* clave;
        const char* valor;
    };
    const Caso casos[] = {
        {"DOWNLOAD=SI;", "DOWNLOAD", "SI"},
        {"download=si;", "DOWNLOAD", "si"},
        {"DOWNLOAD= SI;", "DOWNLOAD", " SI"},
        {"DOWNLOAD =SI;", "DOWNLOAD", "=SI"},
        {"PROXYPASS=secreta;", "PROXY", ""},
        {"PROXYPASS=secreta;", "PROXYPASS", "secreta"},
        {"PASSWORD=xPROXY=mal;PROXY=bien;", "PROXY", "bien"},
        {"PASSWORD=cl@ve PROXY=x;", "PROXY", ""},
        {"USUARIO=a=b;SERVER=h;", "USUARIO", "a=b"},
        {"USUARIO=SERVER=mal;SERVER=h;", "SERVER", "h"},
        {"XARCHIVO=1;ARCHIVO=2;", "ARCHIVO", "2"},
        {"ARCHIVO=1;ARCHIVO=2;", "ARCHIVO", "1"},
        {"DIRWEB=  a b  ;", "DIRWEB", "  a b  "},
        {" DIRWEB=/x;", "DIRWEB", "/x"},
        {"SERVER=h;", "PUERTO", ""},
        {"", "SERVER", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LeerClave(QString::fromUtf8(c.comando), QString::fromLatin1(c.clave)), QString::fromUtf8(c.valor))
            << c.comando << " / " << c.clave;
    // A value with no closing ';' throws ErrorEjecucion number 5, while an earlier key followed by
    // its ';' still reads.
    try {
        LeerClave(QStringLiteral("DOWNLOAD=NO;SERVER=h"), QStringLiteral("SERVER"));
        ADD_FAILURE();
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, 5);
    }
    EXPECT_EQ(LeerClave(QStringLiteral("DOWNLOAD=NO;SERVER=h"), QStringLiteral("DOWNLOAD")), QStringLiteral("NO"));
}

// Accepts a single path component, including blanks and a leading dot. Rejects the empty name,
// "..", any '/' or '\\', a drive prefix and an embedded NUL.
TEST(NombreLocalSeguro, SoloNombresSimples) {
    for (const char* bueno : {"a.pdf", "Factura 0001-00000001.pdf", ".oculto"}) EXPECT_TRUE(NombreLocalSeguro(QString::fromUtf8(bueno))) << bueno;
    for (const char* malo : {"", "../x", "..", "a/b", "/etc/passwd", "..\\y", "c:\\x"}) EXPECT_FALSE(NombreLocalSeguro(QString::fromUtf8(malo))) << malo;
    EXPECT_FALSE(NombreLocalSeguro(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}

}  // namespace

// The WhatsApp channel of the sending form on the generated demo database,
// against a real FTP server on loopback: the document upload and its public
// link, the send link handed to the desktop's opener, the log, pictures pasted
// or picked with their thumbnails, and the viewer.

#include "app/cableado.h"
#include "formulario_envio.h"
#include "support/base_global.h"
#include "core/errores.h"
#include "core/globales.h"
#include "data/instalacion.h"
#include "data/db_dll.h"
#include "messaging/frmenviar.h"
#include "messaging/frmimgnew.h"
#include "messaging/rt_imgthumbs.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/sistema.h"
#include "platform/runtime.h"
#include "support/demo_database.h"
#include "support/servicios_prueba.h"
#include "support/servidor_ftp.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using core::Consultas, core::RutaLogErrores, core::gUsuarioLogeado;
using data::AjustesInstalacion, data::DB_Dll, data::Instalacion, data::LeeAjustesInstalacion, data::gBaseDatos,
      data::gBaseDatosEstadisticas;
using lookup::Lib_FrmCons3, lookup::gConsulta;
using messaging::AjustaProporcion, messaging::CalculaEncuadre, messaging::CrearCarpeta, messaging::EscribeThumbnail,
      messaging::ExisteCarpeta, messaging::FrmEnviar, messaging::FrmImgNew, messaging::RutaCompleta,
      messaging::TamanioMiniatura;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Reads a whole file, or returns the marker "<no existe>" when it can't be opened, so comparing a
// missing file against expected bytes fails with a readable value instead of an empty array.
QByteArray Lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

// Truncates any earlier content. A failed ASSERT here only returns from this helper, so the
// calling test goes on; the failure is still recorded.
void Escribe(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
    f.write(datos);
}

// Files under a folder, relative to it, sorted.
QStringList Archivos(const QString& raiz) {
    // Walks every level below raiz and keeps paths relative to it, such as
    // "DOC_ONLINE/000123/202403/x.PDF". Sorting fixes the order: digit-led names sort before
    // "thumbs5/", which the paste test relies on.
    QStringList r;
    QDirIterator it(raiz, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) r << QDir(raiz).relativeFilePath(it.next());
    r.sort();
    return r;
}

// Red rises from left to right, green from top to bottom, blue stays at 128. The picture is never
// one colour, so a fitted image's centre can be told from the box's background. Example: at width
// 4000 the last column's red is 3999*255/4000 = 254.
QImage Degradado(int ancho, int alto) {
    QImage img(ancho, alto, QImage::Format_RGB32);
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x) img.setPixel(x, y, qRgb(x * 255 / ancho, y * 255 / alto, 128));
    return img;
}

}  // namespace

// ---- the rules, as tables ------------------------------------------------------

TEST(WhatsappReglas, FittingIntoTheThumbnailBox) {
    // Each case fits a source size into a 1100 x 950 box. Example: for 4000 x 3000 the width
    // limits, giving 1100 x 3000*1100/4000 = 825. For 1000 x 2000 the height limits, giving 475 x
    // 950. 640 x 480 already fits and is not enlarged. 916.67 comes out as 917, while 2200 x 1's
    // 0.5 comes out as 0, so a one-pixel strip can lose its height.
    struct Caso { int ancho, alto, anchoFinal, altoFinal; };
    for (const Caso& c : std::vector<Caso>{{4000, 3000, 1100, 825}, {1000, 2000, 475, 950}, {1200, 1000, 1100, 917},
                                           {1100, 960, 1089, 950}, {640, 480, 640, 480}, {1100, 950, 1100, 950},
                                           {3000, 3000, 950, 950}, {2200, 1, 1100, 0}}) {
        int a = 0, h = 0;
        TamanioMiniatura(c.ancho, c.alto, 1100, 950, a, h);
        EXPECT_EQ(a, c.anchoFinal) << c.ancho << "x" << c.alto;
        EXPECT_EQ(h, c.altoFinal) << c.ancho << "x" << c.alto;
    }
    // The raw rule in single precision: 1200 x 1000 gives about 916.7, 1100 x 960 about 1088.54.
    float a = 0, h = 0;
    // For 1200 x 1000 the width ratio 1100/1200 is the tighter one, so the height becomes 1000 *
    // 0.91667, about 916.67, left unrounded in float.
    CalculaEncuadre(1200, 1000, 1100, 950, a, h);
    EXPECT_FLOAT_EQ(a, 1100.0f);
    EXPECT_NEAR(h, 916.6667f, 0.001f);
    CalculaEncuadre(1100, 960, 1100, 950, a, h);
    EXPECT_NEAR(a, 1088.5417f, 0.001f);
    EXPECT_FLOAT_EQ(h, 950.0f);
    // otra starts at 5 so that a result of 0 shows the call overwrote it.
    float d = 0, otra = 5, exceso = 0;
    AjustaProporcion(d, otra, exceso);  // a zero dimension gives a zero percentage
    EXPECT_EQ(otra, 0.0f);
}

TEST(WhatsappReglas, NumbersLinksAndNames) {
    // "0351 15-555-1234" keeps its leading 0 and its 15 and gains "+549". "+54 9 …" already
    // carries the prefix and doesn't get it twice. "/" and tab are dropped. A bare "549" becomes
    // "+549" and is not doubled.
    const std::vector<std::pair<QString, QString>> numeros{
        {S(" 0351 15-555-1234"), S("+5490351155551234")},
        {S("+54 9 351 555 1234"), S("+5493515551234")},
        {S("351/555\t1234"), S("+5493515551234")},  // control characters dropped
        {S("549"), S("+549")},
    };
    for (const auto& [entrada, salida] : numeros) EXPECT_EQ(FrmEnviar::NumeroWhatsapp(entrada), salida) << entrada.toStdString();

    // Every character with a meaning in a URL reaches the message as typed, in UTF-8.
    const QString mensaje = S("Hola Señor\r\nA&B #3 +50% ok\nfin");
    // In the expected encoding, "\r\n" becomes a single %0A, "&" becomes %26, "#" %23, "+" %2B,
    // "%" %25 and "ñ" the UTF-8 pair %C3%B1. None of them can split the query or cut the text
    // short.
    const QUrl url = FrmEnviar::EnlaceWhatsapp(S("web.whatsapp.com"), S("+5490351155551234"), mensaje);
    EXPECT_EQ(url.toEncoded(), QByteArray("https://web.whatsapp.com/send?phone=%2B5490351155551234&text=Hola%20Se%C3%B1or%0A"
                                          "A%26B%20%233%20%2B50%25%20ok%0Afin"));
    // Decoding the query gives back the typed number and message, with the "\r" gone.
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue(S("phone"), QUrl::FullyDecoded), S("+5490351155551234"));
    EXPECT_EQ(q.queryItemValue(S("text"), QUrl::FullyDecoded), S("Hola Señor\nA&B #3 +50% ok\nfin"));

    // The remote folder is DOC_ONLINE/<code>/<yyyyMM>/, so 5 March 2024 goes into 202403.
    EXPECT_EQ(FrmEnviar::CarpetaRemota(S("0417"), QDate(2024, 3, 5)), S("DOC_ONLINE/0417/202403/"));
    // The public link uses http and the Clientes folder in place of DOC_ONLINE, with the same code
    // and month.
    EXPECT_EQ(FrmEnviar::EnlacePublico(S("docs.example.com"), S("0417"), QDate(2024, 3, 5), S("DOCUMENTO_TMP_x.PDF")),
              S("http://docs.example.com/Clientes/0417/202403/DOCUMENTO_TMP_x.PDF"));

    // Zero-padded stamps with a unique part: the two times of one base name no longer meet.
    const QString a = FrmEnviar::SelloUnico(QDateTime(QDate(2024, 11, 23), QTime(18, 45, 9)));
    const QString b = FrmEnviar::SelloUnico(QDateTime(QDate(2024, 11, 23), QTime(18, 4, 59)));
    EXPECT_TRUE(QRegularExpression(S("^20241123184509_[0-9a-f]{8}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(b.startsWith(S("20241123180459_")));
    const QDateTime t(QDate(2024, 3, 5), QTime(22, 0, 9));
    QSet<QString> sellos;
    // All 200 stamps come from one second, so only the eight-hex part can keep them apart.
    for (int i = 0; i < 200; ++i) sellos.insert(FrmEnviar::SelloUnico(t));
    EXPECT_EQ(sellos.size(), 200);
}

TEST(WhatsappReglas, UploadListLinesAndFullPaths) {
    QTemporaryDir dir;
    const QString lista = dir.filePath(S("ComandosI.txt"));
    // Each call appends the name and CRLF. The text is written in Latin-1, so "ñ" becomes the
    // single byte F1.
    FrmEnviar::crearArchivo(lista, S("a.pdf"), false);
    FrmEnviar::crearArchivo(lista, S("año.pdf"), false);
    EXPECT_EQ(Lee(lista), QByteArray("a.pdf\r\na\xF1o.pdf\r\n"));
    // true truncates the list first, leaving only the new line.
    FrmEnviar::crearArchivo(lista, S("b.pdf"), true);
    EXPECT_EQ(Lee(lista), QByteArray("b.pdf\r\n"));
    FrmEnviar::crearArchivo(dir.filePath(S("no/existe/x.txt")), S("x"), true);  // ignored

    // REPARTOS_CARPETA_PROGRAMA sets the program folder. The old value is restored at the end so
    // later tests see their own.
    const QByteArray antes = qgetenv("REPARTOS_CARPETA_PROGRAMA");
    qputenv("REPARTOS_CARPETA_PROGRAMA", dir.path().toLocal8Bit());
    const QString base = dir.path() + QLatin1Char('/');
    // A relative path is resolved under the program folder and an absolute one is kept. A name
    // with an extension stays a file, a name without one ends in "/", and a two-character name
    // yields an empty string.
    EXPECT_EQ(RutaCompleta(S("fotos/a.jpg")), base + S("fotos/a.jpg"));
    EXPECT_EQ(RutaCompleta(S("/srv/fotos")), S("/srv/fotos/"));
    EXPECT_EQ(RutaCompleta(S("/srv/a.jpg")), S("/srv/a.jpg"));
    EXPECT_EQ(RutaCompleta(S("fotos")), base + S("fotos/"));
    EXPECT_EQ(RutaCompleta(S("ab")), QString());
    EXPECT_TRUE(CrearCarpeta(base + S("IMAGENES")));
    EXPECT_TRUE(ExisteCarpeta(base + S("IMAGENES")));
    // CrearCarpeta creates one level only, so its parent must already exist.
    EXPECT_FALSE(CrearCarpeta(base + S("falta/thumbs5")));  // one level only
    qputenv("REPARTOS_CARPETA_PROGRAMA", antes);
}

// Takes the target folder, the source picture, a name, the copy's path as an out value and the box
// size. It copies the source and writes a BMP thumbnail under thumbs5.
TEST(WhatsappReglas, ThumbnailWriterCopiesOnceAndReportsAFailedCopy) {
    QTemporaryDir dir;
    const QByteArray antes = qgetenv("REPARTOS_CARPETA_PROGRAMA");
    qputenv("REPARTOS_CARPETA_PROGRAMA", dir.path().toLocal8Bit());
    const QString origen = dir.filePath(S("TMP_1.jpg"));
    ASSERT_TRUE(Degradado(1000, 2000).save(origen, "JPG"));
    // r records the message boxes raised while it lives, which Cajas and CajasDe read back.
    dlg::Respondedor r;
    QString copia;
    // The folders are made on the way (the picture folder first, then thumbs5).
    EXPECT_TRUE(EscribeThumbnail(S("IMAGENES/"), origen, S(" 1 "), copia, 1100, 950));
    // The name " 1 " is trimmed for the copy ("1.jpg") but kept as given for the thumbnail (" 1
    // .bmp").
    EXPECT_EQ(copia, S("IMAGENES/1.jpg"));
    EXPECT_EQ(Lee(dir.filePath(S("IMAGENES/1.jpg"))), Lee(origen));
    QImageReader miniatura(dir.filePath(S("IMAGENES/thumbs5/ 1 .bmp")));
    EXPECT_EQ(miniatura.format(), QByteArray("bmp"));
    // 1000 x 2000 fitted into 1100 x 950 gives 475 x 950.
    EXPECT_EQ(miniatura.size(), QSize(475, 950));
    // A source already at the copy's place is not copied onto itself.
    const QString enSuLugar = dir.filePath(S("IMAGENES/1.jpg"));
    const QDateTime antesCopia = QFileInfo(enSuLugar).lastModified();
    EXPECT_TRUE(EscribeThumbnail(S("IMAGENES/"), enSuLugar, S("1"), copia, 100, 100));
    EXPECT_EQ(QFileInfo(enSuLugar).lastModified(), antesCopia);
    // The same picture fitted into 100 x 100 gives 50 x 100.
    EXPECT_EQ(QImageReader(dir.filePath(S("IMAGENES/thumbs5/1.bmp"))).size(), QSize(50, 100));
    EXPECT_TRUE(r.Cajas().empty());
    // A source that cannot be copied: the operator is told, the result is false.
    EXPECT_FALSE(EscribeThumbnail(S("IMAGENES/"), dir.filePath(S("no-esta.jpg")), S("2"), copia, 1100, 950));
    // The box names the source, then CRLF, then the intended copy.
    ASSERT_EQ(r.CajasDe(S("MsgBox")).size(), 1u);
    EXPECT_EQ(r.CajasDe(S("MsgBox"))[0].texto, S("No se pudo cargar la imagen ") + dir.filePath(S("no-esta.jpg")) +
                                                    S("\r\nen IMAGENES/2.jpg"));
    EXPECT_EQ(r.CajasDe(S("MsgBox"))[0].estilo, dlg::vbOKOnly);
    qputenv("REPARTOS_CARPETA_PROGRAMA", antes);
}

// When the program folder is writable it is the data folder itself, with a trailing "/".
TEST(WhatsappReglas, DataFolderWhenTheProgramFolderCannotBeWritten) {
    QTemporaryDir dir;
    const QByteArray antes = qgetenv("REPARTOS_CARPETA_PROGRAMA"), antesDatos = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath(S("datos")).toLocal8Bit());
    qputenv("REPARTOS_CARPETA_PROGRAMA", dir.path().toLocal8Bit());
    EXPECT_EQ(CarpetaDatosPrograma(), dir.path() + QLatin1Char('/'));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());  // the probe left nothing
    // A program folder below a file can hold nothing, whoever runs the program.
    Escribe(dir.filePath(S("archivo")), "x");
    // A folder under a regular file can't be created, so the data folder falls back below
    // XDG_DATA_HOME.
    qputenv("REPARTOS_CARPETA_PROGRAMA", dir.filePath(S("archivo/programa")).toLocal8Bit());
    const QString datos = CarpetaDatosPrograma();
    EXPECT_TRUE(datos.startsWith(dir.filePath(S("datos/repartos/instalaciones/")))) << datos.toStdString();
    EXPECT_TRUE(datos.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(datos).isDir());
    // The fallback folder grants no read or write to group or others.
    EXPECT_EQ(QFileInfo(datos).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(CarpetaDatosPrograma(), datos);  // the same installation, the same folder
    qputenv("REPARTOS_CARPETA_PROGRAMA", dir.filePath(S("archivo/otro")).toLocal8Bit());
    EXPECT_NE(CarpetaDatosPrograma(), datos);
    qputenv("REPARTOS_CARPETA_PROGRAMA", antes);
    qputenv("XDG_DATA_HOME", antesDatos);
}

TEST(WhatsappReglas, InstallationSettingsOfTheDocumentServer) {
    QTemporaryDir dir;
    // An empty path gives the defaults: FTP port "21", WhatsApp host "web.whatsapp.com" and no
    // public server.
    const AjustesInstalacion defecto = LeeAjustesInstalacion(QString());
    EXPECT_EQ(defecto.documentos.puertoFTP, S("21"));
    EXPECT_EQ(defecto.documentos.servidorWhatsapp, S("web.whatsapp.com"));
    EXPECT_TRUE(defecto.documentos.servidorPublico.isEmpty());
    // Spaces around "=" are allowed, "|" separates a list, and the quotes around a value are
    // removed while the ";" and "," inside are kept.
    Escribe(dir.filePath(S("repartos.conf")),
            "[Documentos]\nServidorPublico = docs.example.com\nServidorInterno=10.0.0.5\n"
            "ServidoresBaseInternos=SRVSQL|srvsql2\nUsuarioFTP=docs\nClaveFTP=\"cl;a,ve\"\nPuertoFTP=2121\n");
    const AjustesInstalacion a = LeeAjustesInstalacion(dir.filePath(S("repartos.conf")));
    EXPECT_EQ(a.documentos.servidorPublico, S("docs.example.com"));
    EXPECT_EQ(a.documentos.servidorInterno, S("10.0.0.5"));
    EXPECT_EQ(a.documentos.servidoresBaseInternos, (QStringList{S("SRVSQL"), S("srvsql2")}));
    EXPECT_EQ(a.documentos.usuarioFTP, S("docs"));
    EXPECT_EQ(a.documentos.claveFTP, S("cl;a,ve"));
    EXPECT_EQ(a.documentos.puertoFTP, S("2121"));
}

// ---- the form on the demo database with a real FTP server ------------------------

namespace {

// Each test gets its own copies of the demo databases, a program folder and a loopback FTP server
// whose root is raiz. Uploads can therefore be checked as files on disk.
class Whatsapp : public ::testing::Test {
protected:
    // The demo database is generated once for the whole suite. On failure demo_ stays null, so
    // every SetUp fails with a message instead of crashing.
    static void SetUpTestSuite() {
        demo_ = new QTemporaryDir;
        if (prueba::GenerarBaseDemo(demo_->filePath(S("demo.db")), 40).isEmpty()) {
            delete demo_;
            demo_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }

    // The order matters: databases, user, desktop stub and settings are in place before the FTP
    // check. If the test is skipped, TearDown still restores them.
    void SetUp() override {
        ASSERT_NE(demo_, nullptr) << "demo/generate_demo.py failed";
        ASSERT_TRUE(dir.isValid());
        programa = dir.filePath(S("programa"));
        raiz = dir.filePath(S("servidor"));
        QDir().mkpath(programa);
        QDir().mkpath(raiz);
        // Each test works on fresh copies, so log rows and configuration changes don't carry over.
        for (const char* n : {"demo.db", "ZQ_ESTADISTICAS.db"})
            ASSERT_TRUE(QFile::copy(demo_->filePath(S(n)), dir.filePath(S(n))));
        antesPrograma = qgetenv("REPARTOS_CARPETA_PROGRAMA");
        qputenv("REPARTOS_CARPETA_PROGRAMA", programa.toLocal8Bit());
        Abre(gBaseDatos(), dir.filePath(S("demo.db")));
        Abre(gBaseDatosEstadisticas(), dir.filePath(S("ZQ_ESTADISTICAS.db")));
        gUsuarioLogeado = S("oper1");
        // The stub receives the URLs the form asks the desktop to open. Tests read them from urls
        // and can make it refuse through acepta.
        escritorio = std::make_shared<prueba::EscritorioDe>();
        servicios::Registra<Escritorio>(escritorio);
        Instalacion() = AjustesInstalacion{};
        if (!ServidorFTP::Disponible()) GTEST_SKIP() << "python3-pyftpdlib no está instalado";
        ASSERT_TRUE(servidor.Iniciar(raiz)) << servidor.Motivo().toStdString();
        AjustesInstalacion::Documentos& d = Instalacion().documentos;
        // The public server is loopback, and the port and credentials are those of this test's
        // server.
        d.servidorPublico = S("127.0.0.1");
        d.puertoFTP = QString::number(servidor.Puerto());
        d.usuarioFTP = servidor.Usuario();
        d.claveFTP = servidor.Clave();
        pdf = dir.filePath(S("Repartos.PDF"));
        // A 9-byte header followed by 70000 bytes of i*31 % 256. Since 31 is odd, every byte value
        // appears, including CR and LF, so a transfer that altered line ends or cut the file short
        // fails the byte comparison.
        contenidoPdf = "%PDF-1.4\n";
        for (int i = 0; i < 70000; ++i) contenidoPdf += char(i * 31 % 256);
        Escribe(pdf, contenidoPdf);
        mes = QDate::currentDate().toString(S("yyyyMM"));
        // This is where uploads for customer code 000123 land this month. The first test relies on
        // the demo database already holding that code.
        remota = raiz + S("/DOC_ONLINE/000123/") + mes;
    }
    // Closes the form, resets settings and services, and swaps in new connection objects marked
    // unopened, so the next test opens its own copies. The clipboard is cleared so a pasted
    // picture doesn't reach the next test.
    void TearDown() override {
        prueba::LimpiaFormularioEnvio();
        Instalacion() = AjustesInstalacion{};
        app::CableaPrograma();
        for (DB_Dll* b : {&gBaseDatos(), &gBaseDatosEstadisticas()}) {
            b->gCnn = std::make_shared<db::Connection>();
            b->gOpenFlag = false;
        }
        gUsuarioLogeado.clear();
        qputenv("REPARTOS_CARPETA_PROGRAMA", antesPrograma);
        QGuiApplication::clipboard()->clear();
    }
    static void Abre(DB_Dll& o, const QString& ruta) {
        ASSERT_TRUE(prueba::ConectaBaseGlobal(ruta, {}, o)) << ruta.toStdString();
    }
    // Finds one of the form's text fields by its control name.
    QWidget* Campo(const QString& nombre) {
        const QList<QWidget*> c = FrmEnviar::Instancia().txtfields();
        return Controles::Campo(c, gControles().IndiceControl(nombre, c));
    }
    // The form as the report leaves it: its PDF attached, its caption as the subject.
    FrmEnviar& Forma() {
        // The subject is padded with spaces. The messages below show it trimmed.
        FrmEnviar& f = FrmEnviar::Instancia();
        f.archAdjunto = pdf;
        Controles::FijaTexto(Campo(S("Asunto")), S("  Repartos Pendientes "));
        f.MostrarAntes = true;
        return f;
    }
    QLineEdit* Numero() { return FrmEnviar::Instancia().Ventana().findChild<QLineEdit*>(S("txtParaWhatsapp")); }
    QPlainTextEdit* Mensaje() { return FrmEnviar::Instancia().Ventana().findChild<QPlainTextEdit*>(S("txtMensajeWhatsapp")); }
    QWidget* Espera() { return FrmEnviar::Instancia().Ventana().findChild<QWidget*>(S("frmEspera")); }
    // Reads every row of the send log in ID order, with six columns as strings.
    QList<QMap<QString, QString>> Log() {
        db::Recordset rs;
        gBaseDatos().AbrirRecordset(S("SELECT * FROM v_ma_emailmov ORDER BY ID"), rs);
        QList<QMap<QString, QString>> r;
        while (!rs.Eof()) {
            QMap<QString, QString> fila;
            for (const char* c : {"De", "Para", "Asunto", "mensaje", "Status", "CuentaEmail"})
                fila[QString::fromLatin1(c)] = rs(QString::fromLatin1(c)).Value().toString();
            r << fila;
            rs.MoveNext();
        }
        gBaseDatos().CierraRecordset(rs);
        return r;
    }
    int FilasLog() { return int(Log().size()); }
    // Writes the customer code under FTP_CODIGOCTA in the statistics database; the form reads it
    // from there.
    void CodigoCliente(const QString& valor) {
        gBaseDatosEstadisticas().EjecutaConsultaSQL(S("UPDATE TA_CONFIGURACION SET Valor = '") + valor +
                                                    S("' WHERE Clave = 'FTP_CODIGOCTA'"));
    }

    // Shared by the whole suite. It is created in SetUpTestSuite and deleted in TearDownTestSuite.
    static QTemporaryDir* demo_;
    QTemporaryDir dir;
    QString programa, raiz, pdf, mes, remota;
    QByteArray contenidoPdf, antesPrograma;
    ServidorFTP servidor;
    std::shared_ptr<prueba::EscritorioDe> escritorio;
};

QTemporaryDir* Whatsapp::demo_ = nullptr;

}  // namespace

TEST_F(Whatsapp, ChoosingWhatsappUploadsThePdfAndSendingOpensTheLink) {
    FrmEnviar& f = Forma();
    dlg::Respondedor r;
    // Choosing the WhatsApp option uploads the attachment right away, before anything is sent.
    f.Ventana().findChild<QRadioButton*>(S("optMetodoEnvio_1"))->click();
    EXPECT_TRUE(r.CajasDe(S("MsgBox")).empty()) << r.Cajas()[0].texto.toStdString();
    EXPECT_EQ(f.Ventana().windowTitle(), S("Formulario Envio de Whatsapp"));
    EXPECT_FALSE(f.Ventana().findChild<QWidget*>(S("frameWhatsapp"))->isHidden());
    EXPECT_TRUE(f.Ventana().findChild<QWidget*>(S("Frame5_0"))->isHidden());
    EXPECT_TRUE(f.Ventana().findChild<QWidget*>(S("Frame3"))->isHidden());
    EXPECT_TRUE(Espera()->isHidden());

    // On the server, byte for byte, under the customer's month folder; the copy is gone.
    const QStringList subidos = Archivos(raiz);
    ASSERT_EQ(subidos.size(), 1) << subidos.join(S(", ")).toStdString();
    const QString nombre = QFileInfo(subidos[0]).fileName();
    EXPECT_EQ(subidos[0], S("DOC_ONLINE/000123/") + mes + S("/") + nombre);
    const QString hoy = QDate::currentDate().toString(S("yyyyMMdd"));
    // With no voucher set, the name starts with today's date, then a 14-digit stamp, an eight-hex
    // part and the extension in capitals.
    EXPECT_TRUE(QRegularExpression(S("^") + hoy + S("_\\d{14}_[0-9a-f]{8}\\.PDF$")).match(nombre).hasMatch()) << nombre.toStdString();
    EXPECT_EQ(Lee(remota + S("/") + nombre), contenidoPdf);
    // ComandosI.txt holds only this upload's name followed by CRLF.
    EXPECT_EQ(Lee(programa + S("/ComandosI.txt")), nombre.toLatin1() + "\r\n");
    // The local copy made for the upload is deleted once it succeeds.
    EXPECT_FALSE(QFileInfo::exists(programa + S("/") + nombre));
    const QString link = S("http://127.0.0.1/Clientes/000123/") + mes + S("/") + nombre;
    EXPECT_EQ(f.LinkDocumento(), link);
    EXPECT_EQ(Mensaje()->toPlainText(), S("Repartos Pendientes\nLink del documento : ") + link);

    // F2 in the WhatsApp layout sends: the opener gets the link, the log its row.
    Numero()->setText(S(" 0351 15-555-1234"));
    // pSalir is cleared first so the check below proves the send set it.
    f.pSalir = false;
    f.Form_KeyDown(113, 0);
    EXPECT_TRUE(r.CajasDe(S("MsgBox")).empty());
    ASSERT_EQ(escritorio->urls.size(), 1);
    const QUrl url = escritorio->urls[0];
    EXPECT_EQ(url.scheme(), S("https"));
    EXPECT_EQ(url.host(), S("web.whatsapp.com"));
    EXPECT_EQ(url.path(), S("/send"));
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue(S("phone"), QUrl::FullyDecoded), S("+5490351155551234"));
    EXPECT_EQ(q.queryItemValue(S("text"), QUrl::FullyDecoded), S("Repartos Pendientes\nLink del documento : ") + link);
    EXPECT_TRUE(f.pSalir);
    EXPECT_TRUE(f.Cargado());  // the operator closes it
    const auto log = Log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0][S("Status")], S("OK"));
    // The log keeps the digits as typed, without "+549" or separators, while the URL carries the
    // normalised number.
    EXPECT_EQ(log[0][S("Para")], S("0351155551234"));
    EXPECT_EQ(log[0][S("Asunto")], S("Enviado Via Whatsapp"));
    EXPECT_EQ(log[0][S("CuentaEmail")], S("Whatsapp"));
    EXPECT_TRUE(log[0][S("mensaje")].endsWith(link));

    // Back to e-mail.
    f.optMetodoEnvio_Click(0);
    // Index 0 brings back the e-mail title and frames.
    EXPECT_EQ(f.Ventana().windowTitle(), S("Formulario Envio de eMail"));
    EXPECT_TRUE(f.Ventana().findChild<QWidget*>(S("frameWhatsapp"))->isHidden());
    EXPECT_FALSE(f.Ventana().findChild<QWidget*>(S("Frame3"))->isHidden());
}

TEST_F(Whatsapp, EachSwitchUploadsAgainUnderANewName) {
    FrmEnviar& f = Forma();
    // TC and IdComprobante replace the date as the name's prefix, giving "FC0001000012345A_…".
    f.TC = S("FC");
    f.IdComprobante = S("0001000012345A");
    dlg::Respondedor r;
    f.optMetodoEnvio_Click(1);
    Mensaje()->setPlainText(S("lo que escribió el operador"));
    const QString primero = f.LinkDocumento();
    // The second switch uploads again under a new name and rebuilds the message from the subject,
    // so the operator's text is dropped.
    f.optMetodoEnvio_Click(1);
    const QStringList subidos = Archivos(remota);
    ASSERT_EQ(subidos.size(), 2);
    for (const QString& n : subidos) {
        EXPECT_TRUE(n.startsWith(S("FC0001000012345A_"))) << n.toStdString();
        EXPECT_TRUE(n.endsWith(S(".PDF")));
        EXPECT_EQ(Lee(remota + S("/") + n), contenidoPdf);
    }
    EXPECT_NE(f.LinkDocumento(), primero);
    EXPECT_EQ(Mensaje()->toPlainText(), S("Repartos Pendientes\nLink del documento : ") + f.LinkDocumento());
}

TEST_F(Whatsapp, HtmlPagesAnEmptyAttachmentAndTheInternalHost) {
    FrmEnviar& f = Forma();
    // Two HTML pages and no voucher: the attachment is cut to the first, uploaded as HTML.
    const QString pagina = dir.filePath(S("resumen.htm"));
    Escribe(pagina, "<html><body>Saldo</body></html>");
    // The attachment is a ";"-separated list.
    f.archAdjunto = pagina + S(";") + dir.filePath(S("otra.htm"));
    // The workstation is on an internal database server (other case): the upload goes
    // to the internal host, the link still names the public one.
    AjustesInstalacion::Documentos& d = Instalacion().documentos;
    d.servidorPublico = S("docs.example.com");
    d.servidorInterno = S("127.0.0.1");
    d.servidoresBaseInternos = QStringList{S("SRVSQL"), S("SQLite")};
    dlg::Respondedor r;
    f.optMetodoEnvio_Click(1);
    EXPECT_EQ(f.archAdjunto, pagina);
    const QStringList subidos = Archivos(remota);
    ASSERT_EQ(subidos.size(), 1);
    EXPECT_TRUE(subidos[0].endsWith(S(".HTML")));
    EXPECT_EQ(Lee(remota + S("/") + subidos[0]), QByteArray("<html><body>Saldo</body></html>"));
    EXPECT_EQ(f.LinkDocumento(), S("http://docs.example.com/Clientes/000123/") + mes + S("/") + subidos[0]);

    // Nothing attached: no upload, the subject and the earlier link.
    f.archAdjunto = S("   ");
    // An attachment of blanks counts as none: nothing is uploaded, and the message is rebuilt with
    // the link already held.
    f.optMetodoEnvio_Click(1);
    EXPECT_EQ(Archivos(remota).size(), 1);
    EXPECT_EQ(Mensaje()->toPlainText(), S("Repartos Pendientes\nLink del documento : ") + f.LinkDocumento());
    EXPECT_TRUE(r.CajasDe(S("MsgBox")).empty());
}

TEST_F(Whatsapp, RefusedAndFailedUploads) {
    FrmEnviar& f = Forma();
    dlg::Respondedor r;
    f.optMetodoEnvio_Click(1);
    const QString link = f.LinkDocumento();
    ASSERT_FALSE(link.isEmpty());

    // A blank customer code: the notice, nothing copied, the link kept.
    CodigoCliente(S("   "));
    // Clearing r means each stage counts only its own boxes.
    r.Limpiar();
    f.optMetodoEnvio_Click(1);
    ASSERT_EQ(r.CajasDe(S("MsgBox")).size(), 1u);
    EXPECT_EQ(r.CajasDe(S("MsgBox"))[0].texto, S("Debe configurar el codigo de cliente!\r\nComuniquese con Vexa Dor Plus."));
    EXPECT_EQ(r.CajasDe(S("MsgBox"))[0].titulo, S("Aviso"));
    EXPECT_EQ(r.CajasDe(S("MsgBox"))[0].estilo, dlg::vbInformation);
    EXPECT_EQ(f.LinkDocumento(), link);
    // Only the list from the first upload is in the program folder, so no copy was made.
    EXPECT_EQ(Archivos(programa), QStringList{S("ComandosI.txt")});

    // No document server configured: told, nothing copied.
    CodigoCliente(S("000123"));
    Instalacion().documentos.servidorPublico.clear();
    r.Limpiar();
    f.optMetodoEnvio_Click(1);
    ASSERT_EQ(r.CajasDe(S("MsgBox")).size(), 1u);
    EXPECT_TRUE(r.CajasDe(S("MsgBox"))[0].texto.startsWith(S("Debe configurar el servidor de documentos")));
    EXPECT_EQ(f.LinkDocumento(), link);

    // The server is gone: the runner reports, the link is emptied, the copy stays.
    Instalacion().documentos.servidorPublico = S("127.0.0.1");
    // The upload to this port fails, as the emptied link shows.
    Instalacion().documentos.puertoFTP = QString::number(prueba::PuertoLibre());
    r.Limpiar();
    f.optMetodoEnvio_Click(1);
    EXPECT_EQ(f.LinkDocumento(), QString());
    EXPECT_EQ(Mensaje()->toPlainText(), S("Repartos Pendientes"));
    QStringList quedan = Archivos(programa);
    // The failed upload leaves its local copy next to ComandosI.txt.
    ASSERT_EQ(quedan.size(), 2) << quedan.join(S(", ")).toStdString();
    quedan.removeAll(S("ComandosI.txt"));
    ASSERT_EQ(quedan.size(), 1);
    EXPECT_EQ(Lee(programa + S("/") + quedan[0]), contenidoPdf);
    // Neither the boxes nor the error log may contain the FTP password.
    for (const dlg::Caja& c : r.Cajas()) EXPECT_FALSE(c.texto.contains(servidor.Clave())) << c.texto.toStdString();
    EXPECT_FALSE(Lee(RutaLogErrores()).contains(servidor.Clave().toLatin1()));
}

TEST_F(Whatsapp, AReadOnlyProgramFolderUploadsFromTheDataFolder) {
    const QByteArray antesDatos = qgetenv("XDG_DATA_HOME");
    // The program folder is placed under a regular file, so it can't be created. The data folder
    // below XDG_DATA_HOME takes its place.
    qputenv("XDG_DATA_HOME", dir.filePath(S("datos")).toLocal8Bit());
    Escribe(dir.filePath(S("archivo")), "x");
    qputenv("REPARTOS_CARPETA_PROGRAMA", dir.filePath(S("archivo/programa")).toLocal8Bit());
    FrmEnviar& f = Forma();
    dlg::Respondedor r;
    f.optMetodoEnvio_Click(1);
    const QStringList subidos = Archivos(remota);
    ASSERT_EQ(subidos.size(), 1);
    EXPECT_EQ(Lee(remota + S("/") + subidos[0]), contenidoPdf);
    // The upload list is written in the data folder.
    EXPECT_TRUE(QFileInfo::exists(CarpetaDatosPrograma() + S("ComandosI.txt")));
    qputenv("XDG_DATA_HOME", antesDatos);
}

TEST_F(Whatsapp, SendChecksTheFieldsAndLogsARefusedOpenerAsAFailure) {
    FrmEnviar& f = Forma();
    f.archAdjunto.clear();
    dlg::Respondedor r;
    // With no attachment nothing is uploaded, and the message is cleared so the send checks can be
    // tested.
    f.optMetodoEnvio_Click(1);
    Mensaje()->clear();
    f.cmdEnviarWhatsapp_Click();
    Numero()->setText(S("351 555 1234"));
    f.cmdEnviarWhatsapp_Click();
    const auto cajas = r.CajasDe(S("MsgBox"));
    ASSERT_EQ(cajas.size(), 2u);
    // The number is checked before the message. A missing field stops the send with no URL opened
    // and no log row.
    EXPECT_EQ(cajas[0].texto, S("Debe informar el número de contacto"));
    EXPECT_EQ(cajas[1].texto, S("Debe informar el mensaje a enviar"));
    EXPECT_TRUE(escritorio->urls.isEmpty());
    EXPECT_EQ(FilasLog(), 0);

    Mensaje()->setPlainText(S("Hola"));
    // The desktop stub refuses to open the URL: the URL is still handed over once, but the send is
    // reported and logged as failed.
    escritorio->acepta = false;
    f.pSalir = false;
    r.Limpiar();
    // Clicking the button itself also covers its connection to cmdEnviarWhatsapp_Click.
    f.Ventana().findChild<QPushButton*>(S("cmdEnviarWhatsapp"))->click();
    ASSERT_EQ(escritorio->urls.size(), 1);
    ASSERT_EQ(r.CajasDe(S("MsgBox")).size(), 1u);
    EXPECT_TRUE(r.CajasDe(S("MsgBox"))[0].texto.startsWith(S("No se pudo abrir WhatsApp Web")));
    // A failed send leaves pSalir false, so the form stays as it was.
    EXPECT_FALSE(f.pSalir);
    const auto log = Log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0][S("Status")], S("ERROR: No se pudo abrir WhatsApp Web en el navegador."));
}

TEST_F(Whatsapp, ContactLookupQuotesTheAccountAndACancelEmptiesTheNumber) {
    auto consultas = std::make_shared<prueba::ConsultasDe>();
    servicios::Sustituto<Consultas> en(consultas);
    QString sentencia, campo, respuesta = S("341 155123456");
    // The fake records the statement and field it is asked for and returns respuesta, so the test
    // decides what the lookup picks.
    consultas->una = [&](const QString& s, const QString& c) {
        sentencia = s;
        campo = c;
        return respuesta;
    };
    FrmEnviar& f = Forma();
    f.archAdjunto.clear();
    f.cuenta = S("O'Brien");
    dlg::Respondedor r;
    f.optMetodoEnvio_Click(1);
    // Key code 116 starts the contact lookup, as the captured statement shows.
    f.Form_KeyDown(116, 0);
    // The apostrophe in the account is doubled inside the quoted literal.
    EXPECT_EQ(sentencia, S("select nombre_y_apellido,telefono From ma_contactos where cuentarel='O''Brien' order by nombre_y_apellido "));
    EXPECT_EQ(campo, S("telefono"));
    EXPECT_EQ(Numero()->text(), S("341 155123456"));
    // An empty answer, as a cancel gives, empties the number field.
    respuesta.clear();
    f.cmdConsultarContacto_Click();
    EXPECT_EQ(Numero()->text(), QString());

}

TEST_F(Whatsapp, ContactLookupOnTheDemoContacts) {
    QString cuenta, telefono;
    {
        db::Recordset rs;
        // Takes the demo account with the lowest code and its first contact by name, the row the
        // list shows first.
        gBaseDatos().AbrirRecordset(S("select cuentarel, telefono from ma_contactos where cuentarel = (select min(cuentarel) "
                                      "from ma_contactos) order by nombre_y_apellido"), rs);
        ASSERT_FALSE(rs.Eof());
        cuenta = rs(S("cuentarel")).Value().toString();
        telefono = rs(S("telefono")).Value().toString();
        gBaseDatos().CierraRecordset(rs);
    }
    // Resets the shared lookup settings so this lookup runs on the default connection with no
    // masks.
    gConsulta().gConnString.clear();
    gConsulta().gUsarMascarasConsultas = false;
    gConsulta().Checks = true;  // what a recipient lookup may have left
    FrmEnviar& f = Forma();
    f.archAdjunto.clear();
    f.cuenta = cuenta;
    dlg::Respondedor r;
    f.optMetodoEnvio_Click(1);
    int filas = -1;
    // Reads how many contacts the list shows, selects the first and accepts with Return. The
    // dialog's result is passed back as the modal's answer.
    r.AtiendeModal([&](QDialog& d) {
        auto& lista = static_cast<Lib_FrmCons3&>(d);
        filas = d.findChild<QTableView*>(S("ListView1"))->model()->rowCount();
        lista.SeleccionaFila(0);
        QTest::keyClick(d.findChild<QTableView*>(S("ListView1")), Qt::Key_Return);
        return d.result();
    });
    f.cmdConsultarContacto_Click();
    EXPECT_TRUE(r.CajasDe(S("MsgBox")).empty()) << r.Cajas()[0].texto.toStdString();
    EXPECT_GE(filas, 1);
    EXPECT_EQ(Numero()->text().trimmed(), telefono);
}

TEST_F(Whatsapp, APastedPictureBecomesAThumbnailOnTheServerAndALinkLine) {
    FrmEnviar& f = Forma();
    f.archAdjunto.clear();
    dlg::Respondedor r;
    f.optMetodoEnvio_Click(1);
    Mensaje()->setPlainText(S("Mire la foto"));
    // 4000 x 3000 fitted into 1100 x 950 gives the 1100 x 825 thumbnail checked below.
    QGuiApplication::clipboard()->setImage(Degradado(4000, 3000));
    f.Ventana().findChild<QPushButton*>(S("cmdPegar"))->click();
    EXPECT_TRUE(r.CajasDe(S("MsgBox")).empty()) << r.Cajas()[0].texto.toStdString();
    // The wait panel is hidden again once the paste ends.
    EXPECT_TRUE(Espera()->isHidden());

    const QStringList subidos = Archivos(remota);
    ASSERT_EQ(subidos.size(), 1);
    EXPECT_TRUE(QRegularExpression(S("^DOCUMENTO_IMAGEN_\\d{14}_[0-9a-f]{8}\\.bmp$")).match(subidos[0]).hasMatch())
        << subidos[0].toStdString();
    QImageReader lector(remota + S("/") + subidos[0]);
    EXPECT_EQ(lector.format(), QByteArray("bmp"));
    EXPECT_EQ(lector.size(), QSize(1100, 825));
    const QString link = S("http://127.0.0.1/Clientes/000123/") + mes + S("/") + subidos[0];
    // A picture's link is appended to the operator's text; the message is not rebuilt.
    EXPECT_EQ(Mensaje()->toPlainText(), S("Mire la foto\nLink del documento : ") + link);

    // Kept beside the program: the copy and the thumbnail; the saved picture is gone.
    const QStringList locales = Archivos(programa + S("/IMAGENES"));
    ASSERT_EQ(locales.size(), 2) << locales.join(S(", ")).toStdString();
    EXPECT_TRUE(QRegularExpression(S("^\\d{14}_[0-9a-f]{8}\\.jpg$")).match(locales[0]).hasMatch()) << locales[0].toStdString();
    // Thanks to the sort, index 0 is the JPEG copy and index 1 its thumbnail, which has the same
    // base name.
    EXPECT_EQ(locales[1], S("thumbs5/") + QFileInfo(locales[0]).completeBaseName() + S(".bmp"));
    EXPECT_EQ(Controles::Texto(Campo(S("RutaImagen"))), programa + S("/IMAGENES/") + locales[1]);
    // The picture box shows it fitted and centred: the margins keep the box's colour.
    const QLabel* caja = f.Ventana().findChild<QLabel*>(S("PicLogo"));
    const QImage pintada = caja->pixmap().toImage();
    ASSERT_EQ(pintada.size(), caja->size());
    float ancho = 0, alto = 0;
    // The picture is fitted to the box's own size. The width must leave at least 10 pixels on each
    // side for the margin checks to mean anything.
    CalculaEncuadre(4000, 3000, float(caja->width()), float(caja->height()), ancho, alto);
    ASSERT_LT(ancho, caja->width() - 20);
    // Pixels sampled at half the margin from each edge must show the window colour, and the centre
    // must not.
    const int margen = int((caja->width() - ancho) / 2);
    const QRgb fondo = caja->palette().color(QPalette::Window).rgb();
    EXPECT_EQ(pintada.pixel(margen / 2, caja->height() / 2), fondo);
    EXPECT_EQ(pintada.pixel(caja->width() - margen / 2, caja->height() / 2), fondo);
    EXPECT_NE(pintada.pixel(caja->width() / 2, caja->height() / 2), fondo);

    // A second paste in the same second gets its own names; both links stay.
    f.cmdPegar_Click();
    EXPECT_EQ(Archivos(remota).size(), 2);
    EXPECT_EQ(Mensaje()->toPlainText().count(S("Link del documento : ")), 2);

    // The viewer opens the thumbnail, fitted, and fits it again when resized.
    QSize antes, despues;
    // The viewer's title is the thumbnail path. Its image is the 1100 x 825 thumbnail, shown first
    // at 506 x 481.
    r.AtiendeModal([&](QDialog& d) {
        auto& v = static_cast<FrmImgNew&>(d);
        EXPECT_EQ(v.windowTitle(), Controles::Texto(Campo(S("RutaImagen"))));
        EXPECT_EQ(v.Image1().size(), QSize(1100, 825));
        antes = v.Picture1()->pixmap().size();
        v.show();
        v.resize(800, 300);
        // Delivers the queued resize before the pixmap is read.
        QCoreApplication::sendPostedEvents();
        despues = v.Picture1()->pixmap().size();
        v.hide();
        return int(QDialog::Accepted);
    });
    f.Ventana().findChild<QPushButton*>(S("cmdAbrirImg"))->click();
    // The viewer opened exactly once.
    EXPECT_EQ(r.CajasDe(S("Modal")).size(), 1u);
    EXPECT_EQ(antes, QSize(506, 481));
    EXPECT_EQ(despues, QSize(800, 300));
}

TEST_F(Whatsapp, AnEmptyClipboardAPickedFileAndAnEmptyViewerPath) {
    FrmEnviar& f = Forma();
    f.archAdjunto.clear();
    dlg::Respondedor r;
    f.optMetodoEnvio_Click(1);
    // Nothing to open yet.
    f.cmdAbrirImg_Click();
    // With no picture path yet the viewer isn't opened.
    EXPECT_TRUE(r.CajasDe(S("Modal")).empty());

    QGuiApplication::clipboard()->clear();
    f.cmdPegar_Click();
    ASSERT_EQ(r.CajasDe(S("MsgBox")).size(), 1u);
    EXPECT_EQ(r.CajasDe(S("MsgBox"))[0].texto, S("Imagen no válida"));
    // An empty clipboard gives a critical box, hides the wait panel again, and leaves the server
    // empty.
    EXPECT_EQ(r.CajasDe(S("MsgBox"))[0].estilo, dlg::vbCritical);
    EXPECT_TRUE(Espera()->isHidden());
    EXPECT_TRUE(Archivos(raiz).isEmpty());

    // A picked 1200 x 1000 JPEG: a 1100 x 917 thumbnail; the form keeps the chosen picture.
    const QString elegida = dir.filePath(S("foto.jpg"));
    // 1200 x 1000 gives a thumbnail height of 916.67, which comes out as 917.
    ASSERT_TRUE(Degradado(1200, 1000).save(elegida, "JPG"));
    r.Limpiar();
    r.EligeArchivo(elegida);
    f.CmdBuscar_Click();
    EXPECT_TRUE(r.CajasDe(S("MsgBox")).empty());
    ASSERT_EQ(r.CajasDe(S("AbrirArchivo")).size(), 1u);
    EXPECT_EQ(r.CajasDe(S("AbrirArchivo"))[0].titulo, S("Buscar Archivos"));
    const QStringList subidos = Archivos(remota);
    ASSERT_EQ(subidos.size(), 1);
    EXPECT_EQ(QImageReader(remota + S("/") + subidos[0]).size(), QSize(1100, 917));
    // The form keeps the picked picture at its full size, while only the thumbnail is uploaded.
    EXPECT_EQ(f.ImagenActual().size(), QSize(1200, 1000));
    EXPECT_TRUE(Controles::Texto(Campo(S("RutaImagen"))).contains(S("/IMAGENES/thumbs5/")));
    EXPECT_TRUE(Mensaje()->toPlainText().endsWith(subidos[0]));

    // A cancelled pick ends silently.
    r.Limpiar();
    // An empty choice stands for a cancelled dialog.
    r.EligeArchivo(QString());
    f.CmdBuscar_Click();
    EXPECT_TRUE(r.CajasDe(S("MsgBox")).empty());
    EXPECT_EQ(Archivos(remota).size(), 1);
}

// A customer code that would name another folder of the server (or of the
// link) is refused before anything is copied or sent.
TEST_F(Whatsapp, ACustomerCodeThatLeavesItsFolderIsRefused) {
    // One upload is made first, so each refusal can be checked against a kept link and unchanged
    // folders.
    FrmEnviar& f = Forma();
    dlg::Respondedor r;
    f.optMetodoEnvio_Click(1);
    const QString link = f.LinkDocumento();
    ASSERT_FALSE(link.isEmpty());
    const QStringList antes = Archivos(programa);
    const QStringList subidosAntes = Archivos(raiz);
    // Path separators, dot names, whitespace, line ends and control characters are all refused.
    for (const QString& codigo : {S("../../etc"), S(".."), S("a/b"), S("/abs"), S("a\\b"), S("00 12"), S("00\t12"),
                                  S("0417\r\n"), S("x\x01y")}) {
        SCOPED_TRACE(codigo.toStdString());
        EXPECT_FALSE(FrmEnviar::CodigoClienteValido(codigo));
        CodigoCliente(codigo);
        r.Limpiar();
        f.optMetodoEnvio_Click(1);
        ASSERT_EQ(r.CajasDe(S("MsgBox")).size(), 1u);
        EXPECT_EQ(r.CajasDe(S("MsgBox"))[0].texto, S("El codigo de cliente no es valido!\r\nComuniquese con Vexa Dor Plus."));
        EXPECT_EQ(r.CajasDe(S("MsgBox"))[0].titulo, S("Aviso"));
        EXPECT_EQ(f.LinkDocumento(), link);
        EXPECT_EQ(Archivos(programa), antes);
        EXPECT_EQ(Archivos(raiz), subidosAntes);
    }
    // Letters, digits, "_", "-" and a single "." are accepted.
    for (const QString& codigo : {S("000123"), S("0417"), S("ACME_1-b.c")}) EXPECT_TRUE(FrmEnviar::CodigoClienteValido(codigo));
}

// The upload hands the runner its values: a login with ";", "=" and a key name
// of the command string reaches the server whole.
TEST_F(Whatsapp, CredentialsWithSeparatorsReachTheServerWhole) {
    // The login and password carry ";", "=" and "PASSWORD=", "SERVER=" and "PUERTO=" pieces. If
    // any were split apart, the login would fail and nothing would be uploaded.
    ServidorFTP::Opciones o;
    o.usuario = S("docs;PUERTO=1");
    o.clave = S("cl;a,ve=x;PASSWORD=y;SERVER=z");
    ASSERT_TRUE(servidor.Iniciar(raiz, o)) << servidor.Motivo().toStdString();
    AjustesInstalacion::Documentos& d = Instalacion().documentos;
    d.puertoFTP = QString::number(servidor.Puerto());
    d.usuarioFTP = servidor.Usuario();
    d.claveFTP = servidor.Clave();
    FrmEnviar& f = Forma();
    dlg::Respondedor r;
    f.optMetodoEnvio_Click(1);
    EXPECT_TRUE(r.CajasDe(S("MsgBox")).empty()) << r.Cajas()[0].texto.toStdString();
    const QStringList subidos = Archivos(remota);
    ASSERT_EQ(subidos.size(), 1);
    EXPECT_EQ(Lee(remota + S("/") + subidos[0]), contenidoPdf);
    // The link ends with the uploaded name, so it points at the file that actually arrived.
    EXPECT_TRUE(f.LinkDocumento().endsWith(subidos[0]));
}

/*
 * Tests the output-file, existence, copy and footer-page routines of core/archivos in a fresh
 * folder that serves as the temporary folder, with the process clock fixed at 14:30:05.
 * ArchivoSalida is driven as a series of actions on one path: 1 opens the file with a first line,
 * 2 appends a line, 3 closes it and hands the path to the opener, 4 closes and deletes it, and any
 * other number only reports the path. Expected contents are compared as Windows-1252 bytes, so
 * accented text checks the encoding as well as the line endings.
 */
#include "core/archivos.h"
#include "app/cableado.h"
#include "support/servicios_prueba.h"
#include "core/errores.h"
#include "core/globales.h"
#include "platform/dialogs.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/windows1252.h"
#include "support/entorno_temporal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using core::ArchivoAccesible, core::ArchivoSalida, core::CopiaArchivo, core::ExisteArchivo, core::GeneraPiePagHtm;
using data::Ajustes;

namespace {

class ArchivosTest : public ::testing::Test {
protected:
    prueba::ProcesoPropio proceso_;
    void SetUp() override {
        carpeta_ = CarpetaUnica(QStringLiteral("archivos"));
        // TEMP only has to be set and non-empty; the folder itself is read from TMP (see the
        // temporary-folder rule in errores_test), so every output lands in carpeta_.
        entorno_.Fija("TEMP", QStringLiteral("x"));
        entorno_.Fija("TMP", carpeta_);
        // The fixed time gives the time-based file name 143005 expected below.
        proceso_->ahora = QDateTime(QDate(2024, 5, 1), QTime(14, 30, 5));
    }
    void TearDown() override {
        app::CableaPrograma();
    }
    // A missing file yields a marker instead of empty bytes, so it can never pass for an expected
    // empty file.
    static QByteArray lee(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
    }
    // An ASSERT here only leaves this helper, which is why every caller wraps it in
    // ASSERT_NO_FATAL_FAILURE.
    static void escribe(const QString& ruta, const QByteArray& bytes) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString en(const QString& nombre) const { return carpeta_ + QDir::separator() + nombre; }

    QString carpeta_;
    EntornoTemporal entorno_;
};

}  // namespace

TEST_F(ArchivosTest, OutputFileInTheTemporaryFolderHasAUniqueTimeName) {
    // ext is given without its dot and ruta is empty; the first call adds the dot and fills ruta
    // with the generated name.
    QString ext = QStringLiteral("htm"), ruta;
    ArchivoSalida(1, QStringLiteral("<HTML>"), ext, ruta);
    EXPECT_EQ(ext, QStringLiteral(".htm"));
    EXPECT_EQ(ruta, en(QStringLiteral("143005.htm")));
    // The append with empty text still writes a line, so the expected content below has three
    // lines, each ended by "\r\r\n".
    ArchivoSalida(2, QStringLiteral("Año ñandú"), ext, ruta);
    ArchivoSalida(2, QString(), ext, ruta);

    // A second file within the same second gets its own name; the first stays as written.
    QString ruta2;
    // 143005.htm already exists in the same fixed second, so the next name takes the suffix _1.
    ArchivoSalida(1, QStringLiteral("otro"), ext, ruta2);
    EXPECT_EQ(ruta2, en(QStringLiteral("143005_1.htm")));
    EXPECT_EQ(lee(ruta), w1252::Codifica(QStringLiteral("<HTML>\r\r\nAño ñandú\r\r\n\r\r\n")));

    // A link planted at the next name is neither followed nor replaced.
    const QString ajeno = en(QStringLiteral("ajeno.txt"));
    ASSERT_NO_FATAL_FAILURE(escribe(ajeno, "intacto"));
    // The link sits on the _2 name, so the next file must skip to _3 instead of opening through
    // the link.
    ASSERT_TRUE(QFile::link(ajeno, en(QStringLiteral("143005_2.htm"))));
    QString ruta3;
    ArchivoSalida(1, QStringLiteral("x"), ext, ruta3);
    EXPECT_EQ(ruta3, en(QStringLiteral("143005_3.htm")));
    EXPECT_EQ(lee(ajeno), QByteArray("intacto"));

    // 4 closes and deletes, and still reports the path.
    QString ruta4;
    // ruta4 starts empty and action 4 fills it with the last opened path, then removes that file.
    ArchivoSalida(4, QString(), ext, ruta4);
    EXPECT_EQ(ruta4, ruta3);
    EXPECT_FALSE(QFileInfo::exists(ruta3));
}

TEST_F(ArchivosTest, OutputFileAtAGivenPath) {
    QString ext = QStringLiteral(".xls"), ruta = en(QStringLiteral("PLANILLA.XLS"));
    ArchivoSalida(1, QStringLiteral("a\tb"), ext, ruta);
    ArchivoSalida(2, QStringLiteral("1\t2"), ext, ruta);
    QString otra;
    ArchivoSalida(9, QString(), ext, otra);  // any other action does nothing but report the path
    EXPECT_EQ(otra, ruta);
    ArchivoSalida(4, QString(), ext, otra);
    EXPECT_FALSE(QFileInfo::exists(ruta));

    ruta = en(QStringLiteral("cuerpo.txt"));
    // Expected bytes are empty even though the following append writes normally.
    ArchivoSalida(1, QStringLiteral("   "), ext, ruta);  // blank first line: an empty file
    EXPECT_EQ(lee(ruta), QByteArray());
    ArchivoSalida(2, QStringLiteral("línea"), ext, ruta);
    EXPECT_EQ(lee(ruta), w1252::Codifica(QStringLiteral("línea\r\r\n")));

    ruta = en(QStringLiteral("otra.xls"));
    ArchivoSalida(1, QStringLiteral("a"), ext, ruta);
    ArchivoSalida(2, QStringLiteral("b"), ext, ruta);
    // Same ext value as cuerpo.txt above, yet these lines end in a single "\r\n".
    EXPECT_EQ(lee(ruta), QByteArray("a\r\nb\r\n"));

    // A folder that does not exist: the error dialog, and Ruta is left alone when given up.
    dlg::Respondedor r;
    // The queued answer gives up on the error box, so the call returns without retrying.
    r.Responde(dlg::vbAbort);
    QString mala = en(QStringLiteral("no/existe.txt"));
    ArchivoSalida(1, QStringLiteral("x"), ext, mala);
    EXPECT_EQ(mala, en(QStringLiteral("no/existe.txt")));
    ASSERT_EQ(r.Cajas().size(), 1u);
    // No source or routine is given, so the title is just the error handler's suffix.
    EXPECT_EQ(r.Cajas()[0].titulo, QStringLiteral(" Aviso al operador!!! - 2 "));
}

TEST_F(ArchivosTest, ClosingWithOpenHandsThePathToTheOpener) {
    const QString registro = en(QStringLiteral("abierto.txt"));
    const QString script = en(QStringLiteral("abridor.sh"));
    // The script writes to a temporary file and then renames it, so the record appears complete
    // and the wait loop never reads half of it.
    ASSERT_NO_FATAL_FAILURE(escribe(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" " +
                                                registro.toLocal8Bit() + "\n"));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The opener is cleared again right after the close, so no later call launches the script.
    proceso_->abridor = script;
    // A name with a blank checks that the path reaches the opener as one argument.
    QString ext = QStringLiteral("htm"), ruta = en(QStringLiteral("con blanco.htm"));
    ArchivoSalida(1, QStringLiteral("<p>"), ext, ruta);
    ArchivoSalida(3, QString(), ext, ruta);
    proceso_->abridor = QString();
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(registro) && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(QString::fromLocal8Bit(lee(registro)), ruta + QLatin1Char('\n'));
    EXPECT_EQ(lee(ruta), QByteArray("<p>\r\r\n"));  // closed, so complete
}

TEST_F(ArchivosTest, ExistenceTestsAndCopy) {
    const QString origen = en(QStringLiteral("origen.bin"));
    // 40000 bytes with varied values, zero bytes included, copied over a longer 50000-byte file:
    // the copy must replace the content, not just overwrite the start of it.
    QByteArray datos(40000, '\0');
    for (int i = 0; i < datos.size(); ++i) datos[i] = static_cast<char>(i * 7);
    ASSERT_NO_FATAL_FAILURE(escribe(origen, datos));
    EXPECT_TRUE(ExisteArchivo(QLatin1Char('"') + origen + QLatin1Char('"')));
    // ExisteArchivo accepts a path wrapped in quotes, while ArchivoAccesible needs the bare path.
    EXPECT_FALSE(ArchivoAccesible(QLatin1Char('"') + origen + QLatin1Char('"')));
    EXPECT_TRUE(ArchivoAccesible(origen));
    EXPECT_FALSE(ExisteArchivo(en(QStringLiteral("falta.bin"))));
    EXPECT_FALSE(ExisteArchivo(carpeta_));  // a folder is not a file

    const QString destino = en(QStringLiteral("destino.bin"));
    ASSERT_NO_FATAL_FAILURE(escribe(destino, QByteArray(50000, 'z')));
    EXPECT_TRUE(CopiaArchivo(origen, destino));
    EXPECT_EQ(lee(destino), datos);

    const QString vacio = en(QStringLiteral("vacio.bin"));
    ASSERT_NO_FATAL_FAILURE(escribe(vacio, QByteArray()));
    // An empty source truncates the destination to nothing.
    EXPECT_TRUE(CopiaArchivo(vacio, destino));
    EXPECT_EQ(lee(destino), QByteArray());

    ASSERT_NO_FATAL_FAILURE(escribe(destino, "previo"));
    // A missing source makes the copy fail and leaves the destination as it was.
    EXPECT_FALSE(CopiaArchivo(en(QStringLiteral("falta.bin")), destino));
    EXPECT_EQ(lee(destino), QByteArray("previo"));
}

TEST_F(ArchivosTest, FooterPageIsReplacedAndNeverWrittenThroughALink) {
    // The settings stub answers the company name for NOMBRE and a single blank for any other key.
    servicios::Registra<Ajustes>(std::make_shared<prueba::AjustesDe>([](const QString& clave) {
        return clave == QLatin1String("NOMBRE") ? QStringLiteral("Distribuidora Ñandú S.A.") : QStringLiteral(" ");
    }));
    const QString ajeno = en(QStringLiteral("ajeno.htm"));
    ASSERT_NO_FATAL_FAILURE(escribe(ajeno, "intacto"));
    ASSERT_TRUE(QFile::link(ajeno, en(QStringLiteral("PiePag.htm"))));
    // The initial value must be overwritten with the path of the generated page.
    QString ruta = QStringLiteral("previa");
    GeneraPiePagHtm(ruta);
    EXPECT_EQ(ruta, en(QStringLiteral("PiePag.htm")));
    EXPECT_EQ(lee(ajeno), QByteArray("intacto"));
    // The page uses plain "\r\n" line ends and shows the company name in bold between line breaks.
    const QByteArray esperado = w1252::Codifica(QStringLiteral(
        "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n<BR>\r\n<B>Distribuidora Ñandú S.A.</B><BR>\r\n<BR>\r\n<BR>\r\n</BODY>\r\n</HTML>\r\n"));
    EXPECT_EQ(lee(ruta), esperado);
    GeneraPiePagHtm(ruta);  // replaced, not appended
    EXPECT_EQ(lee(ruta), esperado);
}

// The built program as the operator meets it: started on the demo database in
// a private X server, driven with real keys, closed with Esc. Its exit status
// must be 0 (no crash among the exit handlers). When the X server goes away
// under it, Qt ends it with exit(1) from inside its event loop: it must still
// end by itself, not by a signal.

#include "support/demo_database.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Programa : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(kPrograma)) << "the program is not built: " << kPrograma.toStdString();
        for (const char* h : {"/usr/bin/Xvfb", "/usr/bin/xdotool"})
            ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(h))) << h << " is missing: run scripts/setup";
        ASSERT_TRUE(dir_.isValid());
        base_ = dir_.filePath(QStringLiteral("demo.db"));
        ASSERT_FALSE(prueba::GenerarBaseDemo(base_, 300).isEmpty()) << "the demo database could not be built";
        QDir().mkpath(dir_.filePath(QStringLiteral("tmp")));

        // A private X server on a display it picks itself (no race with other tests).
        x_.setProgram(QStringLiteral("/usr/bin/Xvfb"));
        x_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                         QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24")});
        x_.setProcessChannelMode(QProcess::SeparateChannels);
        x_.start();
        ASSERT_TRUE(x_.waitForStarted(10000));
        QByteArray linea;
        for (int i = 0; i < 100 && !linea.contains('\n'); ++i) {
            x_.waitForReadyRead(100);
            linea += x_.readAllStandardOutput();
        }
        display_ = QStringLiteral(":") + QString::fromLatin1(linea.trimmed());
        ASSERT_NE(display_, QStringLiteral(":")) << "Xvfb did not tell its display";

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("TEMP"), QStringLiteral("1"));
        env.insert(QStringLiteral("TMP"), dir_.filePath(QStringLiteral("tmp")));
        env.remove(QStringLiteral("REPARTOS_CARPETA_PROGRAMA"));
        entorno_ = env;
    }

    void TearDown() override {
        if (programa_.state() != QProcess::NotRunning) {
            programa_.kill();
            programa_.waitForFinished(10000);
        }
        if (x_.state() != QProcess::NotRunning) {
            x_.terminate();
            if (!x_.waitForFinished(10000)) x_.kill();
        }
    }

    // Starts the program as the suite does; the form's window id.
    QString Iniciar() {
        programa_.setProcessEnvironment(entorno_);
        programa_.setProcessChannelMode(QProcess::MergedChannels);
        programa_.start(kPrograma, {QStringLiteral("@server=sqlite;@dbname=") + base_ + QStringLiteral(";@usuario=oper1;@Caja=1")});
        if (!programa_.waitForStarted(10000)) return QString();
        return Ventana(QStringLiteral("Repartos Pendientes"));
    }

    // xdotool on the private display; its output.
    QString Xdotool(const QStringList& args, bool* ok = nullptr) {
        QProcess p;
        p.setProcessEnvironment(entorno_);
        p.start(QStringLiteral("/usr/bin/xdotool"), args);
        const bool fin = p.waitForFinished(60000);
        if (ok) *ok = fin && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The id of the visible window with exactly this title, once it is shown.
    QString Ventana(const QString& titulo) {
        bool ok = false;
        const QString id = Xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QLatin1Char('^') + QRegularExpression::escape(titulo) + QLatin1Char('$')},
                                   &ok);
        return ok ? id.section(QLatin1Char('\n'), 0, 0) : QString();
    }

    void Tecla(const QString& ventana, const QString& tecla) {
        bool ok = false;
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), ventana, QStringLiteral("sleep"), QStringLiteral("0.3"),
                 QStringLiteral("key"), tecla},
                &ok);
        ASSERT_TRUE(ok) << "xdotool could not press " << tecla.toStdString();
    }

    void EsperarFinNormal() {
        ASSERT_TRUE(programa_.waitForFinished(60000)) << "the program did not end";
        const QString salida = QString::fromUtf8(programa_.readAll());
        EXPECT_EQ(programa_.exitStatus(), QProcess::NormalExit) << "crashed:\n" << salida.toStdString();
        EXPECT_EQ(programa_.exitCode(), 0) << salida.toStdString();
    }

    const QString kPrograma = QStringLiteral(REPARTOS_BINARY_DIR "/bin/repartos");
    QTemporaryDir dir_;
    QString base_, display_;
    QProcessEnvironment entorno_;
    QProcess x_, programa_;
};

}  // namespace

TEST_F(Programa, EscClosesTheFormAndTheProgramEndsWithStatusZero) {
    const QString forma = Iniciar();
    ASSERT_FALSE(forma.isEmpty()) << "the form did not show";
    Tecla(forma, QStringLiteral("Escape"));
    EsperarFinNormal();
}

TEST_F(Programa, EndsWithStatusZeroAfterAReportToTheScreen) {
    const QString forma = Iniciar();
    ASSERT_FALSE(forma.isEmpty()) << "the form did not show";
    Tecla(forma, QStringLiteral("F2"));
    // The preview stays open while the operator closes the form.
    ASSERT_FALSE(Ventana(QStringLiteral("Repartos Pendientes - Resumido")).isEmpty()) << "the preview did not show";
    Tecla(forma, QStringLiteral("Escape"));
    EsperarFinNormal();
}

TEST_F(Programa, QtsOwnDialogsSpeakSpanish) {
    const QString forma = Iniciar();
    ASSERT_FALSE(forma.isEmpty()) << "the form did not show";
    Tecla(forma, QStringLiteral("F2"));
    const QString vista = Ventana(QStringLiteral("Repartos Pendientes - Resumido"));
    ASSERT_FALSE(vista.isEmpty()) << "the preview did not show";
    // The preview's print dialog is Qt's own: its caption comes from Qt's translation.
    Tecla(vista, QStringLiteral("ctrl+p"));
    const QString imprimir = Ventana(QStringLiteral("Imprimir"));
    ASSERT_FALSE(imprimir.isEmpty()) << "no print dialog captioned \"Imprimir\"";
    Tecla(imprimir, QStringLiteral("Escape"));
    Tecla(forma, QStringLiteral("Escape"));
    EsperarFinNormal();
}

namespace {

// What is on the screen when the display goes: the key that opens it on the
// form and its window's title (none: the form alone).
struct Pantalla {
    const char* nombre;
    const char* tecla;
    const char* ventana;
};
void PrintTo(const Pantalla& p, std::ostream* os) { *os << p.nombre; }

class SinPantalla : public Programa, public ::testing::WithParamInterface<Pantalla> {};

}  // namespace

TEST_P(SinPantalla, EndsByItselfWhenTheDisplayGoesAway) {
    const Pantalla& c = GetParam();
    const QString forma = Iniciar();
    ASSERT_FALSE(forma.isEmpty()) << "the form did not show";
    if (c.tecla) {
        Tecla(forma, QString::fromLatin1(c.tecla));
        ASSERT_FALSE(Ventana(QString::fromLatin1(c.ventana)).isEmpty()) << c.ventana << " did not show";
    }
    x_.kill();
    ASSERT_TRUE(x_.waitForFinished(10000));
    ASSERT_TRUE(programa_.waitForFinished(60000)) << "the program did not end";
    const QString salida = QString::fromUtf8(programa_.readAll());
    EXPECT_EQ(programa_.exitStatus(), QProcess::NormalExit) << "crashed:\n" << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("X11 connection broke"))) << "not ended by Qt's lost display:\n"
                                                                          << salida.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ventanas, SinPantalla,
                         ::testing::Values(Pantalla{"Formulario", nullptr, nullptr},
                                           Pantalla{"VistaPrevia", "F2", "Repartos Pendientes - Resumido"},
                                           Pantalla{"FormularioEnvio", "F4", "Formulario Envio de eMail"}),
                         [](const ::testing::TestParamInfo<Pantalla>& i) { return std::string(i.param.nombre); });

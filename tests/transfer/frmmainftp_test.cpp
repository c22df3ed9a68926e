// The interactive FTP window, offscreen, against a real server: connect, list,
// upload, download, rename, delete, new folder, with its messages; and the
// remembered server, user and password.
#include "fixture_ftp.h"

#include "platform/dialogs.h"
#include "platform/secrets.h"
#include "transfer/cftp.h"
#include "transfer/frmmainftp.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

using transfer::cFTP, transfer::frmMainFTP;

namespace {

// Each test gets its own server and its own settings folder. INI settings in user scope are
// pointed inside the test folder, and the session bus address is removed, so the secret store
// answers only when a test turns on the in-memory one. TearDown turns that store off and restores
// the bus.
class VentanaFTP : public ConServidorFTP {
protected:
    void SetUp() override {
        Arranca();
        // A skip or fatal failure raised in SetUp stops googletest from running the body, so these
        // tests need no IsSkipped check.
        if (IsSkipped() || HasFatalFailure()) return;
        ajustes_ = base_ + QStringLiteral("/ajustes");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ajustes_);
        // No desktop session in the tests: no secret service answers.
        bus_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override {
        secretos::UsarAlmacenEnMemoria(false);
        if (!bus_.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus_);
    }
    // First row whose column 0 equals the name exactly, or null if there is none.
    QTreeWidgetItem* Fila(frmMainFTP& f, const QString& nombre) {
        const auto l = f.lv->findItems(nombre, Qt::MatchExactly, 0);
        return l.isEmpty() ? nullptr : l.first();
    }
    // The window's buttons act on the current row, so tests pick it here. A missing row ends only
    // this helper.
    void Elige(frmMainFTP& f, const QString& nombre) {
        QTreeWidgetItem* it = Fila(f, nombre);
        ASSERT_NE(it, nullptr) << nombre.toStdString();
        f.lv->setCurrentItem(it);
    }
    QStringList Nombres(frmMainFTP& f) {
        QStringList r;
        for (int i = 0; i < f.lv->topLevelItemCount(); ++i) r << f.lv->topLevelItem(i)->text(0);
        return r;
    }
    // Fills the fields as a user would and clicks Connect. Puerto is a plain member and must be
    // set before the click.
    void Conecta(frmMainFTP& f, const QString& clave) {
        f.Puerto = Puerto();
        f.txtServer->setText(QStringLiteral("127.0.0.1"));
        f.txtUser->setText(servidor_.Usuario());
        f.txtPassword->setText(clave);
        f.cmdConnect_Click();
    }
    QString ajustes_;
    QByteArray bus_;
};

// Server and user are read back from the Settings group. With no secret store the password box
// starts empty, and lblClave says so. The defaults are passive mode and binary type, with the
// progress bar hidden.
TEST_F(VentanaFTP, AbreConLoRecordadoYSinAlmacenNoRecuerdaLaClave) {
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("repartos"), frmMainFTP::AplicacionAjustes());
        s.setValue(QStringLiteral("Settings/Server"), QStringLiteral("ftp.ejemplo"));
        s.setValue(QStringLiteral("Settings/User"), QStringLiteral("pepe"));
    }
    frmMainFTP f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("No Conectado."));
    EXPECT_EQ(f.txtServer->text(), QStringLiteral("ftp.ejemplo"));
    EXPECT_EQ(f.txtUser->text(), QStringLiteral("pepe"));
    EXPECT_EQ(f.txtPassword->text(), QString());
    EXPECT_EQ(f.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(f.optPassive->isChecked());
    EXPECT_TRUE(f.optBin->isChecked());
    EXPECT_EQ(f.mFTP->ModoConexion(), cFTP::INTERNET_FLAG_PASSIVE);
    EXPECT_EQ(f.mFTP->TipoTransferencia(), cFTP::FTP_TRANSFER_TYPE_BINARY);
    EXPECT_TRUE(f.lblClave->text().contains(QStringLiteral("no se recuerda"))) << f.lblClave->text().toStdString();
    EXPECT_TRUE(f.pb->isHidden());

    // Connecting stores server and user; the password goes nowhere.
    dlg::Respondedor r;
    // Connecting writes server and user back to the settings, but the settings file must not
    // contain the password, and no box appears.
    Conecta(f, servidor_.Clave());
    EXPECT_TRUE(f.windowTitle().startsWith(QStringLiteral("Conectado a 127.0.0.1 como operador a la hora: ")))
        << f.windowTitle().toStdString();
    EXPECT_TRUE(f.lblClave->text().contains(QStringLiteral("no se recuerda")));
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("repartos"), frmMainFTP::AplicacionAjustes());
    EXPECT_EQ(s.value(QStringLiteral("Settings/Server")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.value(QStringLiteral("Settings/User")).toString(), servidor_.Usuario());
    EXPECT_FALSE(Lee(s.fileName()).contains(servidor_.Clave().toUtf8())) << s.fileName().toStdString();
    EXPECT_TRUE(r.Cajas().empty());
}

// With the in-memory store, the password saved by one window is filled into the next window, and
// lblClave stays empty.
TEST_F(VentanaFTP, LaClaveVaAlAlmacenDeSecretos) {
    secretos::UsarAlmacenEnMemoria(true);
    {
        frmMainFTP f;
        dlg::Respondedor r;
        Conecta(f, servidor_.Clave());
        EXPECT_EQ(f.lblClave->text(), QString());
    }
    frmMainFTP g;
    EXPECT_EQ(g.txtPassword->text(), servidor_.Clave());
    EXPECT_EQ(g.lblClave->text(), QString());
}

// Runs one session in order. Each step depends on the files that earlier steps left on the server.
TEST_F(VentanaFTP, OperacionesConSusMensajes) {
    QDir().mkpath(raiz_ + QStringLiteral("/sub"));
    Escribe(raiz_ + QStringLiteral("/hola.txt"), "hola");
    frmMainFTP f;
    dlg::Respondedor r;

    // A wrong password.
    Conecta(f, QStringLiteral("mala"));
    ASSERT_EQ(r.Cajas().size(), 1u);
    EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("No se pudo conectar"));
    EXPECT_EQ(r.Cajas()[0].titulo, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(r.Cajas()[0].estilo, dlg::vbCritical);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("No Conectado."));
    r.Limpiar();

    Conecta(f, servidor_.Clave());
    EXPECT_EQ(f.TxtDir->text(), QStringLiteral("/"));
    // The parent row comes first. Column 1 holds the size or "< DIRECTORIO >", and column 3 an
    // attribute string.
    EXPECT_EQ(Nombres(f), (QStringList{QStringLiteral(".."), QStringLiteral("hola.txt"), QStringLiteral("sub")}));
    QTreeWidgetItem* hola = Fila(f, QStringLiteral("hola.txt"));
    EXPECT_EQ(hola->text(1), QStringLiteral("4"));
    EXPECT_FALSE(hola->text(2).isEmpty());
    EXPECT_EQ(hola->text(3), QStringLiteral(" -  -  -  -  N  -  -  -  - "));
    EXPECT_EQ(Fila(f, QStringLiteral("sub"))->text(1), QStringLiteral("< DIRECTORIO >"));

    // The parent row at the root keeps "/".
    Elige(f, QStringLiteral(".."));
    f.lv_DblClick();
    EXPECT_EQ(f.TxtDir->text(), QStringLiteral("/"));
    // Rename and download do nothing on the parent row and on folders; delete nothing on the parent.
    f.cmdRename_Click();
    f.cmdDownload_Click();
    f.cmdDelete_Click();
    Elige(f, QStringLiteral("sub"));
    f.cmdRename_Click();
    f.cmdDownload_Click();
    EXPECT_TRUE(r.Cajas().empty());

    // New folder.
    r.Escribe(QStringLiteral("  nueva  "));
    f.cmdCreateDir_Click();
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    EXPECT_EQ(r.CajasDe(QStringLiteral("InputBox"))[0].texto, QStringLiteral("Por Favor ingrese el nombre para el directorio:"));
    EXPECT_EQ(r.CajasDe(QStringLiteral("MsgBox"))[0].texto, QStringLiteral("El Directorio nueva fue creado correctamente"));
    EXPECT_EQ(r.CajasDe(QStringLiteral("MsgBox"))[0].estilo, dlg::vbInformation);
    EXPECT_TRUE(QFileInfo(raiz_ + QStringLiteral("/nueva")).isDir());
    EXPECT_NE(Fila(f, QStringLiteral("nueva")), nullptr);
    // The same again: the server's refusal alone.
    r.Limpiar();
    // Making it again shows only the server's reply, which starts with code 550.
    r.Escribe(QStringLiteral("nueva"));
    f.cmdCreateDir_Click();
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox"))[0].texto.startsWith(QStringLiteral("550 ")));

    // Upload (with progress on the bar) and an empty file.
    const QString local = local_ + QStringLiteral("/subida.bin");
    Escribe(local, Aleatorio(100000));
    int eventos = 0;
    QObject::connect(f.mFTP, &cFTP::FileTransferProgress, [&](qint64, qint64) {
        ++eventos;
        // Every progress signal must arrive while the bar is visible.
        EXPECT_FALSE(f.pb->isHidden());
    });
    r.Limpiar();
    r.EligeArchivo(local);
    f.cmdUpload_Click();
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    // The time is shown with a comma and two decimals.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Subida de archivos completa en \d+,\d\d segundos\.$)"))
                    .match(r.CajasDe(QStringLiteral("MsgBox"))[0].texto).hasMatch())
        << r.CajasDe(QStringLiteral("MsgBox"))[0].texto.toStdString();
    EXPECT_EQ(Lee(raiz_ + QStringLiteral("/subida.bin")), Aleatorio(100000));
    // The expectations assume progress in steps of 255 bytes: 100000 / 255 + 1 = 393 signals. The
    // bar ends at 392 * 255 = 99960 of a maximum of 100000 and is then hidden.
    EXPECT_EQ(eventos, 100000 / 255 + 1);
    EXPECT_EQ(f.pb->maximum(), 100000);
    EXPECT_EQ(f.pb->value(), 100000 / 255 * 255);
    EXPECT_TRUE(f.pb->isHidden());
    Escribe(local_ + QStringLiteral("/vacio.txt"), {});
    r.Limpiar();
    r.EligeArchivo(local_ + QStringLiteral("/vacio.txt"));
    f.cmdUpload_Click();
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox"))[0].texto.startsWith(QStringLiteral("Subida de archivos completa en ")));
    EXPECT_TRUE(QFileInfo::exists(raiz_ + QStringLiteral("/vacio.txt")));
    // A cancelled dialog transfers nothing.
    r.Limpiar();
    f.cmdUpload_Click();
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty());

    // Rename.
    Elige(f, QStringLiteral("subida.bin"));
    r.Limpiar();
    r.Escribe(QStringLiteral("renombrado.bin"));
    f.cmdRename_Click();
    EXPECT_EQ(r.CajasDe(QStringLiteral("InputBox"))[0].texto, QStringLiteral("Por favor ingrese un nuevo nombre para este archivo:"));
    EXPECT_EQ(r.CajasDe(QStringLiteral("MsgBox"))[0].texto, QStringLiteral("Se ha renombrado al archivo correctamente"));
    EXPECT_TRUE(QFileInfo::exists(raiz_ + QStringLiteral("/renombrado.bin")));

    // Download, by double click too.
    Elige(f, QStringLiteral("renombrado.bin"));
    r.Limpiar();
    const QString bajado = local_ + QStringLiteral("/bajado.bin");
    r.EligeArchivo(bajado);
    // Double-clicking a file downloads it, and the save dialog offers the row's name.
    f.lv_DblClick();
    ASSERT_EQ(r.CajasDe(QStringLiteral("GuardarArchivo")).size(), 1u);
    EXPECT_EQ(r.CajasDe(QStringLiteral("GuardarArchivo"))[0].porDefecto, QStringLiteral("renombrado.bin"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Bajada completada en \d+,\d\d Segundos\.$)"))
                    .match(r.CajasDe(QStringLiteral("MsgBox"))[0].texto).hasMatch());
    EXPECT_EQ(Lee(bajado), Aleatorio(100000));

    // Delete a file, then a folder.
    Elige(f, QStringLiteral("renombrado.bin"));
    r.Limpiar();
    r.Responde(dlg::vbYes);
    // Yes on the confirmation box deletes the item, and a second box reports the result.
    f.cmdDelete_Click();
    ASSERT_EQ(r.Cajas().size(), 2u);
    EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("Esta usted seguro que desea eliminarrenombrado.bin?"));
    EXPECT_EQ(r.Cajas()[0].titulo, QStringLiteral("Delete?"));
    EXPECT_EQ(r.Cajas()[0].estilo, dlg::vbYesNo | dlg::vbQuestion);
    EXPECT_EQ(r.Cajas()[1].texto, QStringLiteral("El Archivo renombrado.bin fue eliminado correctamente."));
    EXPECT_FALSE(QFileInfo::exists(raiz_ + QStringLiteral("/renombrado.bin")));
    Elige(f, QStringLiteral("nueva"));
    r.Limpiar();
    // No keeps the folder.
    r.Responde(dlg::vbNo);
    f.cmdDelete_Click();
    EXPECT_TRUE(QFileInfo::exists(raiz_ + QStringLiteral("/nueva")));
    Elige(f, QStringLiteral("nueva"));
    r.Limpiar();
    r.Responde(dlg::vbYes);
    f.cmdDelete_Click();
    EXPECT_EQ(r.Cajas()[1].texto, QStringLiteral("El directorio nueva fue eliminado correctamente"));
    EXPECT_FALSE(QFileInfo::exists(raiz_ + QStringLiteral("/nueva")));

    // Into a folder by double click, back through the directory box.
    Elige(f, QStringLiteral("sub"));
    // Double-clicking a folder enters it, and an empty folder lists only the parent row.
    f.lv_DblClick();
    EXPECT_EQ(f.TxtDir->text(), QStringLiteral("/sub"));
    EXPECT_EQ(Nombres(f), (QStringList{QStringLiteral("..")}));
    // A path that is not there: nothing changes.
    f.TxtDir->setText(QStringLiteral("/no/esta"));
    QTest::keyClick(f.TxtDir, Qt::Key_Return);
    EXPECT_EQ(f.TxtDir->text(), QStringLiteral("/no/esta"));
    // Only the server's folder is checked, because the typed text stays in the box.
    EXPECT_EQ(f.mFTP->GetFTPDirectory(), QStringLiteral("/sub"));
    f.TxtDir->setText(QStringLiteral("/"));
    QTest::keyClick(f.TxtDir, Qt::Key_Return);
    EXPECT_EQ(f.mFTP->GetFTPDirectory(), QStringLiteral("/"));
    EXPECT_NE(Fila(f, QStringLiteral("hola.txt")), nullptr);

    // Mode and type follow the option buttons.
    f.optActive->click();
    // Active mode is the value 0, which means the passive flag is cleared.
    EXPECT_EQ(f.mFTP->ModoConexion(), 0);
    f.optAscii->click();
    EXPECT_EQ(f.mFTP->TipoTransferencia(), cFTP::FTP_TRANSFER_TYPE_ASCII);

    // Disconnect: an empty list, not even the parent row.
    f.cmdDisconnect_Click();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("No Conectado"));
    EXPECT_EQ(f.lv->topLevelItemCount(), 0);
    f.cmdRefresh_Click();
    EXPECT_EQ(f.TxtDir->text(), QString());
    EXPECT_EQ(Nombres(f), (QStringList{QStringLiteral("..")}));
}

}  // namespace

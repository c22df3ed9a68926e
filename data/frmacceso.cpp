/*
 * A login dialog: the operator types server, database, user and password, or picks a connection
 * listed in the program's bases file, then accepts, cancels, registers the connection or creates a
 * shortcut. The constructor lays out the widgets in twips turned into pixels and wires the
 * signals, then Form_Load centres the form and fills the list. Choosing an entry goes through
 * AsignarDatosBase and DatosBase, which read the file and fill the boxes. Registering works
 * through the shared gBaseDatos object. MuestraFormularioAcceso fills the boxes from a
 * DatosAcceso, shows the form modally and copies the boxes back only when it was accepted.
 */
#include "data/frmacceso.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include "data/bases.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/inhouse/dialogoerror.h"
#include "platform/inhouse/windows1252.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

namespace data {

namespace {

// Used only for the note written when the installation has no registration login.
Q_LOGGING_CATEGORY(logAcceso, "repartos.acceso")

// Positions and sizes are given in twips (15 to a pixel at 96 dpi).
int Px(int twips) { return (twips + 7) / 15; }

// Takes the font by value and returns a bold copy, which the caller sets back on its widget.
QFont Negrita(QFont f) {
    f.setBold(true);
    return f;
}

// Errors that registration passes over: closed object, service already running
// (0x80070420 and 1056), and the two the shortcut and data-source steps may raise.
bool ErrorIgnoradoRegistro(long n) {
    // 0x80070420 is matched both as a sign-extended 32-bit value and as its unsigned value, so it
    // is found however the error number was widened to long.
    return n == 3704 || n == long(int32_t(0x80070420u)) || n == long(0x80070420u) || n == 1056 || n == 440 ||
           n == 20480;
}

// Trimmed and compared without regard to case, so " sqlite " and "SQLite" both count.
bool EsSQLite(const QString& servidor) {
    return servidor.trimmed().compare(QStringLiteral("sqlite"), Qt::CaseInsensitive) == 0;
}

// Every box is 315 twips high, which is (315 + 7) / 15 = 21 pixels, placed relative to `padre`.
QLineEdit* Caja(QWidget* padre, const char* nombre, int x, int y, int ancho, const QString& ayuda) {
    auto* t = new QLineEdit(padre);
    t->setObjectName(QString::fromLatin1(nombre));
    t->setGeometry(Px(x), Px(y), Px(ancho), Px(315));
    t->setToolTip(ayuda);
    return t;
}

// All buttons share one row at y 2880 twips (192 pixels) and are 375 twips (25 pixels) high; only
// x and width differ.
QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto, int x, int ancho, bool negrita) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setGeometry(Px(x), Px(2880), Px(ancho), Px(375));
    if (negrita) b->setFont(Negrita(b->font()));
    // Enter accepts nothing: no button is the default.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

frmAcceso::frmAcceso(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // 6780 by 3360 twips gives a fixed 452 by 224 pixel form.
    setFixedSize(Px(6780), Px(3360));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Label1_0 = new QLabel(QStringLiteral("Complete los datos de conexion"), this);
    Label1_0->setObjectName(QStringLiteral("Label1"));
    // Both labels carry the object name "Label1" and are told apart only by this "Index" property.
    Label1_0->setProperty("Index", 0);
    Label1_0->setFont(Negrita(Label1_0->font()));
    Label1_0->setAlignment(Qt::AlignCenter);
    Label1_0->setGeometry(0, Px(120), Px(3375), Px(255));

    framAcceso = new QGroupBox(this);
    framAcceso->setObjectName(QStringLiteral("framAcceso"));
    framAcceso->setGeometry(0, Px(360), Px(3375), Px(2415));

    TxtUserId = Caja(framAcceso, "TxtUserId", 120, 240, 3135, QStringLiteral("Ingrese el nombre de usuario"));
    // The single blank counts as empty, so Form_Load's MensajeInicial clears it.
    TxtUserId->setText(QStringLiteral(" "));
    TxtUserPassword = Caja(framAcceso, "TxtUserPassword", 120, 600, 3135, QStringLiteral("Ingrese la contraseña"));
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    TxtDbName = Caja(framAcceso, "TxtDbName", 120, 960, 3135, QStringLiteral("ingrese el nombre de la base de datos"));
    TxtServidor = Caja(framAcceso, "TxtServidor", 120, 1320, 3135,
                       QStringLiteral("ingrese el nombre del servidor e instancia"));

    CboPlataformaDB = new QComboBox(framAcceso);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    // Index 0 is "SQL Server"; MuestraFormularioAcceso selects that index and hands the chosen
    // index back as Plataforma.
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});
    CboPlataformaDB->setEditable(false);
    CboPlataformaDB->setGeometry(Px(105), Px(1890), Px(2295), Px(315));

    TxtPuerto = Caja(framAcceso, "TxtPuerto", 2520, 1920, 735, QStringLiteral("Ingrese el Puerto "));
    // This default holds only until a list entry is chosen: AsignarDatosBase overwrites the port,
    // with an empty text when the entry gives none.
    TxtPuerto->setText(QStringLiteral("1433"));

    Label1_1 = new QLabel(QStringLiteral("Conexiones registradas"), this);
    Label1_1->setObjectName(QStringLiteral("Label1"));
    Label1_1->setProperty("Index", 1);
    Label1_1->setFont(Negrita(Label1_1->font()));
    Label1_1->setAlignment(Qt::AlignCenter);
    Label1_1->setGeometry(Px(3480), Px(120), Px(3195), Px(255));

    lstBases = new QListWidget(this);
    lstBases->setObjectName(QStringLiteral("lstBases"));
    lstBases->setGeometry(Px(3480), Px(480), Px(3195), Px(2295));

    bcAceptar = Boton(this, "bcAceptar", QStringLiteral("Aceptar"), 0, 1695, true);
    bcCancelar = Boton(this, "bcCancelar", QStringLiteral("Cancelar"), 1800, 1695, true);
    CmdRegistrar = Boton(this, "CmdRegistrar", QStringLiteral("Registrar"), 3600, 1095, false);
    CmdLineaComando = Boton(this, "CmdLineaComando", QStringLiteral("Crear Acceso Directo"), 4800, 1875, false);

    setTabOrder(TxtUserId, TxtUserPassword);
    setTabOrder(TxtUserPassword, TxtDbName);
    setTabOrder(TxtDbName, TxtServidor);
    setTabOrder(TxtServidor, CboPlataformaDB);
    setTabOrder(CboPlataformaDB, TxtPuerto);
    setTabOrder(TxtPuerto, lstBases);
    setTabOrder(lstBases, bcAceptar);

    // MensajeInicial may empty a box, which fires textChanged again; that second call finds the
    // text already empty and sets nothing, so there is no loop. TxtUserId is handled on focus by
    // the event filter instead.
    for (QLineEdit* t : {TxtDbName, TxtServidor, TxtUserPassword})
        connect(t, &QLineEdit::textChanged, this, [this, t] { MensajeInicial(t); });
    TxtUserId->installEventFilter(this);
    lstBases->installEventFilter(this);
    connect(lstBases, &QListWidget::currentRowChanged, this, [this](int fila) {
        // clear() reports row -1, which must not be taken as a selection.
        if (fila >= 0) AsignarDatosBase();
    });
    // A click on the already current entry changes no row, so this restores the boxes after they
    // were edited.
    connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] { lstBases_DblClick(); });
    connect(bcAceptar, &QPushButton::clicked, this, [this] { bcAceptar_Click(); });
    connect(bcCancelar, &QPushButton::clicked, this, [this] { bcCancelar_Click(); });
    connect(CmdRegistrar, &QPushButton::clicked, this, [this] { CmdRegistrar_Click(); });
    connect(CmdLineaComando, &QPushButton::clicked, this, [this] { CmdLineaComando_Click(); });

    // Runs after the connections so that selecting the first row in llenarlist fills the boxes
    // through them.
    Form_Load();
}

frmAcceso::~frmAcceso() = default;

void frmAcceso::Form_Load() {
    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        const QRect r = pantalla->availableGeometry();
        // Centred on the primary screen's available area; with no screen the form keeps the
        // position Qt gives it.
        move(r.left() + r.width() / 2 - width() / 2, r.top() + r.height() / 2 - height() / 2);
    }
    llenarlist();
    for (QLineEdit* t : {TxtUserId, TxtUserPassword, TxtDbName, TxtServidor}) MensajeInicial(t);
}

// ---- prompts ----------------------------------------------------------------------

QString frmAcceso::TextoInicial(const QLineEdit* ObjTxt) {
    // A null box, the password box and the port box get no prompt: the empty text means "no
    // prompt".
    const QString n = ObjTxt ? ObjTxt->objectName() : QString();
    if (n == QLatin1String("TxtUserId")) return QStringLiteral("Ingrese el usuario");
    if (n == QLatin1String("TxtDbName")) return QStringLiteral("ingrese el nombre de la base de datos");
    if (n == QLatin1String("TxtServidor")) return QStringLiteral("ingrese el nombre del servidor e instancia");
    return QString();
}

void frmAcceso::MensajeInicial(QLineEdit* ObjTxt) {
    const QString aviso = TextoInicial(ObjTxt);
    ObjTxt->setPlaceholderText(aviso);
    const QString texto = ObjTxt->text();
    // The prompt is a placeholder, never the box's text: a box showing it reads as
    // empty. A blank box (or one holding the prompt itself) is emptied.
    if (texto.trimmed().isEmpty() || (!aviso.isEmpty() && texto == aviso)) {
        // setText is called only when there is text to remove, so an already empty box fires no
        // textChanged.
        if (!texto.isEmpty()) ObjTxt->setText(QString());
        ObjTxt->setCursorPosition(0);
        ObjTxt->update();
    }
}

// ---- list -------------------------------------------------------------------------

void frmAcceso::AsignarDatosBase() {
    const QListWidgetItem* item = lstBases->currentItem();
    // With no current item the name is empty; when no entry matches, ServidorRegistrado and
    // BaseRegistrada keep their earlier values and the boxes show them again.
    DatosBase(item ? item->text().trimmed() : QString());
    const int dosPuntos = ServidorRegistrado.indexOf(QLatin1Char(':'));
    // "srv01:1450" gives the port "1450" and the server "SRV01"; without a colon PuertoRegistrado
    // keeps what it held before.
    if (dosPuntos >= 0) {
        PuertoRegistrado = ServidorRegistrado.mid(dosPuntos + 1);
        ServidorRegistrado = ServidorRegistrado.left(dosPuntos).trimmed().toUpper();
    }
    TxtServidor->setText(ServidorRegistrado);
    // The entry supplies no user or password, so these boxes are cleared rather than left with the
    // last ones typed.
    TxtUserId->setText(QString());
    TxtUserPassword->setText(QString());
    TxtDbName->setText(BaseRegistrada);
    TxtPuerto->setText(PuertoRegistrado.isValid() ? PuertoRegistrado.toString() : QString());
}

void frmAcceso::llenarlist() {
    // Kept so DatosBase checks the same file later.
    rutaBases_ = RutaBasesPrograma();
    QVector<RegistroBase> lineas;
    // Each list step runs under this handler; an error goes to TratamientoErrores with "FormLoad"
    // as the routine, and a false result ends the filling.
    rt::Manejador h([](const rt::ErrorEjecucion& e) {
        return gBaseDatos().TratamientoErrores(e, QVariant(), QStringLiteral("FormLoad"));
    });
    const QFileInfo fi(rutaBases_);
    // A missing or unreadable file leaves an empty list and raises no error.
    if (!fi.isFile() || !fi.isReadable()) {
        lstBases->clear();
        return;
    }
    if (!h([&] { lstBases->clear(); })) return;
    if (!h([&] { lineas = LeeBases(rutaBases_); })) return;
    // Entries with a blank name are not listed.
    for (const RegistroBase& b : lineas)
        if (!b.Nombre.trimmed().isEmpty()) lstBases->addItem(b.Nombre);
    // Row 0 is selected only when something was listed; the row change fills the boxes from the
    // first entry.
    if (lstBases->count() > 0) h([&] { lstBases->setCurrentRow(0); });
}

void frmAcceso::DatosBase(const QString& nombre) {
    const QFileInfo fi(rutaBases_.isEmpty() ? RutaBasesPrograma() : rutaBases_);
    // Absent or unreadable file: nothing is changed.
    if (!fi.isFile() || !fi.isReadable()) return;
    try {
        const QString buscado = nombre.trimmed();
        for (const RegistroBase& b : LeeBases(RutaBasesPrograma())) {
            // Names are compared after trimming both sides; the first matching entry wins.
            if (b.Nombre.trimmed() == buscado) {
                ServidorRegistrado = b.Servidor;
                BaseRegistrada = b.BaseDatos;
                break;
            }
        }
    } catch (...) {
        // A read error is shown and leaves the registered values as they were.
        DialogoError(rt::ComoError(std::current_exception()));
    }
}

void frmAcceso::lstBases_DblClick() {
    // Refreshes the boxes first, so the accepted data is the double-clicked entry's; acceptance
    // still goes through DatosValidos.
    AsignarDatosBase();
    bcAceptar_Click();
}

bool frmAcceso::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == TxtUserId && evento->type() == QEvent::FocusIn) MensajeInicial(TxtUserId);
    // Every key, before the list moves its selection.
    if (objeto == lstBases && evento->type() == QEvent::KeyPress) AsignarDatosBase();
    // Always returns the base result, so the filtered events still reach the boxes and the list.
    return QDialog::eventFilter(objeto, evento);
}

// ---- buttons ----------------------------------------------------------------------

bool frmAcceso::DatosValidos() {
    // The boxes go into a connection string as they stand; a ";" would add
    // settings of its own.
    for (const QLineEdit* t : {TxtServidor, TxtDbName, TxtUserId, TxtUserPassword}) {
        // The port box and the platform list are not checked here.
        if (t->text().contains(QLatin1Char(';'))) {
            dlg::MsgBox(QStringLiteral("Los datos de conexion no pueden contener el caracter \";\"."),
                        dlg::vbInformation, QStringLiteral("Atencion"));
            return false;
        }
    }
    return true;
}

void frmAcceso::bcAceptar_Click() {
    if (!DatosValidos()) return;
    // Read by MuestraFormularioAcceso after the modal display ends.
    Aceptar = true;
    accept();
}

void frmAcceso::bcCancelar_Click() { reject(); }

void frmAcceso::reject() {
    // Esc and the close box end the display like "Cancelar".
    Aceptar = false;
    QDialog::reject();
}

bool frmAcceso::ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                                  const QString& Password, const QString& Proveedor) {
    // True only when every step succeeded; rt::Ignorar swallows an error and reports it, so any
    // failing step, the open above all, makes the answer false.
    bool respuesta = true;
    DB_Dll& g = gBaseDatos();
    auto paso = [&](const std::function<void()>& f) {
        if (!rt::Ignorar(f)) respuesta = false;
    };
    // Closed only when really open: a closed connection under a set flag is no
    // reason to call the database missing.
    paso([&] {
        if (g.gOpenFlag && g.Cnn().State() == db::adStateOpen) g.Cnn().Close();
    });
    // Each value goes through db::ValorCadena before being joined into the string; note the key
    // text "Database =" carries a blank before the sign.
    const QString cadena = QStringLiteral("PROVIDER=") + db::ValorCadena(Proveedor) + QStringLiteral(";") +
                           QStringLiteral("Server=") + db::ValorCadena(Servidor) + QStringLiteral(";") +
                           QStringLiteral("Database =") + db::ValorCadena(Dbname) + QStringLiteral(";") +
                           QStringLiteral("UId=") + db::ValorCadena(Usuario) + QStringLiteral(";") +
                           QStringLiteral("Pwd=") + db::ValorCadena(Password) + QStringLiteral(";");
    paso([&] { g.Cnn().Open(cadena, QString(), QString(), -1); });
    // Closed only after a successful open.
    if (respuesta) paso([&] { g.Cnn().Close(); });
    return respuesta;
}

namespace {

// One step of registering a connection: errors of the registration's own list go
// on with the next step; any other is shown, and registration goes on with the
// data-source helper (false).
bool PasoRegistro(const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (...) {
        const rt::ErrorEjecucion e = rt::ComoError(std::current_exception());
        // Listed numbers count as success, so registration continues as if the step had worked.
        if (ErrorIgnoradoRegistro(e.Number)) return true;
        // The description passes through OcultaClave, so a password inside it shows as "****"; a
        // non-negative number gets one extra blank before it.
        dlg::MsgBox(QStringLiteral("SQL Server start failed.  ") + QStringLiteral("\r") +
                        QStringLiteral("SQL-DMO error:  ") + (e.Number >= 0 ? QStringLiteral(" ") : QString()) +
                        QString::number(e.Number) + QStringLiteral(" ") + DB_Dll::OcultaClave(e.Description),
                    dlg::vbOKOnly);
        return false;
    }
}

}  // namespace

void frmAcceso::CmdRegistrar_Click() {
    // Both checks show their own message. When RegistraConexion returns false, the data-source
    // helper, the close and the list refresh each still run even if an earlier one failed, because
    // their results are ignored.
    if (!DatosValidos() || !CajasRegistrables()) return;
    if (RegistraConexion()) return;
    DB_Dll& g = gBaseDatos();
    PasoRegistro([&] { IniciaAyudanteODBC(TxtServidor->text(), TxtDbName->text()); });
    PasoRegistro([&] { g.Cnn().Close(); });
    PasoRegistro([&] { llenarlist(); });
}

// Server and database are given and fit BASES.TXT; else the operator is told.
bool frmAcceso::CajasRegistrables() {
    const QString servidorCaja = TxtServidor->text().trimmed();
    const QString baseCaja = TxtDbName->text().trimmed();
    // Both values are judged trimmed.
    if (servidorCaja.isEmpty() || baseCaja.isEmpty()) {
        dlg::MsgBox(QStringLiteral("Complete el servidor y la base de datos antes de registrar la conexion."),
                    dlg::vbInformation, QStringLiteral("Atencion"));
        return false;
    }
    for (const QString& v : {servidorCaja, baseCaja}) {
        // These values are written into the bases file, which refuses double quotes and line
        // breaks.
        if (v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n'))) {
            dlg::MsgBox(QStringLiteral("El servidor y la base de datos no pueden contener comillas."),
                        dlg::vbInformation, QStringLiteral("Atencion"));
            return false;
        }
        // The first character Windows-1252 cannot hold is named in the message.
        const QString c = w1252::PrimeroNoRepresentable(v);
        if (!c.isEmpty()) {
            dlg::MsgBox(MensajeNoRepresentable(v, c), dlg::vbInformation, QStringLiteral("Atencion"));
            return false;
        }
    }
    return true;
}

// The connection in the boxes tried and written to BASES.TXT. True when
// registration stops here (the connection exists, or it cannot connect).
bool frmAcceso::RegistraConexion() {
    DB_Dll& g = gBaseDatos();
    const auto paso = PasoRegistro;
    QString nombre;
    if (!paso([&] {
            QString servidor = TxtServidor->text().trimmed().toUpper();
            const int dp = servidor.indexOf(QLatin1Char(':'));
            if (dp >= 0) servidor = servidor.left(dp);
            // Builds the list name, e.g. database "ventas" on "srv01:1450" gives "VENTAS / SRV01".
            nombre = TxtDbName->text().trimmed().toUpper() + QStringLiteral(" / ") + servidor;
        }))
        return false;
    // Cleared so that a non-blank value after DatosBase means the name is already registered.
    ServidorRegistrado.clear();
    if (!paso([&] { DatosBase(nombre); })) return false;
    if (!ServidorRegistrado.trimmed().isEmpty()) {
        dlg::MsgBox(QStringLiteral("La conexion que intenta registrar ya existe "), dlg::vbInformation,
                    QStringLiteral("Atencion"));
        return true;
    }
    if (!paso([&] {
            const double puerto = gUtilGeneral().ValorMoneda(TxtPuerto->text());
            // A port box that reads as 0 is stored as 1433.
            PuertoRegistrado = puerto == 0 ? QVariant(1433) : QVariant(puerto);
        }))
        return false;
    if (!paso([&] {
            // Trimmed in place so that what is tried and what is saved carry no surrounding
            // blanks.
            for (QLineEdit* t : {TxtServidor, TxtUserId, TxtUserPassword, TxtDbName}) t->setText(t->text().trimmed());
        }))
        return false;
    auto agrega = [&] {
        AgregaBaseEnArchivo(nombre, TxtDbName->text(), TxtDbName->text(), TxtDbName->text(), TxtServidor->text(),
                            QString(), false);
    };
    bool existe = false;
    if (!paso([&] {
            const LoginRegistro login = servicios::De<EntornoRegistro>().Login();
            // Without a configured login, existe stays false and the connection is tried below
            // with the user typed in.
            if (!login.Configurado()) {
                qCInfo(logAcceso, "Sin UsuarioRegistro en la instalacion: la conexion se prueba con el usuario ingresado.");
                return;
            }
            // A file name keeps its letter case: only server databases are upper-cased.
            const QString base =
                EsSQLite(TxtServidor->text()) ? TxtDbName->text() : TxtDbName->text().toUpper();
            // Tried with the installation's login through the SQLOLEDB provider; if it opens, the
            // entry is saved without opening the shared connection.
            existe = ExisteBaseDeDatos(TxtServidor->text(), base, login.Usuario, login.Clave,
                                       QStringLiteral("SQLOLEDB"));
        }))
        return false;
    if (existe) {
        paso(agrega);
        // False lets CmdRegistrar_Click go on to the data-source helper and the list refresh.
        return false;
    }
    if (!paso([&] {
            if (g.gOpenFlag) g.Cnn().Close();
        }))
        return false;
    // The shared connection settings take the boxes' values and keep them whether or not the open
    // below succeeds.
    g.gServidor = TxtServidor->text();
    g.gUsuario = TxtUserId->text();
    g.gUserPassWord = TxtUserPassword->text();
    g.gDBName = TxtDbName->text();
    if (!paso([&] { g.OpenServerADODB(false, 3, QString(), true, true); })) return false;
    // The open can end without an error yet leave the flag unset; that case is told to the
    // operator and stops registration.
    if (!g.gOpenFlag) {
        dlg::MsgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + TxtServidor->text() +
                        QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO"),
                    dlg::vbInformation, QStringLiteral("AVISO AL OPERADOR"));
        return true;
    }
    // Saved only after the shared connection opened.
    paso(agrega);
    return false;
}

void frmAcceso::CmdLineaComando_Click() {
    // Any error from the shortcut step is shown in the error dialog.
    rt::Manejador h([](const rt::ErrorEjecucion& e) { return DialogoError(e); });
    h([] { CreaAccesoDirecto(); });
}

bool frmAcceso::EjecutarCmdRegDB(const QString& Archivo, QString& ErrDevuelto) {
    // The text is split like a command line: the first part is the program, the rest its
    // arguments.
    QStringList partes = QProcess::splitCommand(Archivo);
    if (partes.isEmpty())
        throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se encontró el archivo"));
    QProcess p;
    p.setProgram(partes.takeFirst());
    p.setArguments(partes);
    p.start();
    if (!p.waitForStarted()) {
        if (p.error() == QProcess::FailedToStart)
            throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se encontró el archivo"));
        // A start failure other than a missing program is reported through ErrDevuelto rather than
        // thrown.
        ErrDevuelto = QStringLiteral("Error al ejecutar el comando");
        return false;
    }
    // Waits letting the form's events through.
    QEventLoop espera;
    QObject::connect(&p, &QProcess::finished, &espera, &QEventLoop::quit);
    // A process that already ended is not waited for, because its finished signal could no longer
    // quit the loop. The exit code is not checked: true only means the program ran.
    if (p.state() != QProcess::NotRunning) espera.exec();
    return true;
}

// ---- OpenServerADODB's use --------------------------------------------------------

bool MuestraFormularioAcceso(DatosAcceso& datos) {
    frmAcceso forma;
    // Set after construction, so these values replace whatever the first list entry put in the
    // boxes.
    forma.TxtDbName->setText(datos.DbName);
    forma.TxtServidor->setText(datos.Servidor);
    forma.TxtUserId->setText(datos.UserId);
    forma.TxtUserPassword->setText(datos.UserPassword);
    forma.CboPlataformaDB->setCurrentIndex(0);
    dlg::MostrarModal(forma);
    // On cancel `datos` is left untouched.
    if (!forma.Aceptar) return false;
    datos.DbName = forma.TxtDbName->text();
    datos.Servidor = forma.TxtServidor->text();
    datos.UserId = forma.TxtUserId->text();
    datos.UserPassword = forma.TxtUserPassword->text();
    datos.Plataforma = forma.CboPlataformaDB->currentIndex();
    return true;
}

}  // namespace data

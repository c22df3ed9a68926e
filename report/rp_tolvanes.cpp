/*
 * A report form with six text fields in three from/to pairs (delivery date, driver, client), a
 * choice of listing type and a report toolbar. Each toolbar button prepares trabajo_ and calls
 * ImprimirListado. ImprimirListado builds the selection, the company and parameter formulas and
 * prints through rpt::Reportes(). A file run then hands the file to the sending form. Field events
 * share state: IndiceCampoActual is set on focus and used by the lookups, and CampoInvalido is set
 * by CampoValida and read by the key handler and Datosvalidos.
 */
#include "report/rp_tolvanes.h"

#include "core/skin.h"
#include "data/db_dll_textos.h"
#include "platform/database.h"
#include "messaging/emailaux.h"
#include "messaging/frmenviar.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/formulario.h"
#include "platform/inhouse/teclas.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/report_engine/plantilla.h"
#include "platform/report_toolbar.h"
#include "platform/runtime.h"
#include "platform/skin.h"
#include "core/globales.h"
#include "core/inicio.h"
#include "core/servicios.h"
#include "data/servicios.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/report_engine/progreso.h"
#include "platform/report_engine/servicio.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

using core::AplicaSkin, core::Arranque, core::Consultas, core::IconoFormulario, core::gCadenaDSN, core::gColorFondo,
      core::gColorLetra;
using data::Ajustes, data::FinPrograma;
using messaging::ArchivoTemporal, messaging::FrmEnviar, messaging::gArchivoReporteTemporal;

namespace report {

namespace {

const QString kTitulo = QStringLiteral("Repartos Pendientes");
const QString kAvisoOperador = QStringLiteral("Aviso al operador...");
const QString kFechaIncorrecta = QStringLiteral("La fecha ingresada no es correcta!!");

// Tags and data-field names appear in mixed case, e.g. the tag set as "ma_choferes" is compared
// against "MA_choferes", so every comparison ignores case.
bool igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A date the program can handle: one the suite's databases store.
bool esFecha(const QString& texto) { return data::TextoFechaAdmitida(texto); }

}  // namespace

RP_Tolvanes::RP_Tolvanes(QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("RP_Tolvanes"));
    setWindowTitle(kTitulo);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    TBarRep1 = new TBarRep(this);
    TBarRep1->setObjectName(QStringLiteral("TBarRep1"));
    raiz->addWidget(TBarRep1);
    // The toolbar passes its button key by reference.
    connect(TBarRep1, &TBarRep::ButtonClick, this, [this](QString& clave) { TBarRep1_ButtonClick(clave); });

    auto* cuerpo = new QHBoxLayout;
    cuerpo->setContentsMargins(10, 4, 10, 0);
    raiz->addLayout(cuerpo);
    auto* izquierda = new QVBoxLayout;
    cuerpo->addLayout(izquierda, 3);

    QFont negrita = font();
    negrita.setBold(true);
    // Fields are filed by control index, not by creation order. The driver pair takes 3 for from
    // and 2 for to, so index 2 is Chofer_Hasta and index 3 is Chofer_Desde.
    CampoTexto* porIndice[6]{};
    const auto marco = [&](const QString& titulo, int indiceDesde, const QString& campoDesde, int indiceHasta,
                           const QString& campoHasta, const QString& tag, int largo, int ancho) {
        auto* g = new QGroupBox(titulo, this);
        auto* l = new QHBoxLayout(g);
        for (int lado = 0; lado < 2; ++lado) {
            const int indice = lado == 0 ? indiceDesde : indiceHasta;
            auto* c = new CampoTexto(g);
            c->setObjectName(QStringLiteral("TxtFields_%1").arg(indice));
            // The data-field name, tag and index given here are what CampoPorNombre,
            // ConsultarCampo, CampoValida and Datosvalidos later read back through Controles.
            Controles::Marca(c, lado == 0 ? campoDesde : campoHasta, tag, indice);
            // A length of zero leaves the client fields unlimited. The dates take 10 characters
            // (dd/mm/yyyy) and the driver codes 4.
            if (largo > 0) c->setMaxLength(largo);
            c->setFont(negrita);
            c->setFixedWidth(ancho);
            auto* etiqueta = new QLabel(lado == 0 ? QStringLiteral("Desde") : QStringLiteral("Hasta"), g);
            etiqueta->setBuddy(c);
            l->addWidget(etiqueta);
            l->addWidget(c);
            if (lado == 0) l->addSpacing(16);
            // The three calls cover indices 0 to 5 once each. A repeated or missing index would
            // leave a null entry in TxtFields.
            porIndice[indice] = c;
        }
        l->addStretch(1);
        izquierda->addWidget(g);
    };
    marco(QStringLiteral("Fecha comprometida de entrega"), 0, QStringLiteral("fecha_desde"), 1,
          QStringLiteral("fecha_hasta"), QStringLiteral("FECHA"), 10, 110);
    marco(QStringLiteral("Chofer"), 3, QStringLiteral("Chofer_Desde"), 2, QStringLiteral("Chofer_Hasta"),
          QStringLiteral("ma_choferes"), 4, 110);
    marco(QStringLiteral("Cliente"), 4, QStringLiteral("Cliente_Desde"), 5, QStringLiteral("Cliente_Hasta"),
          QStringLiteral("VT_CLIENTES"), 0, 110);

    // Each handler receives its field's index i, which is also its position in TxtFields.
    for (int i = 0; i < 6; ++i) {
        CampoTexto* c = porIndice[i];
        TxtFields << c;
        connect(c, &CampoTexto::GotFocus, this, [this, i] { txtfields_GotFocus(i); });
        connect(c, &CampoTexto::LostFocus, this, [this, i] { txtfields_LostFocus(i); });
        connect(c, &CampoTexto::KeyDown, this, [this, i](int& k, int s) { txtfields_KeyDown(i, k, s); });
        connect(c, &CampoTexto::KeyPress, this, [this, i](int& k) { txtfields_KeyPress(i, k); });
        connect(c, &CampoTexto::MouseDown, this, [this, i](int b, int s, int x, int y) { txtfields_MouseDown(i, b, s, x, y); });
    }

    auto* tipo = new QGroupBox(QStringLiteral("Tipo de Listado"), this);
    auto* lt = new QVBoxLayout(tipo);
    const char* opciones[3] = {"Resumido", "Detallado", "Consolidado"};
    for (int i = 0; i < 3; ++i) {
        OptTipo[i] = new QRadioButton(QString::fromLatin1(opciones[i]), tipo);
        OptTipo[i]->setObjectName(QStringLiteral("OptTipo_%1").arg(i));
        lt->addWidget(OptTipo[i]);
    }
    OptTipo[0]->setChecked(true);
    // Tab reaches the chosen listing type only, forwards and backwards; the
    // arrow keys change it.
    const auto tabAlElegido = [this] {
        // Only the checked option takes focus from Tab; the others take it only from a click.
        for (QRadioButton* o : OptTipo) o->setFocusPolicy(o->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QRadioButton* o : OptTipo) connect(o, &QRadioButton::toggled, this, tabAlElegido);
    // The first option was checked before the signals were connected, so the policy is applied
    // once by hand.
    tabAlElegido();
    lt->addStretch(1);
    cuerpo->addWidget(tipo, 1, Qt::AlignTop);

    // Tab order: dates, driver from and to, client from and to, listing type.
    QWidget* orden[] = {porIndice[0], porIndice[1], porIndice[3], porIndice[2], porIndice[4], porIndice[5],
                        OptTipo[0], OptTipo[1], OptTipo[2]};
    // Links each widget to the next: nine widgets give eight links, and i + 1 keeps the last one
    // from reading past the end.
    for (size_t i = 0; i + 1 < std::size(orden); ++i) setTabOrder(orden[i], orden[i + 1]);

    SkinFramework1 = new SkinFramework(this);

    // The form's start-up runs from inside the constructor, before the fixed size is worked out.
    Form_Load();
    // Fixed border, sized once the skin has styled the controls.
    for (QWidget* w : findChildren<QWidget*>()) w->ensurePolished();
    layout()->activate();
    // The width is at least 580 pixels; the height comes from the size hint.
    setFixedSize(sizeHint().expandedTo(QSize(580, 0)));
}

QWidget* RP_Tolvanes::CampoPorNombre(const QString& dataField) const {
    // Looks up the index of the named data field among TxtFields, then the field at that index.
    return Controles::Campo(TxtFields, gControles().IndiceControl(dataField, TxtFields));
}

namespace {

// A stored colour: red in the low byte, then green, then blue.
QColor ColorDe(long bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// A text value between single quotes of a report selection or formula: each
// quote inside doubled, as the engine's formula parser reads it back.

}  // namespace

void RP_Tolvanes::Form_Load() {
    PreparaFormulario(*this, false);
    // Before start-up: the toolbar takes the style's zero value.
    IconoFormulario(*this);
    // The program's start-up runs here, after the icon and before the skin is applied.
    servicios::De<Arranque>().Inicia(false, QString(), QString(), 3);
    AplicaSkin(*this);
    TBarRep1->setHabilitaConsulta(false);
    const QDate hoy = rt::Date();
    // The default from-date is the first day of this month with a two-digit year. The month is not
    // padded, so March of 2024 gives "01/3/24".
    Controles::FijaTexto(CampoPorNombre(QStringLiteral("fecha_desde")),
                         QStringLiteral("01/%1/%2").arg(hoy.month()).arg(hoy.year() % 100, 2, 10, QLatin1Char('0')));
}

void RP_Tolvanes::Form_Unload() {
    // Closing the window and the CERRAR button both reach this point; the flag lets FinPrograma's
    // Cierra run only once.
    if (descargado_) return;
    descargado_ = true;
    hide();
    servicios::De<FinPrograma>().Cierra();
}

void RP_Tolvanes::closeEvent(QCloseEvent* e) {
    e->accept();
    Form_Unload();
}

// ---- focus, keys, mouse -----------------------------------------------------

// Keys that the option buttons leave unused still reach the toolbar's shortcuts.
void RP_Tolvanes::keyPressEvent(QKeyEvent* e) {
    // ProcesaTecla reports whether the toolbar used the key; an unused key goes on to QWidget.
    if (!TBarRep1->ProcesaTecla(teclas::CodigoTecla(*e))) QWidget::keyPressEvent(e);
}

void RP_Tolvanes::txtfields_GotFocus(int Index) {
    QWidget* campo = Controles::Campo(TxtFields, Index);
    // Remembered for ConsultarCampo, which both the right-click path and the CONSULTAR button use.
    IndiceCampoActual = short(Index);
    // The lookup button is enabled only for a field that carries a tag.
    TBarRep1->setHabilitaConsulta(!Controles::Tag(campo).trimmed().isEmpty());
    gControles().SeleccionaTexto(campo, true);
    // Each stored colour is split as red in the low byte, so a stored 0x0000FF paints pure red.
    campo->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                             .arg(ColorDe(gColorFondo).name(), ColorDe(gColorLetra).name()));
}

void RP_Tolvanes::txtfields_LostFocus(int Index) {
    if (QWidget* campo = Controles::Campo(TxtFields, Index))
        campo->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
}

void RP_Tolvanes::txtfields_KeyDown(int Index, int& KeyCode, int Shift) {
    QWidget* campo = Controles::Campo(TxtFields, Index);
    // An advance key validates the field first. On a failure Avisa has already put focus back on
    // the field, so the cursor does not advance.
    if (gControles().EsTeclaAvance(KeyCode)) {
        CampoValida(campo);
        if (!CampoInvalido) gControles().AvanzaCampo(KeyCode, campo);
    }
    // The key still reaches the toolbar's shortcuts, whether or not the field was valid.
    TBarRep1->ProcesaTecla(KeyCode);
}

void RP_Tolvanes::txtfields_KeyPress(int Index, int& KeyAscii) {
    gControles().FiltraTecla(Controles::Campo(TxtFields, Index), KeyAscii);
}

void RP_Tolvanes::txtfields_MouseDown(int, int Button, int, int, int) {
    if (Button == 2) ConsultarCampo();
}

void RP_Tolvanes::ConsultarCampo() {
    QWidget* campo = Controles::Campo(TxtFields, IndiceCampoActual);
    if (!campo) return;
    const QString tag = Controles::Tag(campo).trimmed();
    if (tag.isEmpty()) return;
    if (igual(tag, QStringLiteral("FECHA"))) {
        QString fecha = Controles::Texto(campo);
        if (!PideFecha(fecha, this)) return;  // cancelled: the field stays as it was
        // The chosen date is read from gFechaElegida, not from fecha.
        Controles::FijaTexto(campo, gFechaElegida);
        int tecla = teclas::vbKeyReturn;
        // A simulated Return runs the same validation and advance as typing it.
        txtfields_KeyDown(IndiceCampoActual, tecla, 0);
    } else if (igual(tag, QStringLiteral("MA_choferes"))) {
        const QString v = servicios::De<Consultas>().Una(QStringLiteral("MA_choferes"), QStringLiteral("CODIGO"));
        // An empty answer leaves the field as it was; a chosen code is trimmed before it is set.
        if (!v.isEmpty()) Controles::FijaTexto(campo, v.trimmed());
    } else if (igual(tag, QStringLiteral("VT_clientes"))) {
        const QString v = servicios::De<Consultas>().Una(QStringLiteral("vt_clientes"), QStringLiteral("codigo"));
        if (!v.isEmpty()) Controles::FijaTexto(campo, v.trimmed());
    }
}

// ---- validation ---------------------------------------------------------------

void RP_Tolvanes::Avisa(const QString& mensaje, QWidget* campo) {
    dlg::MsgBox(mensaje, dlg::vbInformation, kAvisoOperador);
    // Focus returns to the offending field so the operator corrects it in place.
    if (campo) campo->setFocus(Qt::OtherFocusReason);
}

void RP_Tolvanes::CampoValida(QWidget* campo) {
    // Reset first, so a field with no rule, or no field at all, always passes.
    CampoInvalido = false;
    if (!campo) return;
    QString mensaje;
    try {
        const QString texto = Controles::Texto(campo).trimmed();
        const QString nombre = Controles::DataField(campo).trimmed();
        if (igual(nombre, QStringLiteral("fecha_desde"))) {
            // An empty from-date is allowed.
            if (!texto.isEmpty() && !esFecha(texto)) mensaje = kFechaIncorrecta;
        } else if (igual(nombre, QStringLiteral("fecha_hasta"))) {
            if (!texto.isEmpty()) {
                const QString textoDesde = Controles::Texto(CampoPorNombre(QStringLiteral("fecha_desde"))).trimmed();
                if (!esFecha(texto)) {
                    mensaje = kFechaIncorrecta;
                } else if (!textoDesde.isEmpty() && !esFecha(textoDesde)) {
                    // Comparing with a from-date that is no date would fail; say which one is wrong.
                    mensaje = QStringLiteral("La fecha desde no es correcta!!");
                } else {
                    // An empty from-date compares as rt::FechaCero, so any valid to-date passes
                    // against it.
                    const QDate desde = textoDesde.isEmpty() ? rt::FechaCero() : rt::CDate(textoDesde).date();
                    if (desde > rt::CDate(texto).date()) mensaje = QStringLiteral("La fecha desde es mayor que la fecha Hasta");
                }
            }
        } else if (igual(nombre, QStringLiteral("Chofer_Desde")) || igual(nombre, QStringLiteral("Chofer_Hasta"))) {
            if (!texto.isEmpty()) {
                // The driver code goes into SQL through the database layer's quoting.
                const QString condicion = QStringLiteral(" WHERE lTRIM(rTRIM(CODIGO)) = ") + db::CitarTexto(texto);
                if (!servicios::De<Consultas>().Existe(QStringLiteral("MA_CHOFERES"), texto, QStringLiteral("Apellido"), 8,
                                                      condicion, true))
                    mensaje = QStringLiteral("El Chofer Informado no Existe");
            }
        }
    } catch (...) {
        // A failure while checking becomes the operator's message and marks the field invalid,
        // instead of leaving the handler.
        const rt::ErrorEjecucion e = rt::ComoError(std::current_exception());
        mensaje = QStringLiteral("No se pudo validar el dato ingresado: ") +
                  (e.Description.isEmpty() ? QStringLiteral("error %1").arg(e.Number) : e.Description);
    }
    if (!mensaje.isEmpty()) {
        CampoInvalido = true;
        Avisa(mensaje, campo);
    }
}

// Checks a copy of the fields sorted by index (from-date, to-date, driver to, driver from, client
// from, client to) and stops at the first invalid one.
bool RP_Tolvanes::Datosvalidos() {
    CampoInvalido = false;
    QList<QWidget*> campos = TxtFields;
    std::sort(campos.begin(), campos.end(),
              [](QWidget* a, QWidget* b) { return Controles::Indice(a) < Controles::Indice(b); });
    for (QWidget* c : campos) {
        CampoValida(c);
        if (CampoInvalido) break;
    }
    return !CampoInvalido;
}

// ---- toolbar ------------------------------------------------------------------

void RP_Tolvanes::TBarRep1_ButtonClick(QString& clave) {
    // Keys match in any case, since they are upper-cased first.
    const QString k = clave.toUpper();
    if (k == QLatin1String("MENSAJE")) {
        // Each button starts from a fresh job, so a file destination from an earlier run is not
        // carried over.
        trabajo_ = rpt::TrabajoImpresion{};
        trabajo_.destino = MotorReportes::DestinoArchivo;
        QString extension = QStringLiteral(".RPT");
        // Each file run gets a new temporary name with the .RPT extension.
        gArchivoReporteTemporal = ArchivoTemporal(QString(), extension);
        trabajo_.archivo = gArchivoReporteTemporal;
        trabajo_.formato = rpt::Formato::ReporteGuardado;
        ImprimirListado();
        // A run that wrote nothing leaves no empty file behind.
        if (QFileInfo(gArchivoReporteTemporal).exists() && QFileInfo(gArchivoReporteTemporal).size() == 0)
            QFile::remove(gArchivoReporteTemporal);
    } else if (k == QLatin1String("PANTALLA")) {
        trabajo_ = rpt::TrabajoImpresion{};
        // Only the screen action validates every field before printing.
        if (!Datosvalidos()) return;
        ImprimirListado();
    } else if (k == QLatin1String("IMPRESORA")) {
        trabajo_ = rpt::TrabajoImpresion{};
        trabajo_.destino = MotorReportes::DestinoImpresora;
        ImprimirListado();
    } else if (k == QLatin1String("CERRAR")) {
        Form_Unload();
    } else if (k == QLatin1String("CONSULTAR")) {
        ConsultarCampo();
    }
}

// ---- report run -----------------------------------------------------------------

namespace {

// The six criteria of a run, each its field's trimmed text.
struct Criterios {
    QString fechaDesde, fechaHasta, choferDesde, choferHasta, clienteDesde, clienteHasta;
};

// Formula values: the engine reads the text between the first and the last
// quote and undoes doubled quotes, so each quote in a value is doubled and
// prints as typed.
QString Asignacion(const QString& prefijo, const QString& v) { return prefijo + rpt::ComillasFormula(v) + QLatin1Char('\''); }

// The selection over v_mv_cpte: one term per criterion given; text values inside
// quotes have their quotes doubled.
QString SeleccionListado(const Criterios& c) {
    // One term per non-empty criterion, joined by AND. For example a driver from-code alone gives
    // " {v_mv_cpte.chofer} >= '…'", and no criteria give an empty selection.
    QString seleccion;
    const auto agrega = [&](const QString& valorCampo, const std::function<QString()>& termino) {
        if (valorCampo.isEmpty()) return;
        // A term that throws while being built (for example a date rt::CDate cannot read) is left
        // out, and AND is added only when a term is.
        rt::Ignorar([&] {
            const QString t = termino();
            if (!seleccion.isEmpty()) seleccion += QStringLiteral(" AND ");
            seleccion += t;
        });
    };
    // Driver codes go through FormatoCodigo with width 4; client codes are used as typed.
    agrega(c.choferDesde, [&] { return QStringLiteral(" {v_mv_cpte.chofer} >= '") + rpt::ComillasFormula(gUtilGeneral().FormatoCodigo(c.choferDesde, 4)) + QLatin1Char('\''); });
    agrega(c.choferHasta, [&] { return QStringLiteral(" {v_mv_cpte.chofer} <= '") + rpt::ComillasFormula(gUtilGeneral().FormatoCodigo(c.choferHasta, 4)) + QLatin1Char('\''); });
    agrega(c.clienteDesde, [&] { return QStringLiteral(" {v_mv_cpte.Cuenta} >= '") + rpt::ComillasFormula(c.clienteDesde) + QLatin1Char('\''); });
    agrega(c.clienteHasta, [&] { return QStringLiteral(" {v_mv_cpte.Cuenta} <= '") + rpt::ComillasFormula(c.clienteHasta) + QLatin1Char('\''); });
    // Date terms are not quoted: FechaFormula supplies the formula's own date literal.
    agrega(c.fechaDesde, [&] { return QStringLiteral(" {v_mv_cpte.FechaEstInicio} >= ") + gUtilGeneral().FechaFormula(QVariant(rt::CDate(c.fechaDesde).date())); });
    agrega(c.fechaHasta, [&] { return QStringLiteral(" {v_mv_cpte.FechaEstInicio} <= ") + gUtilGeneral().FechaFormula(QVariant(rt::CDate(c.fechaHasta).date())); });
    return seleccion;
}

// The company formulas: name, telephone, address and town (a failed read stays empty).
QStringList FormulasEmpresa(Ajustes& ajustes) {
    QString nombre, telefono, direccion, localidad;
    rt::IgnorarCadaPaso({
        [&] { nombre = Asignacion(QStringLiteral("NombreEmpresa = '"), ajustes.Cfg(QStringLiteral("NOMBRE"))); },
        [&] { telefono = Asignacion(QStringLiteral("Telefono = '"), ajustes.Cfg(QStringLiteral("Telefono"))); },
        [&] {
            // Street, number and floor are joined with single spaces, so a missing part leaves a
            // doubled or trailing space.
            direccion = Asignacion(QStringLiteral("Direccion = '"), ajustes.Cfg(QStringLiteral("CALLE")) + QLatin1Char(' ') +
                                                                     ajustes.Cfg(QStringLiteral("NUMERO")) + QLatin1Char(' ') +
                                                                     ajustes.Cfg(QStringLiteral("PISO")));
        },
        [&] { localidad = Asignacion(QStringLiteral("Localidad = '"), ajustes.Cfg(QStringLiteral("LOCALIDAD"))); },
    });
    // Five entries, the last one always empty.
    return QStringList{nombre, telefono, direccion, localidad, QString()};
}

// The formula list: the parameters formula first, when both dates are dates.
QStringList FormulasParametros(const Criterios& c) {
    // Five empty entries. Unless both dates are present and valid, the list goes back unchanged
    // and no parameters formula is set.
    QStringList formulas(5);
    if (c.fechaDesde.isEmpty() || c.fechaHasta.isEmpty() || !esFecha(c.fechaDesde) || !esFecha(c.fechaHasta)) return formulas;
    rt::Ignorar([&] {
        // The formula reads "parametros= 'Fecha: <from> - <to>  Chofer:<from> - <to> Cliente:
        // <from> - <to>'", with the dates in short-date form and quotes in the text doubled by
        // Asignacion.
        formulas[0] = Asignacion(QStringLiteral("parametros= 'Fecha: "),
                                 rt::Format(rt::CDate(c.fechaDesde), QStringLiteral("Short Date")) + QStringLiteral(" - ") +
                                     rt::Format(rt::CDate(c.fechaHasta), QStringLiteral("Short Date")) + QStringLiteral("  Chofer:") +
                                     c.choferDesde + QStringLiteral(" - ") + c.choferHasta + QStringLiteral(" Cliente: ") +
                                     c.clienteDesde + QStringLiteral(" - ") + c.clienteHasta);
    });
    return formulas;
}

}  // namespace

void RP_Tolvanes::ImprimirListado() {
    const auto valor = [&](const QString& nombre) {
        QString v;
        // A field that cannot be read counts as empty, i.e. as no criterion.
        rt::Ignorar([&] { v = Controles::Texto(CampoPorNombre(nombre)).trimmed(); });
        return v;
    };
    const Criterios criterios{valor(QStringLiteral("FECHA_DESDE")),   valor(QStringLiteral("FECHA_HASTA")),
                              valor(QStringLiteral("CHOFER_DESDE")),  valor(QStringLiteral("CHOFER_Hasta")),
                              valor(QStringLiteral("Cliente_Desde")), valor(QStringLiteral("Cliente_Hasta"))};

    QString plantilla;
    if (OptTipo[0]->isChecked()) plantilla = QStringLiteral("Rp_VIAJE_RESUMIDOP");
    else if (OptTipo[1]->isChecked()) plantilla = QStringLiteral("Rp_VIAJE_DETALLADOP");
    else if (OptTipo[2]->isChecked()) plantilla = QStringLiteral("Rp_VIAJE_CONSOLIDADOP");

    // A date that is no date cannot narrow the report: stop rather than print a
    // wider range than the fields say (the printer and file actions do not
    // validate first).
    for (const QString& nombre : {QStringLiteral("fecha_desde"), QStringLiteral("fecha_hasta")}) {
        const QString f = valor(nombre);
        if (!f.isEmpty() && !esFecha(f)) {
            Avisa(kFechaIncorrecta, CampoPorNombre(nombre));
            return;
        }
    }

    const QString seleccion = SeleccionListado(criterios);
    const QStringList empresa = FormulasEmpresa(servicios::De<Ajustes>());
    // The job is copied, so the progress callback, which holds the local dialog, never stays in
    // trabajo_.
    rpt::TrabajoImpresion trabajo = trabajo_;
    trabajo.formulas = FormulasParametros(criterios);
    // The run's progress, in a dialog of the form's own while it lasts.
    rpt::DialogoProgreso progreso(QStringLiteral("Repartos Pendientes"));
    trabajo.progreso = [&progreso](int etapa, qint64 n, qint64 paginas) { return progreso(etapa, n, paginas); };

    rt::ErrorEjecucion error;
    bool impreso = false;
    rt::Ignorar([&] {
        // The sort order gets one empty entry and the subreports get three empty names.
        impreso = rpt::Reportes().Imprimir(trabajo, plantilla, QStringList{QString()}, seleccion, gCadenaDSN, empresa,
                                           QStringList{QString(), QString(), QString()}, error);
    });
    if (!impreso) {
        // A cancelled run ends quietly, with no message.
        if (error.Number == rpt::errrpt::Cancelado) return;  // the operator asked for it
        // The engine's message about a selection quotes the formula: the
        // operator is told about the data instead.
        const QString causa = error.Number == rpt::errrpt::SeleccionInvalida
                                  ? QStringLiteral("Los datos ingresados no forman una selección válida para el reporte.")
                              : error.Description.isEmpty() ? QStringLiteral("El motor de reportes no informó la causa.")
                                                            : error.Description;
        dlg::MsgBox(QStringLiteral("No se pudo emitir el reporte \"") + windowTitle() + QStringLiteral("\".\r\n") + causa,
                    dlg::vbExclamation, kAvisoOperador);
        return;
    }
    // Only file jobs go on to the sending form; screen and printer runs end here.
    if (trabajo.EsArchivo()) EntregaAlFormularioEnvio();
}

// The report file goes to the sending form, shown modally: the attachment first,
// because the first touch of the form's fields loads it and its load turns the
// file into a PDF.
void RP_Tolvanes::EntregaAlFormularioEnvio() {
    // QFileInfo reports size 0 for a file that does not exist, so a missing file and an empty one
    // get the same message.
    if (QFileInfo(gArchivoReporteTemporal).size() <= 0) {
        dlg::MsgBox(QStringLiteral("No se generó el archivo del reporte:\r\n") + gArchivoReporteTemporal, dlg::vbExclamation,
                    kAvisoOperador);
        return;
    }
    FrmEnviar& envio = FrmEnviar::Instancia();
    envio.archAdjunto = gArchivoReporteTemporal;
    const QList<QWidget*> campos = envio.txtfields();
    // The subject field is set to the window title. This is the first touch of the form's fields,
    // so it loads the form and converts the attachment.
    Controles::FijaTexto(Controles::Campo(campos, gControles().IndiceControl(QStringLiteral("Asunto"), campos)), windowTitle());
    envio.MostrarAntes = true;
    // The attachment is checked again after that load, because by then it should hold the
    // converted PDF.
    if (QFileInfo(envio.archAdjunto).size() <= 0) {
        dlg::MsgBox(QStringLiteral("No se pudo convertir el reporte a PDF; no hay documento para enviar."), dlg::vbExclamation,
                    kAvisoOperador);
        // The form is unloaded rather than shown without an attachment.
        envio.Descargar();
        return;
    }
    // The form is shown modally, so this call returns only once it is closed.
    envio.MostrarModal();
}

}  // namespace report

/*
 * Swaps the report form's services for test doubles that record what they are asked and answer
 * from Entorno's public fields. It also pins the clock, the focused-field colours and the
 * temporary folder. The constructor registers the doubles and saves the colours and TEMP/TMP
 * before overwriting them. The destructor drops the form and the sending form's state first, then
 * rewires the program and puts the saved values back. The doubles read fields such as choferes,
 * cfg, respuestaConsulta and exportacionFalla when they are called, so a test may change them at
 * any point before it acts.
 */
#include "entorno.h"

#include "app/cableado.h"
#include "core/globales.h"
#include "core/inicio.h"
#include "messaging/frmenviar.h"
#include "platform/runtime.h"

#include <QApplication>
#include <QTest>

using core::Arranque, core::Consultas, core::gCadenaDSN, core::gColorFondo, core::gColorLetra, core::gFlatToolbars;
using data::Ajustes, data::FinPrograma;
using messaging::FrmEnviar;
using report::RP_Tolvanes;

Entorno::Entorno() {
    gFlatToolbars = QVariant();  // a program not started yet
    proceso->ahora = QDateTime(QDate(2024, 5, 17), QTime(9, 5, 7));
    // The no-op deleter keeps the service registry from destroying motor, which is a member of
    // this object.
    servicios::Registra<rpt::ServicioReportes>(std::shared_ptr<rpt::ServicioReportes>(&motor, [](rpt::ServicioReportes*) {}));
    auto arranque = std::make_shared<prueba::ArranqueDe>();
    // Only starts with mode 3 are counted in inicios; any other start does nothing.
    arranque->inicia = [this](bool, const QString&, const QString&, long modo) { if (modo == 3) ++inicios; };
    servicios::Registra<Arranque>(arranque);
    // The focused field's colours, as the settings load leaves them (blue-green-red).
    colorFondo_ = gColorFondo;
    colorLetra_ = gColorLetra;
    gColorFondo = (128L << 16) | (255L << 8) | 255L;
    gColorLetra = 160L << 16;
    // Every condition is logged, whatever the table. Only MA_CHOFERES can answer true, and only
    // for the exact text built from a code in choferes: " WHERE lTRIM(rTRIM(CODIGO)) = '5'" is
    // found, while the same text with '05' or '99' is not.
    lookups->existe = [this](const QString& tabla, const QString&, const QString&, int, const QString& condicion, bool) {
        condiciones.push_back(condicion);
        if (tabla != QLatin1String("MA_CHOFERES")) return false;
        for (const QString& c : choferes)
            if (condicion == QStringLiteral(" WHERE lTRIM(rTRIM(CODIGO)) = '") + c + QLatin1Char('\'')) return true;
        return false;
    };
    // Logs the table asked for and returns respuestaConsulta as it stands at call time.
    lookups->una = [this](const QString& tabla, const QString&) { consultas.push_back(tabla); return respuestaConsulta; };
    servicios::Registra<Consultas>(lookups);
    cfg = {{QStringLiteral("NOMBRE"), QStringLiteral("Distribuidora O'Higgins S.A.")},
           {QStringLiteral("Telefono"), QStringLiteral("011 4555-1234")},
           {QStringLiteral("CALLE"), QStringLiteral("Av. San Martín")},
           {QStringLiteral("NUMERO"), QStringLiteral("1234")},
           {QStringLiteral("PISO"), QStringLiteral("2")},
           {QStringLiteral("LOCALIDAD"), QStringLiteral("Rosario")}};
    // A key missing from cfg reads as a single space, not as an empty string.
    servicios::Registra<Ajustes>(std::make_shared<prueba::AjustesDe>([this](const QString& k) { return cfg.value(k, QStringLiteral(" ")); }));
    gCadenaDSN = QStringLiteral("DSN=demo;UID=demo");
    auto fin = std::make_shared<prueba::FinDe>();
    fin->cierra = [this] { ++fines; };
    servicios::Registra<FinPrograma>(fin);

    // The temporary folder is the test's own (TMP, since TEMP is set).
    temp_ = qgetenv("TEMP");
    // Both are saved before being overwritten, and the destructor puts them back.
    tmp_ = qgetenv("TMP");
    qputenv("TEMP", "1");
    qputenv("TMP", carpeta.path().toLocal8Bit());
    auto exportacion = std::make_shared<prueba::ExportacionDe>();
    // The call is counted before any check, so failed exports count too. It throws when
    // exportacionFalla is set, when the format is not PDF or when the source report file is
    // missing; otherwise it writes a minimal PDF at destino.
    exportacion->exporta = [this](const QString& rpt, const QString& destino, long formato) {
        ++exportaciones;
        if (exportacionFalla || formato != rpt::Numero(rpt::Formato::Pdf) || !QFile::exists(rpt))
            throw rt::ErrorEjecucion(-2147467259, QStringLiteral("No se pudo exportar"));
        QFile f(destino);
        if (f.open(QIODevice::WriteOnly)) f.write("%PDF-1.4\n%%EOF\n");
    };
    servicios::Registra<messaging::ExportacionReportes>(exportacion);
}

Entorno::~Entorno() {
    // The form goes first. Then the sending form is unloaded and deferred deletions are flushed,
    // so no widget scheduled with deleteLater survives into the next test.
    forma_.reset();
    FrmEnviar::Instancia().Descargar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The attachment and MostrarAntes are reset because the sending form is one instance shared by
    // every test.
    FrmEnviar::Instancia().archAdjunto.clear();
    FrmEnviar::Instancia().MostrarAntes = false;
    // Rewires the program's own services in place of the doubles registered in the constructor.
    app::CableaPrograma();
    gColorFondo = colorFondo_;
    gColorLetra = colorLetra_;
    gCadenaDSN.clear();
    qputenv("TEMP", temp_);
    qputenv("TMP", tmp_);
}

RP_Tolvanes& Entorno::Forma() {
    // The form is built and activated only once; later calls return the same form.
    if (!forma_) {
        forma_ = std::make_unique<RP_Tolvanes>();
        forma_->show();
        // The window is made active and waited for, because focus moves and focusWidget depend on
        // an active window; a timeout of the wait is ignored.
        QApplication::setActiveWindow(forma_.get());
        (void)QTest::qWaitForWindowActive(forma_.get());
    }
    return *forma_;
}

QWidget* Entorno::Foco() { return Forma().focusWidget(); }

#include "entorno.h"

#include "core/inicio.h"
#include "messaging/frmenviar.h"
#include "platform/runtime.h"

#include <QApplication>
#include <QTest>

Entorno::Entorno() {
    gFlatToolbars = QVariant();  // a program not started yet
    rt::FijarReloj(QDateTime(QDate(2024, 5, 17), QTime(9, 5, 7)));
    reporte::FijaMotor(&motor);
    reporte::Enlaces& e = reporte::enlaces();
    e.InicioSistema = [this](bool, const QString&, const QString&, int modo) { if (modo == 3) ++inicios; };
    e.ColorFondo = [] { return QColor(255, 255, 128); };
    e.ColorLetra = [] { return QColor(0, 0, 160); };
    e.ExisteEnTabla = [this](const QString& tabla, const QString&, const QString&, int, const QString& condicion, bool) {
        condiciones.push_back(condicion);
        if (tabla != QLatin1String("MA_CHOFERES")) return false;
        for (const QString& c : choferes)
            if (condicion == QStringLiteral(" WHERE lTRIM(rTRIM(CODIGO)) = '") + c + QLatin1Char('\'')) return true;
        return false;
    };
    e.Consulta = [this](const QString& tabla, const QString&) { consultas.push_back(tabla); return respuestaConsulta; };
    cfg = {{QStringLiteral("NOMBRE"), QStringLiteral("Distribuidora O'Higgins S.A.")},
           {QStringLiteral("Telefono"), QStringLiteral("011 4555-1234")},
           {QStringLiteral("CALLE"), QStringLiteral("Av. San Martín")},
           {QStringLiteral("NUMERO"), QStringLiteral("1234")},
           {QStringLiteral("PISO"), QStringLiteral("2")},
           {QStringLiteral("LOCALIDAD"), QStringLiteral("Rosario")}};
    e.Cfg = [this](const QString& k) { return cfg.value(k, QStringLiteral(" ")); };
    e.CadenaDSN = [] { return QStringLiteral("DSN=demo;UID=demo"); };
    e.FinPrograma = [this] { ++fines; };

    mensajeria::Enlaces& m = mensajeria::enlaces();
    m.CarpetaTemporal = [this] { return carpeta.path(); };
    m.Cfg = [this](const QString& k) { return cfg.value(k, QStringLiteral(" ")); };
    m.ExportaReporte = [this](const QString& rpt, const QString& destino, long formato) {
        ++exportaciones;
        if (exportacionFalla || formato != 31 || !QFile::exists(rpt))
            throw rt::ErrorEjecucion(-2147467259, QStringLiteral("No se pudo exportar"));
        QFile f(destino);
        if (f.open(QIODevice::WriteOnly)) f.write("%PDF-1.4\n%%EOF\n");
    };
}

Entorno::~Entorno() {
    forma_.reset();
    FrmEnviar::Instancia().Descargar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FrmEnviar::Instancia().archAdjunto.clear();
    FrmEnviar::Instancia().MostrarAntes = false;
    reporte::FijaMotor(nullptr);
    reporte::Restablece();
    mensajeria::Restablece();
    rt::FijarReloj(QDateTime());
}

RP_Tolvanes& Entorno::Forma() {
    if (!forma_) {
        forma_ = std::make_unique<RP_Tolvanes>();
        forma_->show();
        QApplication::setActiveWindow(forma_.get());
        (void)QTest::qWaitForWindowActive(forma_.get());
    }
    return *forma_;
}

QWidget* Entorno::Foco() { return Forma().focusWidget(); }

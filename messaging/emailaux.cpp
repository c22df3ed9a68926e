#include "messaging/emailaux.h"

#include "core/errores.h"
#include "messaging/servicios.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/dialogs.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

QString gArchivoReporteTemporal;
QStringList gDestinatarios{QString()};

namespace {

// Creates the file only when no file or link of that name exists.
bool reserva(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.close();
    return true;
}

}  // namespace

QString ArchivoTemporal(const QString& NombreBase, QString& Extension) {
    if (!Extension.startsWith(QLatin1Char('.'))) Extension.prepend(QLatin1Char('.'));
    QString carpeta;
    rt::Ignorar([&] { carpeta = gUtilGeneral().BarraFinal(::CarpetaTemporal()); });
    const QString base = NombreBase.isEmpty() ? rt::Format(QVariant(rt::Now()), QStringLiteral("hhnnss")) : NombreBase;
    QString ruta = carpeta + base + Extension;
    rt::Ignorar([&] {
        QDir().mkpath(carpeta);
        for (int n = 1; n < 10000; ++n) {
            const QString candidato = n == 1 ? ruta : carpeta + base + QLatin1Char('_') + QString::number(n) + Extension;
            if (reserva(candidato)) { ruta = candidato; return; }
        }
    });
    return ruta;
}

bool ExportarArchivo(const QString& ArchivoReporte, const QString& ArchivoDestino, long Formato) {
    if (!QFileInfo(ArchivoReporte).isFile()) {
        dlg::MsgBox(QStringLiteral("No se encontró el Reporte: \r\n") + ArchivoReporte, dlg::vbInformation,
                    QStringLiteral("Aviso al Operador!!!"));
        return false;
    }
    rt::Manejador manejador([](const rt::ErrorEjecucion& e) {
        return dlg::MsgBox(QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo ") +
                               QString::number(e.Number) + QLatin1Char(' ') + e.Description,
                           dlg::vbQuestion | dlg::vbAbortRetryIgnore, QStringLiteral("ExportarArchivo"));
    });
    bool exportado = false;
    manejador([&] {
        servicios::De<mensajeria::ExportacionReportes>().Exporta(ArchivoReporte, ArchivoDestino, Formato);
        exportado = true;
    });
    return exportado && QFileInfo(ArchivoDestino).size() > 0;
}

namespace mensajeria {

void ExportacionPrograma::Exporta(const QString& reporte, const QString& destino, long formato) {
    rpt::ExportarReporte(reporte, destino, int(formato));
}

}  // namespace mensajeria

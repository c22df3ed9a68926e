/*
 * Resolves the report template and printer setup of a voucher. NombreReporte tries the TA_REPORTES
 * row under the workstation key, then under the plain name, and passes every file through
 * VerificaArchivoReporte. That function completes bare names with the report folder and ".rpt",
 * tries other letter cases and falls back to a type template. Delivery notes of letter R and
 * electronic vouchers may then override the result. ObtieneImpresoraComprobante reads
 * TA_CONFIG_IMP_CPTE in the same user-then-shared order.
 */
#include "voucher_print/reportes.h"

#include "core/archivos.h"
#include "core/errores.h"
#include "data/db_dll.h"
#include "data/servicios.h"
#include "platform/dialogs.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/report_engine/servicio.h"

#include <QFileInfo>

using core::ExisteArchivo, core::ManejadorErrores;
using data::Ajustes, data::DB_Dll, data::gBaseDatos;

namespace voucher_print {

QString ClaveEstacionImpresion() { return gSistema().NombreEquipo() + QLatin1Char('|') + gSistema().UsuarioWindows(); }

bool EsTipo(const QString& tipo, std::initializer_list<const char*> tipos) {
    for (const char* t : tipos)
        if (rt::IgualTexto(tipo, QString::fromLatin1(t))) return true;
    return false;
}

QString TextoCampo(db::Recordset& rs, const char* campo) { return gUtilGeneral().NoNuloTexto(rs.Fields()[campo].Value()); }

QString Comillas(const QString& valor) { return QLatin1Char('\'') + QString(valor).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

namespace {

QString CarpetaReportes() { return rpt::Reportes().CarpetaReportes(); }

// The type part of a report name: the text before its first "-".
QString ParteTipo(const QString& nombre) {
    // Example: "FC-A" gives "FC", "NCFP-B-1" gives "NCFP", and a name with no "-" gives an empty
    // text.
    const int i = nombre.indexOf(QLatin1Char('-'));
    return i < 0 ? QString() : nombre.left(i);
}

// "usaefc equal to 1 or to true", however the backend hands a bit back.
bool UsaFacturaElectronica(const QVariant& v) {
    if (rt::IsNull(v) || !v.isValid()) return false;
    // A Bool is taken as is; any other value is read as text, so 1, "1" and "True" count and 2
    // does not.
    if (v.metaType().id() == QMetaType::Bool) return v.toBool();
    const QString t = rt::Trim(v.toString());
    return t == QLatin1String("1") || rt::IgualTexto(t, QStringLiteral("true"));
}

// The file as named, or its name in another case (templates come from Windows
// installations); false, leaving it as it was, when there is none.
bool HallaArchivo(QString& archivo) {
    // An empty result means no spelling exists. The path is only swapped when the given spelling
    // is not itself a file, so an existing exact name is kept.
    const QString hallado = rpt::ArchivoEnCualquierCaso(archivo);
    if (hallado.isEmpty()) return false;
    if (!QFileInfo(archivo).isFile()) archivo = hallado;
    return true;
}

// The type fallback of an empty file name.
QString ArchivoPorTipo(const QString& Nombre) {
    const QString carpeta = CarpetaReportes();
    QString archivo;
    const int n = Nombre.size();
    int largo = 0;
    // The position of the "-" in a 4 to 6 character name gives the type length: "FC-A" looks for
    // FC.RPT, "NCC-A" for NCC.RPT and "NCFP-A" for NCFP.RPT, in any letter case.
    if (n == 4 && Nombre[2] == QLatin1Char('-')) largo = 2;
    else if (n == 5 && Nombre[3] == QLatin1Char('-')) largo = 3;
    else if (n == 6 && Nombre[4] == QLatin1Char('-')) largo = 4;
    if (largo > 0) {
        QString candidato = carpeta + Nombre.left(largo) + QStringLiteral(".RPT");
        if (HallaArchivo(candidato)) archivo = candidato;
    } else if (TipoDeCompras(Nombre)) {
        archivo = carpeta + QStringLiteral("CpteCompras.RPT");
    }
    // Also reached when the type template was not found. The part before "-" (or the whole name)
    // then decides whether the purchases template applies; otherwise the result stays empty.
    if (archivo.isEmpty()) {
        const QString tipo = Nombre.contains(QLatin1Char('-')) ? ParteTipo(Nombre) : Nombre;
        if (TipoDeCompras(tipo)) archivo = carpeta + QStringLiteral("CpteCompras.RPT");
    }
    return archivo;
}

}  // namespace

bool TipoDeCompras(const QString& codigo) {
    const QString s = rt::CStr(gBaseDatos().DatosTabla(QStringLiteral("V_TA_CPTE"), codigo, QStringLiteral("SISTEMA"),
                                                       QStringLiteral("Codigo"), 8, QString(), true));
    return rt::IgualTexto(rt::Trim(s), QStringLiteral("Compras"));
}

QString VerificaArchivoReporte(const QString& ArchivoDado, const QString& Nombre) {
    QString Archivo = ArchivoDado;
    const QString carpeta = CarpetaReportes();
    rt::IgnorarCadaPaso({
        [&] {
            // Only an empty file name is looked up by report name: first as Nombre.rpt in the
            // folder, then through the type fallback, which can itself leave it empty.
            if (!Archivo.isEmpty()) return;
            Archivo = carpeta + Nombre + QStringLiteral(".rpt");
            if (!HallaArchivo(Archivo)) Archivo = ArchivoPorTipo(Nombre);
        },
        [&] {
            // A name lacking ".rpt" in any case is taken as relative to the report folder, so "FC"
            // becomes the folder's FC.rpt.
            if (!rt::Trim(Archivo).endsWith(QStringLiteral(".rpt"), Qt::CaseInsensitive))
                Archivo = carpeta + Archivo + QStringLiteral(".rpt");
        },
        [&] {
            // The case lookup runs before the existence check, so a template whose file name
            // differs only in letter case still counts as found.
            HallaArchivo(Archivo);
            if (ExisteArchivo(Archivo)) return;
            dlg::MsgBox(QStringLiteral("No se encuentra el Archivo ") + Archivo + QStringLiteral(" (") + Nombre + QStringLiteral(")") +
                            QStringLiteral(" por favor verifique la configuración de Reportes") + QStringLiteral("\r\n") +
                            QStringLiteral(" Se tomara en su lugar el formulario ") + carpeta + Nombre + QStringLiteral(".rpt"),
                        dlg::vbCritical | dlg::vbOKOnly, QStringLiteral("Aviso al Operador"));
            Archivo = carpeta + Nombre + QStringLiteral(".rpt");
        },
    });
    return Archivo;
}

namespace {

// The template of a delivery note of letter R: in its business unit's report
// folder, else in the electronic-form folder; empty when neither is set.
QString ArchivoRemitoR(const QString& IdComprobante, db::Recordset& rs) {
    DB_Dll& base = gBaseDatos();
    // This is the business unit of the RM voucher with that id; an empty unit means there is no
    // template of its own. The caller's recordset is reused, and the caller closes it.
    const QString unidad = rt::CStr(base.DatosTabla(QStringLiteral("V_MV_CPTE"), IdComprobante, QStringLiteral("UNEGOCIO"),
                                                    QStringLiteral("IDCOMPROBANTE"), 8, QStringLiteral("TC = 'RM'"), true));
    if (rt::Trim(unidad).isEmpty()) return QString();
    base.AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO with(nolock) WHERE CODIGO = ") +
                            Comillas(gUtilGeneral().FormatoCodigo(unidad, 4)),
                        rs);
    // A unit with a report folder wins even when RM-R.rpt is missing there; NombreReporte checks
    // that the file exists before using it.
    if (!rs.Eof() && !rt::Trim(TextoCampo(rs, "ruta_reporte")).isEmpty())
        return gUtilGeneral().BarraFinal(TextoCampo(rs, "ruta_reporte")) + QStringLiteral("RM-R.rpt");
    const QString carpeta = rt::Trim(servicios::De<Ajustes>().Cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA")));
    if (carpeta.isEmpty()) return QString();
    return gUtilGeneral().BarraFinal(servicios::De<Ajustes>().Cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"))) + QStringLiteral("RM-R.rpt");
}

// The folder of the electronic-invoice templates: the point of sale's business
// unit's own when it uses electronic invoices, else the settings'.
QString CarpetaFormulariosElectronicos(const QString& IdComprobante, db::Recordset& rs) {
    QString carpeta;
    if (!rt::Trim(IdComprobante).isEmpty()) {
        // The point of sale is the first four characters of the voucher id, matched against the
        // unit's PDV with its leading spaces removed.
        gBaseDatos().AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO with(nolock) WHERE LTRIM(PDV) = ") +
                                        Comillas(rt::Trim(IdComprobante.left(4))),
                                    rs);
        // The unit's folder counts only when the unit uses electronic invoices and the folder is
        // not blank; otherwise the RUTA_FORMULARIOS_EFACTURA setting is used, and that may be
        // empty.
        if (!rs.Eof() && UsaFacturaElectronica(rs.Fields()["usaefc"].Value()) && !rt::Trim(TextoCampo(rs, "ruta_reporte")).isEmpty())
            carpeta = rt::Trim(TextoCampo(rs, "ruta_reporte"));
    }
    if (carpeta.isEmpty()) carpeta = rt::Trim(servicios::De<Ajustes>().Cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA")));
    return carpeta;
}

}  // namespace

QString NombreReporte(const QString& Nombre, const QString& Prefijo, voucher_print::ArchivosCopias* Archivos,
                      const QString& IdComprobante) {
    QString resultado;
    DB_Dll& base = gBaseDatos();
    db::Recordset rs;
    const auto cierra = [&] { rt::Ignorar([&] { base.CierraRecordset(rs); }); };
    const QString tipo = ParteTipo(Nombre);
    bool electronico = false;
    bool hallado = false;
    QString clave;
    const auto verifica = [&](const char* campo) { return VerificaArchivoReporte(TextoCampo(rs, campo), Nombre); };
    // A row whose columns each stand by themselves.
    const auto deFila = [&] {
        // Each empty copy column goes through VerificaArchivoReporte on its own, so it falls back
        // to Nombre's own template rather than to the previous copy.
        resultado = verifica("Archivo");
        if (Archivos) {
            (*Archivos)[0] = verifica("Archivo");
            (*Archivos)[1] = verifica("Archivo2");
            (*Archivos)[2] = verifica("Archivo3");
            (*Archivos)[3] = verifica("Archivo4");
        }
    };
    const auto abre = [&](const QString& condicion) {
        base.AbrirRecordset(QStringLiteral("SELECT * FROM TA_REPORTES with(nolock) WHERE ") + condicion, rs);
        hallado = !rs.Eof();
    };
    rt::Manejador h = ManejadorErrores(QStringLiteral("NombreReporte$"));
    // The steps run in order and build on one another through hallado: workstation row, shared
    // row, LiqOpg fallback, file fallback, then the RM-R and electronic overrides, which replace
    // whatever the earlier steps chose.
    h.Todos({
        [&] {
            electronico = base.ExisteEnTabla(QStringLiteral("V_MV_CPTE_ELECTRONICOS"), QString(), QString(), nullptr, 8,
                                             QStringLiteral("TC = ") + Comillas(tipo) + QStringLiteral(" AND IDCOMPROBANTE = ") +
                                                 Comillas(rt::Trim(IdComprobante)));
        },
        [&] {
            // Example: an empty Prefijo with Nombre "FC-A" looks up "EQUIPO|usuario|FC-A". Any
            // non-empty Prefijo looks up "FC-A" alone, so this step and the next query the same
            // row.
            clave = rt::Trim(Prefijo).isEmpty() ? voucher_print::ClaveEstacionImpresion() + QLatin1Char('|') + Nombre : Nombre;
        },
        [&] {
            abre(QStringLiteral("NOMBRE = ") + Comillas(rt::Trim(clave)));
            if (hallado) deFila();
        },
        [&] {
            if (hallado) return;
            abre(QStringLiteral("NOMBRE = ") + Comillas(rt::Trim(Nombre)));
            if (!hallado) return;
            resultado = verifica("Archivo");
            if (!Archivos) return;
            (*Archivos)[0] = verifica("Archivo");
            // In the shared row an empty copy column repeats the previous copy: Archivo "FC.rpt",
            // Archivo2 empty, Archivo3 "FC3.rpt" and Archivo4 empty give FC, FC, FC3, FC3.
            const char* columnas[] = {"Archivo2", "Archivo3", "Archivo4"};
            for (int i = 1; i < 4; ++i) {
                const QString c = TextoCampo(rs, columnas[i - 1]);
                (*Archivos)[i] = c.isEmpty() ? (*Archivos)[i - 1] : VerificaArchivoReporte(c, Nombre);
            }
        },
        [&] {
            // Only the LiqOpg report, in any letter case, falls back to the OPG-X or PG-X row.
            if (hallado || !rt::IgualTexto(Nombre, QStringLiteral("LiqOpg"))) return;
            abre(QStringLiteral("NOMBRE = 'OPG-X' OR NOMBRE = 'PG-X'"));
            if (hallado) deFila();
        },
        [&] {
            if (hallado) return;
            // With no row anywhere, the report and every copy come from the folder by name or
            // type.
            resultado = VerificaArchivoReporte(QString(), Nombre);
            if (Archivos)
                for (QString& a : *Archivos) a = VerificaArchivoReporte(QString(), Nombre);
        },
        [&] {
            // Delivery notes of letter R: the business unit's folder, else the electronic-form folder.
            if (!rt::IgualTexto(rt::Trim(tipo), QStringLiteral("RM")) || !IdComprobante.endsWith(QLatin1Char('R'), Qt::CaseInsensitive)) return;
            // The override applies only when a template was named and exists under some letter
            // case; otherwise the earlier result stands.
            QString archivo = ArchivoRemitoR(IdComprobante, rs);
            if (archivo.isEmpty() || !HallaArchivo(archivo) || !ExisteArchivo(archivo)) return;
            resultado = archivo;
            if (Archivos) Archivos->fill(archivo);
        },
        [&] {
            // This is the last step, so an electronic voucher's template replaces every earlier
            // choice, the RM-R one included.
            if (!electronico) return;
            const QString carpeta = CarpetaFormulariosElectronicos(IdComprobante, rs);
            if (carpeta.isEmpty()) return;
            // Example: Nombre "FC-A" looks for eFC-A.RPT in that folder. If it is missing, the
            // operator is told and the report folder's FC-A.rpt is used; all four copies then get
            // that one path.
            resultado = VerificaArchivoReporte(gUtilGeneral().BarraFinal(carpeta) + QStringLiteral("e") + Nombre + QStringLiteral(".RPT"), Nombre);
            if (Archivos) Archivos->fill(resultado);
        },
    });
    // Closing errors are ignored; the recordset may hold any of the queries above.
    cierra();
    return resultado;
}

void ObtieneImpresoraComprobante(const QString& TC, const QString& Letra, QString& Impresora, qint16& CantCopias,
                                 qint16& CantLineas, QString& DestinoDefault, const QString& Usuario) {
    DB_Dll& base = gBaseDatos();
    db::Recordset rs;
    QString clave;
    bool hallado = false;
    const QString tipoLetra = QStringLiteral("TC = ") + Comillas(TC) + QStringLiteral(" AND LETRA = ") + Comillas(Letra);
    // Copies and lines are read as whole numbers: Null or non-numeric gives 0, 3.2 gives 3, and a
    // value outside the 16-bit range raises runtime error 6.
    const auto cuenta = [&](const char* campo) {
        const QVariant v = rs.Fields()[campo].Value();
        const double n = rt::IsNull(v) || !rt::IsNumeric(v) ? 0.0 : rt::Round(rt::CDbl(v), 0);
        if (n < -32768.0 || n > 32767.0) throw rt::ErrorEjecucion(6, QStringLiteral("Desbordamiento"));
        return qint16(n);
    };
    rt::Manejador h = ManejadorErrores(QStringLiteral("ObtieneImpresoraComprobante"));
    // Each later step depends on hallado from the queries before it, so their order matters; a
    // given Usuario replaces the workstation key.
    h.Todos({
        [&] { clave = rt::Trim(Usuario).isEmpty() ? voucher_print::ClaveEstacionImpresion() : Usuario; },
        [&] {
            base.AbrirRecordset(QStringLiteral("SELECT * FROM TA_CONFIG_IMP_CPTE with(nolock) WHERE ") + tipoLetra +
                                    QStringLiteral(" AND USUARIO = ") + Comillas(clave),
                                rs);
            hallado = !rs.Eof();
        },
        [&] {
            if (hallado) return;
            base.AbrirRecordset(QStringLiteral("SELECT * FROM TA_CONFIG_IMP_CPTE with(nolock) WHERE ") + tipoLetra +
                                    QStringLiteral(" AND USUARIO IS NULL"),
                                rs);
            hallado = !rs.Eof();
        },
        [&] {
            if (hallado) return;
            Impresora.clear();
            CantCopias = 0;
        },
        [&] { if (hallado) Impresora = rt::Trim(TextoCampo(rs, "Impresora")); },
        [&] { if (hallado) CantCopias = cuenta("CantCopias"); },
        [&] { if (hallado) CantLineas = cuenta("CantLineas"); },
        [&] { if (hallado) DestinoDefault = rt::Trim(TextoCampo(rs, "DestinoDefault")); },
    });
    rt::Ignorar([&] { base.CierraRecordset(rs); });
}

}  // namespace voucher_print

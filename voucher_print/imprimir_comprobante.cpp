/*
 * Prints a stored voucher through the report engine, or, for accounting types, prints its
 * accounting entries instead. The public ImprimirComprobante builds a Conductor and runs its steps
 * in a fixed order: classification, business unit, company formulas, printer and copies,
 * selection, payment footer, engine set-up, then output. The steps are joined by &&, so the first
 * one that returns false ends the run. They share the Conductor's fields: Formulas, the printer
 * text, the copy count, the copy label and the selection state are filled by earlier steps and
 * read by later ones, so the steps cannot be reordered freely. Free helpers build formula and
 * selection text, read the payment means of the receipt applied to an invoice, and print each
 * journal entry stored for a voucher on a date.
 */
#include "voucher_print/imprimir_comprobante.h"

#include "core/archivos.h"
#include "voucher_print/unidad_negocio.h"
#include "core/errores.h"
#include "core/inicio.h"
#include "data/db_dll.h"
#include "data/servicios.h"
#include "platform/dialogs.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/report_engine/servicio.h"
#include "platform/runtime.h"
#include "voucher_lines/lineas_comprobante.h"
#include "voucher_print/reportes.h"
#include "voucher_print/comandera.h"
#include "voucher_print/comprobante_guardado.h"
#include "voucher_print/seleccion_comprobante.h"

using core::AnotaFallo, core::ExisteArchivo, core::ManejadorErrores, core::gCadenaDSN, core::gSeccionIni;
using data::Ajustes, data::DB_Dll, data::NombreEjecutable, data::gBaseDatos;

namespace voucher_print {

namespace {

// One print of the job; a failure reaches the caller's error handler.
void Imprime(const rpt::TrabajoImpresion& trabajo, const QString& reporte, const QStringList& orden, const QString& seleccion,
             const QStringList& formulas, const QStringList& subreportes) {
    // Imprimir fills error only on failure, and that error is thrown unchanged; on success it is
    // dropped.
    rt::ErrorEjecucion error;
    if (!rpt::Reportes().Imprimir(trabajo, reporte, orden, seleccion, gCadenaDSN, formulas, subreportes, error)) throw error;
}
// Reads a company setting by key through the Ajustes service; every company datum placed in a
// formula comes through here.
QString Ajuste(const QString& clave) { return servicios::De<Ajustes>().Cfg(clave); }
// A text between the quotes of a formula assignment, quotes doubled.
QString F(const QString& v) { return rpt::ComillasFormula(v); }

// A printer text "name|port" split at its first bar, both parts trimmed.
void PartirImpresora(const QString& texto, QString& nombre, QString& puerto) {
    // Both outputs are cleared first, so an empty or blank text yields an empty name and port
    // rather than leaving the caller's old values.
    nombre.clear();
    puerto.clear();
    const QString t = rt::Trim(texto);
    if (t.isEmpty()) return;
    // Example: " Epson | LPT1 " gives name "Epson" and port "LPT1"; any further bar stays inside
    // the port. A non-blank text without a bar throws ArgumentoInvalido.
    const int i = t.indexOf(QLatin1Char('|'));
    if (i < 0)
        throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido,
                                 QStringLiteral("La impresora \"%1\" no tiene la forma nombre|puerto.").arg(t));
    nombre = rt::Trim(t.left(i));
    puerto = rt::Trim(t.mid(i + 1));
}

// The name goes to both the printer and the driver fields of the job; a blank text clears all
// three fields.
void FijaImpresora(rpt::TrabajoImpresion& trabajo, const QString& texto) {
    QString nombre, puerto;
    PartirImpresora(texto, nombre, puerto);
    trabajo.impresora = nombre;
    trabajo.driver = nombre;
    trabajo.puerto = puerto;
}

bool ExisteReporte(const QString& archivo) { return ExisteArchivo(archivo); }

// Only informs the user; the callers return right after it, so that copy or option prints nothing.
void AvisaFaltaFormulario(const QString& archivo) {
    dlg::MsgBox(QStringLiteral("No se encuentra el Formulario ") + archivo, dlg::vbInformation, QStringLiteral("Atención"));
}

// The additional printers of an order note: each settings row NPS_IMPRESION_n
// prints the items of its item groups and business units on its own printer.
void ImprimeEnImpresorasAdicionales(rpt::TrabajoImpresion trabajo, const QString& IdComprobante, const QString& Formula,
                                    const QStringList& OrdenCampos, const QString& Archivo, const QString& Etiqueta) {
    // The job is taken by value, so the printer set for each row never reaches the caller's job.
    DB_Dll& base = gBaseDatos();
    db::Recordset filas;
    // "_" is a wildcard of LIKE: escaped, so that only the keys themselves match.
    base.AbrirRecordset(QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NPS\\_IMPRESION\\_%' ESCAPE '\\' "
                                       "ORDER BY CLAVE ASC"),
                        filas);
    struct Fila {
        QString clave, valor, valorAux;
    };
    std::vector<Fila> lista;
    // The settings rows are copied out and their recordset is closed before the loop opens its own
    // recordsets on the same database.
    for (; !filas.Eof(); filas.MoveNext()) lista.push_back({TextoCampo(filas, "Clave"), TextoCampo(filas, "Valor"), TextoCampo(filas, "ValorAux")});
    base.CierraRecordset(filas);
    for (const Fila& f : lista) {
        // A row that cannot be split is skipped and noted in the error log.
        const int barraAux = f.valorAux.indexOf(QLatin1Char('|'));
        // Valor must hold printer|port and ValorAux must hold groups|units, e.g. ValorAux "3,7|1"
        // gives item groups 3 and 7 and business unit 1.
        if (barraAux < 0 || !rt::Trim(f.valor).contains(QLatin1Char('|'))) {
            AnotaFallo(rt::ErrorEjecucion(rt::err::ArgumentoInvalido,
                                          QStringLiteral("La impresora adicional %1 no tiene la forma impresora|puerto y rubros|unidades: se omite.")
                                              .arg(f.clave)),
                       QStringLiteral("ImprimeEnImpresorasAdicionales"));
            continue;
        }
        // Left of the bar are the item groups, right of it the business units, each a
        // comma-separated list.
        const QString condicion = ArmaCondicionUnidadRubro(f.valorAux.left(barraAux).split(QLatin1Char(',')),
                                                           f.valorAux.mid(barraAux + 1).split(QLatin1Char(',')));
        // A row whose lists hold only blanks gives no condition; it is skipped, because the item
        // query needs that AND term.
        if (rt::Trim(condicion).isEmpty()) continue;
        QString FormulaNP = Formula;
        QString filtro;
        db::Recordset items;
        // Left joins from the order note to its items and their articles, filtered by the row's
        // unit and group condition.
        base.AbrirRecordset(QStringLiteral("SELECT a.IDRUBRO AS IDRUBRO, c.UNEGOCIO AS UNEGOCIO, i.IDARTICULO AS IDARTICULO "
                                           "FROM V_MV_CPTE c with(nolock) LEFT JOIN V_MV_CPTEINSUMOS i with(nolock) ON i.TC = c.TC AND "
                                           "i.IDCOMPROBANTE = c.IDCOMPROBANTE LEFT JOIN V_MA_ARTICULOS a with(nolock) ON "
                                           "a.IDARTICULO = i.IDARTICULO WHERE c.TC = 'NP' AND c.IDCOMPROBANTE = ") +
                                Comillas(IdComprobante) + QStringLiteral(" AND ") + condicion,
                            items);
        // No item of this order note falls in the row's groups or units, so nothing is printed on
        // that printer.
        if (items.Eof()) {
            base.CierraRecordset(items);
            continue;
        }
        // One OR term per matching item on the auxiliary line column, e.g. articles A1 and B2 give
        // {Aux_MV_CPte.columna1}='A1' OR {Aux_MV_CPte.columna1}='B2'.
        for (; !items.Eof(); items.MoveNext())
            filtro = (filtro.isEmpty() ? QString() : filtro + QStringLiteral(" OR ")) + QStringLiteral(" {Aux_MV_CPte.columna1}='") +
                     F(rt::Trim(TextoCampo(items, "IDARTICULO"))) + QStringLiteral("' ");
        base.CierraRecordset(items);
        // Each row sets its own printer and port on the local copy of the job before printing.
        FijaImpresora(trabajo, f.valor);
        if (!rt::Trim(filtro).isEmpty()) filtro = QStringLiteral(" (") + filtro + QStringLiteral(") ");
        // The caller's formula is narrowed to the row's items, so each additional printer gets
        // only its own lines.
        FormulaNP += filtro.isEmpty() ? QString() : QStringLiteral(" AND ") + filtro;
        // The fourth formula carries the copy label, as in the main copy print; the three
        // subreports are left empty.
        Imprime(trabajo, Archivo, OrdenCampos, FormulaNP,
                {QString(), QString(), QString(), QStringLiteral("Encabezado = '") + F(Etiqueta) + QLatin1Char('\''), QString()},
                {QString(), QString(), QString()});
    }
}

}  // namespace

// Builds a SQL condition on unegocio and idrubro, each code formatted by FormatoCodigo to width 4.
// Units come first, joined to groups with "and"; blank codes are skipped, an empty part is
// omitted, and two empty lists give an empty string.
QString ArmaCondicionUnidadRubro(const QStringList& Rubros, const QStringList& Unidades) {
    const auto terminos = [](const QStringList& codigos, const QString& columna) {
        QString t;
        for (const QString& c : codigos) {
            if (rt::Trim(c).isEmpty()) continue;
            t = (t.isEmpty() ? QString() : t + QStringLiteral(" or ")) + QLatin1Char(' ') + columna + QLatin1Char('=') +
                Comillas(gUtilGeneral().FormatoCodigo(c, 4)) + QLatin1Char(' ');
        }
        return t;
    };
    QString condicion;
    const QString unidades = terminos(Unidades, QStringLiteral("unegocio"));
    if (!unidades.isEmpty()) condicion = QStringLiteral(" (") + unidades + QStringLiteral(") ");
    const QString rubros = terminos(Rubros, QStringLiteral("idrubro"));
    if (!rubros.isEmpty())
        condicion = (condicion.isEmpty() ? QString() : condicion + QStringLiteral(" and ")) + QStringLiteral(" (") + rubros + QStringLiteral(") ");
    return condicion;
}

// All four outputs are zeroed first, so a voucher with no applied receipt reports zero amounts and
// empty descriptions. FP vouchers look for a CBFP receipt, every other type for a CBCT one.
void ObtieneMediosDePago(const QString& TC, const QString& IdComprobante, double& Efectivo, double& Tarjeta,
                         QString& DescEfectivo, QString& DescTarjeta) {
    Efectivo = 0;
    Tarjeta = 0;
    DescEfectivo.clear();
    DescTarjeta.clear();
    const QString recibo = rt::IgualTexto(rt::Trim(TC), QStringLiteral("FP")) ? QStringLiteral("CBFP") : QStringLiteral("CBCT");
    const core::PartesId origen = core::PartesDeId(IdComprobante);
    DB_Dll& base = gBaseDatos();
    db::Recordset rs;
    // The receipt is found through the application table by the branch, number and letter of the
    // voucher's id.
    base.AbrirRecordset(QStringLiteral("SELECT Sucursal, Numero, letra FROM mv_aplicacion with(nolock) WHERE tc = ") + Comillas(recibo) +
                            QStringLiteral(" AND sucursal_origen = ") + Comillas(origen.sucursal) +
                            QStringLiteral(" AND numero_origen = ") + Comillas(origen.numero) +
                            QStringLiteral(" AND letra_origen = ") + Comillas(origen.letra),
                        rs);
    if (rs.Eof()) {
        base.CierraRecordset(rs);
        return;
    }
    // Only the first application row is read, even when several receipts apply to the voucher.
    const QString suc = TextoCampo(rs, "Sucursal"), num = TextoCampo(rs, "Numero"), letra = TextoCampo(rs, "letra");
    // Only entries whose account has a payment means are read.
    base.AbrirRecordset(QStringLiteral("SELECT c.MedioDePago AS MedioDePago, c.DESCRIPCION AS DESCRIPCION, a.[DEBE-HABER] AS [Debe-Haber], "
                                       "a.importe AS importe FROM mv_asientos a with(nolock) INNER JOIN ma_cuentas c with(nolock) ON "
                                       "a.cuenta = c.codigo WHERE a.tc = ") +
                            Comillas(recibo) + QStringLiteral(" AND a.sucursal = ") + Comillas(suc) + QStringLiteral(" AND a.numero = ") +
                            Comillas(num) + QStringLiteral(" AND a.letra = ") + Comillas(letra) +
                            QStringLiteral(" AND c.MedioDePago IS NOT NULL"),
                        rs);
    QString primeraEf, primeraTj;
    bool hayEf = false, hayTj = false;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString medio = rt::Trim(TextoCampo(rs, "MedioDePago"));
        const QString desc = TextoCampo(rs, "DESCRIPCION");
        // A "D" (debit) line adds its amount and any other side subtracts it.
        const bool debe = rt::IgualTexto(rt::Trim(TextoCampo(rs, "Debe-Haber")), QStringLiteral("D"));
        const QVariant v = rs.Fields()["importe"].Value();
        // A null amount raises runtime error 94 rather than counting as zero.
        if (rt::IsNull(v)) throw rt::ErrorEjecucion(94, QStringLiteral("Uso no válido de Null"));
        const double importe = rt::CDbl(v);
        // Only the means EF (cash) and TJ (card) are summed; all other means are ignored.
        if (rt::IgualTexto(medio, QStringLiteral("EF"))) {
            if (!hayEf) primeraEf = desc;
            hayEf = true;
            // The description follows the last cash row read: its own text when it equals the
            // first cash row's, otherwise the generic EFECTIVO.
            DescEfectivo = rt::IgualTexto(desc, primeraEf) ? desc : QStringLiteral("EFECTIVO");
            Efectivo += debe ? importe : -importe;
        } else if (rt::IgualTexto(medio, QStringLiteral("TJ"))) {
            if (!hayTj) primeraTj = desc;
            hayTj = true;
            DescTarjeta = rt::IgualTexto(desc, primeraTj) ? desc : QStringLiteral("TARJETA");
            Tarjeta += debe ? importe : -importe;
        }
    }
    base.CierraRecordset(rs);
}

// The cash amount is always written, even when zero; the card amount is left out when it is zero,
// but the card description is still written.
QString FormulaPieDePagina(const QString& TC, const QString& IdComprobante) {
    double ef = 0, tj = 0;
    QString dEf, dTj;
    ObtieneMediosDePago(TC, IdComprobante, ef, tj, dEf, dTj);
    return QStringLiteral("PieDePagina = 'Su pago: ") + F(dEf) + QLatin1Char(' ') + voucher_lines::NumeroPlano(ef) + QLatin1Char(' ') + F(dTj) +
           QLatin1Char(' ') + (tj == 0 ? QString() : voucher_lines::NumeroPlano(tj)) + QLatin1Char('\'');
}

// Builds the report selection of one journal entry: the voucher key is always used, and the
// period, operating month and entry number are added only when a period is given.
QString SeleccionAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                         const QString& MesOperativo, const QString& NumeroAsiento, const QVariant& Periodo) {
    // Null values become the bare word NULL; every other value is quoted with its inner quotes
    // doubled.
    const auto q = [](const QVariant& v) {
        return rt::IsNull(v) ? QStringLiteral("NULL") : QLatin1Char('\'') + F(rt::CStr(v)) + QLatin1Char('\'');
    };
    const QString clave = QStringLiteral("{MV_ASIENTOS.TC} = ") + q(rt::Trim(TC)) + QStringLiteral(" AND {MV_ASIENTOS.SUCURSAL} = ") +
                          q(rt::Trim(Sucursal)) + QStringLiteral(" AND {MV_ASIENTOS.NUMERO} = ") + q(rt::Trim(Numero)) +
                          QStringLiteral(" AND {MV_ASIENTOS.LETRA} = ") + q(rt::Trim(Letra));
    // A period that does not read as a number counts as 0.
    const bool sinPeriodo = rt::IsNull(Periodo) || !rt::IsNumeric(Periodo) || rt::CStr(Periodo).trimmed().isEmpty() ||
                            rt::CDbl(Periodo) == 0;
    // Example: a period of null, "", "abc" or 0 returns the key alone; a period of 5 adds
    // {MV_ASIENTOS.PERIODO} = '5' in front of the key, and the month and entry number after it.
    if (sinPeriodo) return clave;
    return QStringLiteral("{MV_ASIENTOS.PERIODO} = ") + q(Periodo) + QStringLiteral(" AND ") + clave +
           QStringLiteral(" AND {MV_ASIENTOS.MES_OPERATIVO} = ") + voucher_print::NumeroFormula(MesOperativo, QStringLiteral("El mes operativo")) +
           QStringLiteral(" AND {MV_ASIENTOS.NUMERO ASIENTO} = ") +
           voucher_print::NumeroFormula(rt::Trim(NumeroAsiento), QStringLiteral("El número de asiento"));
}

// Prints one journal entry, on screen or on the printer.
void ImprimirAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                     const QString& MesOperativo, const QString& NumeroAsiento, const QVariant& Periodo, bool ConCentroCosto,
                     bool EnPantalla, bool Formato80mm) {
    const QString seleccion = SeleccionAsiento(TC, Sucursal, Numero, Letra, MesOperativo, NumeroAsiento, Periodo);
    rpt::TrabajoImpresion trabajo;
    trabajo.destino = EnPantalla ? MotorReportes::DestinoPantalla : MotorReportes::DestinoImpresora;
    trabajo.asiento = true;
    QString reporte = QStringLiteral("Asientos"), sub1;
    // The cost-centre report takes precedence over the 80 mm format; only the cost-centre report
    // has a subreport.
    if (ConCentroCosto) {
        reporte = QStringLiteral("AsientoCCosto");
        sub1 = QStringLiteral("AsientoSueldosCC");
    } else if (Formato80mm) {
        reporte = QStringLiteral("Asientos_80mm");
    }
    const QString empresa = Ajuste(QStringLiteral("NOMBRE"));
    Imprime(trabajo, reporte, {QString()}, seleccion,
            {QStringLiteral("EMPRESA = '") + F(empresa) + QLatin1Char('\''), QStringLiteral("ENQUEMONEDA = '1'")},
            {sub1, QString(), QString()});
    // The job is ended only after a successful print; a failing Imprime throws before this line.
    rpt::Reportes().FinTrabajo(10);
}

// Prints every distinct journal entry stored for the voucher on the given date.
void ImprimirAsientosComprobante(const QString& TC, const QString& IdComprobante, const QString& FechaAsiento,
                                 bool ConCentroCosto) {
    const core::PartesId partes = core::PartesDeId(IdComprobante);
    const QString &suc = partes.sucursal, &num = partes.numero, &letra = partes.letra;
    DB_Dll& base = gBaseDatos();
    db::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO FROM "
                                       "@ADMIN_MV_ASIENTOS with(nolock) WHERE TC = ") +
                            Comillas(TC) + QStringLiteral(" AND SUCURSAL = ") + Comillas(suc) + QStringLiteral(" AND NUMERO = ") +
                            Comillas(num) + QStringLiteral(" AND LETRA = ") + Comillas(letra) + QStringLiteral(" AND FECHA = ") +
                            Comillas(FechaAsiento) +
                            QStringLiteral(" GROUP BY TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO"),
                        rs);
    struct Asiento {
        QString mes, numero;
        QVariant periodo;
    };
    std::vector<Asiento> asientos;
    // The entries are collected and the recordset closed before printing begins. NoNulo is applied
    // to the period before it reaches SeleccionAsiento.
    for (; !rs.Eof(); rs.MoveNext())
        asientos.push_back({TextoCampo(rs, "MES_OPERATIVO"), TextoCampo(rs, "NUMERO ASIENTO"), gUtilGeneral().NoNulo(rs.Fields()["PERIODO"].Value())});
    base.CierraRecordset(rs);
    // Every entry is shown on screen and never in the 80 mm format.
    for (const Asiento& a : asientos) ImprimirAsiento(TC, suc, num, letra, a.mes, a.numero, a.periodo, ConCentroCosto, true, false);
}

// This overload prints with a default-constructed job, so no file, format or progress hook of a
// caller is used.
void ImprimirComprobante(const QString& TCdado, const QString& IdDado, const QString& ComplementoDado, const QString& VarianteDada,
                         QStringList& OrdenCampos, QString& Formula, const QStringList& FormulasExtra, int& Destino, bool SoloTipo,
                         const QString& FechaAsiento, const QString& Opcion, bool& EsContable, bool UnaCopia) {
    ImprimirComprobante(TCdado, IdDado, ComplementoDado, VarianteDada, OrdenCampos, Formula, FormulasExtra, Destino, SoloTipo,
                        FechaAsiento, Opcion, EsContable, UnaCopia, rpt::TrabajoImpresion{});
}

namespace {

// One call of the voucher print driver: its values, and its steps in the order
// they run. Each step hands its failures to the driver's error handler; false
// means the driver leaves.
class Conductor {
public:
    // trabajo starts as a copy of the caller's job, while Salida_ keeps a reference to it for the
    // file name of each copy. OrdenCampos, Formula and Destino are the caller's own variables and
    // get written back. The selection's report starts as the variant.
    Conductor(const QString& TC, const QString& Id, const QString& Complemento, const QString& Variante, QStringList& OrdenCampos,
              QString& Formula, const QStringList& FormulasExtra, int& Destino, bool SoloTipo, const QString& Opcion,
              bool UnaCopia, const rpt::TrabajoImpresion& Salida)
        : TC(TC), IdComprobante(Id), Complemento(Complemento), Variante(Variante), OrdenCampos(OrdenCampos), Formula(Formula),
          FormulasExtra(FormulasExtra), Destino(Destino), SoloTipo(SoloTipo), Opcion(Opcion), UnaCopia(UnaCopia), Salida_(Salida),
          trabajo(Salida) {
        sel.Reporte = Variante;
    }

    // A: classification.
    bool Clasificacion(bool& EsContable) {
        // EsContable is only ever set to true, never reset, so a caller passing true gets the
        // entry print whatever the type.
        return h.Todos({
            [&] { if (voucher_print::EsTipoContable(TC)) EsContable = true; },
            [&] { EsStock = voucher_print::EsTipoStock(TC); },
        });
    }

    // Accounting types print their entries and nothing else.
    bool ImprimeAsientos(const QString& FechaAsiento) {
        // The option text "Asientos con Centro de Costo" selects the cost-centre entry report.
        return h([&] {
            ImprimirAsientosComprobante(TC, IdComprobante, FechaAsiento,
                                        rt::IgualTexto(Opcion, QStringLiteral("Asientos con Centro de Costo")));
        });
    }

    // B: business unit, company name and tax id.
    bool UnidadNegocio() {
        return h.Todos({
            [&] {
                // Only these types read a business unit from the voucher. The others keep it
                // empty, and DatosUnidadNegocio is still called with the empty unit.
                if (!EsTipo(TC, {"OT", "PR", "RM", "FC", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "CB", "CBFP", "CBCT", "OPG", "PG", "REC"})) return;
                db::Recordset rs;
                base.AbrirRecordset(QStringLiteral("SELECT UNegocio FROM V_MV_CPTE with(nolock) WHERE TC = ") + Comillas(TC) +
                                        QStringLiteral(" AND IDCOMPROBANTE = ") + Comillas(IdComprobante),
                                    rs);
                // A voucher row that is missing also leaves the unit empty.
                UNegocio = rs.Eof() ? QString() : TextoCampo(rs, "UNegocio");
                base.CierraRecordset(rs);
            },
            [&] { DatosUnidadNegocio(UNegocio, RazonSocial, Cuit); },
        });
    }

    // C: company formulas.
    bool IniciaFormulas() {
        return h.Todos({
            [&] {
                // Stock types get none of the company formulas, nor the caller's extra formulas.
                Formulas.clear();
                if (EsStock) return;
                // Street and number are joined by a space, the floor follows after two spaces, and
                // the department after one more.
                const QString dir = QStringLiteral("Direccion = '") + F(Ajuste(QStringLiteral("CALLE")) + QLatin1Char(' ') + Ajuste(QStringLiteral("NUMERO")) +
                                                                      QStringLiteral("  ") + Ajuste(QStringLiteral("PISO")) + QLatin1Char(' ') +
                                                                      Ajuste(QStringLiteral("Departamento"))) + QLatin1Char('\'');
                const QString loc = QStringLiteral("Localidad= '") + F(Ajuste(QStringLiteral("LOCALIDAD"))) + QLatin1Char('\'');
                const QString cp = QStringLiteral("CodigoPostal= '") + F(Ajuste(QStringLiteral("CPOSTAL"))) + QLatin1Char('\'');
                const QString tel = QStringLiteral("Telefono= 'Telefono:") + F(rt::Trim(Ajuste(QStringLiteral("TELEFONO")))) + QLatin1Char('\'');
                // IR types skip the company block, but the four address formulas are still kept
                // below for the T3 and LQ prints.
                if (!EsTipo(TC, {"IR"})) Formulas << QStringLiteral("NombreEmpresa = '") + F(RazonSocial) + QLatin1Char('\'') << dir << loc << cp << tel;
                FormulaDireccion = dir;
                FormulaLocalidad = loc;
                FormulaCodigoPostal = cp;
                FormulaTelefono = tel;
            },
            [&] {
                // These variants and types print without the VAT condition and tax id formulas.
                if (EsStock || EsTipo(rt::Trim(Variante), {"STK5", "STK7", "RMC", "STK5CLIENTE"}) || EsTipo(TC, {"T3", "IR"})) return;
                const QString iva = rt::CStr(base.DatosTabla(QStringLiteral("TA_CONDIVA"), Ajuste(QStringLiteral("CONDIVA")),
                                                             QStringLiteral("DESCRIPCION"), QStringLiteral("Codigo"), 8, QString(), true));
                Formulas << QStringLiteral("Condicion IVA= 'IVA:") + F(iva) + QLatin1Char('\'');
                Formulas << QStringLiteral("CUIT= 'CUIT:") + F(Cuit) + QLatin1Char('\'');
            },
            [&] { if (!EsStock) Formulas << FormulasExtra; },
        });
    }

    // D: printer configuration and copies.
    bool ImpresoraYCopias() {
        return h.Todos({
            [&] { Letra = core::PartesDeId(IdComprobante).letra; },
            [&] {
                // PEC vouchers read the printer configuration of PE.
                ObtieneImpresoraComprobante(EsTipo(TC, {"PEC"}) ? QStringLiteral("PE") : TC, Letra, Impresora, CantCopias, CantLineas,
                                            DestinoDefault, QString());
            },
            [&] {
                if (!Existe(QStringLiteral("V_MV_CPTE_ELECTRONICOS"),
                            QStringLiteral("TC = ") + Comillas(TC) + QStringLiteral(" AND IDCOMPROBANTE = ") + Comillas(IdComprobante)))
                    return;
                // Electronic vouchers take their copy count from a setting, truncated and clamped
                // to 0..32767; e.g. 2.7 gives 2, and 0 or a negative value gives 1.
                const double n = gUtilGeneral().ValorMoneda(Ajuste(QStringLiteral("copias_efactura")));
                CantCopias = qint16(qBound(0.0, std::trunc(n), 32767.0));
                if (CantCopias == 0) CantCopias = 1;
                EsElectronico = true;
            },
            [&] { if (UnaCopia) CantCopias = 1; },
        });
    }

    // E: selection and report of the type.
    bool SeleccionComprobante() {
        return h([&] {
            voucher_print::DatosSeleccion d;
            d.TC = TC;
            d.IdComprobante = IdComprobante;
            d.Complemento = Complemento;
            d.SoloTipo = SoloTipo;
            d.EsStock = EsStock;
            d.Letra = Letra;
            d.DestinoDefault = DestinoDefault;
            // The rows of the print lines carry the key they were written with.
            d.ClaveEstacion = voucher_lines::ClaveImpresion();
            d.SeccionIni = gSeccionIni;
            sel.OrdenCampos = OrdenCampos;
            sel.Formula = Formula;
            sel.Destino = Destino;
            voucher_print::SeleccionComprobante(d, sel, [](const QString& n, const QString& p, voucher_print::ArchivosCopias* a, const QString& id) {
                return NombreReporte(n, p, a, id);
            });
            // The selection may rewrite the field order, the formula and the destination; they are
            // copied back into the caller's variables.
            OrdenCampos = sel.OrdenCampos;
            Formula = sel.Formula;
            Destino = sel.Destino;
            if (sel.DestinoMotor) trabajo.destino = *sel.DestinoMotor;
        });
    }

    // F: payment footer of invoices.
    bool PieDePagina() {
        // Only FC and FP vouchers get the payment footer, and it is appended after all the company
        // formulas.
        return h([&] { if (EsTipo(rt::Trim(TC), {"FC", "FP"})) Formulas << FormulaPieDePagina(TC, IdComprobante); });
    }

    // G: engine set-up.
    bool PreparaMotor() {
        return h.Todos({
            [&] { trabajo.formulas = Formulas + QStringList{QString()}; },
            [&] {
                // A destination chosen by the caller or by the selection is kept; only -1 is
                // mapped from the configured destination name, and any unknown name gives 0.
                if (Destino != -1) return;
                if (EsTipo(DestinoDefault, {"Pantalla", "Ninguno"})) Destino = MotorReportes::DestinoPantalla;
                else if (EsTipo(DestinoDefault, {"Impresora"})) Destino = MotorReportes::DestinoImpresora;
                else if (EsTipo(DestinoDefault, {"E-M@ail"})) Destino = MotorReportes::DestinoEmail;
                else Destino = 0;
            },
            [&] { trabajo.destino = Destino; },
            [&] { if (trabajo.destino == MotorReportes::DestinoImpresora) FijaImpresora(trabajo, Impresora); },
            [&] { if (CantCopias == 0) CantCopias = 1; },
        });
    }

    // H: output, then the end of the job.
    bool Salida() {
        // A selective destination, and a fiscal controller outside RP_CORVINA, print nothing here
        // but still end the job below. Under RP_CORVINA the fiscal-controller text falls through
        // to the later branches.
        if (rt::IgualTexto(DestinoDefault, QStringLiteral("Selectivo"))) {
        } else if (rt::IgualTexto(DestinoDefault, QStringLiteral("Controlador Fiscal:")) &&
                   !rt::IgualTexto(NombreEjecutable(), QStringLiteral("RP_CORVINA"))) {
        } else if (rt::InStr(DestinoDefault, QStringLiteral("Comandera")) > 0) {
            if (!h([&] { ImprimeEnComandera(); })) return false;
        } else if (rt::Trim(Opcion).isEmpty() || rt::IgualTexto(rt::Trim(Opcion), QStringLiteral("Todos"))) {
            if (!ImprimeCopias()) return false;
        } else {
            if (!h([&] { ImprimeOpcion(); })) return false;
        }
        // The job end runs after every branch that did not fail, including the branches that print
        // nothing.
        return h([&] { rpt::Reportes().FinTrabajo(30); });
    }

private:
    bool Existe(const QString& tabla, const QString& condicion) {
        return base.ExisteEnTabla(tabla, QString(), QString(), nullptr, 8, condicion, true);
    }
    bool EsT3oLQ() const { return EsTipo(TC, {"T3", "LQ"}); }
    void Imprime(const QString& r, const QStringList& f, const QStringList& s) { voucher_print::Imprime(trabajo, r, OrdenCampos, Formula, f, s); }
    QStringList FormulasT3() const {
        return QStringList{QStringLiteral("Empresa='") + F(Ajuste(QStringLiteral("Nombre"))) + QLatin1Char('\''), FormulaDireccion,
                           FormulaLocalidad, FormulaCodigoPostal, FormulaTelefono};
    }
    // Purchase types, which print with the service and observation subreports.
    static QStringList ListaCompras() {
        return QStringList{QStringLiteral("RMC"), QStringLiteral("OC"), QStringLiteral("FCC"), QStringLiteral("NCC"),
                           QStringLiteral("LNCC"), QStringLiteral("NDC"), QStringLiteral("LNDC"), QStringLiteral("FPC")};
    }
    static QStringList SubCompras() { return QStringList{QStringLiteral("RP_CPTESER"), QString(), QStringLiteral("RP_CpteObs")}; }
    static QStringList SinSub() { return QStringList{QString(), QString(), QString()}; }

    // The order printer prints the voucher; no report is printed.
    void ImprimeEnComandera() {
        // PECO goes to the kitchen and PEBA or PEBR to the bar; every PE-prefixed type is passed
        // on as PE.
        QString tipo = TC;
        bool cocina = false, barra = false;
        if (EsTipo(TC, {"PECO"})) cocina = true;
        else if (EsTipo(TC, {"PEBA", "PEBR"})) barra = true;
        if (TC.startsWith(QStringLiteral("PE"), Qt::CaseInsensitive)) tipo = QStringLiteral("PE");
        servicios::De<voucher_print::Comandera>().Imprime(tipo, IdComprobante, DestinoDefault, cocina, barra);
    }

    // The copy loop: copies past the fourth use the fourth file.
    bool ImprimeCopias() {
        // The file index stops at 4: with six copies the files used are the first, second, third
        // and then the fourth three times. sel.Archivos is read at positions 0 to 3 only.
        int indice = 0;
        QString ultimo;
        for (int n = 1; n <= CantCopias; ++n) {
            const bool ok = h.Todos({
                [&] { if (trabajo.destino == MotorReportes::DestinoImpresora) FijaImpresora(trabajo, Impresora); },
                [&] { indice = std::min(indice + 1, 4); },
                // Each copy printed to a file is a file of its own, beside the first.
                [&] { if (trabajo.EsArchivo()) trabajo.archivo = rpt::ArchivoDeCopia(Salida_.archivo, n); },
                [&] { ImprimeCopia(n, sel.Archivos[indice - 1], ultimo); },
                [&] { ultimo = sel.Archivos[indice - 1]; },
            });
            if (!ok) return false;
        }
        return true;
    }

    // Prints one copy. The cases are tried in order and the first one that matches prints and
    // returns.
    void ImprimeCopia(int n, const QString& archivo, const QString& ultimo) {
        if (EsT3oLQ()) {
            if (!ExisteReporte(archivo)) return AvisaFaltaFormulario(archivo);
            return Imprime(archivo, FormulasT3(), SinSub());
        }
        // An empty file name is not checked for existence and goes to the engine as it is.
        if (!archivo.isEmpty() && !ExisteReporte(archivo)) return AvisaFaltaFormulario(archivo);
        // The screen shows each file once.
        if (trabajo.destino == MotorReportes::DestinoPantalla && !ultimo.isEmpty() && rt::IgualTexto(ultimo, archivo)) return;
        if (gUtilGeneral().EstaEnLista(TC, ListaCompras())) return Imprime(archivo, {}, SubCompras());
        // Withholding and client-stock variants print the selection's report, not the copy file.
        if (EsTipo(Variante, {"RETIGAN", "RETIBR", "RETIVA", "RETSUSS", "STK5CLIENTE"})) return Imprime(sel.Reporte, {}, SinSub());
        if (EsTipo(rt::Trim(TC), {"OPG", "PG"})) {
            if (rt::IgualTexto(Ajuste(QStringLiteral("ImpresionPagosConSubReporte")), QStringLiteral("SI")))
                return Imprime(archivo, {}, QStringList{QStringLiteral("OPGSR"), QString(), QString()});
            return Imprime(archivo, {}, SinSub());
        }
        if (EsTipo(TC, {"OP"})) return Imprime(archivo, {}, QStringList{QStringLiteral("opSub"), QString(), QString()});
        // Copies after the third keep the label last set.
        if (n == 1) Etiqueta = QStringLiteral("ORIGINAL");
        else if (n == 2) Etiqueta = QStringLiteral("DUPLICADO");
        else if (n == 3) Etiqueta = QStringLiteral("TRIPLICADO");
        if (EsElectronico) return Imprime(archivo, FormulasElectronico(), SinSub());
        // Order notes with additional printers configured print only on those printers, one print
        // per settings row, and not on the main printer.
        if (EsTipo(rt::Trim(TC), {"NP"}) && !rt::Trim(Ajuste(QStringLiteral("NPS_IMPRESION_1"))).isEmpty())
            return ImprimeEnImpresorasAdicionales(trabajo, IdComprobante, Formula, OrdenCampos, archivo, Etiqueta);
        // Every other type prints the copy file with the copy label as its fourth formula.
        Imprime(archivo, QStringList{QString(), QString(), QString(), QStringLiteral("Encabezado = '") + F(Etiqueta) + QLatin1Char('\''), QString()},
                SinSub());
    }

    // The electronic invoice's templates: the company's data and the copy label
    // in their own formulas.
    QStringList FormulasElectronico() const {
        // Each setting is trimmed and its quotes are doubled before it goes into a formula.
        const auto c = [](const char* k) { return F(rt::Trim(Ajuste(QString::fromLatin1(k)))); };
        return QStringList{QStringLiteral("NombreEmpresa='") + F(RazonSocial) + QLatin1Char('\''),
                           QStringLiteral("Localidad='Ingresos Brutos: ") + c("NROINGRESOSBRUTOS") + QLatin1Char('\''),
                           QStringLiteral("Direccion='Inicio de Actividades: ") + c("INICIOACTIVIDADES") + QLatin1Char('\''),
                           QStringLiteral("Encabezado='") + c("CALLE") + QLatin1Char(' ') + c("NUMERO") + QStringLiteral(" (") +
                               c("CPOSTAL") + QStringLiteral(") ") + c("Localidad") + QStringLiteral(" - ") + c("PROVINCIA") +
                               QStringLiteral(" Tel:") + c("TELEFONO") + QLatin1Char('\''),
                           QStringLiteral("CodigoPostal='") + F(Etiqueta) + QLatin1Char('\'')};
    }

    // The single print of the file the caller named, once.
    void ImprimeOpcion() {
        // Opcion is itself the report file name; when it is missing, the user is warned and
        // nothing prints.
        if (!ExisteReporte(Opcion)) return AvisaFaltaFormulario(Opcion);
        if (EsT3oLQ()) return Imprime(Opcion, FormulasT3(), SinSub());
        if (gUtilGeneral().EstaEnLista(TC, ListaCompras())) return Imprime(Opcion, {}, SubCompras());
        // Tests the selection's report name, not the variant, against the withholding list.
        if (EsTipo(sel.Reporte, {"RETIGAN", "RETIBR", "RETIVA", "STK5CLIENTE"})) return Imprime(sel.Reporte, {}, SinSub());
        Imprime(Opcion, {}, SinSub());
    }

    const QString TC, IdComprobante, Complemento, Variante;
    QStringList& OrdenCampos;
    QString& Formula;
    const QStringList& FormulasExtra;
    // The destination is written back here, first by the selection and then by the engine set-up.
    int& Destino;
    const bool SoloTipo;
    const QString Opcion;
    const bool UnaCopia;
    // The caller's job: its file names the first copy's.
    const rpt::TrabajoImpresion& Salida_;
    // The job every print of this voucher starts from: the caller's file, format
    // and progress; the driver sets its destination, printer and formulas.
    rpt::TrabajoImpresion trabajo;
    DB_Dll& base = gBaseDatos();
    // Every step runs its work through this handler, named after ImprimirComprobante.
    rt::Manejador h = ManejadorErrores(QStringLiteral("ImprimirComprobante"));

    // Set by the classification and copy steps; they later choose between the formulas and the
    // copy paths.
    bool EsStock = false, EsElectronico = false;
    QString UNegocio, RazonSocial, Cuit;
    QStringList Formulas;
    QString FormulaDireccion, FormulaLocalidad, FormulaCodigoPostal, FormulaTelefono;
    // Letter, printer text and configured destination are filled by ImpresoraYCopias; Etiqueta
    // keeps the last copy label set.
    QString Letra, Impresora, DestinoDefault, Etiqueta;
    qint16 CantCopias = 0, CantLineas = 0;
    // Selection state: filled by SeleccionComprobante and then read for the copy files and the
    // report name.
    voucher_print::EstadoSeleccion sel;
};

}  // namespace

// Returns true only when every step that ran succeeded. Accounting types return the result of the
// entry print, and none of the other steps run for them.
bool ImprimirComprobante(const QString& TC, const QString& IdComprobante, const QString& Complemento, const QString& Variante,
                         QStringList& OrdenCampos, QString& Formula, const QStringList& FormulasExtra, int& Destino, bool SoloTipo,
                         const QString& FechaAsiento, const QString& Opcion, bool& EsContable, bool UnaCopia,
                         const rpt::TrabajoImpresion& Salida) {
    Conductor c(TC, IdComprobante, Complemento, Variante, OrdenCampos, Formula, FormulasExtra, Destino, SoloTipo, Opcion, UnaCopia,
                Salida);
    if (!c.Clasificacion(EsContable)) return false;
    if (EsContable) return c.ImprimeAsientos(FechaAsiento);
    return c.UnidadNegocio() && c.IniciaFormulas() && c.ImpresoraYCopias() &&
           c.SeleccionComprobante() && c.PieDePagina() && c.PreparaMotor() && c.Salida();
}

}  // namespace voucher_print

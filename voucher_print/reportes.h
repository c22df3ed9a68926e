#pragma once
// The report templates and the printer of a voucher type: which template prints
// a report name (TA_REPORTES, the workstation's row first, then the shared row;
// delivery notes of letter R and electronic vouchers from folders of their own)
// and which printer, copies and default destination a type and letter have on
// this workstation (TA_CONFIG_IMP_CPTE).

#include <QString>
#include <array>
#include <initializer_list>

namespace db {
class Recordset;
}

namespace voucher_print {

// Template files of copies 1 to 4 (element 0 is copy 1).
using ArchivosCopias = std::array<QString, 4>;

// The workstation key of the report and printer tables: the machine name, "|",
// the operating-system user name, as the system gives them.
QString ClaveEstacionImpresion();

// A text between single quotes for a statement, each quote inside doubled.
QString Comillas(const QString& valor);

// Whether a voucher type is one of the list (any letter case, untrimmed).
bool EsTipo(const QString& tipo, std::initializer_list<const char*> tipos);

// Whether the type's system (V_TA_CPTE.SISTEMA) is purchases; a failed read is
// told to the operator.
bool TipoDeCompras(const QString& codigo);

// A column of the current row as text (Null as empty).
QString TextoCampo(db::Recordset& rs, const char* campo);

// The template of report `Nombre` (a path ending in ".rpt") and, when Archivos is
// given, the templates of copies 1 to 4. A non-empty Prefijo skips the
// workstation's row. Failures go to the operator error dialog ("NombreReporte$").
QString NombreReporte(const QString& Nombre, const QString& Prefijo = QString(),
                      voucher_print::ArchivosCopias* Archivos = nullptr, const QString& IdComprobante = QString());

// The path of the template `Archivo` (may be empty) on behalf of report `Nombre`:
// a name without ".rpt" is taken from the report folder; a missing file is
// told to the operator and replaced by the report folder's `Nombre`.rpt.
QString VerificaArchivoReporte(const QString& Archivo, const QString& Nombre);

// The printer configuration of a type and letter: the workstation's row (or
// Usuario's), else the shared row (USUARIO Null). No row: Impresora empty and
// CantCopias 0, the other two untouched.
void ObtieneImpresoraComprobante(const QString& TC, const QString& Letra, QString& Impresora, qint16& CantCopias,
                                 qint16& CantLineas, QString& DestinoDefault, const QString& Usuario = QString());

}  // namespace voucher_print

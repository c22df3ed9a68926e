#pragma once
// The texts the database object builds: connection strings, look-up and
// aggregate statements, synonym rewriting, the boxes' messages and the error
// log line. Pure functions, so that every text is checked without a database.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace data {

// ---- connection strings -----------------------------------------------------
QString CadenaOracle(const QString& DBName, const QString& Usuario, const QString& Clave);
QString CadenaSQLServer(const QString& Servidor, const QString& DBName, const QString& Usuario,
                        const QString& Clave, const QString& Extended);
QString CadenaAccess(const QString& Proveedor, const QString& DBName, const QString& CadenaID,
                     const QString& Usuario, const QString& CadenaPWD, const QString& Clave,
                     const QString& Extended);
// The text (a connection string, or a message or statement holding one) with
// the whole value of every password key ("Pwd", "Password", "...Clave...")
// replaced by "****": a value in double or single quotes or in braces up to its
// closing mark (a doubled mark stays inside), any other value up to ";".
QString OcultaClave(const QString& cadena);
// The value of one key of a connection string ("Provider"), keys compared
// without regard to case or surrounding blanks; empty when absent.
QString ValorClave(const QString& cadena, const QString& clave);

// ---- literals ---------------------------------------------------------------
// The number read from the start of the text, back as text with a decimal point.
QString Numero(const QString& texto);
// A number as text with a point as decimal mark and no thousands marks.
QString TextoNumero(double v);
// The ADO type code held by a variant: empty counts as 0, a text that reads as
// a number as that number; error 13 for any other text.
double CodigoTipo(const QVariant& Qtype);

// ---- dates --------------------------------------------------------------------
// The dates every database of the suite stores (SQL Server's datetime: 1
// January 1753 to 31 December 9999); the forms accept no other.
QDate FechaMinimaBase();
QDate FechaMaximaBase();
bool FechaAdmitida(const QDate& fecha);
// A text that reads as a date (rt::IsDate) within those dates.
bool TextoFechaAdmitida(const QString& texto);

// ---- look-up and aggregate statements ----------------------------------------
// st: ExisteEnTablaST's form, otherwise ExisteEnTabla's.
QString SentenciaExisteEnTabla(bool st, const QString& Tabla, const QString& ValorBuscado,
                               const QString& Campo, const QVariant& Tipodato, const QString& Condicion);
// literalFecha turns the trimmed date text into the backend's date literal.
QString SentenciaDatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                            const QVariant& Tipodato, const QString& Condicion, bool UsaTrim,
                            const std::function<QString(const QString&)>& literalFecha);
// Condicion: nullptr = not given.
QString SentenciaMaximo(const QString& QueTabla, const QString& QueCampo, const QString* Condicion);
QString SentenciaMinimo(const QString& QueTabla, const QString& QueCampo, const QString* Condicion);
QString SentenciaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const QString& Condicion);
QString SentenciaAddField(const QString& Tabla, const QString& Campo, const QString& Tipo,
                          bool PermiteNulos, const QVariant& ValorDefault);

// ---- synonyms -----------------------------------------------------------------
// Applies `f` to the parts of the statement outside single-quoted literals.
QString FueraDeLiterales(const QString& sql, const std::function<QString(const QString&)>& f);
// True when `buscado` occurs outside single-quoted literals (text compare).
bool ContieneFueraDeLiterales(const QString& sql, const QString& buscado);
// Every "@Admin_" removed, outside literals.
QString QuitaMarcaAdmin(const QString& sql);
QString Sinonimos(const QString& sql, bool esAdmin, bool confidencialidad, const QString& ejecutable);

// ---- boxes and log ------------------------------------------------------------
QString MensajeConexionPerdida(const QString& DBName, const QString& Servidor);
QString MensajeExplicacionConexion(const QString& estadoSQL, long numero, const QString& descripcion,
                                   long nativo, const QString& proceso, const QString& servidor,
                                   const QString& usuario);
QString MensajeError(long numero, const QString& descripcion);
// " - " and the routine when one is given.
QString ParteRutina(const std::optional<QString>& rutina);
QString TituloError(const QString& origen, const std::optional<QString>& rutina, const QString& sufijo);
// (The log line itself is platform/registro_errores.h, shared with the core's dialog.)

}  // namespace data

#pragma once
// Language-runtime semantics the program relies on: text functions with text
// compare (case-insensitive), dates and numbers with the suite's regional
// settings (not the Linux locale), the run-time error type and the step runners.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <initializer_list>

namespace rt {

// ---- run-time error -------------------------------------------------------

// A failure raised by a platform operation, numbered as the original platform
// numbers it (ADO HRESULTs such as -2147217873, run-time numbers such as 13).
class ErrorEjecucion : public std::exception {
public:
    ErrorEjecucion() = default;
    ErrorEjecucion(long numero, QString descripcion, QString origen = QString(),
                   long nativo = 0, QString estadoSQL = QString());
    long Number = 0;
    QString Description;
    QString Source;
    long NativeError = 0;
    QString SQLState;
    const char* what() const noexcept override;
private:
    mutable QByteArray what_;
};

// Common run-time error numbers.
namespace err {
constexpr long TipoNoCoincide = 13;          // type mismatch
constexpr long ArgumentoInvalido = 5;        // invalid procedure call or argument
constexpr long ArchivoNoEncontrado = 53;
constexpr long RutaNoEncontrada = 76;
constexpr long ObjetoCerrado = 3704;
constexpr long ObjetoAbierto = 3705;
constexpr long ConexionNoUsable = 3709;
constexpr long EdicionPendiente = 3219;
constexpr long ItemNoEncontrado = 3265;
constexpr long Fallo = -2147467259;          // E_FAIL
constexpr long Integridad = -2147217873;
constexpr long TablaInexistente = -2147217865;
constexpr long ErrorSintaxis = -2147217900;
}

// Turns any exception into the run-time error the handlers see.
ErrorEjecucion ComoError(std::exception_ptr e);

// ---- step runners ---------------------------------------------------------

// Message-box answers.
enum Respuesta : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

using Paso = std::function<void()>;
using DialogoError = std::function<int(const ErrorEjecucion&)>;

// Runs a step, swallowing any failure ("errors ignored statement by statement").
// Returns false when the step failed.
bool Ignorar(const Paso& paso);
// Runs each step in turn, skipping any that fails.
void IgnorarCadaPaso(std::initializer_list<Paso> pasos);

// Runs steps under one handler: a failure goes to the dialog, then the step is
// run again (answer 4), skipped (answer 5) or the procedure leaves (any other).
class Manejador {
public:
    explicit Manejador(DialogoError dialogo) : dialogo_(std::move(dialogo)) {}
    // Returns false when the procedure must leave.
    bool operator()(const Paso& paso);
    bool Todos(std::initializer_list<Paso> pasos);
    // The last error handed to the dialog (Number 0 when none).
    const ErrorEjecucion& UltimoError() const { return ultimo_; }
    int UltimaRespuesta() const { return respuesta_; }
private:
    DialogoError dialogo_;
    ErrorEjecucion ultimo_;
    int respuesta_ = 0;
};

// ---- regional settings ----------------------------------------------------

// The suite's regional settings: Argentine defaults, one object that tests change.
struct Regional {
    QChar separadorDecimal = QLatin1Char(',');
    QChar separadorMiles = QLatin1Char('.');
    QChar separadorFecha = QLatin1Char('/');
    int digitosMoneda = 2;
    QString simboloMoneda = QStringLiteral("$");
    // Two-digit years up to this value are 20xx, above it 19xx.
    int corteSiglo = 29;
};
Regional& ConfiguracionRegional();
void RestablecerRegional();

// ---- text (text compare: case-insensitive) ---------------------------------

QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
// 1-based start; n < 0 means to the end.
QString Mid(const QString& s, int inicio, int n = -1);
// 1-based position of buscado in s from inicio, 0 when absent; text compare.
int InStr(const QString& s, const QString& buscado, int inicio = 1);
int InStrRev(const QString& s, const QString& buscado);
// Replaces every occurrence, text compare.
QString Replace(const QString& s, const QString& viejo, const QString& nuevo);
QString UCase(const QString& s);
QString LCase(const QString& s);
QString Space(int n);
QString String(int n, QChar c);
int Len(const QString& s);
bool IgualTexto(const QString& a, const QString& b);  // text compare
// Like operator with * ? # patterns, text compare.
bool Like(const QString& s, const QString& patron);

// ---- numbers --------------------------------------------------------------

// The leading number of a text: blanks skipped, point as the only decimal mark.
double Val(const QString& s);
bool IsNumeric(const QVariant& v);
// Text to number with the regional separators; error 13 when not a number.
double CDbl(const QVariant& v);
long long CLng(const QVariant& v);   // rounds half to even, as the platform does
int CInt(const QVariant& v);
QString CStr(const QVariant& v);
// Rounds half to even at the given decimals.
double Round(double v, int decimales = 0);

// ---- dates ----------------------------------------------------------------

// The zero date: 30 December 1899.
QDate FechaCero();
QDateTime FechaHoraCero();
// Recognised forms: d/m/y (y of 2 or 4 digits; separators / - .), optionally
// followed by h:m[:s]; ISO yyyy-mm-dd[ hh:mm[:ss]]; a QDate/QDateTime value.
bool IsDate(const QVariant& v);
// Error 13 when v is not a date.
QDateTime CDate(const QVariant& v);
// The process's clock (the service Proceso of platform/proceso.h), to the second.
QDateTime Now();
// Called first thing in main: with TZ unset the C library checks the zone file
// on every local-time conversion (one system call per date read); naming the
// same default zone file once spares that, with the same zone.
void FijarZonaHorariaDelProceso();
// Also first thing in main: memory freed after a large list or report stays
// with the process for the next one, instead of going back to the system and
// being faulted in again page by page.
void ConservaMemoriaLiberada();
QDate Date();
QTime Time();
int Year(const QDateTime& d);

// VB-style Format: dates with d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss
// (mm after h is minutes), "Short Date", "Long Date"; numbers with 0 # . , and
// literals, using the regional separators; "Standard", "Fixed", "Currency".
QString Format(const QVariant& v, const QString& formato = QString());

// ---- variants -------------------------------------------------------------

// Empty (never assigned) and Null (database null) are distinct.
QVariant Empty();
QVariant Null();
bool IsEmpty(const QVariant& v);
bool IsNull(const QVariant& v);

// ---- environment ----------------------------------------------------------

QString Environ(const QString& nombre);

}  // namespace rt

#include "platform/runtime.h"

#include "platform/proceso.h"
#include "platform/servicios.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rt {

// ---- run-time error -------------------------------------------------------

ErrorEjecucion::ErrorEjecucion(long numero, QString descripcion, QString origen, long nativo,
                               QString estadoSQL)
    : Number(numero), Description(std::move(descripcion)), Source(std::move(origen)),
      NativeError(nativo), SQLState(std::move(estadoSQL)) {}

const char* ErrorEjecucion::what() const noexcept {
    // The text is rebuilt into the member buffer on each call, e.g. "(94) Uso no válido de Null".
    // The pointer stays valid until the next call or the error's destruction.
    what_ = QStringLiteral("(%1) %2").arg(Number).arg(Description).toUtf8();
    return what_.constData();
}

// A null exception_ptr rethrows nothing and falls through to a default-constructed error.
ErrorEjecucion ComoError(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const ErrorEjecucion& x) {
        return x;
    } catch (const std::exception& x) {
        return ErrorEjecucion(err::Fallo, QString::fromLocal8Bit(x.what()), QStringLiteral("Runtime"));
    } catch (...) {
        return ErrorEjecucion(err::Fallo, QStringLiteral("Error desconocido"), QStringLiteral("Runtime"));
    }
    return {};
}

// ---- step runners ---------------------------------------------------------

bool Ignorar(const Paso& paso) {
    // Swallows every exception, including ones not derived from std::exception.
    try {
        paso();
        return true;
    } catch (...) {
        return false;
    }
}

// Each step runs, whether or not earlier ones failed.
void IgnorarCadaPaso(std::initializer_list<Paso> pasos) {
    for (const auto& p : pasos) Ignorar(p);
}

// Reruns the same step for as long as the dialog answers vbRetry. With no dialog the answer is 0,
// neither retry nor ignore, so the result is false. The last error and answer stay in ultimo_ and
// respuesta_.
bool Manejador::operator()(const Paso& paso) {
    for (;;) {
        try {
            paso();
            return true;
        } catch (...) {
            ultimo_ = ComoError(std::current_exception());
        }
        respuesta_ = dialogo_ ? dialogo_(ultimo_) : 0;
        if (respuesta_ == vbRetry) continue;
        return respuesta_ == vbIgnore;
    }
}

// Stops at the first step the handler does not get past; later steps are not run.
bool Manejador::Todos(std::initializer_list<Paso> pasos) {
    for (const auto& p : pasos)
        if (!(*this)(p)) return false;
    return true;
}

// ---- regional settings ----------------------------------------------------

Regional& ConfiguracionRegional() {
    // Built on first use and shared by every caller; RestablecerRegional assigns default values
    // back into this same object.
    static Regional r;
    return r;
}

void RestablecerRegional() { ConfiguracionRegional() = Regional(); }

// ---- text -----------------------------------------------------------------

static bool esBlanco(QChar c) { return c == QLatin1Char(' '); }

// Only spaces count as blanks; tabs and line feeds are kept.
QString LTrim(const QString& s) {
    int i = 0;
    while (i < s.size() && esBlanco(s[i])) ++i;
    return s.mid(i);
}

QString RTrim(const QString& s) {
    int n = s.size();
    while (n > 0 && esBlanco(s[n - 1])) --n;
    return s.left(n);
}

QString Trim(const QString& s) { return LTrim(RTrim(s)); }
// Zero or negative counts give an empty string; a count past the end gives the whole string.
QString Left(const QString& s, int n) { return n <= 0 ? QString() : s.left(n); }
QString Right(const QString& s, int n) { return n <= 0 ? QString() : s.right(n); }

QString Mid(const QString& s, int inicio, int n) {
    // The start is 1-based, so Mid("abcdef", 2, 3) reads from index 1 and gives "bcd"; a start
    // below 1 throws.
    if (inicio < 1) throw ErrorEjecucion(err::ArgumentoInvalido, QStringLiteral("Llamada a procedimiento o argumento no válido"));
    return s.mid(inicio - 1, n);
}

// Example: InStr("abcABC", "c", 4) searches from index 3, finds index 5 and returns 6; not found
// gives -1 + 1 = 0. An empty search text returns the start when the start is within length + 1.
int InStr(const QString& s, const QString& buscado, int inicio) {
    if (inicio < 1) inicio = 1;
    if (inicio > s.size() + 1) return 0;
    if (buscado.isEmpty()) return inicio;
    return s.indexOf(buscado, inicio - 1, Qt::CaseInsensitive) + 1;
}

int InStrRev(const QString& s, const QString& buscado) {
    // An empty search text returns the length, not length + 1.
    if (buscado.isEmpty()) return s.size();
    return s.lastIndexOf(buscado, -1, Qt::CaseInsensitive) + 1;
}

QString Replace(const QString& s, const QString& viejo, const QString& nuevo) {
    // An empty old text returns the string unchanged instead of replacing between every character.
    if (viejo.isEmpty()) return s;
    QString r = s;
    return r.replace(viejo, nuevo, Qt::CaseInsensitive);
}

QString UCase(const QString& s) { return s.toUpper(); }
QString LCase(const QString& s) { return s.toLower(); }
// Negative counts give an empty string.
QString Space(int n) { return n > 0 ? QString(n, QLatin1Char(' ')) : QString(); }
QString String(int n, QChar c) { return n > 0 ? QString(n, c) : QString(); }
int Len(const QString& s) { return static_cast<int>(s.size()); }
bool IgualTexto(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// Turns the wildcard pattern into a regular expression: * any run, ? one character, # one digit,
// [..] a class, and every other character escaped. For example "A?#*" becomes "A.[0-9].*", which
// matches "ab1xyz".
bool Like(const QString& s, const QString& patron) {
    QString rx;
    for (int i = 0; i < patron.size(); ++i) {
        const QChar c = patron[i];
        if (c == QLatin1Char('*')) rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?')) rx += QLatin1Char('.');
        else if (c == QLatin1Char('#')) rx += QStringLiteral("[0-9]");
        else if (c == QLatin1Char('[')) {
            int j = patron.indexOf(QLatin1Char(']'), i);
            // An unclosed bracket is taken as a literal "[".
            if (j < 0) { rx += QStringLiteral("\\["); continue; }
            QString clase = patron.mid(i + 1, j - i - 1);
            // Only a leading "!" negates the class.
            if (clase.startsWith(QLatin1Char('!'))) clase[0] = QLatin1Char('^');
            rx += QLatin1Char('[') + clase + QLatin1Char(']');
            i = j;
        } else rx += QRegularExpression::escape(QString(c));
    }
    // Anchored, so the whole string must match, not just a part of it.
    QRegularExpression re(QRegularExpression::anchoredPattern(rx), QRegularExpression::CaseInsensitiveOption);
    return re.match(s).hasMatch();
}

// ---- numbers --------------------------------------------------------------

double Val(const QString& s) {
    // Reads the leading number and stops at the first other character; blanks inside are skipped.
    // Trace " 1 2.5e2x": t collects "12.5e2" and the result is 1250.
    QString t;
    bool punto = false, digitos = false, exp = false;
    int i = 0;
    auto saltaBlancos = [&] { while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t'))) ++i; };
    saltaBlancos();
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) t += s[i++];
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) continue;  // Val skips inner blanks
        if (c.isDigit()) { t += c; digitos = true; }
        else if (c == QLatin1Char('.') && !punto && !exp) { t += c; punto = true; }
        else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digitos && !exp) {
            // exponent only when followed by a digit (optionally signed)
            int j = i + 1;
            if (j < s.size() && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+'))) ++j;
            // With a sign, j is i + 2 and the sign is copied too; i = j - 1 lets the loop's ++i
            // land on the first exponent digit.
            if (j < s.size() && s[j].isDigit()) { t += c; if (j == i + 2) t += s[i + 1]; i = j - 1; exp = true; }
            else break;
        } else break;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// Hand-written forms of two anchored patterns, run for every amount read:
// "^[-+]?\d{1,3}(\.\d{3})+$" and "^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$" (ASCII
// digits; like "$", a single final line feed is let through).
static bool esDigito(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
// Leaves out one final line feed, as "$" lets it through.
static qsizetype finAnclado(const QString& s) {
    const qsizetype n = s.size();
    return n > 0 && s[n - 1] == QLatin1Char('\n') ? n - 1 : n;
}
// "1.234.567" passes; "1234.567" fails (four leading digits); "12" fails (no group).
static bool esAgrupado(const QString& s) {
    const qsizetype n = finAnclado(s);
    qsizetype i = 0;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) ++i;
    qsizetype d = 0;
    while (i < n && esDigito(s[i])) { ++i; ++d; }
    if (d < 1 || d > 3) return false;
    int grupos = 0;
    while (i < n) {
        // Checking i + 4 > n first keeps the three digit reads in range.
        if (s[i] != QLatin1Char('.') || i + 4 > n) return false;
        if (!esDigito(s[i + 1]) || !esDigito(s[i + 2]) || !esDigito(s[i + 3])) return false;
        i += 4;
        ++grupos;
    }
    return grupos > 0;
}
// Accepts "5.", ".5" and "1e3"; rejects "." and "1e".
static bool esNumeroPlano(const QString& s) {
    const qsizetype n = finAnclado(s);
    qsizetype i = 0;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) ++i;
    qsizetype entero = 0, fraccion = 0;
    while (i < n && esDigito(s[i])) { ++i; ++entero; }
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && esDigito(s[i])) { ++i; ++fraccion; }
    }
    if (entero == 0 && fraccion == 0) return false;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) ++i;
        qsizetype e = 0;
        while (i < n && esDigito(s[i])) { ++i; ++e; }
        if (e == 0) return false;
    }
    // Any character left over fails.
    return i == n;
}

// Parses a number written with the regional separators (or a plain point when
// the text has no regional decimal mark). Returns false when it is not a number.
static bool textoANumero(const QString& texto, double& v) {
    const Regional& r = ConfiguracionRegional();
    QString s = Trim(texto);
    if (s.startsWith(r.simboloMoneda)) s = Trim(s.mid(r.simboloMoneda.size()));
    if (s.isEmpty()) return false;
    bool negativo = false;
    // Accounting style: "(12)" reads as -12.
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) { negativo = true; s = s.mid(1, s.size() - 2); }
    QString limpio;
    // Example with "," decimal and "." thousands: "1.234,5" drops "." and maps "," to give
    // "1234.5". When the decimal mark is "." this branch always runs.
    if (s.contains(r.separadorDecimal) || r.separadorDecimal == QLatin1Char('.')) {
        for (QChar c : s) {
            if (c == r.separadorMiles) continue;
            limpio += (c == r.separadorDecimal) ? QLatin1Char('.') : c;
        }
    } else {
        // No regional decimal mark: thousands marks only when grouped by three.
        if (r.separadorMiles == QLatin1Char('.') && esAgrupado(s)) limpio = QString(s).remove(QLatin1Char('.'));
        else limpio = s;
    }
    if (!esNumeroPlano(limpio)) return false;
    v = limpio.toDouble();
    if (negativo) v = -v;
    return true;
}

bool IsNumeric(const QVariant& v) {
    // The order matters: Empty counts as numeric, Null does not, every numeric type and Bool do,
    // and anything else is judged by its text.
    if (!v.isValid()) return true;  // Empty counts as 0
    if (IsNull(v)) return false;
    switch (v.metaType().id()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Long:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::ULong:
            return true;
        default: break;
    }
    double d;
    return textoANumero(v.toString(), d);
}

double CDbl(const QVariant& v) {
    if (!v.isValid()) return 0;
    if (IsNull(v)) throw ErrorEjecucion(94, QStringLiteral("Uso no válido de Null"));
    switch (v.metaType().id()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::Short:
        case QMetaType::UShort: case QMetaType::ULong:
            return v.toDouble();
        case QMetaType::Bool:
            // True converts to -1.
            return v.toBool() ? -1 : 0;
        default: break;
    }
    double d;
    // Empty gives 0, Null throws 94, and text that is no number throws a type mismatch.
    if (!textoANumero(v.toString(), d)) throw ErrorEjecucion(err::TipoNoCoincide, QStringLiteral("No coinciden los tipos"));
    return d;
}

double Round(double v, int decimales) {
    // Powers of ten up to 1e15 are exact doubles: the same value pow gives, without its cost.
    static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Negative decimals round to tens, hundreds and so on. Round(1250, -2): x = 12.5, a half with
    // floor 12 even, so 12 / 0.01 = 1200.
    const double f = decimales >= 0 && decimales <= 15 ? kPotencias[decimales] : std::pow(10.0, decimales);
    double x = v * f;
    // Guard against binary noise (2.675 * 100 = 267.49999...).
    const double r = std::nearbyint(x);
    // Snaps x to a whole number when it is within a relative 1e-9 of it.
    if (std::fabs(x - r) < 1e-9 * std::max(1.0, std::fabs(x))) x = r;
    double fl = std::floor(x);
    double diff = x - fl;
    double res;
    // Halves go to the even neighbour: Round(2.5, 0) = 2 and Round(3.5, 0) = 4. 2.675 * 100 gives
    // diff just under 0.5, which is within 1e-9, so floor 267 is odd and the result is 2.68.
    if (std::fabs(diff - 0.5) < 1e-9) res = (std::fmod(fl, 2.0) == 0.0) ? fl : fl + 1;
    else res = std::round(x);
    return res / f;
}

// Rounding happens before the cast, half to even, so CInt(2.5) is 2 and CInt(3.5) is 4.
long long CLng(const QVariant& v) { return static_cast<long long>(Round(CDbl(v), 0)); }
int CInt(const QVariant& v) { return static_cast<int>(Round(CDbl(v), 0)); }

QString CStr(const QVariant& v) {
    if (!v.isValid()) return QString();
    if (IsNull(v)) throw ErrorEjecucion(94, QStringLiteral("Uso no válido de Null"));
    switch (v.metaType().id()) {
        case QMetaType::Double: case QMetaType::Float: {
            // Empty gives an empty text and Null throws 94. Other doubles take 15 significant
            // digits with the regional decimal mark, e.g. 0.1 gives "0,1" when the mark is ",".
            const double d = v.toDouble();
            // A whole number below 1e15 prints as its digits: the same text, far cheaper.
            if (std::trunc(d) == d && std::fabs(d) < 1e15) return QString::number(qint64(d));
            QString s = QString::number(d, 'g', 15);
            return s.replace(QLatin1Char('.'), ConfiguracionRegional().separadorDecimal);
        }
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
        // Whole numbers as their digits, without the generic conversion's look-ups.
        case QMetaType::Int:
            // The type id was checked just above, so the stored value is read directly.
            return QString::number(*static_cast<const int*>(v.constData()));
        case QMetaType::LongLong:
            return QString::number(*static_cast<const qlonglong*>(v.constData()));
        case QMetaType::QDate:
            // Dates go through Format's general date, so they use the regional date separator.
            return Format(v);
        case QMetaType::QDateTime:
            return Format(v);
        case QMetaType::QString:
            return *static_cast<const QString*>(v.constData());
        default:
            return v.toString();
    }
}

// ---- dates ----------------------------------------------------------------

QDate FechaCero() { return QDate(1899, 12, 30); }
void FijarZonaHorariaDelProceso() {
    // Sets TZ only when it is unset and /etc/localtime exists.
    if (qEnvironmentVariableIsSet("TZ")) return;
    if (QFileInfo::exists(QStringLiteral("/etc/localtime"))) qputenv("TZ", ":/etc/localtime");
}

// Does something only on glibc; elsewhere nothing is done.
void ConservaMemoriaLiberada() {
#if defined(__GLIBC__)
    // Fixed thresholds: up to 64 MiB kept free at the top of the heap, blocks
    // up to 32 MiB taken from the heap (and so reused) rather than mapped apart.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

QDateTime FechaHoraCero() { return QDateTime(FechaCero(), QTime(0, 0)); }

// The current time comes from the Proceso service, so Date and Time follow whatever it reports.
QDateTime Now() { return servicios::De<Proceso>().Ahora(); }
QDate Date() { return Now().date(); }
QTime Time() { return Now().time(); }
int Year(const QDateTime& d) { return d.date().year(); }

// Tries year-month-day first, then day-month-year with the same separator twice (the \2
// back-reference), so "5-3-24" parses but "5/3-24" does not.
static bool textoAFecha(const QString& texto, QDateTime& out) {
    const QString s = Trim(texto);
    if (s.isEmpty()) return false;
    static const QRegularExpression dmy(QStringLiteral(
        "^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{2}|\\d{4})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d+)?)?)?$"));
    int d, m, y, hh = 0, mi = 0, ss = 0;
    auto m1 = iso.match(s);
    if (m1.hasMatch()) {
        y = m1.captured(1).toInt(); m = m1.captured(2).toInt(); d = m1.captured(3).toInt();
        // A missing seconds group captures empty, and toInt gives 0.
        if (!m1.captured(4).isEmpty()) { hh = m1.captured(4).toInt(); mi = m1.captured(5).toInt(); ss = m1.captured(6).toInt(); }
    } else {
        auto m2 = dmy.match(s);
        if (!m2.hasMatch()) return false;
        d = m2.captured(1).toInt(); m = m2.captured(3).toInt();
        const QString ys = m2.captured(4);
        y = ys.toInt();
        // Two-digit years: with a cut of 29, "01/02/29" gives 2029 and "01/02/30" gives 1930.
        if (ys.size() == 2) y += (y <= ConfiguracionRegional().corteSiglo) ? 2000 : 1900;
        if (!m2.captured(5).isEmpty()) { hh = m2.captured(5).toInt(); mi = m2.captured(6).toInt(); ss = m2.captured(7).toInt(); }
    }
    const QDate fecha(y, m, d);
    // The patterns allow up to 99 for the time parts, so the ranges are checked here; QDate
    // rejects days such as 31/02.
    if (!fecha.isValid() || hh > 23 || mi > 59 || ss > 59) return false;
    out = QDateTime(fecha, QTime(hh, mi, ss));
    return true;
}

bool IsDate(const QVariant& v) {
    // Empty and Null are never dates; date types always are; any other value is judged by its
    // text.
    if (!v.isValid() || IsNull(v)) return false;
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime) return true;
    QDateTime d;
    return textoAFecha(v.toString(), d);
}

QDateTime CDate(const QVariant& v) {
    // A date alone means midnight. Empty, Null and unparsable text throw a type mismatch.
    if (v.metaType().id() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    QDateTime d;
    if (v.isValid() && !IsNull(v) && textoAFecha(v.toString(), d)) return d;
    throw ErrorEjecucion(err::TipoNoCoincide, QStringLiteral("No coinciden los tipos"));
}

// ---- Format ---------------------------------------------------------------

static const char* const kMeses[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                     "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
static const char* const kDias[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};

// An empty format gives the general date. Named formats are mapped to pictures, and the picture is
// scanned run by run, letters compared without case.
static QString formatoFecha(const QDateTime& dt, const QString& f) {
    const Regional& r = ConfiguracionRegional();
    QString fmt = f;
    if (fmt.isEmpty()) {
        // General Date: the date, and the time when there is one. Written digit by
        // digit for four-digit years: every date of a result set read as text comes here.
        const QDate d = dt.date();
        const QTime t = dt.time();
        // Example with "/" as separator: 5 March 2024 14:07 becomes "05/03/2024 14:07:00" in a
        // buffer of 19 characters. Years outside 1000..9999 take the picture path below.
        if (d.isValid() && t.isValid() && d.year() >= 1000 && d.year() <= 9999) {
            int y = 0, m = 0, dia = 0;
            d.getDate(&y, &m, &dia);
            // At midnight the time is left out.
            const bool conHora = t != QTime(0, 0);
            QString s(conHora ? 19 : 10, Qt::Uninitialized);
            QChar* p = s.data();
            auto dos = [&p](int v) {
                *p++ = QLatin1Char(char('0' + v / 10));
                *p++ = QLatin1Char(char('0' + v % 10));
            };
            dos(dia);
            *p++ = r.separadorFecha;
            dos(m);
            *p++ = r.separadorFecha;
            dos(y / 100);
            dos(y % 100);
            if (conHora) {
                *p++ = QLatin1Char(' ');
                dos(t.hour());
                *p++ = QLatin1Char(':');
                dos(t.minute());
                *p++ = QLatin1Char(':');
                dos(t.second());
            }
            return s;
        }
        QString s = formatoFecha(dt, QStringLiteral("dd/mm/yyyy"));
        if (dt.time() != QTime(0, 0)) s += QLatin1Char(' ') + formatoFecha(dt, QStringLiteral("hh:nn:ss"));
        return s;
    }
    if (IgualTexto(fmt, QStringLiteral("Short Date"))) fmt = QStringLiteral("dd/mm/yyyy");
    else if (IgualTexto(fmt, QStringLiteral("Long Date"))) fmt = QStringLiteral("dddd, d \"de\" mmmm \"de\" yyyy");
    else if (IgualTexto(fmt, QStringLiteral("Short Time"))) fmt = QStringLiteral("hh:nn");
    else if (IgualTexto(fmt, QStringLiteral("Long Time"))) fmt = QStringLiteral("hh:nn:ss");
    QString out;
    bool tuvoHora = false;
    const QDate d = dt.date();
    const QTime t = dt.time();
    for (int i = 0; i < fmt.size();) {
        const QChar c = fmt[i].toLower();
        // n counts the run of the same letter, e.g. "yyyy" gives n = 4.
        int n = 1;
        while (i + n < fmt.size() && fmt[i + n].toLower() == c) ++n;
        if (fmt[i] == QLatin1Char('"')) {
            int j = fmt.indexOf(QLatin1Char('"'), i + 1);
            if (j < 0) j = fmt.size();
            out += fmt.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        // A backslash copies the next character as it stands.
        if (fmt[i] == QLatin1Char('\\') && i + 1 < fmt.size()) { out += fmt[i + 1]; i += 2; continue; }
        if (c == QLatin1Char('d')) {
            if (n == 1) out += QString::number(d.day());
            else if (n == 2) out += QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
            else if (n == 3) out += QString::fromUtf8(kDias[d.dayOfWeek() - 1]).left(3);
            else out += QString::fromUtf8(kDias[d.dayOfWeek() - 1]);
        } else if (c == QLatin1Char('m')) {
            // An "m" or "mm" after any "h" means minutes, so "hh:mm" shows minutes. The flag stays
            // set for the rest of the format.
            if (tuvoHora && n <= 2) {
                out += n == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
            } else if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
            else if (n == 3) out += QString::fromUtf8(kMeses[d.month() - 1]).left(3);
            else out += QString::fromUtf8(kMeses[d.month() - 1]);
        } else if (c == QLatin1Char('y')) {
            // "y" and "yy" give two digits; three or more give the full year.
            if (n <= 2) out += QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'));
            else out += QString::number(d.year());
        } else if (c == QLatin1Char('h')) {
            out += n == 1 ? QString::number(t.hour()) : QStringLiteral("%1").arg(t.hour(), 2, 10, QLatin1Char('0'));
            tuvoHora = true;
        } else if (c == QLatin1Char('n')) {
            out += n == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
        } else if (c == QLatin1Char('s')) {
            out += n == 1 ? QString::number(t.second()) : QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0'));
        } else if (fmt[i] == QLatin1Char('/')) {
            // Each "/" becomes the regional date separator.
            out += QString(n, r.separadorFecha);
        } else {
            out += fmt.mid(i, n);
        }
        i += n;
    }
    return out;
}

// Works from the right, inserting a separator after every third digit but never before the first,
// e.g. "1234567" gives "1.234.567" with "." as the separator.
static QString agrupaMiles(const QString& entero) {
    const Regional& r = ConfiguracionRegional();
    QString out;
    int cuenta = 0;
    for (int i = entero.size() - 1; i >= 0; --i) {
        out.prepend(entero[i]);
        if (++cuenta % 3 == 0 && i > 0) out.prepend(r.separadorMiles);
    }
    return out;
}

static QString formatoNumero(double v, const QString& f) {
    const Regional& r = ConfiguracionRegional();
    QString fmt = f;
    if (IgualTexto(fmt, QStringLiteral("Standard"))) fmt = QStringLiteral("#,##0.00");
    else if (IgualTexto(fmt, QStringLiteral("Fixed"))) fmt = QStringLiteral("0.00");
    else if (IgualTexto(fmt, QStringLiteral("Currency")))
        return r.simboloMoneda + QLatin1Char(' ') + formatoNumero(v, QStringLiteral("#,##0.") + QString(r.digitosMoneda, QLatin1Char('0')));
    // With no picture, 15 significant digits and the regional decimal mark.
    if (fmt.isEmpty()) {
        QString s = QString::number(v, 'g', 15);
        return s.replace(QLatin1Char('.'), r.separadorDecimal);
    }
    // Sections: positive;negative;zero.
    const QStringList secciones = fmt.split(QLatin1Char(';'));
    bool usaSeccionNegativa = false;
    // A non-empty negative section writes its own sign, so no "-" is added later. The zero section
    // applies only to an exact 0.
    if (v < 0 && secciones.size() > 1 && !secciones[1].isEmpty()) { fmt = secciones[1]; usaSeccionNegativa = true; }
    else if (v == 0 && secciones.size() > 2 && !secciones[2].isEmpty()) fmt = secciones[2];
    else fmt = secciones[0];
    // Find the numeric picture: from the first 0/# to the last 0/#.
    int ini = -1, fin = -1;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) { if (ini < 0) ini = i; fin = i; }
    }
    // A section with no 0 or # is returned as it stands.
    if (ini < 0) return fmt;
    QString prefijo = fmt.left(ini), sufijo = fmt.mid(fin + 1);
    QString pic = fmt.mid(ini, fin - ini + 1);
    // A decimal point right after the picture ("0.") belongs to it.
    if (sufijo.startsWith(QLatin1Char('.'))) { pic += QLatin1Char('.'); sufijo = sufijo.mid(1); }
    // Any comma in the picture turns on grouping and is not itself a position.
    const bool miles = pic.contains(QLatin1Char(','));
    pic.remove(QLatin1Char(','));
    const int punto = pic.indexOf(QLatin1Char('.'));
    const QString parteEntera = punto >= 0 ? pic.left(punto) : pic;
    const QString parteDecimal = punto >= 0 ? pic.mid(punto + 1) : QString();
    const int decimales = parteDecimal.size();
    const int decObligatorios = parteDecimal.count(QLatin1Char('0'));
    const int entObligatorios = parteEntera.count(QLatin1Char('0'));
    // Rounds the absolute value to the picture's decimal count, half to even.
    const double redondeado = Round(std::fabs(v), decimales);
    QString s = QString::number(redondeado, 'f', decimales);
    QString ent = s, dec;
    if (decimales > 0) { ent = s.left(s.indexOf(QLatin1Char('.'))); dec = s.mid(s.indexOf(QLatin1Char('.')) + 1); }
    while (dec.size() > decObligatorios && dec.endsWith(QLatin1Char('0'))) dec.chop(1);
    // With no required integer digits a zero integer part disappears: "#.##" of 0.25 gives ",25".
    if (ent == QLatin1String("0") && entObligatorios == 0) ent.clear();
    while (ent.size() < entObligatorios) ent.prepend(QLatin1Char('0'));
    if (miles) ent = agrupaMiles(ent);
    QString num = ent;
    if (punto >= 0 && (!dec.isEmpty() || decObligatorios > 0)) num += r.separadorDecimal + dec;
    else if (punto >= 0 && decObligatorios == 0 && dec.isEmpty() && decimales > 0) {}  // "#.##" of a whole number
    // No sign when the value rounds to zero: -0.004 with "0.00" gives "0.00".
    QString signo = (v < 0 && !usaSeccionNegativa && redondeado != 0) ? QStringLiteral("-") : QString();
    // Quotes and backslashes are removed from the literal text around the number.
    auto literal = [](QString t) { t.remove(QLatin1Char('"')); t.remove(QLatin1Char('\\')); return t; };
    return signo + literal(prefijo) + num + literal(sufijo);
}

QString Format(const QVariant& v, const QString& formato) {
    if (!v.isValid()) return QString();
    if (IsNull(v)) return QString();
    const int tipo = v.metaType().id();
    if (tipo == QMetaType::QDate) return formatoFecha(QDateTime(v.toDate(), QTime(0, 0)), formato);
    if (tipo == QMetaType::QDateTime) return formatoFecha(v.toDateTime(), formato);
    if (tipo == QMetaType::QString) {
        const QString s = v.toString();
        // A text is formatted as a number when it is one, else as a date when it is one.
        double d;
        // A numeric text with a format that has no "d" is formatted as a number first. Then it is
        // tried as a date, then as a number with any format, and otherwise it is returned
        // unchanged.
        if (!formato.isEmpty() && textoANumero(s, d) && !formato.contains(QLatin1Char('d'), Qt::CaseInsensitive)) return formatoNumero(d, formato);
        QDateTime dt;
        if (textoAFecha(s, dt)) return formatoFecha(dt, formato);
        if (textoANumero(s, d)) return formatoNumero(d, formato);
        return s;
    }
    if (tipo == QMetaType::Bool) return v.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    return formatoNumero(v.toDouble(), formato);
}

// ---- variants -------------------------------------------------------------

QVariant Empty() { return QVariant(); }
// Null is a variant holding nullptr: it has a type and is null, while Empty is an invalid variant
// and is not Null.
QVariant Null() { return QVariant::fromValue(nullptr); }
bool IsEmpty(const QVariant& v) { return !v.isValid(); }
bool IsNull(const QVariant& v) { return v.typeId() != QMetaType::UnknownType && v.isNull(); }

// The name is converted to local 8-bit; an unset variable gives an empty string.
QString Environ(const QString& nombre) { return qEnvironmentVariable(nombre.toLocal8Bit().constData()); }

}  // namespace rt

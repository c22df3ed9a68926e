/*
 * Keeps column widths per table in a Windows-1252 text file with lines such as
 * "Clientes","1440|2000|". AplicaAnchosGuardados overwrites the widths from every matching line,
 * so a later matching line wins. GrabaAnchosColumnas rewrites the file with the other tables'
 * lines and this table's line last. The rewrite goes through QSaveFile, so a failed write leaves
 * the old file in place.
 */
#include "lookup/anchos_columnas.h"

#include "platform/inhouse/windows1252.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace lookup {

namespace {

// One "write #" line: quoted fields separated by commas. False when damaged.
bool partirLinea(const QString& linea, QStringList& campos) {
    // A quoted field ends at the next quote, with no escaping. An unquoted field runs to the next
    // comma and is trimmed. Example: "Clientes","1440|2000|" gives the two fields Clientes and
    // 1440|2000|.
    campos.clear();
    int i = 0;
    const int n = linea.size();
    while (i < n) {
        while (i < n && linea[i] == QLatin1Char(' ')) ++i;
        if (i >= n) break;
        QString campo;
        if (linea[i] == QLatin1Char('"')) {
            const int fin = linea.indexOf(QLatin1Char('"'), i + 1);
            if (fin < 0) return false;
            campo = linea.mid(i + 1, fin - i - 1);
            i = fin + 1;
        } else {
            int fin = linea.indexOf(QLatin1Char(','), i);
            if (fin < 0) fin = n;
            campo = rt::Trim(linea.mid(i, fin - i));
            i = fin;
        }
        campos << campo;
        while (i < n && linea[i] == QLatin1Char(' ')) ++i;
        if (i < n) {
            // Anything other than a comma after a field marks the line as damaged.
            if (linea[i] != QLatin1Char(',')) return false;
            ++i;
        }
    }
    return true;
}

QString lineaArchivo(const QString& tabla, const QString& lista) {
    return QLatin1Char('"') + tabla + QStringLiteral("\",\"") + lista + QStringLiteral("\"\r\n");
}

}  // namespace

QString TextoAncho(double ancho) {
    // A whole width is written without decimals, so 1440.0 gives "1440". The 1e9 bound keeps the
    // conversion to long long in range. Other values go through float before being converted to
    // text.
    if (std::floor(ancho) == ancho && std::fabs(ancho) < 1e9) return QString::number(static_cast<long long>(ancho));
    return rt::CStr(QVariant(static_cast<double>(static_cast<float>(ancho))));
}

// Reads back what TextoAncho wrote.
double ValorAncho(const QString& texto) { return gUtilGeneral().ValorMoneda(QVariant(texto)); }

void AplicaAnchosGuardados(const QString& ruta, const QString& tabla, QVector<double>& anchos) {
    QFile f(ruta);
    // A missing or unreadable file leaves the widths untouched.
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return;
    while (!f.atEnd()) {
        QString linea = w1252::Decodifica(f.readLine());
        while (linea.endsWith(QLatin1Char('\n')) || linea.endsWith(QLatin1Char('\r'))) linea.chop(1);
        if (rt::Trim(linea).isEmpty()) continue;
        QStringList campos;
        // A damaged line stops the reading; the widths already set stay.
        if (!partirLinea(linea, campos) || campos.size() < 2) return;
        if (!rt::IgualTexto(campos[0], tabla)) continue;
        QString lista = campos[1];
        for (int i = 0; i < anchos.size(); ++i) {
            const int barra = lista.indexOf(QLatin1Char('|'));
            // Each width must end with '|'. With "1440|2000|" and three columns, two widths are
            // set and the third keeps its value; extra widths are ignored.
            if (barra < 0) return;  // fewer widths than columns
            anchos[i] = ValorAncho(lista.left(barra));
            lista = lista.mid(barra + 1);
        }
    }
}

void GrabaAnchosColumnas(const QString& ruta, const QString& tabla, const QVector<double>& anchos) {
    QByteArray salida;
    QFile f(ruta);
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        while (!f.atEnd()) {
            QString linea = w1252::Decodifica(f.readLine());
            while (linea.endsWith(QLatin1Char('\n')) || linea.endsWith(QLatin1Char('\r'))) linea.chop(1);
            QStringList campos;
            // Damaged lines are dropped from the rewritten file.
            if (rt::Trim(linea).isEmpty() || !partirLinea(linea, campos) || campos.isEmpty()) continue;
            if (rt::IgualTexto(campos[0], tabla)) continue;
            // Only the first two fields of each kept line are written back.
            salida += w1252::Codifica(lineaArchivo(campos[0], campos.value(1)));
        }
        f.close();
    }
    QString lista;
    for (double a : anchos) lista += TextoAncho(a) + QLatin1Char('|');
    salida += w1252::Codifica(lineaArchivo(tabla, lista));

    QSaveFile nuevo(ruta);
    // Any failure in opening, writing fully or committing throws error 75.
    if (!nuevo.open(QIODevice::WriteOnly) || nuevo.write(salida) != salida.size() || !nuevo.commit())
        throw rt::ErrorEjecucion(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta, QStringLiteral("GrabarAnchoColumnas"));
}

}  // namespace lookup

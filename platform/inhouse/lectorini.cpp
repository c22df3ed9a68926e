/*
 * Looks up a key in an INI file by scanning its lines once. The file is read whole and decoded,
 * and each trimmed line is taken as a comment, a section header or a key=value pair. Nothing is
 * cached, so every call reads the file again.
 */
#include "platform/inhouse/lectorini.h"

#include "platform/inhouse/sistema.h"
#include "platform/inhouse/windows1252.h"

#include <QFile>
#include <QFileInfo>

static QString rutaIni(const QString& archivo) {
    if (archivo.contains(QLatin1Char('/')) || archivo.contains(QLatin1Char('\\')) || QFileInfo(archivo).isAbsolute())
        return archivo;
    // CarpetaPrograma ends with a separator, so the bare name is simply appended.
    return CarpetaPrograma() + archivo;
}

QString LectorIni::LeeIni(const QString& archivo, const QString& seccion, const QString& clave,
                          const QString& porDefecto) const {
    QFile f(rutaIni(archivo));
    if (!f.open(QIODevice::ReadOnly)) return porDefecto;
    QByteArray bytes = f.readAll();
    QString texto;
    // A file that starts with the three-byte UTF-8 mark is decoded as UTF-8 without it; any other
    // file is decoded as Windows-1252.
    if (bytes.startsWith("\xEF\xBB\xBF")) texto = QString::fromUtf8(bytes.mid(3));
    else texto = w1252::Decodifica(bytes);

    const QString buscada = seccion.trimmed();
    const QString claveBuscada = clave.trimmed();
    bool dentro = false, vista = false;
    const auto lineas = texto.split(QLatin1Char('\n'));
    for (QString linea : lineas) {
        linea = linea.trimmed();
        if (linea.isEmpty() || linea.startsWith(QLatin1Char(';'))) continue;
        if (linea.startsWith(QLatin1Char('['))) {
            if (vista) break;  // only the first section of the name counts
            const qsizetype fin = linea.lastIndexOf(QLatin1Char(']'));
            // Without a closing bracket the rest of the line is the name. For example,
            // "[Puesto|A]" gives "Puesto|A".
            const QString nombre = linea.mid(1, fin > 0 ? fin - 1 : -1).trimmed();
            dentro = QString::compare(nombre, buscada, Qt::CaseInsensitive) == 0;
            vista = dentro;
            continue;
        }
        if (!dentro) continue;
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        // Lines of the section without '=' are ignored, and the first matching key returns at
        // once.
        if (QString::compare(linea.left(igual).trimmed(), claveBuscada, Qt::CaseInsensitive) != 0) continue;
        QString valor = linea.mid(igual + 1).trimmed();
        if (valor.size() >= 2 && valor.startsWith(QLatin1Char('"')) && valor.endsWith(QLatin1Char('"')))
            valor = valor.mid(1, valor.size() - 2);
        return valor;
    }
    return porDefecto;
}

LectorIni& gLectorIni() {
    static LectorIni l;
    return l;
}

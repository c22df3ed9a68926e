/*
 * Reads and writes the fixed-length lookup-definition records. ArmaRegistroMascara pads or cuts
 * each field to its width and appends CR LF, and LeeRegistroMascara slices the fields back out at
 * offsets 0, 100, 200 and 700, which follow from the header widths. BuscaMascara scans the file
 * one record at a time for a table name, and EscribeMascarasPorDefecto appends the built-in
 * definitions from kDefectos.
 */
#include "lookup/def_qconsulta.h"

#include "platform/inhouse/windows1252.h"
#include "platform/runtime.h"

#include <QFile>

namespace lookup {

namespace {

QByteArray campoFijo(const QString& texto, int largo) {
    // The text is encoded before it is cut, so the width counts Windows-1252 bytes rather than
    // characters; a 120-byte field keeps its first 100 bytes.
    QByteArray b = w1252::Codifica(texto).left(largo);
    if (b.size() < largo) b.append(QByteArray(largo - b.size(), ' '));
    return b;
}

struct Defecto { const char* titulo; const char* tabla; const char* campos; };
constexpr Defecto kDefectos[] = {
    {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
    {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
    {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
    {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
    {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
    {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
    {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
    {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
    {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|"},
    {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
    {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
};

}  // namespace

QByteArray ArmaRegistroMascara(const RegMascaraConsulta& r) {
    QByteArray b;
    b.reserve(kLargoRegistroMascara);
    b += campoFijo(r.Titulo, kLargoTitulo);
    b += campoFijo(r.Tabla, kLargoTabla);
    b += campoFijo(r.Campos, kLargoCampos);
    b += campoFijo(r.Condicion, kLargoCondicion);
    b += "\r\n";
    return b;
}

RegMascaraConsulta LeeRegistroMascara(const QByteArray& registro) {
    QByteArray b = registro;
    // A short final record is padded with NUL up to 1202 bytes so every mid() below gets its full
    // range; LimpiaCampoMascara later removes those NULs.
    if (b.size() < kLargoRegistroMascara) b.append(QByteArray(kLargoRegistroMascara - b.size(), '\0'));
    RegMascaraConsulta r;
    r.Titulo = w1252::Decodifica(b.mid(0, kLargoTitulo));
    r.Tabla = w1252::Decodifica(b.mid(100, kLargoTabla));
    r.Campos = w1252::Decodifica(b.mid(200, kLargoCampos));
    r.Condicion = w1252::Decodifica(b.mid(700, kLargoCondicion));
    return r;
}

QString LimpiaCampoMascara(const QString& campo) {
    QString s = campo;
    s.remove(QChar(0));
    s.remove(QChar(255));
    return rt::Trim(s);
}

std::optional<RegMascaraConsulta> BuscaMascara(const QString& ruta, const QString& tabla, bool* archivoExiste) {
    QFile f(ruta);
    // An empty path, a missing file and a file that fails to open are all reported as no file, and
    // nothing is found.
    const bool abierto = !ruta.isEmpty() && f.exists() && f.open(QIODevice::ReadOnly);
    if (archivoExiste) *archivoExiste = abierto;
    if (!abierto) return std::nullopt;
    const QString buscada = rt::Trim(tabla);
    while (true) {
        const QByteArray reg = f.read(kLargoRegistroMascara);
        // An empty read, as at end of file, ends the scan.
        if (reg.isEmpty()) break;
        RegMascaraConsulta r = LeeRegistroMascara(reg);
        if (rt::IgualTexto(LimpiaCampoMascara(r.Tabla), buscada)) return r;
        // Only the last record can be partial, so the scan stops once it has been tested.
        if (reg.size() < kLargoRegistroMascara) break;
    }
    return std::nullopt;
}

void EscribeMascarasPorDefecto(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadWrite))
        throw rt::ErrorEjecucion(rt::err::RutaNoEncontrada, QStringLiteral("No se encontró la ruta de acceso: ") + ruta,
                                 QStringLiteral("CreaMascarasConsultas"));
    // Each default goes after the last whole record, so a trailing partial record is overwritten:
    // with a 2500-byte file the first write lands at 2404.
    for (const auto& d : kDefectos) {
        RegMascaraConsulta r;
        r.Titulo = rt::Trim(QString::fromLatin1(d.titulo));
        r.Tabla = QString::fromLatin1(d.tabla);
        r.Campos = rt::Trim(QString::fromLatin1(d.campos));
        // After the last whole record.
        const qint64 pos = (f.size() / kLargoRegistroMascara) * kLargoRegistroMascara;
        // A short write counts as a failure, because every record must be exactly 1202 bytes: 1200
        // bytes of fields plus CR LF.
        if (!f.seek(pos) || f.write(ArmaRegistroMascara(r)) != kLargoRegistroMascara)
            throw rt::ErrorEjecucion(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta,
                                     QStringLiteral("CreaMascarasConsultas"));
    }
    f.close();
}

}  // namespace lookup

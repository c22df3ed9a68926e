#pragma once
// The lookup-definition file "consultas.qrk": fixed records of 1202 bytes in
// Windows-1252, no header. Start-up writes the defaults once; lookups read it.

#include <QByteArray>
#include <QString>
#include <optional>

namespace lookup {

struct RegMascaraConsulta {
    QString Titulo;     // 100 bytes, not read back by the program
    QString Tabla;      // 100 bytes, the key
    QString Campos;     // 500 bytes, "|COL1|COL2|"
    QString Condicion;  // 500 bytes, condition without WHERE
};

constexpr int kLargoRegistroMascara = 1202;
constexpr int kLargoTitulo = 100, kLargoTabla = 100, kLargoCampos = 500, kLargoCondicion = 500;

// One record as stored: each field left-aligned, blank-padded or cut, then CR LF.
QByteArray ArmaRegistroMascara(const RegMascaraConsulta& r);
// The fields of one stored record, untouched (padding included).
RegMascaraConsulta LeeRegistroMascara(const QByteArray& registro);

// A field with every NUL and every byte 255 removed, trimmed.
QString LimpiaCampoMascara(const QString& campo);

// The first record whose table matches `tabla` (trimmed, letter case ignored).
// `archivoExiste` tells whether the file could be opened at all.
std::optional<RegMascaraConsulta> BuscaMascara(const QString& ruta, const QString& tabla, bool* archivoExiste = nullptr);

// Appends the eleven default definitions to the file at `ruta` (created when
// missing). Throws rt::ErrorEjecucion when the file cannot be opened or written.
void EscribeMascarasPorDefecto(const QString& ruta);

}  // namespace lookup

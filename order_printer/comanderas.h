#pragma once
// The order printers of the workstations, file Comanderas.cfg in the program
// folder: records of 910 bytes, 17 blank-padded Windows-1252 text fields.

#include <QByteArray>
#include <QString>

namespace order_printer {

struct ConfigComandera {
    QString ClaveEstacion;       // 254: machine name, "|", operating-system user name
    QString Nombre;              // 150: the printer's name
    QString Puerto;              // 5: "COM1 "
    QString Reservado1;          // 2
    QString ImprimeEncabezado1;  // 1: "S" (any case) means yes
    QString Encabezado1;         // 150
    QString ImprimeEncabezado2;  // 1
    QString Encabezado2;         // 150
    QString ImprimeComprobante;  // 1
    QString ImprimeCliente;      // 1
    QString ImprimePie;          // 1
    QString Pie;                 // 150
    QString Reservado2;          // 1
    QString Reservado3;          // 20
    QString Reservado4;          // 20
    QString ItemDosLineas;       // 1
    QString Reservado5;          // 2

    static constexpr int kLargo = 910;
    // The fields exactly as stored (padding kept). `bytes` must hold 910 bytes.
    static ConfigComandera DesdeBytes(const QByteArray& bytes);
    // The 910-byte record: each field blank-padded, or cut, to its width.
    QByteArray ABytes() const;
};

// The record of the last look-up (the order printer prints with it).
inline ConfigComandera gComandera;

// Looks for this workstation's order printer: the first record whose key
// (machine name "|" user name) equals this workstation's and whose printer name
// is not empty and, when NombreComandera is given, equals it (both without
// regard to case and padding). Found: Existe := true and the record stays in
// gComandera. Not found: Existe unchanged. Errors are ignored; a missing file
// finds nothing and is left behind empty.
void ExisteComandera(bool& Existe, const QString& NombreComandera);

}  // namespace order_printer

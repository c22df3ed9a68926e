#pragma once
// What messaging takes from the other subsystems, in one place so that tests
// can answer it: the temporary folder, the report export, settings and the
// database user.

#include <QString>
#include <QStringList>
#include <optional>
#include <functional>

namespace mensajeria {

struct Enlaces {
    // The temporary folder (TMP when TEMP is set, else the library's per-user folder).
    std::function<QString()> CarpetaTemporal;
    // Exports a saved report file to `destino` in the export format; throws
    // rt::ErrorEjecucion on failure.
    std::function<void(const QString& reporte, const QString& destino, long formato)> ExportaReporte;
    // Settings table value ("Cfg"); a missing key reads as a single blank.
    std::function<QString(const QString& clave)> Cfg;
    // User name of the database connection.
    std::function<QString()> UsuarioBase;
    // A multiple-choice lookup over a statement returning the column `campo`;
    // nothing when the operator chose nothing or cancelled.
    std::function<std::optional<QStringList>(const QString& sql, const QString& campo)> ConsultaMultiple;
    // Opens a file with the program the desktop associates with it.
    std::function<void(const QString& ruta, bool mostrarVentana)> AbrirConPrograma;
};

// The links in force; tests replace members and call Restablece() afterwards.
Enlaces& enlaces();
void Restablece();

}  // namespace mensajeria

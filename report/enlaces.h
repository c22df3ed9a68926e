#pragma once
// What the report form takes from the other subsystems, in one place so that
// tests can answer it: start-up, colours, the driver look-up, the lookup
// dialogs, settings, the report data source and the library's formats.

#include <QColor>
#include <QDate>
#include <QString>
#include <functional>

namespace reporte {

struct Enlaces {
    std::function<void(bool, const QString&, const QString&, int)> InicioSistema;
    std::function<QColor()> ColorFondo;   // focused field background
    std::function<QColor()> ColorLetra;   // focused field text
    // DB_Dll.ExisteEnTabla with a condition (the value, field and type are not
    // used then); the condition's values arrive already quoted.
    std::function<bool(const QString& tabla, const QString& valor, const QString& campo, int tipo,
                       const QString& condicion, bool soloLectura)> ExisteEnTabla;
    // A single-choice lookup over `tabla` returning `campoDevuelto`; empty when
    // nothing was chosen.
    std::function<QString(const QString& tabla, const QString& campoDevuelto)> Consulta;
    // Settings table value; a missing key reads as a single blank.
    std::function<QString(const QString& clave)> Cfg;
    // The data-source text of every report print.
    std::function<QString()> CadenaDSN;
    // Fixed-width code form the tables store.
    std::function<QString(const QString& codigo, int ancho)> FormatoCodigo;
    // Date literal of the report formulas.
    std::function<QString(const QDate& fecha)> FechaFormula;
    // Ends the program at once.
    std::function<void()> FinPrograma;
};

Enlaces& enlaces();
void Restablece();

// The content of a text between single quotes of a report selection formula
// (not SQL): each quote doubled, as the engine's formula parser reads it back.
QString ComillasFormula(const QString& valor);

}  // namespace reporte

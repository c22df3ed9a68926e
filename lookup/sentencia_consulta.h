#pragma once
// The lookup statement: a caller's whole statement, a definition of the
// lookup-definition file, or the column builder over the table's own columns.
// Pure text work; the file and the database are reached through the two functions.

#include "lookup/def_qconsulta.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace lookup {

// Finds the definition of a table; sets `archivoExiste` false when there is no file.
using BuscadorMascara = std::function<std::optional<RegMascaraConsulta>(const QString& tabla, bool& archivoExiste)>;
// Field names, in order, of a statement that reads at most one row; throws when unreadable.
using ListadorCampos = std::function<QStringList(const QString& sentencia)>;

struct PedidoSentencia {
    QString SQL;                // table/view name or whole statement
    QString Where;              // in/out: comes back wrapped
    QString CampoBusqueda;      // in/out: the order and first search column
    QString SentenciaOpcional;  // used where the column builder would run
    int Top = 1000;
    bool UsarMascaras = false;
};

struct SentenciaArmada {
    QString sentencia;
    bool faltaConfigurar = false;  // a definition of one column and no search column
    enum class Via { Completa, Mascara, Columnas } via = Via::Columnas;
};

// The row limit from the setting's text: its leading number, rounded half to
// even; 0, no number, a blank or a negative value give 1000.
int TopDesdeValor(const QString& valor);

// True when the text is a statement: it holds the word SELECT as a whole word.
// A name that merely contains those letters (V_SELECTOS) is a name.
bool EsSentenciaCompleta(const QString& sql);

// Wraps a condition in " (" and ") " unless it is one character or begins with "(".
QString EnvuelveWhere(const QString& where);

// Adds a condition to a whole statement: before its ORDER BY / GROUP BY tail,
// joined with AND when the statement already filters at its top level.
QString AgregaCondicion(const QString& sentencia, const QString& where);

// Builds the lookup statement; `p.Where` and `p.CampoBusqueda` come back changed.
SentenciaArmada ArmaSentenciaConsulta(PedidoSentencia& p, const BuscadorMascara& buscador, const ListadorCampos& listador);

// Top-level clause positions of a statement (0-based, -1 when absent): quotes,
// brackets and parentheses are skipped.
struct Clausulas { int where = -1; int groupBy = -1; int orderBy = -1; };
Clausulas BuscaClausulas(const QString& sentencia);

}  // namespace lookup

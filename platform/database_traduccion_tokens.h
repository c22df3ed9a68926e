// The SQL translator's tokens: a tokenizer that knows strings, comments,
// brackets and #date# literals, moves over tokens, and the split of a batch
// into statements. Private to the translator.
#pragma once

#include "platform/database.h"

#include <QSet>
#include <QVector>

namespace db::traduccion {

enum class TT { Blanco, Comentario, Cadena, Nombre, Palabra, Numero, FechaHash, Simbolo };

struct Tok {
    TT t;
    QString s;
    bool salto = false;   // a blank that holds a line break
    bool asignacion = false;   // the value of "col = value" in an UPDATE's SET list
};

[[noreturn]] void NoTraducible(const QString& motivo, const QString& sentencia);

QVector<Tok> Tokenizar(const QString& s);

inline bool Es(const Tok& t, const char* palabra) {
    return t.t == TT::Palabra && t.s.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
}
inline bool EsSim(const Tok& t, const char* s) { return t.t == TT::Simbolo && t.s == QLatin1String(s); }
inline bool Significativo(const Tok& t) { return t.t != TT::Blanco && t.t != TT::Comentario; }

QString Texto(const QVector<Tok>& v);

inline int Siguiente(const QVector<Tok>& v, int i) {
    for (int j = i + 1; j < v.size(); ++j) if (Significativo(v[j])) return j;
    return -1;
}
inline int Anterior(const QVector<Tok>& v, int i) {
    for (int j = i - 1; j >= 0; --j) if (Significativo(v[j])) return j;
    return -1;
}

// Index of the ")" matching the "(" at i, -1 when unbalanced.
int Cierre(const QVector<Tok>& v, int i);

// Words that open a statement of their own.
const QSet<QString>& Encabezados();

// The statements of a batch, in order.
QVector<QVector<Tok>> Dividir(const QVector<Tok>& v);

}  // namespace db::traduccion

/*
 * Runs a SQL Server batch on an Oracle connection one statement at a time. Quoted literals are
 * masked first, in lenient mode, so the cleanup and the keyword search never touch quoted text.
 * Limpia strips SET NOCOUNT and GO and turns the transaction words into the ones Claves knows. The
 * loop then cuts the text between consecutive keyword matches. Transaction pieces become
 * connection calls, an IF NOT EXIST piece starts an Omision that swallows the pieces it guards,
 * and every other piece goes through Ejecuta. SentenciaSQL is refreshed from the remaining masked
 * text before each piece, so an exception leaves it holding the text from the failing piece on.
 */
#include "data/oracle_script.h"

#include "data/oracle.h"
#include "data/sql_texto.h"
#include "platform/runtime.h"

#include <QRegularExpression>

namespace data {

namespace {

const QString kRutina = QStringLiteral("EjecutaScriptOracle");

QRegularExpression Patron(const char* p) {
    return QRegularExpression(QString::fromLatin1(p), QRegularExpression::CaseInsensitiveOption |
                                                          QRegularExpression::UseUnicodePropertiesOption |
                                                          QRegularExpression::MultilineOption);
}

// A statement starts at one of these words, when the word is not the end of a
// longer name nor part of ON DELETE / ON UPDATE.
const QRegularExpression& Claves() {
    // The first lookbehind rejects a keyword that continues a name or follows a literal marker
    // (U+FDD0–U+FDEF), and the second rejects ON DELETE / ON UPDATE. The five-to-six-letter verbs
    // need whitespace after them, while the transaction words must not be followed by a name
    // character. IF NOT EXIST also matches IF NOT EXISTS.
    static const QRegularExpression r = Patron(
        "(?<![\\w@#$.\\x{FDD0}-\\x{FDEF}])(?<!\\bON )"
        "(?:(?:INSERT|DELETE|UPDATE|CREATE|DROP|ALTER|GRANT)\\s"
        "|(?:SET TRANSACTION|COMMIT|ROLLBACK)(?![\\w@#$])"
        "|IF NOT EXIST|IF EXIST)");
    return r;
}

int SiguienteClave(const QString& s, int desde) {
    const auto m = Claves().match(s, desde);
    // Gives the start of the match, or -1 when no keyword follows desde.
    return m.hasMatch() ? static_cast<int>(m.capturedStart()) : -1;
}

QString Limpia(QString s) {
    // Any spacing: a SET NOCOUNT left over would empty the statement it sticks to.
    static const QRegularExpression nocount = Patron("SET\\s+NOCOUNT\\s+(?:ON|OFF)(?![\\w@#$])");
    s.remove(nocount);
    s = rt::Replace(s, QStringLiteral(" GO "), QStringLiteral(" "));
    s = rt::Replace(s, QStringLiteral("\r\nGO "), QStringLiteral(" "));
    s = rt::Replace(s, QStringLiteral("\r\nGO\r\n"), QStringLiteral(" "));
    // A GO alone on its line, wherever it stands, separates and is no statement.
    static const QRegularExpression lineaGo = Patron("^[ \\t\\r]*GO[ \\t\\r]*$");
    // MultilineOption makes ^ and $ match at each line, so a GO line that the fixed patterns above
    // missed, such as one at the very start or end, is also removed.
    s.replace(lineaGo, QStringLiteral(" "));
    // Carriage returns become spaces only after the GO rules, because those rules look for \r\n.
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // The longer form must be replaced first: replacing BEGIN TRANS first would turn BEGIN
    // TRANSACTION into SET TRANSACTIONACTION. The same order holds for COMMIT and ROLLBACK.
    s = rt::Replace(s, QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("SET TRANSACTION"));
    s = rt::Replace(s, QStringLiteral("BEGIN TRANS"), QStringLiteral("SET TRANSACTION"));
    s = rt::Replace(s, QStringLiteral("COMMIT TRANSACTION"), QStringLiteral("COMMIT"));
    s = rt::Replace(s, QStringLiteral("COMMIT TRANS"), QStringLiteral("COMMIT"));
    s = rt::Replace(s, QStringLiteral("ROLLBACK TRANSACTION"), QStringLiteral("ROLLBACK"));
    s = rt::Replace(s, QStringLiteral("ROLLBACK TRANS"), QStringLiteral("ROLLBACK"));
    return s;
}

// Blocks opened minus blocks closed in a (masked) piece.
int Bloques(const QString& s) {
    static const QRegularExpression abre = Patron("\\b(?:BEGIN|CASE)\\b");
    static const QRegularExpression cierra = Patron("\\bEND\\b");
    // CASE counts as an opener because it also closes with END. A positive result means a block is
    // still open.
    return static_cast<int>(s.count(abre) - s.count(cierra));
}

bool TerminaEnElse(const QString& s) {
    // \z anchors at the very end: a piece ending in ELSE means the next piece is the other branch,
    // which is skipped as well.
    static const QRegularExpression r = Patron("\\bELSE\\s*\\z");
    return r.match(s).hasMatch();
}

// What follows the parenthesised condition of IF NOT EXISTS (...).
QString TrasCondicion(const QString& guarda) {
    // The scan starts at the first '(' and counts nesting until the matching ')'. For example, "IF
    // NOT EXISTS (SELECT 1 FROM T WHERE (a=1)) BEGIN" gives "BEGIN". With no '(' or no matching
    // ')', the result is empty. The text is masked, so parentheses inside literals are not
    // counted.
    const int p = static_cast<int>(guarda.indexOf(QLatin1Char('(')));
    if (p < 0) return QString();
    int nivel = 0;
    for (int i = p; i < guarda.size(); ++i) {
        if (guarda[i] == QLatin1Char('(')) ++nivel;
        else if (guarda[i] == QLatin1Char(')') && --nivel == 0) return guarda.mid(i + 1).trimmed();
    }
    return QString();
}

// A guard and the statements it guards, left out together.
class Omision {
public:
    explicit Omision(const RegistroOracle& registro) : registro_(registro) {}
    bool Activa() const { return activa_; }

    void Empieza(const QString& enmascarada, const QString& texto) {
        omitidas_ = {texto};
        const QString resto = TrasCondicion(enmascarada);
        nivel_ = Bloques(resto);
        // An empty rest means the guarded statement is the next piece. Example: "IF NOT EXISTS
        // (SELECT ...) INSERT ..." is cut before INSERT, so this stays active. The INSERT piece
        // then reaches Agrega with level 0 and the pair is reported together.
        activa_ = nivel_ > 0 || resto.isEmpty() || TerminaEnElse(resto);
        if (!activa_) Informa();
    }

    void Agrega(const QString& enmascarada, const QString& texto) {
        omitidas_ << texto;
        nivel_ += Bloques(enmascarada);
        // The level is cumulative over the pieces, so a BEGIN ... END spread over several pieces
        // is swallowed whole.
        activa_ = nivel_ > 0 || TerminaEnElse(enmascarada);
        if (!activa_) Informa();
    }

    void Termina() {
        // This reports a group still pending when the batch ended. Informa empties the list, so a
        // group already reported is not reported again.
        if (!omitidas_.isEmpty()) Informa();
        activa_ = false;
    }

private:
    void Informa() {
        // An empty registro_ drops the message, but the list is still cleared.
        if (registro_)
            registro_(kRutina, QStringLiteral("Oracle no admite sentencias condicionadas; no se ejecutó: ") +
                                    omitidas_.join(QLatin1Char(' ')));
        omitidas_.clear();
    }
    // This is held by reference, so the RegistroOracle must outlive the Omision. Here it is the
    // caller's parameter.
    const RegistroOracle& registro_;
    bool activa_ = false;
    int nivel_ = 0;
    QStringList omitidas_;
};

void Ejecuta(db::Connection& cnn, const QString& pieza, long& RecordsAffected) {
    // The single-argument ORACLE_Dicc applies the Oracle rules without asking the connection.
    QString sentencia = ORACLE_Dicc(pieza);
    LimpiaSentenciaOracle(sentencia);
    // A statement that LimpiaSentenciaOracle emptied is not sent at all.
    if (rt::Trim(sentencia).isEmpty()) return;
    long afectados = -1;
    cnn.Execute(sentencia, &afectados, -1);
    // The count starts at -1, so an unknown count, like a zero, adds nothing.
    if (afectados > 0) RecordsAffected += afectados;
}

}  // namespace

void EjecutaScriptOracle(db::Connection& cnn, QString& SentenciaSQL, long& RecordsAffected,
                         const RegistroOracle& registro) {
    // Lenient masking: an unpaired quote does not throw here; its literal runs to the end of the
    // text.
    const data::Enmascarado m = data::Enmascara(SentenciaSQL, false);
    const auto texto = [&](const QString& enmascarado) { return data::Restaura(enmascarado, m.literales); };

    QString s = Limpia(m.texto);
    SentenciaSQL = texto(s);
    int inicio = SiguienteClave(s, 0);
    if (inicio < 0) {
        // No keyword at all (a lone SELECT, EXEC, MERGE...): one statement.
        if (!s.trimmed().isEmpty()) {
            // Clearing s leaves the while loop below with nothing to run and SentenciaSQL empty at
            // the end.
            Ejecuta(cnn, texto(s.trimmed()), RecordsAffected);
            s.clear();
        }
    }
    Omision omision(registro);
    while (inicio >= 0) {
        SentenciaSQL = texto(s);
        // The search starts one past the current keyword so that it does not find the same keyword
        // again.
        const int fin = SiguienteClave(s, inicio + 1);
        const QString pieza = (fin < 0 ? s.mid(inicio) : s.mid(inicio, fin - inicio)).trimmed();
        const QString real = texto(pieza);
        // While a guard is pending, every piece is swallowed, even COMMIT or ROLLBACK.
        if (omision.Activa()) {
            omision.Agrega(pieza, real);
        } else if (rt::IgualTexto(pieza, QStringLiteral("SET TRANSACTION"))) {
            cnn.BeginTrans();
        } else if (rt::IgualTexto(pieza, QStringLiteral("COMMIT"))) {
            cnn.CommitTrans();
        } else if (rt::IgualTexto(pieza, QStringLiteral("ROLLBACK"))) {
            cnn.RollbackTrans();
        } else if (pieza.startsWith(QLatin1String("IF NOT EXIST"), Qt::CaseInsensitive)) {
            omision.Empieza(pieza, real);
        } else {
            Ejecuta(cnn, real, RecordsAffected);
        }
        // After the first cut, s always starts at a keyword, so the next search begins from
        // position 0.
        s = fin < 0 ? QString() : s.mid(fin);
        inicio = fin < 0 ? -1 : 0;
    }
    omision.Termina();
    SentenciaSQL = texto(s);

    db::Errors& errores = cnn.errors();
    // Only a list holding exactly one error, and that error the no-result warning, is cleared; any
    // other error stays for the caller.
    if (errores.Count() == 1 && errores.Item(0).Number == kSinResultadoOleDb) errores.Clear();
}

}  // namespace data

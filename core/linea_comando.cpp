/*
 * Reads "@Key=value;" items out of the suite's command text and blanks the password in the
 * process's own argument memory. ValorLineaComando finds a key regardless of case, allows blanks
 * before "=", and takes the text up to the next ";". ParseaLineaComando applies it to each known
 * key. BorraClaveEnArgumentos repeats the same key match on raw bytes, so it erases what the
 * parser read.
 */
#include "core/linea_comando.h"

#include "platform/runtime.h"

#include <cctype>
#include <string>
#include <vector>

namespace core {

QString ValorLineaComando(const QString& texto, const QString& clave, bool* encontrada) {
    if (encontrada) *encontrada = false;
    // An empty key would match everywhere, so it is reported as not found.
    if (clave.isEmpty()) return {};
    qsizetype desde = 0;
    for (;;) {
        const qsizetype p = texto.indexOf(clave, desde, Qt::CaseInsensitive);
        if (p < 0) return {};
        qsizetype j = p + clave.size();
        while (j < texto.size() && (texto[j] == QLatin1Char(' ') || texto[j] == QLatin1Char('\t'))) ++j;
        if (j < texto.size() && texto[j] == QLatin1Char('=')) {
            const qsizetype inicio = j + 1;
            qsizetype fin = texto.indexOf(QLatin1Char(';'), inicio);
            if (fin < 0) fin = texto.size();
            QString valor = texto.mid(inicio, fin - inicio);
            // Any "=" inside the value is dropped, so "@Caja=1=2" gives "12".
            valor.remove(QLatin1Char('='));
            if (encontrada) *encontrada = true;
            return rt::Trim(valor);
        }
        // A longer key that begins with this one ("@UsuarioLogeado" for "@Usuario"): look further.
        desde = p + 1;
    }
}

LineaComandoSuite ParseaLineaComando(const QString& texto) {
    LineaComandoSuite l;
    l.parametroAdicional = ValorLineaComando(texto, QStringLiteral("@ParametroAdicional"));
    l.menu = ValorLineaComando(texto, QStringLiteral("@Menu"));
    l.servidor = ValorLineaComando(texto, QStringLiteral("@Server"));
    l.dbName = ValorLineaComando(texto, QStringLiteral("@DbName"));
    l.usuario = ValorLineaComando(texto, QStringLiteral("@Usuario"));
    l.password = ValorLineaComando(texto, QStringLiteral("@Password"), &l.hayPassword);
    l.usuarioLogeado = ValorLineaComando(texto, QStringLiteral("@UsuarioLogeado"));
    bool hayCaja = false;
    const QString caja = ValorLineaComando(texto, QStringLiteral("@Caja"), &hayCaja);
    // Only an absent key defaults to "1"; "@Caja=;" gives an empty cash desk.
    l.caja = hayCaja ? caja : QStringLiteral("1");
    return l;
}

void BorraClaveEnArgumentos(int argc, char** argv) {
    if (argc < 2 || !argv) return;
    // The arguments after the program joined by one blank, each byte knowing where it lives.
    std::vector<char*> lugar;
    std::string texto;
    for (int a = 1; a < argc; ++a) {
        if (!argv[a]) continue;
        // The joining blanks have no place in argv, so they are never written.
        if (!texto.empty()) { texto += ' '; lugar.push_back(nullptr); }
        for (char* p = argv[a]; *p; ++p) { texto += *p; lugar.push_back(p); }
    }
    // The key as the parser finds it, without regard to case: "ſ" (UTF-8 C5 BF)
    // folds to "s" as well.
    static const char kClave[] = "@password";
    const size_t n = texto.size();
    auto clave = [&](size_t i) -> size_t {   // end of the key starting at i, or 0
        for (const char* k = kClave; *k; ++k) {
            if (i < n && std::tolower(static_cast<unsigned char>(texto[i])) == *k) { ++i; continue; }
            if (*k == 's' && i + 1 < n && texto[i] == '\xC5' && texto[i + 1] == '\xBF') { i += 2; continue; }
            return 0;
        }
        return i;
    };
    for (size_t i = 0; i < n; ++i) {
        size_t j = clave(i);
        if (j == 0) continue;
        while (j < n && (texto[j] == ' ' || texto[j] == '\t')) ++j;
        if (j >= n || texto[j] != '=') continue;
        for (++j; j < n && texto[j] != ';'; ++j)
            if (lugar[j]) *lugar[j] = ' ';
        // Scanning resumes at the ";" or the end, past the blanked value.
        i = j;
    }
}

QString ExtraeServidor(const QString& servidor) {
    QString s = servidor;
    // Keeps what lies after the first "/" and before the next ":", so "x/y:z" gives "y"; text with
    // neither comes back unchanged.
    const qsizetype barra = s.indexOf(QLatin1Char('/'));
    if (barra >= 0) s = s.mid(barra + 1);
    const qsizetype dosPuntos = s.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) s = s.left(dosPuntos);
    return s;
}

}  // namespace core

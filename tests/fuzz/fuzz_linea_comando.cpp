// The suite's command line: the parser, the blanking of the password in the
// argument memory, and the round trip of the values a sibling is started with.
#include "comun.h"
#include "core/lanzador.h"
#include "core/linea_comando.h"

#include <string>
#include <vector>

using core::BorraClaveEnArgumentos, core::ComandoSuite, core::DatoNoTransmisible, core::DatosConexion,
      core::ExtraeServidor, core::LineaComandoSuite, core::ParseaLineaComando;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QByteArray b = fuzz::Bytes(d, n);
    const QString texto = fuzz::Texto(d, n);
    ParseaLineaComando(texto);
    ExtraeServidor(texto);

    // Arguments split at NUL, as the process receives them; afterwards no
    // "@Password=" value is left in them.
    std::vector<std::string> args{"repartos"};
    for (const QByteArray& a : b.split('\0')) args.emplace_back(a.constData(), size_t(a.size()));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    BorraClaveEnArgumentos(int(args.size()), argv.data());
    QStringList unidos;
    for (size_t i = 1; i < args.size(); ++i) unidos << QString::fromUtf8(argv[i]);
    const LineaComandoSuite despues = ParseaLineaComando(unidos.join(QLatin1Char(' ')));
    fuzz::Exige(despues.password.trimmed().isEmpty());

    // Values the launcher agrees to send are read back exactly by the sibling.
    const QList<QByteArray> p = fuzz::Partes(b);
    if (p.size() >= 6) {
        const DatosConexion c{QString::fromUtf8(p[0]), QString::fromUtf8(p[1]), QString::fromUtf8(p[2]), QString()};
        const QString parametro = QString::fromUtf8(p[3]), logeado = QString::fromUtf8(p[4]), caja = QString::fromUtf8(p[5]);
        // A line is built only for values that can be carried.
        fuzz::Exige(ComandoSuite(c, parametro, logeado, caja).isEmpty() == !DatoNoTransmisible(c, parametro, logeado, caja).isEmpty());
        bool recortados = true;
        for (const QString* v : {&c.servidor, &c.baseDatos, &c.usuario, &parametro, &logeado, &caja})
            recortados = recortados && *v == rt::Trim(*v) && !v->isEmpty();
        if (recortados && DatoNoTransmisible(c, parametro, logeado, caja).isEmpty()) {
            const LineaComandoSuite l = ParseaLineaComando(ComandoSuite(c, parametro, logeado, caja));
            fuzz::Exige(l.servidor == c.servidor && l.dbName == c.baseDatos && l.usuario == c.usuario &&
                        l.parametroAdicional == parametro && l.usuarioLogeado == logeado && l.caja == caja);
        }
    }
    return 0;
}

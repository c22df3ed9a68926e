// The selection formula and sort fields of the report engine.
#include "comun.h"
#include "platform/report_engine/formula_seleccion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QString texto = fuzz::Texto(d, n);
    const rpt::ResolverCampo resolver = [](const QString& vista, const QString& campo) {
        return campo.startsWith(QLatin1Char('x'), Qt::CaseInsensitive) ? QString() : vista + QLatin1Char('.') + campo;
    };
    fuzz::Tolera([&] {
        const rpt::CondicionSql c = rpt::TraducirSeleccion(texto, resolver);
        // Every value is a parameter: one per "?".
        fuzz::Exige(c.sql.count(QLatin1Char('?')) == c.parametros.size());
    });
    fuzz::Tolera([&] { rpt::TraducirOrden(texto.split(QLatin1Char('\n')), resolver); });
    return 0;
}

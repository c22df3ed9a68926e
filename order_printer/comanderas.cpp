/*
 * Reads and writes the fixed-width order-printer records and finds the current workstation's
 * record. DesdeBytes and ABytes walk the 17 field pointers from campos alongside the widths in
 * kAnchos, so the two lists must stay in the same order. ExisteComandera reads the whole file,
 * slices it into 910-byte records, and decodes each one into the shared gComandera. It stops at
 * the first match, but gComandera keeps the last decoded record even when nothing matches.
 */
#include "order_printer/comanderas.h"

#include "core/globales.h"
#include "data/db_dll.h"
#include "platform/database.h"

#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/inhouse/windows1252.h"
#include "platform/runtime.h"

#include <QFile>
#include <array>

namespace order_printer {

namespace {

// Widths in record order, summing to 910 (kLargo); index i pairs with the i-th pointer returned by
// campos.
constexpr std::array<int, 17> kAnchos = {254, 150, 5, 2, 1, 150, 1, 150, 1, 1, 1, 150, 1, 20, 20, 1, 2};

std::array<QString*, 17> campos(ConfigComandera& c) {
    return {&c.ClaveEstacion, &c.Nombre, &c.Puerto, &c.Reservado1, &c.ImprimeEncabezado1, &c.Encabezado1,
            &c.ImprimeEncabezado2, &c.Encabezado2, &c.ImprimeComprobante, &c.ImprimeCliente, &c.ImprimePie,
            &c.Pie, &c.Reservado2, &c.Reservado3, &c.Reservado4, &c.ItemDosLineas, &c.Reservado5};
}

}  // namespace

ConfigComandera ConfigComandera::DesdeBytes(const QByteArray& bytes) {
    ConfigComandera c;
    // Short input is padded with blanks to 910 and longer input is cut, so every mid below stays
    // inside the text. With one byte per character, character offsets equal byte offsets.
    const QString texto = w1252::Decodifica(bytes.left(kLargo).leftJustified(kLargo, ' '));
    int pos = 0;
    auto lista = campos(c);
    for (size_t i = 0; i < lista.size(); ++i) {
        *lista[i] = texto.mid(pos, kAnchos[i]);
        pos += kAnchos[i];
    }
    return c;
}

QByteArray ConfigComandera::ABytes() const {
    QByteArray out;
    // campos needs a mutable record, but here the pointers are only read.
    auto lista = campos(const_cast<ConfigComandera&>(*this));
    for (size_t i = 0; i < lista.size(); ++i)
        out += w1252::Codifica(lista[i]->left(kAnchos[i]).leftJustified(kAnchos[i], QLatin1Char(' ')));
    return out;
}

void ExisteComandera(bool& Existe, const QString& NombreComandera) {
    const UtilGeneral& u = gUtilGeneral();
    QFile f;
    QByteArray datos;
    QString clave;
    rt::IgnorarCadaPaso({
        [&] { f.setFileName(u.BarraFinal(CarpetaPrograma()) + QStringLiteral("Comanderas.cfg")); },
        // Opening for reading and writing creates a missing file, empty, as the suite always did.
        [&] { if (!f.open(QIODevice::ReadWrite)) f.open(QIODevice::ReadOnly); },
        [&] { datos = f.readAll(); },
        [&] { clave = rt::Trim(gSistema().NombreEquipo() + QLatin1Char('|') + gSistema().UsuarioWindows()); },
    });
    // Integer division drops a trailing partial record. An empty or missing file gives zero
    // records, so Existe stays as passed.
    const qsizetype registros = datos.size() / ConfigComandera::kLargo;
    for (qsizetype n = 0; n < registros; ++n) {
        gComandera = ConfigComandera::DesdeBytes(datos.mid(n * ConfigComandera::kLargo, ConfigComandera::kLargo));
        if (!rt::IgualTexto(u.TextoFijo(gComandera.ClaveEstacion), clave)) continue;
        const QString nombre = u.TextoFijo(gComandera.Nombre);
        if (nombre.isEmpty()) continue;
        if (!NombreComandera.isEmpty() && !rt::IgualTexto(nombre, NombreComandera)) continue;
        Existe = true;
        break;
    }
    f.close();
}

}  // namespace order_printer

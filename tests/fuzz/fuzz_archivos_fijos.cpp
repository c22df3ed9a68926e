// The fixed-layout files of the program folder: BASES.TXT, consultas.qrk,
// CONSULTASLEN.QRK and Comanderas.cfg. The first byte picks the file.
#include "comun.h"
#include "order_printer/comanderas.h"
#include "data/bases.h"
#include "lookup/anchos_columnas.h"
#include "lookup/def_qconsulta.h"

using data::CamposBases, data::LeeBases;
using order_printer::ConfigComandera, order_printer::ExisteComandera;

// Fuzz entry: the first byte only chooses the file (d[0] % 4), and the rest becomes that file's
// content. For example, a first byte of 0x05 gives 1, which is the consultas.qrk case.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    // With no bytes there is no selector, and reading d[0] would go past the input.
    if (n == 0) return 0;
    fuzz::Aplicacion();
    const QByteArray b = fuzz::Bytes(d + 1, n - 1);
    switch (d[0] % 4) {
    case 0: {
        // The reader runs inside fuzz::Tolera, while CamposBases is called directly on the same
        // bytes read as Latin-1.
        fuzz::Tolera([&] { LeeBases(fuzz::Archivo(QStringLiteral("BASES.TXT"), b)); });
        CamposBases(QString::fromLatin1(b));
        break;
    }
    case 1: {
        const QString ruta = fuzz::Archivo(QStringLiteral("consultas.qrk"), b);
        fuzz::Tolera([&] { lookup::BuscaMascara(ruta, QStringLiteral("MA_CHOFERES")); });
        // An empty mask name sends the lookup through the same file with no key to match.
        fuzz::Tolera([&] { lookup::BuscaMascara(ruta, QStringLiteral("")); });
        lookup::LimpiaCampoMascara(QString::fromLatin1(b));
        // LeeRegistroMascara gets exactly one record of kLargoRegistroMascara bytes, so shorter
        // inputs skip it.
        if (b.size() >= lookup::kLargoRegistroMascara) lookup::LeeRegistroMascara(b.left(lookup::kLargoRegistroMascara));
        break;
    }
    case 2: {
        const QString ruta = fuzz::Archivo(QStringLiteral("CONSULTASLEN.QRK"), b);
        QVector<double> anchos(6, 1440.0);
        fuzz::Tolera([&] { lookup::AplicaAnchosGuardados(ruta, QStringLiteral("MA_CHOFERES"), anchos); });
        lookup::ValorAncho(QString::fromLatin1(b));
        break;
    }
    default: {
        fuzz::Archivo(QStringLiteral("Comanderas.cfg"), b);
        bool existe = false;
        ExisteComandera(existe, QString());
        ExisteComandera(existe, QStringLiteral("COCINA"));
        // The record is cut or space-padded to exactly kLargo bytes. A 3-byte content keeps its 3
        // bytes and gains kLargo - 3 spaces, and the check then requires that rewriting it keeps
        // that length.
        QByteArray registro = b.left(ConfigComandera::kLargo);
        registro.resize(ConfigComandera::kLargo, ' ');
        fuzz::Exige(ConfigComandera::DesdeBytes(registro).ABytes().size() == ConfigComandera::kLargo);
        break;
    }
    }
    return 0;
}

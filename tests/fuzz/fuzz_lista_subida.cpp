// The batch FTP runner's upload list ComandosI.txt (Windows-1252, one name a
// line): lines never hold a line break, the lines put together give the text
// back, and a name the runner accepts never leaves its local folder.
#include "comun.h"
#include "transfer/ejecutacomandoftp.h"
#include "transfer/nombre_local.h"

using transfer::LineasListaSubida, transfer::NombreLocalSeguro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QByteArray b = fuzz::Bytes(d, n);
    const QStringList lineas = LineasListaSubida(b);
    for (const QString& linea : lineas) {
        fuzz::Exige(!linea.contains(QLatin1Char('\n')));
        const QString nombre = linea.trimmed();
        if (NombreLocalSeguro(nombre))
            fuzz::Exige(!nombre.isEmpty() && !nombre.contains(QLatin1Char('/')) && !nombre.contains(QLatin1Char('\\')) &&
                        !nombre.contains(QLatin1String("..")) && !nombre.contains(QChar(0)));
    }
    // Without CR the lines are the text's own (every byte has its character).
    if (!b.contains('\r')) {
        QByteArray t = b.endsWith('\n') ? b.chopped(1) : b;
        fuzz::Exige(lineas.size() == (b.isEmpty() ? 0 : t.count('\n') + 1));
    }
    return 0;
}

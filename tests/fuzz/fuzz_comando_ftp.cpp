// The batch FTP runner's command string (KEY=value; entries). A value never
// runs past its ";"; values without ";" written as a command string are read
// back exactly.
#include "comun.h"
#include "transfer/ejecutacomandoftp.h"

using transfer::LeerClave;

namespace {

const char* const kClaves[] = {"DOWNLOAD", "SERVER", "USUARIO", "PASSWORD", "PUERTO",
                               "ARCHIVO",  "DIRWEB", "DIRDESTINO", "PROXY", "PROXYPASS"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QString texto = fuzz::Texto(d, n);
    for (const char* clave : kClaves)
        fuzz::Tolera([&] { fuzz::Exige(!LeerClave(texto, QString::fromLatin1(clave)).contains(QLatin1Char(';'))); });

    // The input as ten values: written in order, each is read back as it was.
    const QList<QByteArray> p = fuzz::Partes(fuzz::Bytes(d, n));
    if (p.size() >= 10) {
        QStringList valores;
        QString comando;
        for (int i = 0; i < 10; ++i) {
            valores << QString::fromUtf8(p[i]);
            comando += QString::fromLatin1(kClaves[i]) + QLatin1Char('=') + valores.last() + QLatin1Char(';');
        }
        bool separables = true;
        for (const QString& v : valores) separables = separables && !v.contains(QLatin1Char(';'));
        if (separables)
            for (int i = 0; i < 10; ++i) fuzz::Exige(LeerClave(comando, QString::fromLatin1(kClaves[i])) == valores[i]);
    }
    return 0;
}

// The mail's HTML document: a page file in any charset, recovered as a browser
// would, its pictures, background and body read and replaced.
#include "comun.h"
#include "platform/documento_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    fuzz::Aplicacion();
    const QString ruta = fuzz::Archivo(QStringLiteral("pagina.htm"), fuzz::Bytes(d, n));
    DocumentoHtml doc;
    if (!doc.CargarArchivo(ruta)) return 0;
    doc.HtmlExterior();
    doc.FondoCuerpo();
    const QString interior = doc.HtmlInterior();
    const int imagenes = doc.CantidadImagenes();
    fuzz::Exige(imagenes >= 0);
    for (int i = 0; i < imagenes && i < 16; ++i) {
        doc.FuenteImagen(i);
        const QString cid = QStringLiteral("cid:imagen%1").arg(i);
        doc.FijaFuenteImagen(i, cid);
        fuzz::Exige(doc.FuenteImagen(i) == cid);
    }
    doc.FijaFondoCuerpo(QStringLiteral("cid:BackGround"));
    doc.HtmlExterior();
    doc.FijaHtmlInterior(interior);
    doc.HtmlInterior();
    return 0;
}

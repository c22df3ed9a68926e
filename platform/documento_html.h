#pragma once
// An HTML page as the browser control's document offers it to the mail send:
// the page's HTML, the body's background, every picture's source and the
// body's inner HTML. Parsed and serialised by libxml2's HTML parser; no
// network access, no scripts.

#include <QByteArray>
#include <QString>

class DocumentoHtml {
public:
    DocumentoHtml() = default;
    ~DocumentoHtml();
    DocumentoHtml(const DocumentoHtml&) = delete;
    DocumentoHtml& operator=(const DocumentoHtml&) = delete;

    // Parses the page (a broken page is recovered as a browser would).
    void Cargar(const QString& html);
    // Reads a page file; its charset comes from a BOM or a meta tag, else UTF-8
    // when the bytes are valid UTF-8, else Windows-1252. False when unreadable.
    bool CargarArchivo(const QString& ruta);
    // The text of a page file, decoded as CargarArchivo decodes it.
    static QString LeeArchivo(const QString& ruta, bool* ok = nullptr);

    bool Cargado() const { return doc_ != nullptr; }
    // The document element's outer HTML.
    QString HtmlExterior() const;
    // The "background" attribute of the first BODY element (empty when none).
    QString FondoCuerpo() const;
    void FijaFondoCuerpo(const QString& valor);
    // The pictures (IMG elements) in document order.
    int CantidadImagenes() const;
    QString FuenteImagen(int i) const;
    void FijaFuenteImagen(int i, const QString& fuente);
    // The body's inner HTML, read and replaced.
    QString HtmlInterior() const;
    void FijaHtmlInterior(const QString& html);

private:
    void* doc_ = nullptr;
};

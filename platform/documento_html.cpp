/*
 * Holds a libxml2 HTML tree behind the untyped pointer doc_. The object owns the tree and frees it
 * on reload and on destruction. Text enters through Cargar, or through CargarArchivo, which
 * decodes the file's bytes first. Both routes go through Analiza. The accessors walk the tree
 * depth-first to reach the body or the img elements, read and write their attributes, and
 * serialise nodes back to text. With no document loaded, every accessor returns empty text or
 * zero, or does nothing.
 */
#include "platform/documento_html.h"

#include "platform/inhouse/windows1252.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <vector>

namespace {

// Broken markup is repaired without messages and nothing is fetched from the network. The page's
// own charset declaration is ignored, because the text arrives already decoded and is passed in as
// UTF-8.
constexpr int kOpciones = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                          HTML_PARSE_IGNORE_ENC;

// Tag names are compared case-insensitively, and only element nodes can match.
bool Nombre(xmlNodePtr n, const char* nombre) {
    return n && n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(nombre)) == 0;
}

// Pre-order walk over `n`, its descendants and its later siblings, so the first match in document
// order is returned.
xmlNodePtr Busca(xmlNodePtr n, const char* nombre) {
    for (; n; n = n->next) {
        if (Nombre(n, nombre)) return n;
        if (xmlNodePtr h = Busca(n->children, nombre)) return h;
    }
    return nullptr;
}

// Collects matches in document order. The index used by FuenteImagen and FijaFuenteImagen counts
// img elements in that same order.
void Todos(xmlNodePtr n, const char* nombre, std::vector<xmlNodePtr>& out) {
    for (; n; n = n->next) {
        if (Nombre(n, nombre)) out.push_back(n);
        Todos(n->children, nombre, out);
    }
}

QString Atributo(xmlNodePtr n, const char* nombre) {
    if (!n) return QString();
    // xmlGetProp returns a copy that the caller must release with xmlFree.
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nombre));
    if (!v) return QString();
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return r;
}

void FijaAtributo(xmlNodePtr n, const char* nombre, const QString& valor) {
    if (!n) return;
    // The temporary UTF-8 array lives until the end of the full expression, so its data stays
    // valid while xmlSetProp copies it.
    xmlSetProp(n, reinterpret_cast<const xmlChar*>(nombre), reinterpret_cast<const xmlChar*>(valor.toUtf8().constData()));
}

QString Serializa(xmlDocPtr doc, xmlNodePtr n) {
    xmlBufferPtr b = xmlBufferCreate();
    // Writes the node and its whole subtree as HTML into the buffer.
    htmlNodeDump(b, doc, n);
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(b)), xmlBufferLength(b));
    xmlBufferFree(b);
    return r;
}

xmlDocPtr Analiza(const QString& html) {
    const QByteArray u = html.toUtf8();
    xmlDocPtr d = htmlReadMemory(u.constData(), int(u.size()), nullptr, "UTF-8", kOpciones);
    // Serialised as UTF-8, not as character references.
    if (d && !d->encoding) d->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    return d;
}

}  // namespace

DocumentoHtml::~DocumentoHtml() {
    if (doc_) xmlFreeDoc(static_cast<xmlDocPtr>(doc_));
}

void DocumentoHtml::Cargar(const QString& html) {
    if (doc_) xmlFreeDoc(static_cast<xmlDocPtr>(doc_));
    // An empty text becomes a minimal page, so the body lookups still find a body.
    doc_ = Analiza(html.isEmpty() ? QStringLiteral("<html><body></body></html>") : html);
}

QString DocumentoHtml::LeeArchivo(const QString& ruta, bool* ok) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return QString();
    }
    const QByteArray b = f.readAll();
    if (ok) *ok = true;
    // A BOM or a charset the page declares; without them the bytes decide.
    std::optional<QStringConverter::Encoding> e = QStringConverter::encodingForData(b);
    // encodingForData reacts to a byte-order mark. The page's declared charset is consulted only
    // when the word "charset" appears in the bytes.
    if (!e && b.contains("charset")) e = QStringConverter::encodingForHtml(b);
    if (e) {
        QStringDecoder dec(*e);
        if (dec.isValid()) return dec.decode(b);
    }
    // Stateless, so hasError reflects only this decode. Bytes that are not valid UTF-8 are then
    // read as Windows-1252.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString u = utf8.decode(b);
    if (!utf8.hasError()) return u;
    return w1252::Decodifica(b);
}

bool DocumentoHtml::CargarArchivo(const QString& ruta) {
    bool ok = false;
    const QString t = LeeArchivo(ruta, &ok);
    if (!ok) return false;
    Cargar(t);
    // False when the file cannot be opened or the text could not be parsed.
    return doc_ != nullptr;
}

QString DocumentoHtml::HtmlExterior() const {
    auto* doc = static_cast<xmlDocPtr>(doc_);
    if (!doc) return QString();
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    // Only the root element is serialised; nodes outside it, such as a doctype, are left out.
    return raiz ? Serializa(doc, raiz) : QString();
}

QString DocumentoHtml::FondoCuerpo() const {
    auto* doc = static_cast<xmlDocPtr>(doc_);
    return doc ? Atributo(Busca(doc->children, "body"), "background") : QString();
}

void DocumentoHtml::FijaFondoCuerpo(const QString& valor) {
    auto* doc = static_cast<xmlDocPtr>(doc_);
    if (doc) FijaAtributo(Busca(doc->children, "body"), "background", valor);
}

int DocumentoHtml::CantidadImagenes() const {
    auto* doc = static_cast<xmlDocPtr>(doc_);
    if (!doc) return 0;
    std::vector<xmlNodePtr> v;
    Todos(doc->children, "img", v);
    return int(v.size());
}

QString DocumentoHtml::FuenteImagen(int i) const {
    auto* doc = static_cast<xmlDocPtr>(doc_);
    if (!doc) return QString();
    std::vector<xmlNodePtr> v;
    Todos(doc->children, "img", v);
    return i >= 0 && i < int(v.size()) ? Atributo(v[size_t(i)], "src") : QString();
}

void DocumentoHtml::FijaFuenteImagen(int i, const QString& fuente) {
    auto* doc = static_cast<xmlDocPtr>(doc_);
    if (!doc) return;
    std::vector<xmlNodePtr> v;
    Todos(doc->children, "img", v);
    if (i >= 0 && i < int(v.size())) FijaAtributo(v[size_t(i)], "src", fuente);
}

QString DocumentoHtml::HtmlInterior() const {
    auto* doc = static_cast<xmlDocPtr>(doc_);
    if (!doc) return QString();
    xmlNodePtr cuerpo = Busca(doc->children, "body");
    QString r;
    // The concatenated serialisation of the body's children, without the body tag itself.
    for (xmlNodePtr n = cuerpo ? cuerpo->children : nullptr; n; n = n->next) r += Serializa(doc, n);
    return r;
}

void DocumentoHtml::FijaHtmlInterior(const QString& html) {
    auto* doc = static_cast<xmlDocPtr>(doc_);
    if (!doc) return;
    xmlNodePtr cuerpo = Busca(doc->children, "body");
    if (!cuerpo) return;
    // The fragment is parsed as the body of a page of its own, then copied in.
    xmlDocPtr frag = Analiza(QStringLiteral("<html><body>") + html + QStringLiteral("</body></html>"));
    // The old children are removed before the fragment is checked, so a failed parse leaves the
    // body empty.
    while (xmlNodePtr n = cuerpo->children) {
        xmlUnlinkNode(n);
        xmlFreeNode(n);
    }
    if (!frag) return;
    xmlNodePtr fc = Busca(frag->children, "body");
    // Deep copies into `doc` are needed because `frag` is freed right after.
    for (xmlNodePtr n = fc ? fc->children : nullptr; n; n = n->next) xmlAddChild(cuerpo, xmlDocCopyNode(n, doc, 1));
    xmlFreeDoc(frag);
}

#include "text/shown_name.h"

namespace tavo {

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

bool isIsolateInitiator(char16_t c) { return c == 0x2066 || c == 0x2067 || c == 0x2068; }

// Characters that can reorder what stands around them: right-to-left letters, Arabic numbers and
// the explicit embeddings, overrides and isolates.
bool affectsOrder(QChar c)
{
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool breaksLine(QChar c)
{
    return c.category() == QChar::Other_Control || c.unicode() == 0x2028 || c.unicode() == 0x2029;
}

} // namespace

QString shownName(const QString& name)
{
    bool controls = false;
    bool order = false;
    for (const QChar c : name) {
        controls = controls || breaksLine(c);
        order = order || affectsOrder(c);
    }
    if (!controls && !order)
        return name;

    QString out;
    out.reserve(name.size() + 4);
    if (order)
        out += QChar(kFirstStrongIsolate);
    // Isolates of the name's own are closed inside ours, and a closing one without its opening is
    // dropped: it would otherwise end our isolate early.
    int open = 0;
    for (const QChar c : name) {
        if (breaksLine(c)) {
            out += QLatin1Char(' ');
        } else if (isIsolateInitiator(c.unicode())) {
            ++open;
            out += c;
        } else if (c.unicode() == kPopDirectionalIsolate) {
            if (open == 0)
                continue;
            --open;
            out += c;
        } else {
            out += c;
        }
    }
    if (order) {
        out += QString(open, QChar(kPopDirectionalIsolate));
        out += QChar(kPopDirectionalIsolate);
    }
    return out;
}

} // namespace tavo

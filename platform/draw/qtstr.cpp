/*
 * Converts between Windows-1252 bytes and UTF-16 Qt strings one character at a time, with the
 * other ToQString overloads ending in the string_view one.
 */
#include "platform/draw/qtstr_p.h"

#include <QString>

QString ToQString(std::string_view bytes)
{
    QString r(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* d = r.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        d[i] = QChar(Cp1252ToUnicode((unsigned char)bytes[i]));
    return r;
}

QString ToQString(const CString& s) { return ToQString(s.view()); }
QString ToQString(const char* psz) { return ToQString(std::string_view(psz ? psz : "")); }

CString FromQString(const QString& s)
{
    std::string out;
    out.reserve(size_t(s.size()));
    const QChar* d = s.constData();
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t c = d[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(d[i + 1].unicode())) {
            ++i;
            out += '?';
            continue;
        }
        out += UnicodeToCp1252(c);
    }
    return CString(std::move(out));
}

/*
 * Upper-cases a copy of the text unit by unit, mapping a surrogate pair as one code point, so the
 * length never changes.
 */
#include "TextCase.h"

namespace platform {

QString CharUpperBuff(const QString& text)
{
    QString result = text;
    QChar* data = result.data();
    const qsizetype n = result.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        // Only a high surrogate directly followed by a low one forms a pair; lone surrogates fall
        // through both branches unchanged.
        if (c.isHighSurrogate() && i + 1 < n && data[i + 1].isLowSurrogate()) {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, data[i + 1]));
            // A simple mapping never leaves the supplementary planes, so the pair stays a pair.
            if (QChar::requiresSurrogates(upper)) {
                data[i] = QChar(QChar::highSurrogate(upper));
                data[i + 1] = QChar(QChar::lowSurrogate(upper));
            }
            ++i;
        } else if (!c.isSurrogate()) {
            data[i] = QChar(static_cast<char16_t>(QChar::toUpper(c.unicode())));
        }
    }
    return result;
}

} // namespace platform

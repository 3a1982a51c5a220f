/*
 * Puts French letters and marks on keys of their own by rewriting the text of an XKB keymap. One
 * table drives both functions: its keysym names go into the rewritten key definitions, and its
 * characters form the list of what those keys can type. The rewrite finds the symbols section,
 * collects as many media keys as the table has rows, then overwrites their definitions in place.
 * It either binds the whole table or returns nothing with an error text.
 */
#include "french_keymap.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace FrenchKeymap {
namespace {

struct Key {
    const char* plain;   // keysym without a modifier
    const char* shifted; // with Shift
    // The characters that the two keysyms give, in the same order. Nothing checks that they agree,
    // so change all three fields together.
    const char16_t* text;
};

// Each key's two characters; the upper-case letters come with Shift, as on
// a real keyboard.
constexpr Key kKeys[] = {
    {"agrave", "Agrave", u"àÀ"},
    {"acircumflex", "Acircumflex", u"âÂ"},
    {"ae", "AE", u"æÆ"},
    {"ccedilla", "Ccedilla", u"çÇ"},
    {"eacute", "Eacute", u"éÉ"},
    {"egrave", "Egrave", u"èÈ"},
    {"ecircumflex", "Ecircumflex", u"êÊ"},
    {"ediaeresis", "Ediaeresis", u"ëË"},
    {"icircumflex", "Icircumflex", u"îÎ"},
    {"idiaeresis", "Idiaeresis", u"ïÏ"},
    {"ocircumflex", "Ocircumflex", u"ôÔ"},
    {"oe", "OE", u"œŒ"},
    {"ugrave", "Ugrave", u"ùÙ"},
    {"ucircumflex", "Ucircumflex", u"ûÛ"},
    {"udiaeresis", "Udiaeresis", u"üÜ"},
    {"ydiaeresis", "Ydiaeresis", u"ÿŸ"},
    {"guillemotleft", "guillemotright", u"«»"},
    {"EuroSign", "rightsinglequotemark", u"€’"},
    {"ellipsis", "degree", u"…°"},
    {"nobreakspace", "U202F", u"\u00a0\u202f"},
};

} // namespace

QString boundCharacters()
{
    QString all;
    for (const Key& key : kKeys)
        all += QString::fromUtf16(key.text);
    return all;
}

// `error` must not be null: it is written on each failure and left alone on success.
std::optional<QByteArray> withFrenchLetters(const QByteArray& keymap, QString* error)
{
    const QString text = QString::fromUtf8(keymap);
    const qsizetype symbolsStart = text.indexOf(QLatin1String("xkb_symbols"));
    const qsizetype symbolsEnd =
        symbolsStart < 0
            ? -1
            : text.indexOf(QRegularExpression(QStringLiteral("\\bxkb_\\w+")), symbolsStart + 1);
    if (symbolsStart < 0) {
        *error = QStringLiteral("the keymap has no symbols section");
        return std::nullopt;
    }
    // The section runs to the next word starting with "xkb_", or to the end of the text when none
    // follows.
    const qsizetype end = symbolsEnd < 0 ? text.size() : symbolsEnd;

    // A key whose every symbol is a media or launcher one ("XF86...").
    static const QRegularExpression keyDefinition(
        QStringLiteral("key\\s*<(\\w+)>\\s*\\{([^{}]*)\\}\\s*;"));
    static const QRegularExpression symbolList(QStringLiteral("\\[([^\\]]*)\\]"));
    struct Spare {
        qsizetype start;
        qsizetype length;
        QString name;
    };
    std::vector<Spare> spare;
    auto definitions = keyDefinition.globalMatch(text.mid(symbolsStart, end - symbolsStart));
    // Stops at one spare key per table row, so further media keys keep their definitions.
    while (definitions.hasNext() && spare.size() < std::size(kKeys)) {
        const auto definition = definitions.next();
        QStringList symbols;
        auto lists = symbolList.globalMatch(definition.captured(2));
        while (lists.hasNext())
            for (const QString& symbol : lists.next().captured(1).split(QLatin1Char(',')))
                symbols << symbol.trimmed();
        // all_of is true for an empty list, so without the first test a key that has no symbol
        // list would be taken as spare.
        const bool media = !symbols.isEmpty() &&
                           std::all_of(symbols.cbegin(), symbols.cend(), [](const QString& s) {
                               return s.startsWith(QLatin1String("XF86"));
                           });
        // Matches are counted from the start of the section; adding symbolsStart makes them
        // positions in the whole text.
        if (media)
            spare.push_back({symbolsStart + definition.capturedStart(0),
                             definition.capturedLength(0), definition.captured(1)});
    }
    if (spare.size() < std::size(kKeys)) {
        *error = QStringLiteral("the keymap has %1 media keys, %2 are needed")
                     .arg(spare.size())
                     .arg(std::size(kKeys));
        return std::nullopt;
    }

    // Replaced from the last so that the earlier positions still hold.
    QString edited = text;
    // The first spare key found gets the first row: a key <I150> there becomes "key <I150> { [
    // agrave, Agrave ] };".
    for (std::size_t i = spare.size(); i-- > 0;) {
        const Key& key = kKeys[i];
        edited.replace(
            spare[i].start, spare[i].length,
            QStringLiteral("key <%1> { [ %2, %3 ] };")
                .arg(spare[i].name, QLatin1String(key.plain), QLatin1String(key.shifted)));
    }
    return edited.toUtf8();
}

} // namespace FrenchKeymap
